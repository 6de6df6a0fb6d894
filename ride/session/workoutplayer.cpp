/*
 * Maps the ride's elapsed time onto a workout. Each activity time, shifted by an offset that
 * absorbs pauses and skips, becomes workout time; from that follow the running interval, the
 * message, the target effort and the time to go, which are then signalled. The interval and
 * message positions only move forward. The FTP multiplier scales the targets without touching the
 * time. A separate handler watches power and cadence and uses the player's pause switch when the
 * rider stops or starts again.
 */
#include "ride/session/workoutplayer.h"

#include <algorithm>
#include <cmath>

namespace velomira::ride {

using namespace std::chrono_literals;
using velomira::model::Interval;

namespace {
constexpr double FTP_MULTIPLIER_STEP = 0.02;
constexpr DurationType IMMINENT_CHANGE = 6s;
constexpr DurationType AUTO_PAUSE_FROM_WORKOUT_TIME = 10s;

// The rider steps the multiplier in whole percents; kept on that grid so a
// long run of steps does not drift away from it.
double onPercentGrid(double multiplier)
{
    // For example, 1.013 + 0.02 = 1.033 becomes 1.03.
    return std::round(multiplier * 100.0) / 100.0;
}
} // namespace

WorkoutPlayer::WorkoutPlayer(const velomira::model::Workout& workout, int ftp, QObject* parent)
    : QObject(parent)
    , m_workout(workout)
    , m_ftp(ftp)
    , m_intervalListModel(new WorkoutIntervalListModel(this))
{
    // Each start is the sum of the lengths before it: intervals of 60 s and 30 s start at 0 s and
    // 60 s, and the closing entry at 90 s.
    std::chrono::milliseconds start{0};
    int index = 0;
    for (const Interval& interval : m_workout.intervals()) {
        m_timedIntervals.push_back({index++, start, interval});
        start += interval.duration();
    }
    createLastInterval(index, std::chrono::duration_cast<std::chrono::seconds>(start));

    // The list gets the plain workout, without the closing entry, so it has one row fewer than
    // m_timedIntervals has entries.
    m_intervalListModel->setWorkout(m_workout);
    m_intervalListModel->setReferenceFtp(m_ftp);
    m_intervalListModel->setCurrentInterval(m_timedIntervals.front().index);
}

void WorkoutPlayer::createLastInterval(int index, std::chrono::seconds start)
{
    // This zero-length free ride is where the player stays once the workout is over. It also keeps
    // m_timedIntervals from being empty, which front() and current() rely on even for a workout
    // without intervals.
    m_timedIntervals.push_back({index, start, Interval::createFreeRide(0s, 0.0, 0, {})});
}

int WorkoutPlayer::effectiveFtp() const
{
    // Rounds to the nearest watt: 203 x 1.02 = 207.06 gives 207.
    return int(std::lround(m_ftp * m_ftpMultiplier));
}

Interval::Effort WorkoutPlayer::targetEffort() const
{
    return current().interval.effortAtDuration(m_timeInInterval, effectiveFtp());
}

bool WorkoutPlayer::finished() const
{
    return m_workoutTime >= DurationType(m_workout.duration());
}

double WorkoutPlayer::ratioOfCurrentInterval() const
{
    // The closing entry has no length; it counts as complete, which also avoids dividing by zero.
    if (intervalLength() <= 0s)
        return 1.0;
    return double(m_timeInInterval.count()) / double(intervalLength().count());
}

DurationType WorkoutPlayer::totalDurationToGo() const
{
    // Workout time keeps running past the end, so without this the remainder would turn negative.
    if (isLastInterval())
        return 0s;
    return DurationType(m_workout.duration()) - m_workoutTime;
}

DurationType WorkoutPlayer::intervalDurationToGo() const
{
    if (isLastInterval())
        return 0s;
    return intervalLength() - m_timeInInterval;
}

void WorkoutPlayer::setActivityDuration(DurationType duration)
{
    // Stored even while paused, so that without a clock setPaused still has a recent time to work
    // from.
    m_activityDuration = duration;
    if (!m_paused)
        updateWorkoutTime(duration + m_timeOffset);
}

void WorkoutPlayer::updateWorkoutTime(DurationType workoutTime)
{
    // Figures change at most once per second of workout time, which keeps the
    // bindings and the trainer commands down to one burst a second.
    bool applied = false;
    // With 41 as the last whole second, 41.9 s is ignored and 42.3 s is taken, in full, with 42
    // remembered. The flag lets the very first call through, even at 0 s, so that the starting
    // figures are sent.
    if (!m_timeInitialised || workoutTime >= DurationType(std::chrono::seconds(m_lastWholeSecond + 1))) {
        m_workoutTime = workoutTime;
        m_lastWholeSecond = workoutTime.count() / 1'000'000;
        const double lengthMs = double(m_workout.duration().count()) * 1000.0;
        // Both sides are in milliseconds: 90 s into a 600 s workout is 90,000 / 600,000 = 0.15. A
        // workout without length counts as done.
        m_workoutProgress = lengthMs > 0.0 ? double(workoutTime.count() / 1000) / lengthMs : 1.0;
        updateMessage();
        applied = true;
    }

    bool intervalChanged = false;
    // A skip or a late update can pass several intervals at once. With starts at 0, 60 and 90 s, a
    // time of 95 s moves straight from the first to the third.
    for (std::size_t next = m_currentInterval + 1; next < m_timedIntervals.size(); ++next) {
        if (DurationType(m_timedIntervals[next].start) > m_workoutTime)
            break;
        m_currentInterval = next;
        intervalChanged = true;
    }

    if (!applied && !intervalChanged)
        return;

    if (applied) {
        // Must follow the search above, since it is measured from the start of the interval just
        // found: 95 s in one that began at 90 s gives 5 s.
        m_timeInInterval = m_workoutTime - DurationType(current().start);
        const auto lengthMs = std::chrono::duration_cast<std::chrono::milliseconds>(intervalLength()).count();
        const auto inIntervalMs = std::chrono::duration_cast<std::chrono::milliseconds>(m_timeInInterval).count();
        emit ratioOfCurrentIntervalChanged(lengthMs <= 0 ? 1.0 : double(inIntervalMs) / double(lengthMs));
    }
    if (intervalChanged) {
        emit currentIntervalNrChanged(current().index);
        m_intervalListModel->setCurrentInterval(current().index);
    }
    m_timeInitialised = true;

    const DurationType intervalToGo = intervalDurationToGo();
    emit targetEffortChanged(targetEffort());
    emit currentTimeChanged(m_workoutTime);
    emit totalTimeToGoChanged(totalDurationToGo());
    emit intervalTimeToGoChanged(intervalToGo);

    // Sent once per player, as the latch is never reset. It comes before the imminent-change check
    // so that the same pass also withdraws that notice at the end of the workout.
    if (!m_finishedSignalled && finished()) {
        m_finishedSignalled = true;
        emit finishedChanged(true);
    }

    // In a 60 s interval the notice goes up at 54 s. It comes down once the next interval has more
    // than 6 s to go; if that one is shorter, the notice simply stays up.
    if (!m_intervalChangeImminent && intervalToGo <= IMMINENT_CHANGE && !m_finishedSignalled) {
        m_intervalChangeImminent = true;
        emit intervalChangeImminentChanged(true);
    } else if (m_intervalChangeImminent && (intervalToGo > IMMINENT_CHANGE || m_finishedSignalled)) {
        m_intervalChangeImminent = false;
        emit intervalChangeImminentChanged(false);
    }
}

void WorkoutPlayer::updateMessage()
{
    const auto& messages = m_workout.messages();
    // Drops messages that have ended, which relies on their being ordered by end time. A message
    // from 10 s to 20 s shows at 10 s and is gone at 20 s; until it ends, no later one is
    // considered.
    while (m_currentMessagePosition < messages.size()
           && DurationType(messages[m_currentMessagePosition].endTime()) <= m_workoutTime)
        ++m_currentMessagePosition;

    QString text;
    if (m_currentMessagePosition < messages.size()
        && DurationType(messages[m_currentMessagePosition].showTime()) <= m_workoutTime)
        text = messages[m_currentMessagePosition].text();

    if (text != m_currentMessage) {
        m_currentMessage = text;
        emit currentMessageChanged(text);
    }
}

void WorkoutPlayer::onFtpMultiplierChanged()
{
    // The list is updated first, so its wattages already match when the target effort is
    // signalled.
    m_intervalListModel->setReferenceFtp(effectiveFtp());
    emit targetEffortChanged(targetEffort());
    emit ftpMultiplierChanged(m_ftpMultiplier);
}

void WorkoutPlayer::increaseFtpMultiplier()
{
    m_ftpMultiplier = onPercentGrid(m_ftpMultiplier + FTP_MULTIPLIER_STEP);
    onFtpMultiplierChanged();
}

void WorkoutPlayer::decreaseFtpMultiplier()
{
    // The floor of 0 keeps repeated steps down from producing negative targets.
    m_ftpMultiplier = std::max(onPercentGrid(m_ftpMultiplier - FTP_MULTIPLIER_STEP), 0.0);
    onFtpMultiplierChanged();
}

void WorkoutPlayer::setFtpMultiplier(double multiplier)
{
    m_ftpMultiplier = multiplier;
    onFtpMultiplierChanged();
}

void WorkoutPlayer::setPaused(bool paused)
{
    // A repeated pause would overwrite the moment the pause began, and a repeated resume would
    // subtract the pause twice.
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Has to come before the branches, as both use the time it refreshes. Paused at 100 s and
    // resumed at 130 s, the offset drops by 30 s and the workout continues from 100 s.
    readActivityClock();
    if (paused)
        m_pausedAtActivityDuration = m_activityDuration;
    else
        m_timeOffset += m_pausedAtActivityDuration - m_activityDuration;
    emit pausedChanged(paused);
}

void WorkoutPlayer::readActivityClock()
{
    if (m_activityClock)
        m_activityDuration = m_activityClock();
}

void WorkoutPlayer::skipToNextInterval()
{
    readActivityClock();
    // Jumps by moving the offset: 20 s into a 60 s interval adds 40 s. In the closing entry it
    // adds nothing.
    m_timeOffset += intervalDurationToGo();
    updateWorkoutTime(m_activityDuration + m_timeOffset);
}

WorkoutAutoPauseHandler::WorkoutAutoPauseHandler(WorkoutPlayer& player, DurationType timeout, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_timeout(timeout)
{
}

void WorkoutAutoPauseHandler::setSimulationTime(velomira::util::time::TimestampType simulationTime)
{
    // Stored before the early return, because readings taken in the first seconds are stamped with
    // it too.
    m_lastSimulationTime = simulationTime;
    if (m_player.workoutDuration() <= AUTO_PAUSE_FROM_WORKOUT_TIME || m_player.finished())
        return;
    // Acts when the rider stops and starts again, never on every tick: a
    // pause or resume chosen with the key holds until the rider changes it.
    const bool inactive = simulationTime - m_timeout >= m_lastActiveTime;
    if (m_pausedByHandler && !m_player.paused())
        m_pausedByHandler = false; // the rider resumed during the rest
    // Resting is noted even if the rider had already paused; m_pausedByHandler then stays false,
    // and pedalling again does not lift that pause.
    if (inactive && !m_resting) {
        m_resting = true;
        if (!m_player.paused()) {
            m_pausedByHandler = true;
            m_player.setPaused(true);
        }
    } else if (!inactive && m_resting) {
        m_resting = false;
        if (m_pausedByHandler) {
            m_pausedByHandler = false;
            m_player.setPaused(false);
        }
    }
}

void WorkoutAutoPauseHandler::setPowerMeasured(int power)
{
    // Readings carry no time of their own, so they take that of the latest tick. A zero reading
    // leaves the last active time alone, letting the time-out run.
    if (power > 0)
        m_lastActiveTime = m_lastSimulationTime;
}

void WorkoutAutoPauseHandler::setCadenceMeasured(int cadence)
{
    if (cadence > 0)
        m_lastActiveTime = m_lastSimulationTime;
}

} // namespace velomira::ride
