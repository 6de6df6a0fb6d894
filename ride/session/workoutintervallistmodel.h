#pragma once

#include "model/workout.h"

#include <QAbstractListModel>

namespace velomira::ride {

// One summary row per interval of the playing workout, for the workout HUD:
// its length, its target powers in watts at the reference FTP, and whether
// it is the interval now running.
class WorkoutIntervalListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        DurationSecondsRole = Qt::UserRole + 1,
        TypeRole,
        StartPowerRole,
        EndPowerRole,
        SlopeRole,
        TargetCadenceRole,
        CurrentRole,
    };

    explicit WorkoutIntervalListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setWorkout(const velomira::model::Workout& workout);
    void setReferenceFtp(int watts);
    void setCurrentInterval(int index);

    int referenceFtp() const { return m_referenceFtp; }
    int currentInterval() const { return m_currentInterval; }

private:
    int powerInWatts(const velomira::model::Interval& interval, double power) const;

    std::vector<velomira::model::Interval> m_intervals;
    int m_referenceFtp = 0;
    int m_currentInterval = -1;
};

} // namespace velomira::ride
