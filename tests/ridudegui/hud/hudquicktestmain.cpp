// Runs the ride HUD's tst_*.qml files against the module "velomira" with the
// ride scene's types, and offers them a workout player to attach.
#include "config/velomirasettings.h"
#include "model/workout.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/qmlmodule.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "tests/support/testenvironment.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

// Lets a test choose the settings a controller made after it reads.
class TestSettings : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setMetricsPreset(const QString& preset)
    {
        velomira::config::VelomiraSettings().setMetricsPreset(preset);
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        velomira::ridudegui::registerQmlClasses();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        using namespace std::chrono_literals;
        using velomira::model::Interval;
        velomira::ridudegui::prepareQmlEngine(*engine);
        // Five minutes at 250 W with a cadence target of 90, for an FTP of 250.
        auto* player = new velomira::ride::WorkoutPlayer(
            velomira::model::Workout::createLocalWorkout(
                "Test", "", "", {},
                {Interval::createSteadyStateInterval(300s, 250, Interval::ABSOLUTE, 90, {}),
                 Interval::createFreeRide(60s, 2.5, 0, {})},
                {}),
            250, engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testWorkoutPlayer"), player);
        engine->rootContext()->setContextProperty(QStringLiteral("testSettings"), new TestSettings);
    }

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
};

QUICK_TEST_MAIN_WITH_SETUP(velomira_hud_qml, Setup)

#include "hudquicktestmain.moc"
