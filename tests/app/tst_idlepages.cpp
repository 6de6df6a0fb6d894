// The composed main window left alone on each page draws no frame, drawn as a
// rider's window is drawn: on an X server of the test's own (Xvfb) with Mesa's
// OpenGL, by Qt Quick's threaded render loop, over the fake web service. The
// frame counter's probe window makes that loop drive the window's animations
// by a timer, as it does whenever two windows are shown or the display does
// not throttle; then a stop that changes nothing else on screen brings the
// window no sync, and a render-thread animation stopped so would go on
// drawing the window unseen.
//
// The windows are never taken down: the program ends with _exit once Qt Test
// has written its results, so no render thread is ever waited for.
#include "tests/app/composedwindow.h"
#include "tests/ridudegui/framecount.h"
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString kIdleRider = QStringLiteral("rider@velomira.test");
// Rounds of the frame counter without a frame that make a page at rest, and
// the rounds it is then watched for.
constexpr int kQuietRounds = 20;
constexpr int kWatchedRounds = 20;
// How long a page that came to rest is watched, in seconds of the clock, for
// a rate of frames: the most it may draw is one a second.
constexpr int kWatchedSeconds = 20;

// Starts Xvfb and points DISPLAY at it. Xvfb picks a free display itself
// (-displayfd), so copies of this test run at once never race for one, and it
// is told to end when this process ends, however that happens.
bool startOwnDisplay()
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const std::string readyFd = std::to_string(ready[1]);
    const pid_t parent = getpid();
    const pid_t server = fork();
    if (server < 0)
        return false;
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(ready[0]);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(VELOMIRA_XVFB, "Xvfb", "-displayfd", readyFd.c_str(), "-screen", "0", "2400x1800x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string display;
    pollfd answer{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&answer, 1, 60000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(ready[0]);
    if (display.empty() || c != '\n')
        return false;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return true;
}

void collectBusyIndicators(QObject* object, QList<QQuickItem*>& found)
{
    if (QString::fromLatin1(object->metaObject()->className()).startsWith(QLatin1String("CalmBusyIndicator")))
        found.append(qobject_cast<QQuickItem*>(object));
    for (QObject* child : object->children())
        collectBusyIndicators(child, found);
}

// A picture still coming where it is seen: one loading, or the ride-image
// cache's empty stand-in, which the cache replaces once its fetch lands.
bool aPictureComes(QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickImage")) {
        const int status = item->property("status").toInt();
        const bool standIn = status == 1 && item->implicitWidth() <= 0
                             && item->property("source").toUrl().toString().startsWith(QLatin1String("image://rides/"));
        if (status == 2 || standIn)
            return true;
    }
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), aPictureComes);
}

// What the page still waits for: a busy indicator that turns where it is
// seen, or a picture that is still coming.
bool somethingWaits(QQuickItem* root)
{
    QList<QQuickItem*> indicators;
    collectBusyIndicators(root, indicators);
    return std::any_of(
               indicators.cbegin(), indicators.cend(),
               [](QQuickItem* indicator) { return indicator->isVisible() && indicator->property("running").toBool(); })
           || aPictureComes(root);
}

// The page's first busy indicator that is seen when it runs.
QQuickItem* showableBusyIndicator(QQuickItem* page)
{
    QList<QQuickItem*> indicators;
    collectBusyIndicators(page, indicators);
    for (QQuickItem* indicator : std::as_const(indicators)) {
        indicator->setProperty("running", true);
        const bool shown = indicator->isVisible();
        indicator->setProperty("running", false);
        if (shown)
            return indicator;
    }
    return nullptr;
}

// An animation or a transition that runs in the window. A transition that
// begins with a pause (a scroll bar's fade once its content fits) draws
// nothing for a while and then draws, so frames alone do not tell it ended.
bool somethingMoves(QQuickItem* item)
{
    QQmlListReference transitions(item, "transitions");
    for (qsizetype i = 0; i < transitions.count(); ++i) {
        if (transitions.at(i)->property("running").toBool())
            return true;
    }
    const QObjectList children = item->children();
    if (std::any_of(children.cbegin(), children.cend(), [](QObject* child) {
            return child->inherits("QQuickAbstractAnimation") && child->property("running").toBool();
        }))
        return true;
    const QList<QQuickItem*> items = item->childItems();
    return std::any_of(items.cbegin(), items.cend(), somethingMoves);
}

QObject* turnOf(QQuickItem* indicator)
{
    auto* ring = indicator->property("contentItem").value<QQuickItem*>();
    for (QObject* child : ring ? ring->children() : QObjectList()) {
        if (child->inherits("QQuickAbstractAnimation"))
            return child;
    }
    return nullptr;
}

// Rounds of the frame counter: the window's frames counted as they begin on
// its render thread. The probe's small frame may be shown before a larger
// frame of the window that was asked for first; begun, that frame already
// counts in its own round.
class FrameRounds
{
public:
    explicit FrameRounds(QQuickWindow& window)
        : m_window(window)
        , m_rounds(window)
    {
        QObject::connect(
            &window, &QQuickWindow::beforeRendering, &window, [this] { ++m_begun; }, Qt::DirectConnection);
    }

    bool probeShown() { return m_rounds.probeShown(); }

    // The window's frames begun from `change` until a frame asked for after
    // it was drawn in the probe; -1 when that frame never came.
    int framesAfter(const std::function<void()>& change)
    {
        m_begun = 0;
        if (m_rounds.framesAfter(change) < 0)
            return -1;
        return m_begun;
    }

    // At rest: kQuietRounds rounds in a row without a frame and with nothing
    // in the window moving, `quiet` holding through them. An animation that
    // runs unseen draws within that many rounds.
    bool rest(const std::function<bool()>& quiet = {})
    {
        int quietRounds = 0;
        for (int round = 0; round < 1000 && quietRounds < kQuietRounds; ++round) {
            const int begun = framesAfter([] {});
            if (begun < 0)
                return false;
            const bool still = begun == 0 && !somethingMoves(m_window.contentItem()) && (!quiet || quiet());
            quietRounds = still ? quietRounds + 1 : 0;
        }
        return quietRounds == kQuietRounds;
    }

    // The window's frames over the next kWatchedRounds rounds; -1 when the
    // probe stopped drawing.
    int watched()
    {
        int drawn = 0;
        for (int round = 0; round < kWatchedRounds; ++round) {
            const int begun = framesAfter([] {});
            if (begun < 0)
                return -1;
            drawn += begun;
        }
        return drawn;
    }

    // True once three rounds in a row pass with no sync of the window:
    // nothing the GUI thread changed is waiting for the render thread.
    bool syncsQuiet()
    {
        std::atomic<int> syncs{0};
        // Syncs run on the render thread while the GUI thread waits.
        const QMetaObject::Connection counting = QObject::connect(
            &m_window, &QQuickWindow::beforeSynchronizing, &m_window, [&syncs] { ++syncs; }, Qt::DirectConnection);
        int quietRounds = 0;
        for (int round = 0; round < 200 && quietRounds < 3; ++round) {
            const int before = syncs;
            if (framesAfter([] {}) < 0)
                break;
            quietRounds = syncs == before ? quietRounds + 1 : 0;
        }
        QObject::disconnect(counting);
        return quietRounds == 3;
    }

private:
    QQuickWindow& m_window;
    FrameCount m_rounds;
    std::atomic<int> m_begun{0};
};

} // namespace

class TstIdlePages : public QObject, public ComposedWindowFixture
{
    Q_OBJECT

public:
    static constexpr int kSettings = 6;

    struct Row
    {
        const char* name;
        int page;
        // The shell's property of the page's back-end, and the endpoint whose
        // answer the page shows.
        const char* backend;
        const char* endpoint;
    };

    static const QList<Row>& rows()
    {
        // In the order a rider looks at them, Settings right after Training.
        static const QList<Row> table{
            {"Home", 3, "home", "requestHome"},
            {"Rides", 0, "webCatalog", "requestWebRides"},
            {"Challenges", 4, "challenges", "requestChallenges"},
            {"Training", 5, "training", "requestMyTraining"},
            {"Settings", kSettings, nullptr, nullptr},
        };
        return table;
    }

    // As the rail opens a page.
    void open(const Row& row) const
    {
        QObject* root = m_window->shellRoot();
        if (row.page == kSettings)
            QMetaObject::invokeMethod(root, "openSettings", Q_ARG(QVariant, QVariant(QStringLiteral("general"))));
        else
            QMetaObject::invokeMethod(root, "selectPage", Q_ARG(QVariant, QVariant(row.page)));
    }

    QQuickItem* page(const Row& row) const
    {
        QQuickItem* stack = shellItem(QStringLiteral("pageStack"));
        return stack ? stack->childItems().at(row.page)->property("item").value<QQuickItem*>() : nullptr;
    }

    std::unique_ptr<FrameRounds> m_frames;
    // The frame counters of the windows composed before, kept with them.
    std::vector<std::unique_ptr<FrameRounds>> m_earlierFrames;

    // The pages a rider opens after the start, in order, the last the one
    // watched; indexes into rows().
    struct Visit
    {
        const char* name;
        QList<int> pages;
    };

    static const QList<Visit>& visits()
    {
        static const QList<Visit> table{
            {"Training first", {3}},
            {"after Rides once", {1, 3}},
            {"after Rides twice", {1, 0, 1, 3}},
        };
        return table;
    }

    // A window composed afresh, as the program shows one at its start, over
    // the same service; the one before is hidden, never taken down.
    bool composeAfresh()
    {
        if (QQuickWindow* before = shell())
            before->hide();
        if (m_frames)
            m_earlierFrames.push_back(std::move(m_frames));
        compose();
        if (!shell())
            return false;
        shell()->setGeometry(0, 0, 1280, 800);
        if (!QTest::qWaitForWindowExposed(shell()))
            return false;
        m_frames = std::make_unique<FrameRounds>(*shell());
        return m_frames->probeShown();
    }

    // The page's data is in: its back-end loads nothing and nothing shown waits.
    bool dataIn(const Row& row) const
    {
        QObject* backend = row.backend ? m_window->shellRoot()->property(row.backend).value<QObject*>() : nullptr;
        if (row.backend && (!backend || backend->property("loading").toBool() || backend->property("busy").toBool()))
            return false;
        if (row.endpoint && m_service->requests(QString::fromLatin1(row.endpoint)).isEmpty())
            return false;
        return !somethingWaits(shell()->contentItem());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startService());
        m_catalogue->setRides({{9101, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")},
                               {9102, QStringLiteral("Hill"), fixtures::sealedControlFile(), QStringLiteral("steep")}});
        QVERIFY(startApplication({kIdleRider}));
        m_state->onStartupReady();
        compose();
        QVERIFY(shell());
        // The pointer rests in the middle of the screen, away from the
        // window: what a pointer over a page shows (a hover, a tool tip after
        // its delay) is not the page at rest.
        shell()->setGeometry(0, 0, 1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(shell()));
        m_frames = std::make_unique<FrameRounds>(*shell());
        QVERIFY(m_frames->probeShown());

        // Drawn by a render thread of the window's own, as a rider's window is.
        // Waited for as such: on a busy machine the probe's frame can come
        // before the window's frame has begun.
        std::atomic<bool> onRenderThread{false};
        std::atomic<int> begun{0};
        const QMetaObject::Connection watching = connect(
            shell(), &QQuickWindow::beforeRendering, shell(),
            [&onRenderThread, &begun] {
                onRenderThread = QThread::currentThread() != qApp->thread();
                ++begun;
            },
            Qt::DirectConnection);
        shell()->update();
        QTRY_VERIFY(begun > 0);
        disconnect(watching);
        QVERIFY(onRenderThread);
    }

    void cleanupTestCase()
    {
        // The profile's folder goes; the windows stay until the program ends.
        m_environment.reset();
    }

    void aPageLeftAloneDrawsNoFrame_data() { addRows(rows()); }

    void aPageLeftAloneDrawsNoFrame()
    {
        const Row& row = currentRow(rows());
        QQuickWindow& window = *shell();
        FrameRounds& frames = *m_frames;

        open(row);
        QTRY_VERIFY_WITH_TIMEOUT(dataIn(row), 15000);
        QVERIFY2(frames.rest([&] { return dataIn(row); }), "the page never came to rest");
        QCOMPARE(frames.watched(), 0);

        // The page's busy indicator turns once more and stops without
        // anything else on screen changing: its ring stays, its turn ends
        // where it began.
        QVERIFY(page(row) && page(row)->isVisible());
        QQuickItem* indicator = showableBusyIndicator(page(row));
        if (!indicator)
            return;
        QObject* turn = turnOf(indicator);
        QVERIFY(turn);
        turn->setProperty("to", turn->property("from"));
        QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
        indicator->setProperty("running", true);
        QVERIFY(drawn.wait());
        QVERIFY(turn->property("running").toBool());
        QVERIFY(frames.syncsQuiet());
        turn->setProperty("running", false);
        const bool rested = frames.rest();
        const int watched = rested ? frames.watched() : -1;
        indicator->setProperty("running", false);
        QVERIFY2(rested, "the window kept drawing after the turn stopped");
        QCOMPARE(watched, 0);
    }

    // The last page of a rider's visits, each page opened once the one
    // before came to rest with its data in, draws at most a frame a second
    // once at rest, over a span of the clock: whatever the pages seen before
    // left behind (a layer, a picture that came in late, a turn started on a
    // page left) may not keep the window drawing.
    void theLastPageOfAVisitDrawsNoFrame_data() { addRows(visits()); }

    void theLastPageOfAVisitDrawsNoFrame()
    {
        const Visit& visit = currentRow(visits());
        QVERIFY(composeAfresh());
        FrameRounds& frames = *m_frames;
        for (int index : visit.pages) {
            const Row& opened = rows()[index];
            open(opened);
            QTRY_VERIFY_WITH_TIMEOUT(dataIn(opened), 15000);
            QVERIFY2(frames.rest([&] { return dataIn(opened); }),
                     qPrintable(QStringLiteral("%1 never came to rest").arg(QString::fromLatin1(opened.name))));
        }

        QElapsedTimer clock;
        clock.start();
        int drawn = 0;
        while (clock.elapsed() < kWatchedSeconds * 1000) {
            const int begun = frames.framesAfter([] {});
            QVERIFY2(begun >= 0, "the probe window stopped drawing");
            drawn += begun;
        }
        const double seconds = double(clock.elapsed()) / 1000.0;
        QVERIFY2(drawn <= seconds, qPrintable(QStringLiteral("%1 drew %2 frames in %3 s at rest")
                                                  .arg(QString::fromLatin1(rows()[visit.pages.last()].name))
                                                  .arg(drawn)
                                                  .arg(seconds, 0, 'f', 1)));
    }
};

int main(int argc, char** argv)
{
    if (!startOwnDisplay()) {
        std::fprintf(stderr, "tst_idlepages: Xvfb gave no display\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QSG_RHI_BACKEND", "opengl");
    qputenv("QSG_RENDER_LOOP", "threaded");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // As the program's main sets up its windows.
    velomira::util::setWindowDrawing();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    TstIdlePages test;
    const int failed = QTest::qExec(&test, argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(failed);
}

#include "tst_idlepages.moc"
