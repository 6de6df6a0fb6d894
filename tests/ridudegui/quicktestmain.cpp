// Runs tst_*.qml files (the folders given with -input) against the module
// "velomira" with the application's fonts, English translation and the Fusion
// style, as the program runs them, in a test profile. The ride HUD's tests also get a workout player
// to attach and a way to choose the settings a controller reads; the save
// window's, a save whose figures they set (velomira.testing's TestSaveRide),
// the create-course window's, a range that counts its picture requests
// (TestCourseRange); the end-of-ride window's, a web ride just ridden, which
// asks for the rider's rating (TestEndRun).
#include "config/velomirasettings.h"
#include "i18n/translations.h"
#include "model/workout.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridestart/createcoursedialog.h"
#include "ridudegui/ridestart/endrundialog.h"
#include "ridudegui/ridestart/saveridedialogbackend.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/displayhelpers.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest/quicktest.h>

#include <memory>

class TestSettings : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setMetricsPreset(const QString& preset)
    {
        velomira::config::VelomiraSettings().setMetricsPreset(preset);
    }
    // The HUD theme a ride controller made afterwards takes.
    Q_INVOKABLE void setRideHudTheme(const QString& theme)
    {
        velomira::config::VelomiraSettings().setRideHudTheme(theme);
    }
    // Where the ride controls stand and whether the whole picture is shown,
    // read by a ride controller made afterwards.
    Q_INVOKABLE void setRidePlacement(bool below, bool horizontal, bool wholeVideo)
    {
        velomira::config::VelomiraSettings settings;
        settings.setVideoAspectRatio(wholeVideo ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        settings.setRideControlsPlacement(below ? velomira::config::VelomiraSettings::BELOW_VIDEO : 0);
        settings.setOrientationMetricsBar(horizontal ? velomira::config::VelomiraSettings::HORIZONTAL_BOTTOM
                                                     : velomira::config::VelomiraSettings::VERTICAL_LEFT);
    }
};

// A save that shows what the test sets, and counts the window's starts.
class TestSaveRide : public velomira::ridudegui::SaveRideStatus
{
    Q_OBJECT
    Q_PROPERTY(QString shownMessage MEMBER m_message)
    Q_PROPERTY(int shownProgress MEMBER m_progress)
    Q_PROPERTY(QString shownOutcome MEMBER m_outcome)
    Q_PROPERTY(int starts READ starts)

public:
    QString message() const override { return m_message; }
    int progress() const override { return m_progress; }
    QString outcome() const override { return m_outcome; }
    void start() override { ++m_starts; }
    int starts() const { return m_starts; }

private:
    QString m_message;
    int m_progress = 0;
    QString m_outcome = QStringLiteral("saving");
    int m_starts = 0;
};

// A range over a 10 km ride without a profile, which counts the window's
// requests for the picture at its start.
class TestCourseRange : public velomira::ridudegui::CourseRangeChoice
{
    Q_OBJECT
    Q_PROPERTY(int refreshes READ refreshes)

public:
    int totalDistanceMeters() const override { return 10000; }
    velomira::model::RealLifeVideo rlv() const override { return {}; }
    int startDistanceMeters() const override { return m_start; }
    int endDistanceMeters() const override { return m_end; }
    QString distanceText() const override { return QStringLiteral("10.00 km"); }
    QString elevationGainText() const override { return QStringLiteral("120 m"); }
    QString courseName() const override { return m_name; }
    QString startScreenshot() const override { return {}; }
    bool canSave() const override { return false; }
    void setStartDistance(int metres) override
    {
        m_start = metres;
        emit startDistanceChanged();
    }
    void setEndDistance(int metres) override
    {
        m_end = metres;
        emit endDistanceChanged();
    }
    void setCourseName(const QString& name) override
    {
        m_name = name;
        emit courseNameChanged();
    }
    void refreshScreenshot() override { ++m_refreshes; }
    void accept() override {}
    void reject() override {}
    int refreshes() const { return m_refreshes; }

private:
    int m_start = 0;
    int m_end = 10000;
    QString m_name;
    int m_refreshes = 0;
};

// The end of ten minutes on a web ride: the dialog asks for a rating.
class TestEndRun : public velomira::ridudegui::EndRunDialogBackend
{
    Q_OBJECT

public:
    TestEndRun()
        : EndRunDialogBackend(arguments())
    {
    }

private:
    // The back-end keeps a reference to its arguments.
    static const velomira::ride::EndRunDialogArguments& arguments()
    {
        static const velomira::ride::EndRunDialogArguments shared = [] {
            using namespace velomira::model;
            const RealLifeVideoDetails details(42, "c.vmrt", "Col", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                               false, false, RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD,
                                               25.0);
            const RealLifeVideo ride(details, {}, {Course::createCompleteDistanceCourse("Full", 4800)},
                                     {DistanceMappingEntry(0, 0, 0.5)}, Profile(), {}, {}, {});
            velomira::ride::EndRunDialogArguments made;
            made.startModel = RideStartModel::forSimModeRide(ride, Course::createCompleteDistanceCourse("Full", 4800),
                                                             {}, false, 0, false);
            made.phase = ActivityPhase::RIDE;
            ActivityFile activity("Col", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
            for (int s = 0; s <= 600; ++s)
                activity.addSample(ActivitySample::builder(std::chrono::seconds(s))
                                       .type(ActivitySample::RIDE)
                                       .power(200)
                                       .speed(8.0)
                                       .distance(s * 8.0)
                                       .distanceOnTrack(s * 8.0)
                                       .altitude(100)
                                       .build());
            made.activityFile = activity;
            made.riderWeightKg = 70;
            made.ftp = 250;
            return made;
        }();
        return shared;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        qmlRegisterType<TestSaveRide>("velomira.testing", 1, 0, "TestSaveRide");
        qmlRegisterType<TestCourseRange>("velomira.testing", 1, 0, "TestCourseRange");
        qmlRegisterType<TestEndRun>("velomira.testing", 1, 0, "TestEndRun");
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        velomira::util::registerFonts();
        // The screens read as the program shows them: English with its plural forms.
        velomira::i18n::installTranslations(*QCoreApplication::instance(), QStringLiteral("en"));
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

QUICK_TEST_MAIN_WITH_SETUP(velomira_qml, Setup)

#include "quicktestmain.moc"
