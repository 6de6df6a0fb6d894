/*
 * Serves a two-column table of competitors, name and distance, to widget views by column and to
 * QML by named role. Both ways end in displayText, so they show the same words. setCompetitors
 * replaces all rows, and the last chosen sort column and order are applied to each new set.
 * Distances stay in metres in m_rows and are converted only when a view asks.
 */
#include "ridudegui/ridestart/livecompetitorstablemodel.h"

#include "generalgui/quantityprinter.h"
#include "model/unitconverter.h"

#include <algorithm>
#include <functional>

using velomira::generalgui::QuantityPrinter;
using velomira::model::LiveCompetitorServerSample;

namespace velomira::maingui {

LiveCompetitorsTableModel::LiveCompetitorsTableModel(QuantityPrinter* printer, QObject* parent)
    : QAbstractTableModel(parent)
    , m_printer(printer)
{
    // The distances are written in the rider's units: again when they change.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            [this] {
                // An empty model has no last cell to name, hence the guard. A change of units
                // alters only the texts, not the order by metres, so no new sort is needed.
                if (rowCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            });
}

int LiveCompetitorsTableModel::rowCount(const QModelIndex&) const
{
    return int(m_rows.size());
}

int LiveCompetitorsTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant LiveCompetitorsTableModel::displayText(const LiveCompetitorServerSample& sample, int column) const
{
    if (column == 0)
        return sample.competitor().name();
    if (column == 1) {
        // Number and unit are asked for with the same distance and precision, so that the printed
        // unit belongs to the printed number.
        const double metres = sample.distanceOnTrack();
        return QStringLiteral("%1 %2").arg(m_printer->printDistance(metres, QuantityPrinter::LowPrecision, 5),
                                           m_printer->unitForDistance(QuantityPrinter::LowPrecision, metres));
    }
    return {};
}

QVariant LiveCompetitorsTableModel::data(const QModelIndex& index, int role) const
{
    // Indexing the vector below is unchecked, so a stale row must be turned away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LiveCompetitorServerSample& sample = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(sample, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The named roles ignore the index's column: a delegate can read both texts from any cell of
    // the row.
    case nameRole:
        return displayText(sample, 0);
    case distanceRole:
        return displayText(sample, 1);
    default:
        return {};
    }
}

QVariant LiveCompetitorsTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Name") : tr("Current Distance");
}

void LiveCompetitorsTableModel::sort(int column, Qt::SortOrder order)
{
    // Stored first, because performSorting reads the members and setCompetitors sorts by them
    // again at the next refresh.
    m_sortColumn = column;
    m_sortOrder = order;
    beginResetModel();
    performSorting();
    endResetModel();
}

QHash<int, QByteArray> LiveCompetitorsTableModel::roleNames() const
{
    return {{nameRole, "nameRole"}, {distanceRole, "distanceRole"}};
}

void LiveCompetitorsTableModel::setCompetitors(const std::vector<LiveCompetitorServerSample>& competitors)
{
    // Sorting happens inside the reset, so a view never sees the new rows in their incoming order.
    beginResetModel();
    m_rows = competitors;
    performSorting();
    endResetModel();
}

void LiveCompetitorsTableModel::performSorting()
{
    // Column 0 compares names by character code, so "Zoe" comes before "adam"; any other column
    // compares distances.
    std::function<bool(const LiveCompetitorServerSample&, const LiveCompetitorServerSample&)> before;
    if (m_sortColumn == 0)
        before = [](const auto& a, const auto& b) {
            return QString::compare(a.competitor().name(), b.competitor().name(), Qt::CaseSensitive) < 0;
        };
    else
        before = [](const auto& a, const auto& b) { return a.distanceOnTrack() < b.distanceOnTrack(); };
    // Descending swaps the arguments instead of negating the result: a negated "less" would be
    // true for equal rows, which std::sort does not allow. Rows that compare equal have no fixed
    // order among themselves.
    if (m_sortOrder == Qt::AscendingOrder)
        std::sort(m_rows.begin(), m_rows.end(), before);
    else
        std::sort(m_rows.begin(), m_rows.end(), [&before](const auto& a, const auto& b) { return before(b, a); });
}

} // namespace velomira::maingui
