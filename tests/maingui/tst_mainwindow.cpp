/*
 * Drives the real main window and its QML shell from outside: it finds items by object name,
 * invokes their signals and functions, and reads properties back. ShellFixture builds the window
 * on a ride fixture with fake hubs and answers message boxes from a list, so no test waits for a
 * person. Much of the work is finished from the event loop, such as loading a scene or tearing
 * down a ride. Those results are polled with the QTRY macros, while plain comparisons mark what
 * must hold as soon as the call returns.
 */
#include "maingui/mainwindow.h"

#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"

#include "maingui/preferencesqmlwindow.h"
#include "maingui/preparedshellengine.h"
#include "sensor/isensorhub.h"
#include "ridehostfixture.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using velomira::maingui::MainWindow;
using velomira::maingui::MainWindowServices;
using velomira::test::RideHostFixture;

namespace {

// Inherits the constructors and overrides nothing; the window only needs hub objects it can point
// to.
class MainWindowFakeHub : public velomira::sensor::ISensorHub
{
public:
    using ISensorHub::ISensorHub;
};

// Owns a complete shell for one test. The constructor prepares the scene file, the message box
// answers and the services before it makes the window, since the window may use them from its
// first moment.
struct ShellFixture
{
    explicit ShellFixture(std::function<std::unique_ptr<QQmlApplicationEngine>()> shellEngine = {},
                          const std::function<void(MainWindowServices&)>& adjust = {})
    {
        // The scene address is a static shared by all fixtures in the program, so each fixture
        // writes its own scene and points the address there before a ride can load it.
        QFile scene(rides.env.filePath("RideScene.qml"));
        scene.open(QIODevice::WriteOnly);
        // The screen property is required, so the scene cannot be created unless the ride screen's
        // properties are passed in at creation. The two cutout properties are there for the window
        // to fill.
        scene.write("import QtQuick\nItem { objectName: \"rideScene\"; focus: true; property real cutoutLeft;"
                    " property real cutoutTop; required property QtObject screen }\n");
        scene.close();
        velomira::test::FakeShellRideScreen::sceneUrl() = QUrl::fromLocalFile(scene.fileName());
        // Boxes are recorded in the order they appear. Each takes the first entry of answers, and
        // with none left the reply is No: with {1, Ok} the first box gets 1, the second Ok and a
        // third No.
        velomira::ui::setMessageBoxAutoAnswer([this](const velomira::ui::MessageBoxRequest& request) {
            boxes << request.title;
            requests << request;
            return answers.isEmpty() ? int(velomira::ui::No) : answers.takeFirst();
        });
        MainWindowServices services;
        services.settings = &rides.settings;
        services.antHub = &antHub;
        services.bleHub = &bleHub;
        services.createRide = rides.rideFactory();
        services.websiteUrl = QStringLiteral("https://example.org");
        services.preDownloadRideMode = [this](bool riding) { rideModes << riding; };
        services.shellEngine = std::move(shellEngine);
        // Runs after the defaults are set and before the window receives the services, so a test
        // can replace any of them.
        if (adjust)
            adjust(services);
        window = std::make_unique<MainWindow>(services, nullptr, true);
        root = window->shellRoot();
    }

    ~ShellFixture()
    {
        // The window goes first, while the automatic answer is still in place, so a box raised
        // during its teardown does not wait for a click. The handler captures this fixture and
        // must be taken out before the fixture is gone.
        window.reset();
        velomira::ui::setMessageBoxAutoAnswer({});
    }

    // Searches the whole tree below the root and gives null for an unknown name. Callers use the
    // result directly, so a renamed QML object shows up here as a crash rather than a failed
    // comparison.
    QQuickItem* item(const QString& name) const { return root->findChild<QQuickItem*>(name); }
    int currentPage() const { return item("pageStack")->property("currentIndex").toInt(); }

    // Declared before the window, so it is built earlier and destroyed later. The window holds
    // pointers to its settings and uses its ride factory; the two hubs below follow the same rule.
    RideHostFixture rides;
    MainWindowFakeHub antHub;
    MainWindowFakeHub bleHub;
    QStringList boxes;
    QList<velomira::ui::MessageBoxRequest> requests;
    QList<int> answers;
    // Filled by the preDownloadRideMode service. It is separate from the list of the same name
    // inside rides, which belongs to that fixture's own host.
    QList<bool> rideModes;
    std::unique_ptr<MainWindow> window;
    // Not owned: it comes from the window and is valid only as long as the window lives.
    QObject* root = nullptr;
};

} // namespace

// A test with a data function runs once per row, and each run makes a new ShellFixture, so pages,
// answers and recorded boxes start afresh.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensTheShell();
    void offlineFollowsTheSystemsNetworkInformation();
    void opensTheShellOnAPreparedEngine_data();
    void opensTheShellOnAPreparedEngine();
    void setupWizardIsTheFirstQuestion_data();
    void setupWizardIsTheFirstQuestion();
    void railSwitchesPages_data();
    void railSwitchesPages();
    void settingsOpenAtTheirPane();
    void appLinksOfOwnSchemeOnly();
    void rideMountsAndLeavesTheWindowAsItWas();
    void rideSceneTakesTheWholeWindowAndTheKeysBack();
    void pagesBehindTheRideAreLetGoOf();
    void longToolTipsWrapWithinTheCap();
    void closingDuringARideAsksTheRide();
    void settingsLinkDuringARideWaitsForItsEnd();
    void staleSensorOffer_data();
    void staleSensorOffer();
    void queueOfSeparateRidesAsksNothing();
    void uploadNotices();
    void workoutTitleShowsLiterally();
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
    // The overlay host is a single shared instance, so this also shows that it now points at this
    // window's overlay and not at one from an earlier test.
    QCOMPARE(velomira::ridudegui::ShellOverlayHost::instance().overlay(), f.item("overlayContent"));
    QCOMPARE(f.window->settingsHost()->dialogAnchor(), window);
}

void TestMainWindow::offlineFollowsTheSystemsNetworkInformation()
{
    ShellFixture f;
    if (QNetworkInformation::availableBackends().isEmpty())
        QSKIP("this system offers no network information; the shell then counts as online");
    auto* network = QNetworkInformation::instance();
    QVERIFY(network);
    const auto reachability = network->reachability();
    // Unknown counts as online, so missing knowledge does not put the shell offline. Disconnected,
    // Local and Site all count as offline, because only full Online reaches the internet.
    QCOMPARE(f.root->property("offline").toBool(), reachability != QNetworkInformation::Reachability::Unknown
                                                        && reachability != QNetworkInformation::Reachability::Online);
}

void TestMainWindow::opensTheShellOnAPreparedEngine_data()
{
    QTest::addColumn<bool>("waitForCompiling");
    QTest::newRow("compiled") << true;
    // The start-up may be ready before the shell has compiled.
    QTest::newRow("still compiling") << false;
}

void TestMainWindow::opensTheShellOnAPreparedEngine()
{
    QFETCH(bool, waitForCompiling);
    // Declared before the fixture, so it outlives the window that runs on the engine taken from
    // it.
    velomira::maingui::PreparedShellEngine prepared;
    if (waitForCompiling) {
        QSignalSpy compiled(&prepared, &velomira::maingui::PreparedShellEngine::compiled);
        // Waiting turns the event loop, for at most 20 seconds. The other row takes the engine
        // straight away, before the event loop has had a turn.
        QVERIFY(compiled.wait(20000));
        QVERIFY(prepared.isCompiled());
    } else {
        QVERIFY(!prepared.isCompiled());
    }
    QQmlApplicationEngine* given = nullptr;
    ShellFixture f([&prepared, &given] {
        auto engine = prepared.takeEngine();
        // Keeps the bare address before ownership passes on, so that the window's engine can be
        // compared with it afterwards.
        given = engine.get();
        return engine;
    });
    QVERIFY(given);
    QCOMPARE(f.window->engine(), given);
    // The engine can be taken once; a second call gets null instead of the one the window already
    // uses.
    QVERIFY(prepared.takeEngine() == nullptr);
    QVERIFY(qobject_cast<QQuickWindow*>(f.root));
    QCOMPARE(f.currentPage(), 0);
    QVERIFY(f.item("navRail")->isVisible());
    QCOMPARE(velomira::ridudegui::ShellOverlayHost::instance().overlay(), f.item("overlayContent"));
}

void TestMainWindow::setupWizardIsTheFirstQuestion_data()
{
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("new rider") << false << QStringList{"wizard", "downloads"};
    QTest::newRow("onboarded") << true << QStringList{"downloads"};
}

void TestMainWindow::setupWizardIsTheFirstQuestion()
{
    QFETCH(bool, onboarded);
    QFETCH(QStringList, asked);
    QStringList order;
    // The settings and both callbacks must be in place before the window is made, so they go in
    // through the adjust hook and not after construction.
    ShellFixture f({}, [&order, onboarded](MainWindowServices& services) {
        services.settings->setOnboardingCompleted(onboarded);
        services.setupWizard = [&order](MainWindow&) { order << QStringLiteral("wizard"); };
        services.unfinishedDownloadCount = [&order] {
            order << QStringLiteral("downloads");
            return 0;
        };
    });
    // The whole list is compared, so order and number both count: a new rider must give wizard and
    // then downloads, and an onboarded one must not see the wizard at all.
    QTRY_COMPARE(order, asked);
}

void TestMainWindow::railSwitchesPages_data()
{
    // The numbers are positions in the page stack and not the order of the rail. Page 2 is absent
    // because it is the one shown during a ride.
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
    // Reads the page by its position among the stack's children, so the children have to stand in
    // the order of the page numbers.
    QQuickItem* shown = f.item("pageStack")->childItems().at(page);
    QVERIFY(shown->isVisible());
}

void TestMainWindow::settingsOpenAtTheirPane()
{
    ShellFixture f;
    // Untyped parameters of a QML function are QVariants, so the key is wrapped in one; a plain
    // string argument would not match the method.
    QVERIFY(QMetaObject::invokeMethod(f.root, "openSettings", Q_ARG(QVariant, QVariant("sensors"))));
    QCOMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("sensors"));
    QCOMPARE(f.item("page:Settings")->property("host").value<QObject*>(), f.window->settingsHost());
    // The gear leaves a remembered pane; after Account it opens General.
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "accountRequested"));
    QVERIFY(f.item("navRail")->property("accountShown").toBool());
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 6)));
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("general"));
}

void TestMainWindow::appLinksOfOwnSchemeOnly()
{
    ShellFixture f;
    // The link goes through QDesktopServices as a click on it would, so the test covers the
    // handler as well as the lookup. The extra part is dropped and the Sensors pane opens.
    QVERIFY(QDesktopServices::openUrl(QUrl("velomira:settings/sensors/extra")));
    QCOMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("sensors"));
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 3)));
    // Has to be set before the link is opened. The test also fails if the warning does not come,
    // so the message text is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, "unhandled in-app link velomira:other");
    QDesktopServices::openUrl(QUrl("velomira:other"));
    QCOMPARE(f.currentPage(), 3);
}

void TestMainWindow::rideMountsAndLeavesTheWindowAsItWas()
{
    ShellFixture f;
    auto* window = qobject_cast<QQuickWindow*>(f.root);
    QVERIFY(QMetaObject::invokeMethod(f.item("navRail"), "pageSelected", Q_ARG(int, 3)));
    // Names the page to return to. Page 3 is also the page showing now, and the ride must come
    // back to it from page 2.
    f.root->setProperty("originPage", 3);
    const QString title = window->title();

    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QCOMPARE(f.currentPage(), 2);
    QVERIFY(!f.item("navRail")->isVisible());
    QCOMPARE(window->visibility(), QWindow::FullScreen);
    QQuickItem* scene = nullptr;
    // The scene appears some time after the start, so the search is repeated until it gives
    // something. The extra parentheses let the assignment serve as the condition.
    QTRY_VERIFY((scene = f.root->findChild<QQuickItem*>("rideScene")));
    QCOMPARE(scene->property("screen").value<QObject*>(), f.rides.screen.data());

    // Stands in for the rider's stop. The teardown is posted, so the ride is still mounted when
    // this returns and the next line has to wait for it.
    emit f.window->rides().rideContext()->rideStopped();
    QTRY_VERIFY(!f.window->rides().rideMounted());
    QVERIFY(!f.root->findChild<QQuickItem*>("rideScene"));
    QCOMPARE(f.currentPage(), 3);
    QVERIFY(f.item("navRail")->isVisible());
    QCOMPARE(window->visibility(), QWindow::Windowed);
    QCOMPARE(window->title(), title);
    // Exactly one switch on and one off. A repeated or missing notice would leave the pre-download
    // in the wrong mode or make it change twice.
    QCOMPARE(f.rideModes, (QList<bool>{true, false}));
}

void TestMainWindow::rideSceneTakesTheWholeWindowAndTheKeysBack()
{
    ShellFixture f;
    auto* window = qobject_cast<QQuickWindow*>(f.root);
    window->show();
    // Keyboard focus can be active only in a window that is really on screen, so the window is
    // shown and exposed before the ride starts.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QQuickItem* scene = nullptr;
    QTRY_VERIFY((scene = f.root->findChild<QQuickItem*>("rideScene")));
    QTRY_VERIFY(scene->hasActiveFocus());

    // Where the system reserves a strip, the scene still covers the window and knows the strip.
    auto* content = f.root->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    // Moving the content item by hand imitates a strip of 12 at the left and 8 at the top. The
    // scene must report both as cutouts and shift back by the same amounts, so that its corner is
    // still at 0,0 of the window and its width is the full window width.
    content->setPosition(QPointF(12, 8));
    QCOMPARE(scene->property("cutoutLeft").toReal(), 12.0);
    QCOMPARE(scene->property("cutoutTop").toReal(), 8.0);
    QTRY_COMPARE(scene->mapToScene(QPointF(0, 0)), QPointF(0, 0));
    QCOMPARE(scene->width(), qreal(window->width()));
    content->setPosition(QPointF(0, 0));

    // Another window takes the keys; coming back gives them to the scene again.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^\\[window\\] ride window DEACTIVATED focusItem="));
    // The expected messages are registered before the switch that causes them, here and again
    // before the window is activated.
    QQuickWindow other;
    other.resize(100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.requestActivate();
    QTRY_VERIFY(!window->isActive());
    // Meanwhile the scene lost its focus (a menu or a dialog of its own had it).
    scene->setFocus(false);
    // With the scene's focus really gone, having it back at the end can only be the window's work
    // on activation, not a focus that was never lost.
    QVERIFY(!scene->hasFocus());
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^\\[window\\] ride window ACTIVATED focusItem="));
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QVERIFY(scene->hasActiveFocus());
}

// While riding, the pages the rider does not come back to are let go of;
// the page the ride was started from, the one it ends on and Rides stay as
// they were, and the others are built again after the ride.
void TestMainWindow::pagesBehindTheRideAreLetGoOf()
{
    ShellFixture f;
    QQuickItem* stack = f.item("pageStack");
    // Gives the object currently loaded in a page's slot, or null when the slot is empty. It reads
    // anew on each call, so the same index can give different objects before and after a ride.
    const auto page = [stack](int index) { return stack->childItems().at(index)->property("item").value<QObject*>(); };
    // Page 0 is Rides, 1 is set as normalPage and 3 as originPage below. Page 2 is in neither
    // list, as it is the ride's own.
    const QList<int> kept{0, 1, 3};
    const QList<int> released{4, 5, 6};
    f.root->setProperty("preloadPages", true);
    for (int index : kept + released)
        QTRY_VERIFY(page(index));
    f.root->setProperty("originPage", 3);
    f.root->setProperty("normalPage", 1);
    // A QPointer turns null when its object is deleted, which tells a page that is destroyed from
    // one that is merely no longer shown. The kept pages fill entries 0 to 2 and the released ones
    // 3 to 5.
    QList<QPointer<QObject>> before;
    for (int index : kept + released)
        before << page(index);

    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QTRY_VERIFY(f.root->findChild<QQuickItem*>("rideScene"));
    // Compares addresses, so a kept page must be the very same object and not a rebuilt copy that
    // has lost its state.
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(page(kept.at(i)), before.at(i).data());
    for (int i = 0; i < released.size(); ++i) {
        // The slot must be empty at once, while the object itself may be deleted a little later.
        // For i = 0 this looks at page 4 and entry 3 of before.
        QVERIFY(!page(released.at(i)));
        QTRY_VERIFY(!before.at(kept.size() + i));
    }

    emit f.window->rides().rideContext()->rideStopped();
    QTRY_VERIFY(!f.window->rides().rideMounted());
    QCOMPARE(f.currentPage(), 3);
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(page(kept.at(i)), before.at(i).data());
    for (int index : released)
        QTRY_VERIFY(page(index));
    // Built again, the Settings page has its host again.
    QCOMPARE(page(6)->property("host").value<QObject*>(), f.window->settingsHost());
}

void TestMainWindow::longToolTipsWrapWithinTheCap()
{
    ShellFixture f;
    QQuickItem* stack = f.item("pageStack");
    // The tool tip is reached through an attached property, which has no C++ accessor here, so it
    // is evaluated as QML in the stack's own context, where the ToolTip type is imported.
    QQmlExpression shared(qmlContext(stack), stack, QStringLiteral("ToolTip.toolTip"));
    auto* tip = qvariant_cast<QObject*>(shared.evaluate());
    QVERIFY2(tip, qPrintable(shared.error().toString()));
    tip->setProperty("text", QStringLiteral("Short"));
    const qreal shortWidth = tip->property("implicitWidth").toReal();
    QVERIFY(shortWidth > 0 && shortWidth < 200);
    tip->setProperty("text", QStringLiteral("A long tip that explains at length what this control does. ").repeated(6));
    // The short text stays under 200 wide, so the cap is a limit and not a fixed width; six
    // repeats would be far wider than 440 on one line.
    QCOMPARE(tip->property("implicitWidth").toReal(), 440.0);
}

void TestMainWindow::closingDuringARideAsksTheRide()
{
    ShellFixture f;
    QVERIFY(f.window->rides().startQueue(f.rides.segments(2), false));
    QVERIFY(QMetaObject::invokeMethod(f.root, "closeRequested"));
    // This list belongs to the ride's dialogs and not to the message box recorder, so the question
    // came from the ride. The ride stays mounted and the window visible, so the close request
    // alone ends nothing.
    QCOMPARE(f.rides.dialogs.questions.size(), 1);
    QVERIFY(f.window->rides().rideMounted());
    QVERIFY(qobject_cast<QQuickWindow*>(f.root)->isVisible());
}

void TestMainWindow::settingsLinkDuringARideWaitsForItsEnd()
{
    ShellFixture f;
    QVERIFY(f.window->rides().startSingleRide(f.rides.model()));
    QDesktopServices::openUrl(QUrl("velomira:settings/integrations"));
    // The link must not pull the rider away from page 2. It is remembered, and after the ride it
    // wins over the usual return to the page the ride came from.
    QCOMPARE(f.currentPage(), 2);
    emit f.window->rides().rideContext()->rideStopped();
    QTRY_COMPARE(f.currentPage(), 6);
    QCOMPARE(f.item("page:Settings")->property("currentKey").toString(), QStringLiteral("integrations"));
}

void TestMainWindow::staleSensorOffer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillConfigured");
    QTest::addColumn<bool>("offeredAgain");
    // The three answers are the button numbers of the box. The last two columns differ on purpose:
    // "never remind me" keeps the sensor configured and still ends the offers.
    QTest::newRow("remove it") << 1 << false << false;
    QTest::newRow("not now") << 2 << true << true;
    QTest::newRow("never remind me") << 3 << true << false;
}

void TestMainWindow::staleSensorOffer()
{
    QFETCH(int, answer);
    QFETCH(bool, stillConfigured);
    QFETCH(bool, offeredAgain);
    ShellFixture f;
    // Lets the start-up questions come and go before the sensor is stored, so they neither show up
    // among this test's boxes nor use up its answers.
    QCoreApplication::processEvents();
    using velomira::ant::AntSensorType;
    velomira::config::SensorMap sensors;
    sensors[AntSensorType::HEART_RATE] = velomira::config::SensorConfiguration(
        AntSensorType::HEART_RATE, QStringLiteral("AA:BB"), QStringLiteral("<i>Strap</i>"), velomira::config::FTMS);
    const velomira::config::NamedSensorConfigurationGroup group("bike", sensors, velomira::config::MEASURED_POWER);
    velomira::config::NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    velomira::config::NamedSensorConfigurationGroup::saveSelectedConfigurationGroup("bike");
    // The failures are stored under the same id as the sensor above; that shared AA:BB is what
    // makes the configured sensor count as stale.
    velomira::config::SensorHealthSettings().setFailedSessions("AA:BB", 12);

    f.requests.clear();
    // The second answer is for the box that follows a removal. For the other two choices it stays
    // in the list unused.
    f.answers = {answer, int(velomira::ui::Ok)};
    f.window->maybeOfferToRemoveStaleSensors();
    QCOMPARE(f.requests.first().title, QStringLiteral("A sensor is not connecting"));
    QVERIFY(f.requests.first().text.contains(QStringLiteral("12\u00a0rides")));
    // The device's own name is shown as written, never as markup.
    QVERIFY(f.requests.first().informativeText.contains("&lt;i&gt;Strap&lt;/i&gt; (AA:BB)"));
    QCOMPARE(f.requests.size(), answer == 1 ? 2 : 1);
    // Reads the stored group again, since the local group object would not show a change made by
    // the window.
    const auto now = velomira::config::NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
    QCOMPARE(now.sensorConfigurationForSensorType(AntSensorType::HEART_RATE).isValid(), stillConfigured);
    QCOMPARE(!velomira::config::staleSensorsInSelectedGroup().empty(), offeredAgain);
}

void TestMainWindow::queueOfSeparateRidesAsksNothing()
{
    ShellFixture f;
    QCoreApplication::processEvents();
    f.requests.clear();
    // The test ride ends 150 m from where it starts, so its copies do not join.
    QVERIFY(f.window->startQueue(f.rides.segments(3)));
    QVERIFY(f.requests.isEmpty());
    QVERIFY(f.window->rides().queueRunning());
    // A queue is already running, so a second one is refused and the first goes on.
    QVERIFY(!f.window->startQueue(f.rides.segments(2)));
}

void TestMainWindow::uploadNotices()
{
    ShellFixture f;
    QCoreApplication::processEvents();
    f.requests.clear();
    f.window->onRetriedUploadsFinished({});
    // An empty list of finished uploads must stay silent; only the next call, with one ride, opens
    // a box.
    QVERIFY(f.requests.isEmpty());
    f.window->onRetriedUploadsFinished({{QStringLiteral("Col <b>du</b> Test"), QDate(2024, 5, 1)}});
    QCOMPARE(f.requests.size(), 1);
    QCOMPARE(f.requests.last().title, QStringLiteral("Uploads completed"));
    QVERIFY(f.requests.last().informativeText.contains("Col &lt;b&gt;du&lt;/b&gt; Test"));
    // With all three flags false no advice is added, so the text ends right after the list and its
    // blank line.
    f.window->onUploadsGivenUp({"Ride A to Strava"}, false, false, false);
    QCOMPARE(f.requests.last().title, QStringLiteral("Upload stopped"));
    QVERIFY(f.requests.last().text.endsWith("  • Ride A to Strava\n\n"));
}

void TestMainWindow::workoutTitleShowsLiterally()
{
    ShellFixture f;
    QVariant escaped;
    QVERIFY(QMetaObject::invokeMethod(f.root, "escapedText", Q_RETURN_ARG(QVariant, escaped),
                                      Q_ARG(QVariant, QVariant("<b>Tempo</b> & more"))));
    // The ampersand is escaped as well as the brackets; otherwise a title that contains an entity
    // such as &lt; would be shown changed.
    QCOMPARE(escaped.toString(), QStringLiteral("&lt;b&gt;Tempo&lt;/b&gt; &amp; more"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
