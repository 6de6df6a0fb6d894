// The Challenges list and a challenge's detail over the scene's own demo data.
#include "screenshots/shotregistry.h"

namespace {

QList<State> challengesStates()
{
    QList<State> list;
    list << State{"challenges", "list", "ChallengesScreen.qml", {}, true, false, {}};
    list << State{"challenges", "empty", "ChallengesScreen.qml", {{"empty", true}}, false, false, {}};
    list << State{"challenges", "detail-fastest", "ChallengesScreen.qml", {{"open", true}}, true, false, {}};
    list << State{"challenges", "detail-distance-with-you", "ChallengesScreen.qml",
                  {{"open", true}, {"tab", 1}, {"height", 2000}}, false, false, {}};
    list << State{"challenges", "detail-narrow", "ChallengesScreen.qml", {{"open", true}, {"width", 600}, {"height", 2600}},
                  false, false, {}};
    list << State{"challenges", "detail-past-with-badge", "ChallengesScreen.qml", {{"open", true}, {"past", true}}, false,
                  false, {}};
    return list;
}

[[maybe_unused]] const bool registered = addShots({QStringLiteral("challenges"), challengesStates, {}});

} // namespace
