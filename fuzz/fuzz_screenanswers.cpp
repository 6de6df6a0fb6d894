// The service's answers as the screen back-ends read them: the first byte
// picks Home, Challenges or Training, the rest is the JSON object.
#include "fuzzsupport.h"

#include "ridudegui/challenges/challengesbackend.h"
#include "ridudegui/controls/workoutrows.h"
#include "ridudegui/home/homebackend.h"
#include "ridudegui/home/hometexts.h"
#include "ridudegui/training/trainingbackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace velomira::ridudegui;

namespace {

// Star rows are as long as a level has stars (at most ten).
void checkStars(const QVariantMap& level)
{
    if (HomeTexts::stars(level).size() > 10)
        abort();
}

void home(const QJsonObject& answer)
{
    static HomeBackend backend{SectionServices{}};
    int announcements = 0;
    (void)backend.parseRecentRides(answer.value(QLatin1String("recentRides")).toArray());
    (void)backend.parsePosts(answer.value(QLatin1String("news")).toArray(), &announcements);
    const QVariantMap raw = answer.value(QLatin1String("level")).toObject().toVariantMap();
    const QVariantMap level = checkedLevel(raw);
    checkStars(raw);
    checkStars(level);
    for (const QVariantMap& map : {raw, level}) {
        (void)HomeTexts::progressLine(map);
        (void)HomeTexts::weekLine(map);
    }
    const QVariantMap whole = answer.toVariantMap();
    (void)HomeTexts::explorerLine(whole);
    (void)HomeTexts::planLine(whole);
    (void)HomeTexts::levelName(whole.value(QStringLiteral("index")));
}

void challenges(const QJsonObject& answer)
{
    static ChallengesBackend backend{SectionServices{}};
    (void)backend.challengeRow(answer, answer.value(QLatin1String("status")).toString());
    const QVariantMap row = backend.leaderboardRow(answer);
    // A figure past 100 % is shown as it is; none is below 0, and an entry
    // the service gives no number for has none.
    const bool given = answer.value(QLatin1String("percentComplete")).isDouble();
    if (row.contains(QStringLiteral("percent")) != given || row.value(QStringLiteral("percent")).toInt() < 0)
        abort();
}

void training(const QJsonObject& entry)
{
    const auto workout = TrainingBackend::serverWorkout(entry);
    QVariantMap row = workoutRow(workout, QStringLiteral("w:1"), QStringLiteral("velomira"), 250);
    applyLibraryEntry(row, entry);
    // Figures past any workout's are left out, never wrapped.
    const double tss = row.value(QStringLiteral("tss")).toDouble();
    const int seconds = row.value(QStringLiteral("durationSec")).toInt();
    if (!(tss >= 0.0 && tss <= kMaximumWorkoutStress) || seconds < 0 || seconds > velomira::model::MAX_WORKOUT_DURATION.count())
        abort();
    (void)libraryStress(entry);
}

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QJsonObject answer = QJsonDocument::fromJson(velomira::fuzz::bytes(data + 1, size - 1)).object();
    switch (data[0] % 3) {
    case 0:
        home(answer);
        break;
    case 1:
        challenges(answer);
        break;
    default:
        training(answer);
        break;
    }
    return 0;
}
