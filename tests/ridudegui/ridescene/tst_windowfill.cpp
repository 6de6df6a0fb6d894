// How much the renderer shades to draw the ride: on software OpenGL every
// fragment is the processor's work, so a full-window fill hidden under the
// picture costs as much as the picture itself. Counted by OpenGL's pipeline
// statistics, which Mesa's software renderer keeps. And what the ride asks
// of the window's buffers: its windows have no stencil buffer to clear at
// every picture, so nothing may clip where only a stencil could.
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/ridescene/ridescenefixture.h"
#include "tests/ridudegui/shell/shellstandins.h"
#include "tests/ridudegui/training/faketraining.h"
#include "tests/support/video/videoframes.h"

#include <QFile>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr GLenum kFragmentShaderInvocations = 0x82F4; // GL_FRAGMENT_SHADER_INVOCATIONS_ARB

// The fragments a window's renderer shades, frame by frame, counted on the
// render thread around each frame's render pass.
class ShadedFragments
{
public:
    explicit ShadedFragments(QQuickWindow& window)
        : m_window(window)
    {
        // Begun before the frame's layers are drawn into their textures.
        QObject::connect(
            &window, &QQuickWindow::beforeRendering, &window,
            [this] {
                QOpenGLContext* context = QOpenGLContext::currentContext();
                if (context && context->hasExtension("GL_ARB_pipeline_statistics_query")) {
                    QOpenGLExtraFunctions* gl = context->extraFunctions();
                    if (!m_query)
                        gl->glGenQueries(1, &m_query);
                    gl->glBeginQuery(kFragmentShaderInvocations, m_query);
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::afterRenderPassRecording, &window,
            [this] {
                if (!m_query)
                    return;
                // Begun here, the window's own commands of the pass run first.
                m_window.beginExternalCommands();
                QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
                gl->glEndQuery(kFragmentShaderInvocations);
                GLuint shaded = 0;
                gl->glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &shaded);
                m_window.endExternalCommands();
                const QMutexLocker lock(&m_mutex);
                m_fragments += shaded;
                ++m_frames;
            },
            Qt::DirectConnection);
    }

    // Draws frames until `frames` were counted, and gives the fragments
    // shaded per frame as a share of the window's pixels; -1 if the renderer
    // keeps no such count. `step` changes the scene between frames.
    double perFramePerPixel(int frames, const std::function<void()>& step = {})
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_fragments = 0;
            m_frames = 0;
        }
        const bool drawn = QTest::qWaitFor(
            [&] {
                if (step)
                    step();
                m_window.update();
                const QMutexLocker lock(&m_mutex);
                return m_frames >= frames;
            },
            20000);
        const QMutexLocker lock(&m_mutex);
        if (!drawn || !m_query)
            return -1;
        const double pixels =
            m_window.width() * m_window.height() * m_window.devicePixelRatio() * m_window.devicePixelRatio();
        return double(m_fragments) / m_frames / pixels;
    }

private:
    QQuickWindow& m_window;
    GLuint m_query = 0; // render thread only
    QMutex m_mutex;
    quint64 m_fragments = 0;
    int m_frames = 0;
};

// The clipping items whose clip is no rectangle of the window (turned,
// tilted or mirrored): the scene graph cuts those with the stencil buffer.
QStringList clipsNeedingAStencil(QQuickItem* item)
{
    QStringList found;
    if (!item->isVisible())
        return found;
    if (item->clip() && item->width() > 0 && item->height() > 0) {
        const QPointF topLeft = item->mapToScene(QPointF(0, 0));
        const QPointF topRight = item->mapToScene(QPointF(item->width(), 0));
        const QPointF bottomLeft = item->mapToScene(QPointF(0, item->height()));
        const QPointF bottomRight = item->mapToScene(QPointF(item->width(), item->height()));
        const auto same = [](double a, double b) { return std::abs(a - b) < 1e-3; };
        const bool upright = same(topLeft.y(), topRight.y()) && same(topLeft.x(), bottomLeft.x())
                             && topRight.x() > topLeft.x() && bottomLeft.y() > topLeft.y();
        const bool square = same(bottomRight.x(), topRight.x()) && same(bottomRight.y(), bottomLeft.y());
        if (!upright || !square)
            found << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                   : item->objectName());
    }
    for (QQuickItem* child : item->childItems())
        found << clipsNeedingAStencil(child);
    return found;
}

} // namespace

class TestWindowFill : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server with OpenGL (the test runs under Xvfb)");
    }

    // During a ride the window shows the scene and nothing under it.
    void theRidingWindowShadesOnlyItsScene()
    {
        QFile scene(m_env.filePath(QStringLiteral("Scene.qml")));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        scene.write("import QtQuick\nRectangle { color: \"gray\" }\n");
        scene.close();

        QObject owner;
        FakeTraining training;
        QQmlApplicationEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        QVariantMap properties = velomira::test::putShellStandIns(&training, true, &owner);
        properties.insert({{QStringLiteral("rideActive"), true},
                           {QStringLiteral("rideFullScreen"), false},
                           {QStringLiteral("rideSceneSource"), QUrl::fromLocalFile(scene.fileName())}});
        engine.setInitialProperties(properties);
        engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        ShadedFragments shaded(*window);
        const double perPixel = shaded.perFramePerPixel(5);
        if (perPixel < 0)
            QSKIP("the OpenGL driver counts no shaded fragments");
        QVERIFY2(perPixel < 1.1, qPrintable(QString::number(perPixel)));
    }

    // The ride scene over a picture that fills it: the picture, the figures
    // and the profiles, and no black ground under the picture.
    void theRideSceneShadesItsPictureOnce()
    {
        velomira::test::RideSceneParts s;
        s.view.setColor(Qt::black);
        s.show(QSize(1280, 800));
        QCOMPARE(s.view.status(), QQuickView::Ready);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* output = s.find("videoOutput");
        QVERIFY(output);
        QVERIFY(velomira::test::showPlainVideoFrame(output, QColor(0x80, 0x80, 0x80)));
        QTRY_VERIFY(output->property("sourceRect").toRectF().width() > 0);

        ShadedFragments shaded(s.view);
        const double perPixel = shaded.perFramePerPixel(5);
        if (perPixel < 0)
            QSKIP("the OpenGL driver counts no shaded fragments");
        QVERIFY2(perPixel < 1.6, qPrintable(QString::number(perPixel)));
    }

    // Every clip of the ride screen, the map and its turned compass shown, is
    // a rectangle of the window, which the renderer cuts without a stencil.
    void theRideSceneClipsOnlyByRectangles()
    {
        velomira::test::RideSceneParts s;
        s.show(QSize(1280, 800));
        QCOMPARE(s.view.status(), QQuickView::Ready);
        s.host->guiControl().setMapModeAsString(QStringLiteral("street"));
        // The map waits for a ride with a track: here it is made beside the scene.
        QQmlComponent mapComponent(s.view.engine());
        mapComponent.setData("import QtQuick\nimport velomira\nLiveMap { width: 166; height: 128 }\n", QUrl());
        std::unique_ptr<QObject> map(mapComponent.createWithInitialProperties(
            {{QStringLiteral("guiControl"), QVariant::fromValue<QObject*>(&s.host->guiControl())}}));
        auto* mapItem = qobject_cast<QQuickItem*>(map.get());
        QVERIFY2(mapItem, qPrintable(mapComponent.errorString()));
        mapItem->setParentItem(s.view.rootObject());
        QQuickItem* compass = mapItem->findChild<QQuickItem*>(QStringLiteral("compass"));
        QVERIFY(compass && compass->isVisible());
        // As a ride heading east-north-east turns it.
        compass->setRotation(300);
        const QStringList clips = clipsNeedingAStencil(s.view.rootObject());
        QVERIFY2(clips.isEmpty(), qPrintable(clips.join(QStringLiteral(", "))));
    }

    // A workout's time moving on moves its line, and draws the strip's
    // multisampled chart no more than a still one.
    void theWorkoutsTimeDrawsNoMoreThanItsLine()
    {
        using namespace std::chrono_literals;
        using velomira::model::Interval;
        velomira::test::RideSceneParts s;
        const auto steady = [](std::chrono::seconds duration, double power) {
            return Interval::createSteadyStateInterval(duration, power, Interval::RELATIVE, 0, {});
        };
        s.workoutPlayer = std::make_unique<velomira::ride::WorkoutPlayer>(
            velomira::model::Workout::createLocalWorkout(QStringLiteral("Steps"), QString(), QString(), {},
                                                         {steady(300s, 0.5), steady(600s, 0.9), steady(300s, 0.6)}, {}),
            250);
        s.view.setColor(Qt::black);
        s.show(QSize(1280, 800));
        QCOMPARE(s.view.status(), QQuickView::Ready);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The strip is loaded asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(s.find("workoutChart"), 30000);

        ShadedFragments shaded(s.view);
        shaded.perFramePerPixel(2); // the chart's first drawing
        const double still = shaded.perFramePerPixel(5);
        if (still < 0)
            QSKIP("the OpenGL driver counts no shaded fragments");
        std::chrono::microseconds time = 60s;
        const double moving = shaded.perFramePerPixel(5, [&] {
            time += 200ms;
            s.workoutPlayer->setActivityDuration(time);
        });
        QVERIFY2(moving < still * 1.05, qPrintable(QString("%1 moving, %2 still").arg(moving).arg(still)));
    }
};

QTEST_MAIN(TestWindowFill)
#include "tst_windowfill.moc"
