/*
 * Ties a competitor to the point of its marker and hands whole lists to the base class, which
 * compares a list of equal length row by row with the one held.
 */
#pragma once

#include "model/competitor.h"
#include "ridudegui/ridescene/positionedrowsmodel.h"

#include <QPointF>

namespace velomira::ridudegui {

// A competitor and the point of its marker on a profile.
struct CompetitorsOnProfileItem
{
    CompetitorsOnProfileItem() = default;
    CompetitorsOnProfileItem(const velomira::model::Competitor& competitor, QPointF point)
        : competitor(competitor), pos(point)
    {
    }

    velomira::model::Competitor competitor;
    QPointF pos;
};

// The competitor markers of one elevation profile.
class CompetitorsOnProfileModel : public PositionedRowsModel<CompetitorsOnProfileItem>
{
    Q_OBJECT

public:
    enum Roles { PosRole = Qt::UserRole + 1, ColorRole, OpacityRole };

    using PositionedRowsModel::PositionedRowsModel;

    // PosRole is announced alone for a row that keeps its competitor.
    void setItems(const std::vector<CompetitorsOnProfileItem>& items) { replaceRows(items, PosRole); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // Rows are compared by place in the list: two different competitors that swap places are two
    // changed rows, announced for all roles.
    bool sameSubject(const CompetitorsOnProfileItem& a, const CompetitorsOnProfileItem& b) const override
    {
        return a.competitor == b.competitor;
    }
};

} // namespace velomira::ridudegui
