#include "maingui/mainwindow.h"

#include "maingui/preferencesqmlwindow.h"
#include "sensor/isensorhub.h"
#include "ridehostfixture.h"
#include "ridudegui/messagebox.h"
#include "ridudegui/shelloverlayhost.h"

#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using velomira::maingui::MainWindow;
using velomira::maingui::MainWindowServices;
using velomira::test::RideHostFixture;

namespace {

class FakeHub : public velomira::sensor::ISensorHub
{
public:
    using ISensorHub::ISensorHub;
};

struct ShellFixture
{
    ShellFixture()
    {
        QFile scene(rides.env.filePath("RideScene.qml"));
        scene.open(QIODevice::WriteOnly);
        scene.write("import QtQuick\nItem { objectName: \"rideScene\"; property real cutoutLeft; property real cutoutTop }\n");
        scene.close();
        velomira::test::FakeShellRideScreen::sceneUrl() = QUrl::fromLocalFile(scene.fileName());
        velomira::ui::setMessageBoxAutoAnswer([this](const velomira::ui::MessageBoxRequest& request) {
            boxes << request.title;
            return int(velomira::ui::No);
        });
        MainWindowServices services;
        services.settings = &rides.settings;
        services.antHub = &antHub;
        services.bleHub = &bleHub;
        services.createRide = rides.rideFactory();
        services.websiteUrl = QStringLiteral("https://example.org");
        window = std::make_unique<MainWindow>(services, nullptr, true);
        root = window->shellRoot();
    }

    ~ShellFixture()
    {
        window.reset();
        velomira::ui::setMessageBoxAutoAnswer({});
    }

    QQuickItem* item(const QString& name) const { return root->findChild<QQuickItem*>(name); }
    int currentPage() const { return item("pageStack")->property("currentIndex").toInt(); }

    RideHostFixture rides;
    FakeHub antHub;
    FakeHub bleHub;
    QStringList boxes;
    std::unique_ptr<MainWindow> window;
    QObject* root = nullptr;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensTheShell();
    void railSwitchesPages_data();
    void railSwitchesPages();
    void settingsOpenAtTheirPane();
    void appLinksOfOwnSchemeOnly();
    void rideMountsAndLeavesTheWindowAsItWas();
    void closingDuringARideAsksTheRide();
    void settingsLinkDuringARideWaitsForItsEnd();
};

void TestMainWindow::opensTheShell()
{
    ShellFixture f;
    QVERIFY(f.root);
    auto* window = qobject_cast<QQuickWindow*>(f.root);
    QVERIFY(window);
    QVERIFY(window->title().startsWith("Velomira "));
    QCOMPARE(window->visibility(), QWindow::Windowed);
    QVERIFY(f.item("navRail")->isVisible());
    QCOMPARE(velomira::ridudegui::ShellOverlayHost::instance().overlay(), f.item("overlayContent"));
    QCOMPARE(f.window->settingsHost()->dialogAnchor(), window);
}

void TestMainWindow::railSwitchesPages_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Home") << 3;
    QTest::newRow("Rides") << 0;
    QTest::newRow("Challenges") << 4;
    QTest::newRow("Training") << 5;
    QTest::newRow("Settings") << 6;
}

void TestMainWindow::railSwitchesPages()
{
    QFETCH(int, page);
    ShellFixture f;
    QQuickItem* rail = f.item("navRail");
    QVERIFY(QMetaObject::invokeMethod(rail, "pageSelected", Q_ARG(int, page)));
    QCOMPARE(f.currentPage(), page);
    QCOMPARE(rail->property("currentPage").toInt(), page);
    QQuickItem* shown = f.item("pageStack")->childItems().at(page);
    QVERIFY(shown->isVisible());
}

void TestMainWindow::settingsOpenAtTheirPane()
{
    ShellFixture f;
    QVERIFY(QMetaObject::invokeMethod(f.root, "openSettings", Q_ARG(QVariant, QVariant("sensors"))));
    QCOMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("sensors"));
    // The gear leaves a remembered pane; after Account it opens General.
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "accountRequested"));
    QVERIFY(f.item("navRail")->property("accountShown").toBool());
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 6)));
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("general"));
}

void TestMainWindow::appLinksOfOwnSchemeOnly()
{
    ShellFixture f;
    QVERIFY(QDesktopServices::openUrl(QUrl("velomira:settings/sensors/extra")));
    QCOMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("sensors"));
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 3)));
    QTest::ignoreMessage(QtWarningMsg, "unhandled in-app link velomira:other");
    QDesktopServices::openUrl(QUrl("velomira:other"));
    QCOMPARE(f.currentPage(), 3);
}

void TestMainWindow::rideMountsAndLeavesTheWindowAsItWas()
{
    ShellFixture f;
    auto* window = qobject_cast<QQuickWindow*>(f.root);
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 3)));
    f.root->setProperty("originPage", 3);
    const QString title = window->title();

    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QCOMPARE(f.currentPage(), 2);
    QVERIFY(!f.item("navRail")->isVisible());
    QCOMPARE(window->visibility(), QWindow::FullScreen);
    QTRY_VERIFY(f.root->findChild<QQuickItem*>("rideScene"));

    emit f.window->rides().rideContext()->rideStopped();
    QTRY_VERIFY(!f.window->rides().rideMounted());
    QVERIFY(!f.root->findChild<QQuickItem*>("rideScene"));
    QCOMPARE(f.currentPage(), 3);
    QVERIFY(f.item("navRail")->isVisible());
    QCOMPARE(window->visibility(), QWindow::Windowed);
    QCOMPARE(window->title(), title);
}

void TestMainWindow::closingDuringARideAsksTheRide()
{
    ShellFixture f;
    QVERIFY(f.window->rides().startQueue(f.rides.segments(2), false));
    QVERIFY(QMetaObject::invokeMethod(f.root, "closeRequested"));
    QCOMPARE(f.rides.dialogs.questions.size(), 1);
    QVERIFY(f.window->rides().rideMounted());
    QVERIFY(qobject_cast<QQuickWindow*>(f.root)->isVisible());
}

void TestMainWindow::settingsLinkDuringARideWaitsForItsEnd()
{
    ShellFixture f;
    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QDesktopServices::openUrl(QUrl("velomira:settings/integrations"));
    QCOMPARE(f.currentPage(), 2);
    emit f.window->rides().rideContext()->rideStopped();
    QTRY_COMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("integrations"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
