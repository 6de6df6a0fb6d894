// The Challenges list and a challenge's detail over the scene's own demo
// data, the rides' pictures the test photo.
#include "screenshots/shotfiles.h"
#include "screenshots/shotphotos.h"
#include "screenshots/shotregistry.h"

#include <QQmlContext>

namespace {

void withPhotos(QQmlContext* context, QObject*)
{
    addShotPhotos(context->engine());
}

QList<State> challengesStates()
{
    QList<State> list;
    // The list's states at the widths of its 4, 3 and 2 columns.
    struct Size
    {
        const char* name;
        int width;
        int height;
    };
    const Size sizes[] = {{"", 1280, 1900}, {"-compact", 960, 2000}, {"-narrow", 640, 2700}};
    const std::pair<const char*, QVariantMap> listStates[] = {
        {"list", {}},
        {"loading", {{"loading", true}}},
        {"empty", {{"empty", true}}},
        {"failed", {{"failed", true}}},
        {"failed-offline", {{"failed", true}, {"offline", true}}},
        {"signed-out", {{"signedOut", true}}},
    };
    for (const auto& [name, properties] : listStates)
        for (const Size& size : sizes) {
            QVariantMap withSize = properties;
            withSize.insert("width", size.width);
            const bool cards = QLatin1String(name) == QLatin1String("list");
            // Without cards the page is a title and a line or two.
            withSize.insert("height", cards ? size.height : 360);
            const bool themed = size.width == 1280
                                && (cards || QLatin1String(name) == QLatin1String("failed-offline")
                                    || QLatin1String(name) == QLatin1String("signed-out"));
            list << State{"challenges", QLatin1String(name) + QLatin1String(size.name), "ChallengesScreen.qml",
                          withSize, themed, false, {}, true};
        }
    // Tall enough for the leaderboard's rows below the rides, in every theme.
    list << State{
        "challenges", "detail-fastest", "ChallengesScreen.qml", {{"open", true}, {"height", 1560}}, true, false, {},
        true};
    list << State{"challenges",
                  "detail-failed",
                  "ChallengesScreen.qml",
                  {{"open", true}, {"detailFailed", true}, {"height", 700}},
                  true,
                  false,
                  {},
                  true};
    list << State{"challenges", "detail-distance-with-you", "ChallengesScreen.qml",
                  {{"open", true}, {"tab", 1}, {"height", 2000}}, false, false, {}, true};
    list << State{"challenges", "detail-narrow", "ChallengesScreen.qml", {{"open", true}, {"width", 600}, {"height", 2600}},
                  false, false, {}, true};
    // A figure past the whole and a missing one, in each of the board's three forms.
    const std::pair<const char*, int> boardForms[] = {{"", 1280}, {"-one-line", 800}, {"-two-lines", 600}};
    for (const auto& [form, width] : boardForms)
        list << State{"challenges",
                      QLatin1String("detail-board-beyond-and-unknown") + QLatin1String(form),
                      "ChallengesScreen.qml",
                      {{"open", true}, {"beyondAndUnknown", true}, {"width", width}, {"height", 2600}},
                      false,
                      false,
                      {},
                      true};
    list << State{"challenges", "detail-past-with-badge", "ChallengesScreen.qml", {{"open", true}, {"past", true}}, false, false, {}, true};
    for (State& state : list) {
        state.setup = withPhotos;
        state.check = pictureFaults;
    }
    return list;
}

[[maybe_unused]] const bool challengesShotsRegistered = addShots({QStringLiteral("challenges"), challengesStates, {}});

} // namespace
