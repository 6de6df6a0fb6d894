/*
 * Turns a workout into rows for a cue sheet, formatting each line on request from the stored
 * workout and the reference FTP, so no text is cached. A new workout replaces the rows, a new FTP
 * changes only the texts, and a new current interval changes only the flag; each path announces
 * just that much. The longest line comes from the same formatter, so it is announced again after a
 * change of workout or FTP.
 */
#include "ride/session/workoutintervallistmodel.h"

#include "util/logging.h"
#include "util/texthelpers.h"

#include <QDebug>

namespace velomira::ride {

using velomira::model::Interval;

WorkoutIntervalListModel::WorkoutIntervalListModel(QObject* parent) : QAbstractListModel(parent) {}

int WorkoutIntervalListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : intervalCount();
}

QVariant WorkoutIntervalListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= intervalCount())
        return {};
    switch (role) {
    case SummaryRole:
        return summaryForInterval(m_workout.intervals()[std::size_t(index.row())]);
    // The player numbers its closing free ride one past the last row; no row matches then, and
    // none is flagged.
    case CurrentIntervalRole:
        return index.row() == m_currentInterval;
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkoutIntervalListModel::roleNames() const
{
    return {{SummaryRole, "summary"}, {CurrentIntervalRole, "currentInterval"}};
}

QString WorkoutIntervalListModel::summaryForInterval(const Interval& interval) const
{
    const auto wattsAt = [&](std::chrono::microseconds at) {
        return int(interval.effortAtDuration(at, m_referenceFtp).value);
    };
    QString power;
    switch (interval.type()) {
    case Interval::STEADY_STATE:
        power = QStringLiteral("%1 W").arg(wattsAt(std::chrono::microseconds(0)));
        break;
    case Interval::RAMP:
        // A ramp is described by its two ends: time 0 and the full duration, giving for example
        // "100 - 200 W".
        power = QStringLiteral("%1 - %2 W").arg(wattsAt(std::chrono::microseconds(0))).arg(wattsAt(interval.duration()));
        break;
    default:
        power = QStringLiteral("Free ride");
        break;
    }
    const QString cadence =
        interval.hasTargetCadence() ? QStringLiteral(" %1 RPM").arg(interval.targetCadence()) : QString();
    const QString duration = velomira::util::time::durationToString(interval.duration());
    // The cadence part brings its own leading space, so leaving it out leaves no gap.
    return QStringLiteral("%1 %2%3").arg(duration, power, cadence).trimmed();
}

QString WorkoutIntervalListModel::maximumSummaryString() const
{
    QString longest;
    for (const Interval& interval : m_workout.intervals()) {
        const QString summary = summaryForInterval(interval);
        // Compares character counts, not drawn widths; on a tie the earlier line stays, and an
        // empty workout gives an empty string.
        if (summary.size() > longest.size())
            longest = summary;
    }
    qCDebug(lcQml) << "Max string =" << longest;
    return longest;
}

void WorkoutIntervalListModel::setWorkout(const velomira::model::Workout& workout)
{
    // Announced as a removal and an insertion so that the cue sheet keeps its view state.
    if (const int removed = intervalCount(); removed > 0) {
        // The row count is read from m_workout, so the swap has to happen between the begin and
        // end calls. Going from 5 intervals to 3 removes rows 0 to 4, then inserts rows 0 to 2.
        beginRemoveRows({}, 0, removed - 1);
        m_workout = velomira::model::Workout::createEmptyWorkout();
        endRemoveRows();
    }
    if (const int inserted = int(workout.intervals().size()); inserted > 0) {
        beginInsertRows({}, 0, inserted - 1);
        m_workout = workout;
        endInsertRows();
    } else {
        // No rows to announce, but the new workout still replaces the old.
        m_workout = workout;
    }
    emit maxSummaryStringChanged();
}

void WorkoutIntervalListModel::setReferenceFtp(int referenceFtp)
{
    m_referenceFtp = referenceFtp;
    if (intervalCount() > 0)
        emit dataChanged(index(0), index(intervalCount() - 1), {SummaryRole});
    emit maxSummaryStringChanged();
}

void WorkoutIntervalListModel::setCurrentInterval(int nr)
{
    // Both indexes are needed: the old row must drop its highlight as the new one gains it.
    const QModelIndex previous = index(m_currentInterval);
    const QModelIndex next = index(nr);
    m_currentInterval = nr;
    emit dataChanged(previous, previous, {CurrentIntervalRole});
    emit dataChanged(next, next, {CurrentIntervalRole});
}

} // namespace velomira::ride
