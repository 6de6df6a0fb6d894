#pragma once

#include "model/workout.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QString>

#include <utility>
#include <vector>

namespace velomira::util {

// The table of workouts handed out by the workout library: filled once from
// its collection, then following its change signals row by row. Sorting is
// left to a proxy on sortRole. GUI thread only.
class WorkoutItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Roles {
        sortRole = Qt::UserRole,
        nameRole,
        authorRole,
        durationRole,
        tagsRole,
    };

    explicit WorkoutItemModel(const QMap<QString, model::Workout>& workouts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    model::Workout workout(const QModelIndex& index) const;

public slots:
    void onWorkoutAdded(const QString& id, const velomira::model::Workout& workout);
    void onWorkoutRemoved(const QString& id);
    void onWorkoutChanged(const QString& id, const velomira::model::Workout& workout);

private:
    int rowOf(const QString& id) const;

    std::vector<std::pair<QString, model::Workout>> m_rows;
};

} // namespace velomira::util
