/*
 * Answers a view's questions about one competitor's marker: its point, its colour, and an opacity
 * chosen by the competitor's type, each under the role name that a delegate binds to.
 */
#include "ridudegui/ridescene/competitorsonprofilemodel.h"

namespace velomira::ridudegui {

using velomira::model::Competitor;

QVariant CompetitorsOnProfileModel::data(const QModelIndex& index, int role) const
{
    // Null for an invalid index or a row past the end, which gives an empty QVariant.
    const CompetitorsOnProfileItem* row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case PosRole: return row->pos;
    case ColorRole: return row->competitor.color();
    case OpacityRole:
        // Recorded rides and pacers are drawn fainter than riders who are really there.
        switch (row->competitor.type()) {
        case Competitor::RECORDED: return 0.9;
        case Competitor::PACER: return 0.7;
        default: return 1.0;
        }
    default: return QStringLiteral("Unexpected Role");
    }
}

QHash<int, QByteArray> CompetitorsOnProfileModel::roleNames() const
{
    return {{PosRole, "pos"}, {ColorRole, "color"}, {OpacityRole, "opacity"}};
}

} // namespace velomira::ridudegui
