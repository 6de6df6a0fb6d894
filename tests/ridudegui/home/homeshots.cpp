// Home's feed, article and training tiles over the scene's own demo data.
#include "screenshots/shotregistry.h"

namespace {

QList<State> homeStates()
{
    QList<State> list;
    list << State{"home", "feed", "HomeScreen.qml", {}, true, false, {}};
    list << State{"home", "empty-feed", "HomeScreen.qml", {{"empty", true}}, false, false, {}};
    list << State{"home", "failed", "HomeScreen.qml", {{"empty", true}, {"failed", true}}, false, false, {}};
    list << State{"home", "article", "HomeScreen.qml", {{"article", true}}, true, false, {}};
    list << State{"home", "failed-uploads-banner", "HomeScreen.qml", {{"uploadsFailed", true}}, false, false, {}};
    list << State{"home", "training-today", "HomeScreen.qml", {{"plan", "today"}, {"height", 2000}}, true, false, {}};
    list << State{"home", "training-next-top-level", "HomeScreen.qml",
                  {{"plan", "next"}, {"levelCase", "top"}, {"height", 2000}}, false, false, {}};
    list << State{"home", "training-nothing-ahead-narrow", "HomeScreen.qml",
                  {{"plan", "nothing-ahead"}, {"width", 740}, {"height", 2400}}, false, false, {}};
    return list;
}

[[maybe_unused]] const bool registered = addShots({QStringLiteral("home"), homeStates, {}});

} // namespace
