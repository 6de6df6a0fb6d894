#include "ride/session/workoutintervallistmodel.h"

#include <cmath>

namespace velomira::ride {

using velomira::model::Interval;

WorkoutIntervalListModel::WorkoutIntervalListModel(QObject* parent) : QAbstractListModel(parent) {}

int WorkoutIntervalListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_intervals.size());
}

int WorkoutIntervalListModel::powerInWatts(const Interval& interval, double power) const
{
    const double watts = interval.powerType() == Interval::RELATIVE ? power * m_referenceFtp : power;
    return int(std::lround(watts));
}

QVariant WorkoutIntervalListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Interval& interval = m_intervals[std::size_t(index.row())];
    switch (role) {
    case DurationSecondsRole:
        return qlonglong(interval.duration().count());
    case TypeRole:
        return int(interval.type());
    case StartPowerRole:
        return powerInWatts(interval, interval.startPower());
    case EndPowerRole:
        return powerInWatts(interval, interval.endPower());
    case SlopeRole:
        return interval.slope();
    case TargetCadenceRole:
        return interval.targetCadence();
    case CurrentRole:
        return index.row() == m_currentInterval;
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkoutIntervalListModel::roleNames() const
{
    return {
        {DurationSecondsRole, "durationSeconds"},
        {TypeRole, "intervalType"},
        {StartPowerRole, "startPower"},
        {EndPowerRole, "endPower"},
        {SlopeRole, "slope"},
        {TargetCadenceRole, "targetCadence"},
        {CurrentRole, "current"},
    };
}

void WorkoutIntervalListModel::setWorkout(const velomira::model::Workout& workout)
{
    beginResetModel();
    m_intervals = workout.intervals();
    endResetModel();
}

void WorkoutIntervalListModel::setReferenceFtp(int watts)
{
    m_referenceFtp = watts;
    if (!m_intervals.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {StartPowerRole, EndPowerRole});
}

void WorkoutIntervalListModel::setCurrentInterval(int row)
{
    const int previous = m_currentInterval;
    m_currentInterval = row;
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < rowCount())
            emit dataChanged(index(changed), index(changed), {CurrentRole});
    }
}

} // namespace velomira::ride
