/*
 * Ranks earlier rides by finish time and serves them as table cells, as QML roles and as raw sort
 * values. Two lists hold the same rides: one stays in finish order and yields the rank, the other
 * follows the last sort and supplies the rows. New rides are merged into the ranked list, which is
 * then sorted and copied over the displayed one. The column table ties it together, since its
 * positions are also the case numbers of the cell texts and the offsets of the roles.
 */
#include "ridudegui/ridestart/previousactivitiestablemodel.h"

#include "generalgui/quantityprinter.h"
#include "model/unitconverter.h"
#include "util/texthelpers.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>
#include <array>
#include <functional>

using velomira::generalgui::QuantityPrinter;
using velomira::model::ActivitySummary;

namespace velomira::ridudegui {

namespace {

// One table column: its header, the strict "less than" that std::sort needs, and the raw value
// handed out under SortValueRole. The two functions have to agree, or the model and a proxy on top
// of it would order the same column differently.
struct Column
{
    const char* title;
    std::function<bool(const ActivitySummary&, const ActivitySummary&)> before;
    std::function<QVariant(const ActivitySummary&)> sortValue;
};

// Converted to qlonglong so that the count fits a QVariant and compares as a number.
qlonglong durationOf(const ActivitySummary& a)
{
    return qlonglong(a.rideDurationSeconds().count());
}

const std::array<Column, 7>& columns()
{
    // The order is part of the contract: displayText switches on these positions, data() subtracts
    // rankRole to get them, and addActivities takes entry 3 for the finish time. A new or moved
    // column has to be changed in all of these and in the Roles enum.
    static const std::array<Column, 7> table = {{
        {"Rank", [](const auto& a, const auto& b) { return durationOf(a) < durationOf(b); },
         [](const auto& a) { return QVariant(durationOf(a)); }},
        {"Rider", [](const auto& a, const auto& b) { return a.riderName() < b.riderName(); },
         [](const auto& a) { return QVariant(a.riderName()); }},
        {"Date", [](const auto& a, const auto& b) { return a.startTime() < b.startTime(); },
         [](const auto& a) { return QVariant(a.startTime()); }},
        {"Finish Time", [](const auto& a, const auto& b) { return durationOf(a) < durationOf(b); },
         [](const auto& a) { return QVariant(durationOf(a)); }},
        {"Power", [](const auto& a, const auto& b) { return a.metrics().averagePower() < b.metrics().averagePower(); },
         [](const auto& a) { return QVariant(a.metrics().averagePower()); }},
        {"Watt/Kg", [](const auto& a, const auto& b) { return a.metrics().wattPerKg() < b.metrics().wattPerKg(); },
         [](const auto& a) { return QVariant(a.metrics().wattPerKg()); }},
        {"Speed", [](const auto& a, const auto& b) { return a.averageSpeed() < b.averageSpeed(); },
         [](const auto& a) { return QVariant(a.averageSpeed()); }},
    }};
    return table;
}

bool validColumn(int column)
{
    return column >= 0 && column < int(columns().size());
}

} // namespace

PreviousActivitiesTableModel::PreviousActivitiesTableModel(const QString& ownRiderName, QObject* parent)
    : QAbstractTableModel(parent)
    , m_printer(new QuantityPrinter(this))
    , m_ownRiderName(ownRiderName)
{
    // The speeds are written in the rider's units: again when they change.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            [this] {
                // With no rows the last index would be built from row -1 and be invalid, so an
                // empty table announces nothing.
                if (rowCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            });
}

int PreviousActivitiesTableModel::rowCount(const QModelIndex&) const
{
    return int(m_displayedActivities.size());
}

int PreviousActivitiesTableModel::columnCount(const QModelIndex&) const
{
    return int(columns().size());
}

bool PreviousActivitiesTableModel::isOwn(const ActivitySummary& summary) const
{
    // Riders are told apart by name alone, compared exactly and with regard to case.
    return summary.riderName() == m_ownRiderName;
}

QVariant PreviousActivitiesTableModel::displayText(const ActivitySummary& summary, int column) const
{
    using velomira::model::quantities::Power;
    using velomira::model::quantities::Speed;
    switch (column) {
    case 0:
        // The rank is looked up in the ranked list and not taken from the row, so it stays right
        // when the rows are sorted by another column.
        return findRankOfActivity(summary);
    case 1:
        return summary.riderName();
    case 2:
        return QLocale().toString(summary.startTime().date(), QStringLiteral("d MMM yyyy"));
    case 3:
        return velomira::util::time::durationToString(summary.rideDurationSeconds());
    case 4:
        // An average of 0 W is shown as a dash, as if there were no power figure.
        if (summary.metrics().averagePower() == 0)
            return QStringLiteral("-");
        return QStringLiteral("%1 %2").arg(summary.metrics().averagePower()).arg(m_printer->unitString(Power));
    case 5:
        if (summary.metrics().wattPerKg() <= 0)
            return QStringLiteral("-");
        // One decimal: 3.24 becomes "3.2 W/Kg".
        return QStringLiteral("%1 W/Kg").arg(summary.metrics().wattPerKg(), 0, 'f', 1);
    case 6:
        return QStringLiteral("%1 %2").arg(m_printer->printSpeed(summary.averageSpeed(), 1), m_printer->unitString(Speed));
    default:
        return {};
    }
}

QVariant PreviousActivitiesTableModel::data(const QModelIndex& index, int role) const
{
    // Indexes beyond the current rows give an empty value, which keeps the vector access below in
    // range.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const ActivitySummary& summary = m_displayedActivities[size_t(index.row())];
    // A QML role names its column by itself, whatever column the index has: finishTimeRole minus
    // rankRole is 3, the finish time. The result is turned into a string, so even the rank arrives
    // as text.
    if (role >= rankRole && role <= speedRole)
        return displayText(summary, role - rankRole).toString();
    if (role == isOwnRiderRole)
        return isOwn(summary);
    if (!validColumn(index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(summary, index.column());
    case Qt::FontRole: {
        QFont font;
        if (isOwn(summary))
            font.setWeight(QFont::Bold);
        return font;
    }
    case Qt::BackgroundRole: {
        if (!isOwn(summary))
            return {};
        // The palette's highlight colour at alpha 60 of 255 tints the rider's own rows and leaves
        // the text readable.
        QColor tint = QGuiApplication::palette().color(QPalette::Current, QPalette::Highlight);
        tint.setAlpha(60);
        return QBrush(tint);
    }
    case SortValueRole:
        // Sorting needs the raw value, because as text "10:00" would come before "9:00".
        return columns()[size_t(index.column())].sortValue(summary);
    default:
        return {};
    }
}

QVariant PreviousActivitiesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !validColumn(section))
        return {};
    return QString::fromLatin1(columns()[size_t(section)].title);
}

void PreviousActivitiesTableModel::sort(int column, Qt::SortOrder order)
{
    // The reset is sent even for an invalid column or an empty table. Listeners to modelReset must
    // expect it after every call.
    beginResetModel();
    if (validColumn(column) && !m_displayedActivities.empty()) {
        const auto& before = columns()[size_t(column)].before;
        // Descending order sorts the reversed range with the same comparison, which puts the
        // largest value in front. Negating the comparison instead would make equal values count as
        // "less" and break what std::sort requires. Only the displayed list moves, so ranks stay
        // as they are.
        if (order == Qt::AscendingOrder)
            std::sort(m_displayedActivities.begin(), m_displayedActivities.end(), before);
        else
            std::sort(m_displayedActivities.rbegin(), m_displayedActivities.rend(), before);
    }
    endResetModel();
}

QHash<int, QByteArray> PreviousActivitiesTableModel::roleNames() const
{
    // SortValueRole is left out here, so QML delegates cannot read it by name.
    return {{rankRole, "rankRole"},           {riderRole, "riderRole"}, {dateRole, "dateRole"},
            {finishTimeRole, "finishTimeRole"}, {powerRole, "powerRole"}, {wattPerKgRole, "wattPerKgRole"},
            {speedRole, "speedRole"},           {isOwnRiderRole, "isOwnRiderRole"}};
}

bool PreviousActivitiesTableModel::areTheSameRide(const ActivitySummary& a, const ActivitySummary& b) const
{
    // Compares the day and not the time of day. Two rides by one rider on the same day with equal
    // durations therefore count as one.
    return a.startTime().date() == b.startTime().date() && a.rideDurationSeconds() == b.rideDurationSeconds()
        && a.riderName() == b.riderName();
}

int PreviousActivitiesTableModel::findRankOfActivity(const ActivitySummary& summary) const
{
    // Ranks start at 1, and 0 means the ride is not in the list. Rides with equal times still get
    // different ranks, as the position decides.
    for (size_t i = 0; i < m_rankedActivities.size(); ++i)
        if (areTheSameRide(m_rankedActivities[i], summary))
            return int(i) + 1;
    return 0;
}

void PreviousActivitiesTableModel::insertActivitySummary(const ActivitySummary& summary)
{
    // A ride already held is overwritten in place, so loading the same list twice adds no rows.
    // This neither sorts nor signals; addActivities does both around it.
    for (ActivitySummary& held : m_rankedActivities) {
        if (areTheSameRide(held, summary)) {
            held = summary;
            return;
        }
    }
    m_rankedActivities.push_back(summary);
}

void PreviousActivitiesTableModel::reset()
{
    beginResetModel();
    m_rankedActivities.clear();
    m_displayedActivities.clear();
    endResetModel();
}

void PreviousActivitiesTableModel::addActivities(const std::vector<ActivitySummary>& activities)
{
    beginResetModel();
    for (const ActivitySummary& summary : activities)
        insertActivitySummary(summary);
    // Entry 3 compares finish times. The sort has to follow all the inserts, because
    // findRankOfActivity reads the rank straight from the position.
    std::sort(m_rankedActivities.begin(), m_rankedActivities.end(), columns()[3].before);
    // Replaces the displayed order too, so an earlier sort by another column is lost and the
    // caller has to sort again.
    m_displayedActivities = m_rankedActivities;
    endResetModel();
}

} // namespace velomira::ridudegui
