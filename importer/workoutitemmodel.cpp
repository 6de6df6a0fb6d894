/*
 * Shows workouts as a flat table of four columns over a vector of id and workout pairs. The
 * constructor copies the map in id order; after that the three slots append, erase or replace
 * single rows, finding them by id and telling attached views. Views read cells by column, or by
 * named roles that give the same value in every column.
 */
#include "importer/workoutitemmodel.h"

#include "util/texthelpers.h"

#include <QStringList>

namespace velomira::util {

namespace {

QString tagsText(const model::Workout& workout)
{
    QStringList tags;
    for (const QString& tag : workout.tags())
        tags.append(tag);
    return tags.join(QStringLiteral(", "));
}

QString durationText(const model::Workout& workout)
{
    return time::durationToString(workout.duration());
}

} // namespace

WorkoutItemModel::WorkoutItemModel(const QMap<QString, model::Workout>& workouts, QObject* parent)
    : QAbstractTableModel(parent)
{
    m_rows.reserve(std::size_t(workouts.size()));
    for (auto it = workouts.cbegin(); it != workouts.cend(); ++it)
        m_rows.emplace_back(it.key(), it.value());
}

int WorkoutItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WorkoutItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant WorkoutItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const model::Workout& workout = m_rows[std::size_t(index.row())].second;
    switch (role) {
    case Qt::DisplayRole:
    case sortRole:
        switch (index.column()) {
        case 0:
            return workout.name();
        case 1:
            return workout.author();
        case 2:
            // Sorting needs the bare number: as text, "3600" would come before "900".
            if (role == sortRole)
                return qlonglong(workout.duration().count());
            return durationText(workout);
        case 3:
            return tagsText(workout);
        default:
            return QString();
        }
    // These roles ignore the column. durationRole gives the display text; the sortable number
    // comes only from sortRole in column 2.
    case nameRole:
        return workout.name();
    case authorRole:
        return workout.author();
    case durationRole:
        return durationText(workout);
    case tagsRole:
        return tagsText(workout);
    default:
        return {};
    }
}

QVariant WorkoutItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The base class numbers the rows, starting at 1.
    if (orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Author");
    case 2:
        return tr("Duration");
    case 3:
        return tr("Tags");
    default:
        return QString();
    }
}

QHash<int, QByteArray> WorkoutItemModel::roleNames() const
{
    // The base class's names are not merged in, so QML sees these five roles only.
    return {{sortRole, "sortRole"},
            {nameRole, "nameRole"},
            {authorRole, "authorRole"},
            {durationRole, "durationRole"},
            {tagsRole, "tagsRole"}};
}

model::Workout WorkoutItemModel::workout(const QModelIndex& index) const
{
    // An invalid index has row -1 and gives the empty workout. Only the row is looked at, so an
    // index of a sorting proxy must be mapped to this model first.
    if (index.row() < 0 || index.row() >= int(m_rows.size()))
        return model::Workout::createEmptyWorkout();
    return m_rows[std::size_t(index.row())].second;
}

void WorkoutItemModel::onWorkoutAdded(const QString& id, const model::Workout& workout)
{
    // New rows go to the end whatever their id, so id order holds only for the initial rows. Ids
    // are not checked for duplicates; the sender must announce each one once.
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.emplace_back(id, workout);
    endInsertRows();
}

void WorkoutItemModel::onWorkoutRemoved(const QString& id)
{
    const int row = rowOf(id);
    // An unknown id is ignored, as -1 is no row that could be announced or erased.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void WorkoutItemModel::onWorkoutChanged(const QString& id, const model::Workout& workout)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_rows[std::size_t(row)] = {id, workout};
    // An empty role list tells views that every role may have changed. The row keeps its place.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
}

int WorkoutItemModel::rowOf(const QString& id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].first == id)
            return int(i);
    }
    return -1;
}

} // namespace velomira::util
