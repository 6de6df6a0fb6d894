// Home's feed, its loading, empty, failed and offline states at the wide,
// compact and narrow sizes, the article and training tiles, over stand-in
// back-ends whose pictures are the test photo.
#include "screenshots/shotfiles.h"
#include "screenshots/shotphotos.h"
#include "screenshots/shotregistry.h"
#include "tests/ridudegui/home/homeshotflags.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSize>

namespace {

void withFlags(QQmlContext* context, QObject*)
{
    context->engine()->addImageProvider(QStringLiteral("flags"), new HomeShotFlags);
    addShotPhotos(context->engine());
}

QList<State> homeStates()
{
    struct Size
    {
        const char* name;
        QSize size;
    };
    // The page as wide as a large window's content, a small window's, and narrower than the tiles' breakpoint.
    const QList<Size> sizes{{"wide", {1600, 2700}}, {"compact", {1100, 2900}}, {"narrow", {760, 3500}}};
    QList<State> list;
    for (const Size& size : sizes) {
        for (const char* mode : {"content", "loading", "empty", "failed", "offline", "signed-out"}) {
            const bool content = QByteArray(mode) == "content";
            const QSize shown = content ? size.size : QSize(size.size.width(), 1000);
            list << State{"home",
                          QStringLiteral("%1-%2").arg(QLatin1String(mode), QLatin1String(size.name)),
                          "HomeScreen.qml",
                          {{"mode", mode}, {"width", shown.width()}, {"height", shown.height()}},
                          // The feed and, new, the offline notice in every theme.
                          (content || QByteArray(mode) == "offline" || QByteArray(mode) == "signed-out")
                              && QByteArray(size.name) == "wide",
                          false,
                          withFlags};
        }
    }
    list << State{"home", "article", "HomeScreen.qml", {{"article", true}}, true, false, withFlags};
    list << State{
        "home", "article-failed", "HomeScreen.qml", {{"article", true}, {"articleFailed", true}, {"height", 700}}, true,
        false,  withFlags};
    // Without shader effects the pictures keep square corners: the software
    // renderer's fallback, for the rider whose graphics fail.
    State software{
        "home",   "content-wide-software-renderer", "HomeScreen.qml", {{"width", 1600}, {"height", 2700}}, false, false,
        withFlags};
    software.softwareRenderer = true;
    list << software;
    list << State{"home", "failed-uploads-banner", "HomeScreen.qml", {{"uploadsFailed", true}, {"height", 900}}, false,
                  false, withFlags};
    list << State{"home", "training-today", "HomeScreen.qml", {{"plan", "today"}, {"height", 2600}}, true, false, withFlags};
    list << State{"home", "training-next-top-level", "HomeScreen.qml",
                  {{"plan", "next"}, {"levelCase", "top"}, {"height", 2600}}, false, false, withFlags};
    list << State{"home", "training-nothing-ahead-narrow", "HomeScreen.qml",
                  {{"plan", "nothing-ahead"}, {"width", 740}, {"height", 3800}}, false, false, withFlags};
    // Every state is read as a rider reads it, its photos and buttons too.
    for (State& state : list) {
        state.layoutChecked = true;
        state.check = pictureFaults;
    }
    return list;
}

[[maybe_unused]] const bool homeShotsRegistered = addShots({QStringLiteral("home"), homeStates, {}});

} // namespace
