#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/ridudegui/settings/settingspanes.h"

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
    std::unique_ptr<velomira::test::SettingsPanes> m_panes;
    std::unique_ptr<QQuickView> m_view;
    QtMessageHandler m_previousHandler = nullptr;

    void makeBackends()
    {
        m_panes = std::make_unique<velomira::test::SettingsPanes>(*m_rider->handler, *m_rider->api, *m_rider->settings);
    }

    QQuickItem* loadPane(const QString& file)
    {
        m_view = std::make_unique<QQuickView>();
        prepareQmlEngine(*m_view->engine());
        QQmlContext* context = m_view->rootContext();
        m_panes->bind(context);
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
        m_panes.reset();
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
        m_panes->rideExperience.setRideControlsPlacement(VelomiraSettings::BELOW_VIDEO);
        QVERIFY(!row->isEnabled());
        QCOMPARE(row->opacity(), 0.5);
        m_panes->rideExperience.setRideControlsPlacement(VelomiraSettings::OVER_VIDEO);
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
        QCOMPARE(m_panes->rideExperience.metricsOrientation(), int(VelomiraSettings::VERTICAL_LEFT));
        QVERIFY(QMetaObject::invokeMethod(byName(pane, "videoFillScreenChoice"), "activated", Q_ARG(int, 1)));
        QCOMPARE(m_panes->rideExperience.videoFillScreen(), false);
    }

    void generalWritesTheEnglishWords()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsGeneralPane.qml"));
        QVERIFY(pane);
        QQuickItem* units = byName(pane, "unitCombo");
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 1)));
        QCOMPARE(m_panes->general.unitSystem(), QStringLiteral("Imperial"));
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 0)));
        QCOMPARE(m_panes->general.unitSystem(), QStringLiteral("Metric"));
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
