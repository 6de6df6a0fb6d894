#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/settings/aboutdialogbackend.h"
#include "ridudegui/settings/accountpanebackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "ridudegui/settings/trainerpanebackend.h"
#include "ridudegui/settings/videospanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

using namespace velomira::ridudegui;
using velomira::config::VelomiraSettings;
using velomira::test::RiderFixture;

namespace {

QStringList g_qmlWarnings;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:")))
        g_qmlWarnings.append(message);
}

} // namespace

// The panes' QML over their real back-ends, as the settings host publishes
// them: each pane reads only what its back-end has (a property it lacks would
// be read as undefined and warned about), and the few things only the QML decides.
class TestSettingsPanesQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    velomira::model::UnitConverter m_units;
    velomira::generalgui::QuantityPrinter m_printer;
    std::unique_ptr<GeneralPaneBackend> m_general;
    std::unique_ptr<RideExperiencePaneBackend> m_rideExperience;
    std::unique_ptr<AccountPaneBackend> m_account;
    std::unique_ptr<RiderProfilePaneBackend> m_riderProfile;
    std::unique_ptr<VideosPaneBackend> m_videos;
    std::unique_ptr<SensorsPaneBackend> m_sensors;
    std::unique_ptr<TrainerPaneBackend> m_trainer;
    std::unique_ptr<IntegrationsPaneBackend> m_integrations;
    AboutDialogBackend m_about;
    std::unique_ptr<QQuickView> m_view;
    QtMessageHandler m_previousHandler = nullptr;

    void makeBackends()
    {
        RiderFixture& r = *m_rider;
        m_estimator =
            std::make_unique<velomira::util::RideEtaEstimator>([this] { return m_rider->handler->userProfile(); });
        m_general = std::make_unique<GeneralPaneBackend>(*r.settings);
        m_rideExperience = std::make_unique<RideExperiencePaneBackend>(*r.settings);
        m_account = std::make_unique<AccountPaneBackend>(*r.handler, *r.api);
        m_riderProfile = std::make_unique<RiderProfilePaneBackend>(*r.handler, *m_estimator, m_units, m_printer);
        m_videos = std::make_unique<VideosPaneBackend>(*r.settings, *r.handler, nullptr, nullptr);
        m_sensors = std::make_unique<SensorsPaneBackend>(*r.handler);
        m_trainer = std::make_unique<TrainerPaneBackend>(*r.handler, *r.settings, m_estimator.get());
        m_integrations = std::make_unique<IntegrationsPaneBackend>(*r.handler, nullptr, nullptr, nullptr);
    }

    QQuickItem* loadPane(const QString& file)
    {
        m_view = std::make_unique<QQuickView>();
        prepareQmlEngine(*m_view->engine());
        QQmlContext* context = m_view->rootContext();
        context->setContextProperty(QStringLiteral("general"), m_general.get());
        context->setContextProperty(QStringLiteral("rideExperience"), m_rideExperience.get());
        context->setContextProperty(QStringLiteral("account"), m_account.get());
        context->setContextProperty(QStringLiteral("rider"), m_riderProfile.get());
        context->setContextProperty(QStringLiteral("videos"), m_videos.get());
        context->setContextProperty(QStringLiteral("sensors"), m_sensors.get());
        context->setContextProperty(QStringLiteral("trainer"), m_trainer.get());
        context->setContextProperty(QStringLiteral("integrations"), m_integrations.get());
        context->setContextProperty(QStringLiteral("aboutInfo"), &m_about);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(900, 700);
        m_view->setSource(QUrl(qmlFileUrl(file)));
        if (m_view->status() != QQuickView::Ready)
            return nullptr;
        m_view->show();
        return m_view->rootObject();
    }

    static QQuickItem* byName(QQuickItem* root, const char* name)
    {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        g_qmlWarnings.clear();
        m_previousHandler = qInstallMessageHandler(collectQmlWarnings);
        m_rider = std::make_unique<RiderFixture>();
    }

    void cleanup()
    {
        m_view.reset();
        m_integrations.reset();
        m_trainer.reset();
        m_sensors.reset();
        m_videos.reset();
        m_riderProfile.reset();
        m_account.reset();
        m_rideExperience.reset();
        m_general.reset();
        m_estimator.reset();
        m_rider.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    void everyPaneLoadsWithoutAWarning_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("signedIn");
        for (const char* pane : {"General", "RideExperience", "Account", "RiderProfile", "Videos", "Sensors", "Trainer",
                                 "Integrations", "About"}) {
            const QString file = QStringLiteral("Settings%1Pane.qml").arg(QLatin1String(pane));
            QTest::newRow(qPrintable(file + QStringLiteral(" signed in"))) << file << true;
            QTest::newRow(qPrintable(file + QStringLiteral(" signed out"))) << file << false;
        }
    }

    void everyPaneLoadsWithoutAWarning()
    {
        QFETCH(QString, file);
        QFETCH(bool, signedIn);
        if (signedIn)
            m_rider->signIn(220, true);
        makeBackends();
        QQuickItem* pane = loadPane(file);
        QVERIFY(pane);
        QTest::qWait(0);
        QCOMPARE(g_qmlWarnings, QStringList());
    }

    void belowTheVideoTheOrientationRowRests()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRideExperiencePane.qml"));
        QVERIFY(pane);
        QQuickItem* row = byName(pane, "metricsOrientationChoice")->parentItem()->parentItem();
        QVERIFY(row->isEnabled());
        m_rideExperience->setRideControlsPlacement(VelomiraSettings::BELOW_VIDEO);
        QVERIFY(!row->isEnabled());
        QCOMPARE(row->opacity(), 0.5);
        m_rideExperience->setRideControlsPlacement(VelomiraSettings::OVER_VIDEO);
        QCOMPARE(row->opacity(), 1.0);
    }

    void listRowsWriteTheChosenId()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRideExperiencePane.qml"));
        QVERIFY(pane);
        QQuickItem* orientation = byName(pane, "metricsOrientationChoice");
        QCOMPARE(orientation->property("options").toStringList(), QStringList({"Left side", "Bottom"}));
        QVERIFY(QMetaObject::invokeMethod(orientation, "activated", Q_ARG(int, 0)));
        QCOMPARE(m_rideExperience->metricsOrientation(), int(VelomiraSettings::VERTICAL_LEFT));
        QVERIFY(QMetaObject::invokeMethod(byName(pane, "videoFillScreenChoice"), "activated", Q_ARG(int, 1)));
        QCOMPARE(m_rideExperience->videoFillScreen(), false);
    }

    void generalWritesTheEnglishWords()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsGeneralPane.qml"));
        QVERIFY(pane);
        QQuickItem* units = byName(pane, "unitCombo");
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 1)));
        QCOMPARE(m_general->unitSystem(), QStringLiteral("Imperial"));
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 0)));
        QCOMPARE(m_general->unitSystem(), QStringLiteral("Metric"));
    }

    void signedOutIntegrationsSayWhyAndDoNothing()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsIntegrationsPane.qml"));
        QVERIFY(pane);
        QVERIFY(byName(pane, "signedOutNotice")->isVisible());
        QVERIFY(!byName(pane, "saveKeyButton")->isEnabled());
        QVERIFY(!byName(pane, "apiKeyField")->isEnabled());
        QVERIFY(!byName(byName(pane, "stravaCard"), "connectButton")->isEnabled());

        m_rider->signIn(220);
        QVERIFY(!byName(pane, "signedOutNotice")->isVisible());
        QVERIFY(byName(byName(pane, "stravaCard"), "connectButton")->isEnabled());
    }

    void theMoveMessageIsPlainText()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsVideosPane.qml"));
        QVERIFY(pane);
        // Qt's Text.PlainText.
        QCOMPARE(byName(pane, "moveMessage")->property("textFormat").toInt(), 0);
    }
};

QTEST_MAIN(TestSettingsPanesQml)
#include "tst_settingspanesqml.moc"
