/*
 * Turns the effort that a workout player announces into the values a dial shows. Setting a player
 * connects its signal and fills the dial at once; after that, each targetEffortChanged runs
 * updateCurrentEffort and then updateCadenceWarning. The two share m_currentEffort, which the
 * first stores and the second reads, so their order matters. The rider's cadence comes in
 * separately through setCadence and only touches the warning.
 */
#include "ridudegui/hud/workouttargetsdialitembackend.h"

#include "ridudegui/hud/followedplayer.h"

#include <cmath>

namespace velomira::ridudegui {

using velomira::model::Interval;
using velomira::model::quantities::Quantity;

WorkoutTargetsDialItemBackend::WorkoutTargetsDialItemBackend(QObject* parent) : DialBackend(parent) {}

void WorkoutTargetsDialItemBackend::setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer)
{
    if (!followPlayer(m_workoutPlayer, workoutPlayer, this))
        return;
    if (m_workoutPlayer) {
        // Qt calls slots in the order they were connected, so this connection must stay first:
        // updateCadenceWarning would otherwise compare against the previous effort's cadence.
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::targetEffortChanged, this,
                &WorkoutTargetsDialItemBackend::updateCurrentEffort);
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::targetEffortChanged, this,
                &WorkoutTargetsDialItemBackend::updateCadenceWarning);
        // The player announces nothing when it is made: this fills the dial.
        updateCurrentEffort();
        updateCadenceWarning();
    }
    emit workoutPlayerChanged(m_workoutPlayer);
}

void WorkoutTargetsDialItemBackend::updateCurrentEffort()
{
    if (!m_workoutPlayer)
        return;
    const Interval::Effort effort = m_workoutPlayer->targetEffort();
    m_currentEffort = effort;
    const double watts = effort.kind == Interval::Effort::POWER ? effort.value : 0.0;
    const int cadence = std::max(0, effort.targetCadence);
    // qFuzzyCompare is relative and matches nothing but 0 against 0, hence the 1.0 added to both
    // sides. NaN counts as a change each time.
    const bool wattsChanged = std::isnan(watts) || !qFuzzyCompare(watts + 1.0, m_targetWatts + 1.0);
    if (wattsChanged || cadence != m_targetCadence) {
        m_targetWatts = watts;
        m_targetCadence = cadence;
        emit targetWattsChanged();
    }

    if (effort.kind == Interval::Effort::POWER) {
        setPrimaryQuantity(Quantity::Power);
        setPrimaryName(QStringLiteral("TARGET"));
    } else {
        setPrimaryQuantity(Quantity::Grade);
        setPrimaryName(QStringLiteral("FREE RIDE"));
    }
    setPrimaryValue(effort.value);

    if (effort.targetCadence > 0) {
        setSecondaryQuantity(Quantity::Cadence);
        setSecondaryValue(effort.targetCadence);
    } else {
        setSecondaryUnit(QString());
        setSecondaryValueString(QStringLiteral("FREE"));
    }
}

void WorkoutTargetsDialItemBackend::updateCadenceWarning()
{
    const int target = m_currentEffort.targetCadence;
    int level = 0;
    // Without a target, or while the cadence is 0, the level is 0.
    if (target > 0 && m_cadence > 0.0) {
        const double off = std::abs(target - m_cadence) / target;
        // The deviation is relative and counts both ways. With a target of 90, a cadence of 82 is
        // 8.9% off and gives 0, 80 is 11.1% off and gives 1, and 76 is 15.6% off and gives 2.
        level = off > 0.15 ? 2 : (off > 0.10 ? 1 : 0);
    }
    if (level == m_cadenceWarning)
        return;
    m_cadenceWarning = level;
    emit cadenceWarningChanged(level);
}

void WorkoutTargetsDialItemBackend::setCadence(double cadence)
{
    m_cadence = cadence;
    emit cadenceChanged(cadence);
    updateCadenceWarning();
}

} // namespace velomira::ridudegui
