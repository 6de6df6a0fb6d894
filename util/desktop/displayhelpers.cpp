/*
 * Sets up how text and windows are drawn, through process-wide state: environment variables, Qt's
 * font database and the application font. setWindowDrawing() has to run before the graphics
 * libraries read the variables. registerFonts() belongs before useInterAsApplicationFont(), which
 * otherwise finds Inter only if the system has it. Two guards keep repeated calls from registering
 * the fonts or logging the renderer twice.
 */
#include "util/desktop/displayhelpers.h"

#include "util/logging.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

// Stays outside the namespace: Q_INIT_RESOURCE declares an external function, which inside one
// would be looked for under velomira::util and fail to link.
static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace velomira::util {

namespace {

std::atomic<int> g_renderingLogged{0};

} // namespace

void useInterAsApplicationFont()
{
    const QString inter = QStringLiteral("Inter");
    if (!QFontDatabase::hasFamily(inter))
        return;
    QFont font = QGuiApplication::font();
    font.setFamily(inter);
    QGuiApplication::setFont(font);
}

void registerFonts()
{
    // Once per process: a second registration would list every family twice.
    static bool registered = false;
    if (registered)
        return;
    // Set before loading, so a font that fails is not tried again by a later call.
    registered = true;
    initFontResources();
    static const char* const files[] = {
        "res/fonts/Roboto-Medium.ttf",
        "res/fonts/DSEG7Classic-Regular.ttf",
        "res/fonts/DSEG7Classic-Bold.ttf",
        "res/fonts/DSEG14Classic-Bold.ttf",
        "res/fonts/tabler-icons.ttf",
        "res/fonts/Inter-Light.otf",
        "res/fonts/Inter-Regular.otf",
        "res/fonts/Inter-Medium.otf",
        "res/fonts/Inter-SemiBold.otf",
        "res/fonts/Inter-Bold.otf",
    };
    for (const char* file : files) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/") + QLatin1String(file)) < 0)
            qCWarning(lcUtil, "Unable to load font %s, using fallback", file);
    }
    // The HUD's figures ask for these families by name.
    QFont::insertSubstitutions(QStringLiteral("Velomira Seven"), {QStringLiteral("DSEG7 Classic")});
    QFont::insertSubstitutions(QStringLiteral("Digital-7 Mono"), {QStringLiteral("DSEG7 Classic")});
    QFont::insertSubstitutions(QStringLiteral("Velomira Fourteen"), {QStringLiteral("DSEG14 Classic")});
    // Roboto Mono is not packaged here; the last substitute is the monospace
    // family every Linux desktop has, so the figures keep a fixed width.
    QFont::insertSubstitutions(QStringLiteral("Roboto Mono"),
                               {QStringLiteral("Lucida Console"), QStringLiteral("Menlo"),
                                QStringLiteral("DejaVu Sans Mono")});
}

QString graphicsApiName(int api)
{
    // The numbers follow QSGRendererInterface::GraphicsApi; 0 and unlisted values give "Unknown".
    switch (api) {
    case 1: return QStringLiteral("Software");
    case 2: return QStringLiteral("OpenVG");
    case 3: return QStringLiteral("OpenGL");
    case 4: return QStringLiteral("Direct3D11");
    case 5: return QStringLiteral("Vulkan");
    case 6: return QStringLiteral("Metal");
    case 7: return QStringLiteral("Null");
    case 8: return QStringLiteral("Direct3D12");
    default: return QStringLiteral("Unknown");
    }
}

int softwareRasteriserThreads()
{
    // 16 cores give min(2, 16) = 2; one core gives min(2, 1) = 1.
    return std::min(2, std::max(1, QThread::idealThreadCount()));
}

void setWindowDrawing()
{
    const std::pair<const char*, QByteArray> settings[] = {
        {"QSG_NO_DEPTH_BUFFER", "1"},
        {"QSG_NO_STENCIL_BUFFER", "1"},
        {"LP_NUM_THREADS", QByteArray::number(softwareRasteriserThreads())},
    };
    for (const auto& [name, value] : settings) {
        // A variable set to an empty string counts as set and is kept.
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    }
}

void logRenderingAdapterOnce(QQuickWindow* window, const QString& windowLabel)
{
    if (!window)
        return;
    // With the threaded render loop this signal comes from the render thread; the direct
    // connection runs the lambda there, at the moment of initialisation. The window as context
    // ends the connection when it is destroyed.
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, window,
        [window, label = windowLabel] {
            int expected = 0;
            // Swaps 0 for 1 in one step, so of two windows initialising together on different
            // threads only one logs; the other finds 1 and returns.
            if (!g_renderingLogged.compare_exchange_strong(expected, 1))
                return;
            if (QSGRendererInterface* renderer = window->rendererInterface()) {
                qCInfo(lcGui).noquote()
                    << QStringLiteral("Rendering on: %1 [%2 window]").arg(graphicsApiName(renderer->graphicsApi()), label);
            } else {
                qCInfo(lcGui).noquote() << QStringLiteral("Rendering on: (no renderer interface) [%1 window]").arg(label);
            }
        },
        Qt::DirectConnection);
}

} // namespace velomira::util
