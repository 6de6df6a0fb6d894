#include "ridudegui/hud/workoutoverviewdialitembackend.h"

#include "ridudegui/hud/followedplayer.h"
#include "util/texthelpers.h"

#include <algorithm>

namespace velomira::ridudegui {

using velomira::ride::DurationType;

namespace {
// Rounded up to whole seconds, so the last second of an interval reads 1 and
// never 0; less than a millisecond past a second does not count.
QString timeToGoText(const velomira::ride::WorkoutPlayer* player, DurationType toGo)
{
    if (!player || player->finished())
        return QStringLiteral("00:00");
    const qint64 wholeSeconds = (toGo.count() - 1000) / 1000000 + 1;
    return velomira::util::time::durationToString(DurationType(wholeSeconds * 1000000));
}
} // namespace

WorkoutOverviewDialItemBackend::WorkoutOverviewDialItemBackend(QObject* parent) : QObject(parent) {}

int WorkoutOverviewDialItemBackend::intervalNr() const
{
    if (!m_workoutPlayer)
        return 0;
    // After the last interval the player stands on its trailing free ride;
    // the dial keeps counting the workout's own intervals.
    return std::min(m_workoutPlayer->currentIntervalNr() + 1, std::max(1, intervalCount()));
}

int WorkoutOverviewDialItemBackend::intervalCount() const
{
    return m_workoutPlayer ? int(m_workoutPlayer->workout().intervals().size()) : 0;
}

QString WorkoutOverviewDialItemBackend::intervalTimeToGo() const
{
    return timeToGoText(m_workoutPlayer, m_workoutPlayer ? m_workoutPlayer->intervalDurationToGo() : DurationType(0));
}

QString WorkoutOverviewDialItemBackend::totalTimeToGo() const
{
    return timeToGoText(m_workoutPlayer, m_workoutPlayer ? m_workoutPlayer->totalDurationToGo() : DurationType(0));
}

void WorkoutOverviewDialItemBackend::setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer)
{
    if (!followPlayer(m_workoutPlayer, workoutPlayer, this))
        return;
    if (m_workoutPlayer) {
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::currentIntervalNrChanged, this,
                [this](int) { emit intervalNrChanged(intervalNr()); });
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::totalTimeToGoChanged, this, [this] {
            emit intervalTimeToGoChanged(intervalTimeToGo());
            emit totalTimeToGoChanged(totalTimeToGo());
        });
    }
    emit intervalNrChanged(intervalNr());
    emit intervalTimeToGoChanged(intervalTimeToGo());
    emit totalTimeToGoChanged(totalTimeToGo());
    emit workoutPlayerChanged(m_workoutPlayer);
}

} // namespace velomira::ridudegui
