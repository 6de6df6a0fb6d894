/*
 * Declares a table model that keeps its rides twice, once by rank and once in the order shown.
 * Rides enter through addActivities, reset empties both lists, and sort rearranges just the shown
 * one.
 */
#pragma once

#include "model/activitysummary.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::ridudegui {

// The leaderboard of earlier activities on one ride and course: one row per
// distinct ride, ranked by finish time whatever order the rows are shown in.
// Every change is announced as one model reset.
class PreviousActivitiesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The roles from rankRole to speedRole must stay consecutive and in column order, because
    // data() turns a role into a column by subtraction.
    enum Roles {
        rankRole = Qt::UserRole + 1,
        riderRole,
        dateRole,
        finishTimeRole,
        powerRole,
        wattPerKgRole,
        speedRole,
        isOwnRiderRole,
        SortValueRole,
    };

    PreviousActivitiesTableModel(const QString& ownRiderName, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

    // Returns a copy in the order shown, so a position in it equals the model row until the next
    // reset.
    std::vector<velomira::model::ActivitySummary> activities() const { return m_displayedActivities; }
    // The Finish Time column.
    int defaultSortingColumn() const { return 3; }
    int findRankOfActivity(const velomira::model::ActivitySummary& summary) const;
    bool areTheSameRide(const velomira::model::ActivitySummary& a, const velomira::model::ActivitySummary& b) const;

public slots:
    void reset();
    void addActivities(const std::vector<velomira::model::ActivitySummary>& activities);

private:
    void insertActivitySummary(const velomira::model::ActivitySummary& summary);
    QVariant displayText(const velomira::model::ActivitySummary& summary, int column) const;
    bool isOwn(const velomira::model::ActivitySummary& summary) const;

    // Kept sorted by finish time; a ride's position here is its rank minus one.
    std::vector<velomira::model::ActivitySummary> m_rankedActivities;
    std::vector<velomira::model::ActivitySummary> m_displayedActivities;
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    QString m_ownRiderName;
};

} // namespace velomira::ridudegui
