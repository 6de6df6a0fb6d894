#pragma once

#include "model/workout.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ride {

// The intervals of one workout for the cue sheet: one summary line per
// interval (length, power target, target cadence), the flag of the interval
// being ridden, and the longest line, by which the sheet sizes its column.
class WorkoutIntervalListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString maximumSummaryString READ maximumSummaryString NOTIFY maxSummaryStringChanged)

public:
    enum Role {
        SummaryRole = Qt::UserRole + 1,
        CurrentIntervalRole,
    };

    explicit WorkoutIntervalListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString maximumSummaryString() const;
    int referenceFtp() const { return m_referenceFtp; }
    int currentInterval() const { return m_currentInterval; }

public slots:
    void setWorkout(const velomira::model::Workout& workout);
    void setReferenceFtp(int referenceFtp);
    void setCurrentInterval(int nr);

signals:
    void maxSummaryStringChanged();

private:
    QString summaryForInterval(const velomira::model::Interval& interval) const;
    int intervalCount() const { return int(m_workout.intervals().size()); }

    velomira::model::Workout m_workout = velomira::model::Workout::createEmptyWorkout();
    int m_referenceFtp = -1;
    int m_currentInterval = 0;
};

} // namespace velomira::ride
