// A busy indicator that turns for a moment leaves its window at rest, drawn
// as a rider's window is: one window on the X server, Mesa's OpenGL, Qt
// Quick's threaded render loop, which then advances the animations with each
// frame and asks for the next frame for as long as any animation timer is
// registered. In one turn of the event loop another animation ends, a queued
// call that will stop the indicator is posted (as an answer posted from
// another thread stops a page's wait), and the indicator starts: Qt 6.4's QML
// animation timer can then stay registered with nothing to animate, and the
// window draws at its full frame rate until some other animation ends.
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/training/faketraining.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// How long the window is watched once at rest, and the most frames it may
// draw in that time: one a second.
constexpr int kRestWatchMs = 2000;
constexpr int kRestFramesAtMost = kRestWatchMs / 1000;

// The QML animations that run in the scene, the scene's own included.
int animationsRunning(QObject* object)
{
    int running = object->inherits("QQuickAbstractAnimation") && object->property("running").toBool() ? 1 : 0;
    for (QObject* child : object->children())
        running += animationsRunning(child);
    return running;
}

QUrl sceneUrl(const QString& body)
{
    const QString scene = QStringLiteral("import QtQuick\nimport velomira\n"
                                         "Rectangle {\n"
                                         "  width: 900; height: 600; color: '#203040'\n"
                                         "  property QtObject backend\n"
                                         "  // Another animation of the window, the one that ends.\n"
                                         "  property real step: 0\n"
                                         "  NumberAnimation on step { objectName: 'elsewhere'; running: false;"
                                         " from: 0; to: 1000; duration: 100000 }\n"
                                         "%1\n}\n")
                              .arg(body);
    return QUrl(QStringLiteral("data:text/plain,") + QString::fromLatin1(QUrl::toPercentEncoding(scene)));
}

} // namespace

class TestBusyIndicatorRest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window is drawn as a rider's is: on an X server (the test runs under xvfb-run)");
    }

    // The scene; the object that makes the indicator wait ("backend" for the
    // page's back-end) and its property that does.
    void aShortTurnLeavesTheWindowAtRest_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<QByteArray>("waiting");
        QTest::newRow("the indicator alone")
            << QStringLiteral("CalmBusyIndicator { objectName: 'indicator'; x: 40; y: 40; running: false }")
            << QStringLiteral("indicator") << QByteArray("running");
        // The Training page's header: it turns while the back-end loads or is busy.
        QTest::newRow("the Training page while its back-end loads")
            << QStringLiteral("TrainingPage { anchors.fill: parent; t: backend; active: true }")
            << QStringLiteral("backend") << QByteArray("loading");
        QTest::newRow("the Training page while its back-end is busy")
            << QStringLiteral("TrainingPage { anchors.fill: parent; t: backend; active: true }")
            << QStringLiteral("backend") << QByteArray("busy");
    }

    void aShortTurnLeavesTheWindowAtRest()
    {
        QFETCH(QString, body);
        QFETCH(QString, waiter);
        QFETCH(QByteArray, waiting);

        FakeTraining backend;
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue<QObject*>(&backend)}});
        view.setSource(sceneUrl(body));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* root = view.rootObject();
        auto* elsewhere = root->findChild<QObject*>(QStringLiteral("elsewhere"));
        QObject* waitingObject = waiter == QLatin1String("backend") ? &backend : root->findChild<QObject*>(waiter);
        QVERIFY(elsewhere && waitingObject);

        // Drawn by a render thread of the window's own; every frame counted.
        std::atomic<bool> onRenderThread{false};
        std::atomic<int> frames{0};
        connect(
            &view, &QQuickWindow::beforeRendering, &view,
            [&onRenderThread] { onRenderThread = QThread::currentThread() != qApp->thread(); }, Qt::DirectConnection);
        connect(
            &view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; }, Qt::DirectConnection);
        QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
        view.update();
        QVERIFY(swapped.wait());
        QVERIFY(onRenderThread);
        QTRY_COMPARE(animationsRunning(root), 0);

        // The other animation runs and has been advanced, and the window
        // draws as it runs: the loop advances the animations with the
        // window's frames (with a timer of its own instead, it would draw
        // nothing for them, and no fault would show).
        frames = 0;
        elsewhere->setProperty("running", true);
        QTRY_VERIFY(root->property("step").toDouble() > 0);
        QTRY_VERIFY2(frames >= 3, "the window draws no frame while an animation runs");

        // One turn: the other animation ends, the stop is posted, the indicator starts.
        elsewhere->setProperty("running", false);
        QMetaObject::invokeMethod(
            waitingObject, [waitingObject, waiting] { waitingObject->setProperty(waiting.constData(), false); },
            Qt::QueuedConnection);
        QVERIFY(waitingObject->setProperty(waiting.constData(), true));
        QVERIFY2(animationsRunning(root) > 0, "the indicator did not start turning");

        // At rest: nothing animates any more and a frame asked for after
        // that has been drawn.
        QTRY_VERIFY(!waitingObject->property(waiting.constData()).toBool());
        QTRY_COMPARE(animationsRunning(root), 0);
        swapped.clear();
        view.update();
        QVERIFY(swapped.wait());

        frames = 0;
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(kRestWatchMs);
        const int drawn = frames;
        QVERIFY2(drawn <= kRestFramesAtMost,
                 qPrintable(QStringLiteral("%1 frames in %2 ms at rest").arg(drawn).arg(clock.elapsed())));
    }
};

QTEST_MAIN(TestBusyIndicatorRest)
#include "tst_busyindicatorrest.moc"
