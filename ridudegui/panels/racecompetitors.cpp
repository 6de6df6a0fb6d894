/*
 * Keeps a pair of reported positions per competitor and, whenever the race time is set,
 * interpolates each pair to that time and hands the result to a list model and to a signal.
 * Reports and removals only change the map, so the model shows them at the next
 * setCurrentRaceTime. Rankings take a separate path, straight into the ranking list model.
 */
#include "ridudegui/panels/racecompetitors.h"

#include "ridudegui/panels/rankinglistmodel.h"

namespace velomira::ridudegui {

using velomira::model::Competitor;
using velomira::model::CompetitorRacePosition;
using velomira::model::RacePosition;

CompetitorPositionModel::CompetitorPositionModel(QObject* parent) : QAbstractListModel(parent) {}

QHash<int, QByteArray> CompetitorPositionModel::roleNames() const
{
    return {{ColorRole, "color"}, {CoordinateRole, "coordinate"}, {OpacityRole, "opacity"}};
}

int CompetitorPositionModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be one of its rows, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CompetitorPositionModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const CompetitorRacePosition& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case ColorRole:
        return row.competitor.color();
    case CoordinateRole:
        return QVariant::fromValue(row.racePosition.geoPosition().coordinate());
    case OpacityRole:
        switch (row.competitor.type()) {
        case Competitor::RECORDED:
            return 0.9;
        case Competitor::PACER:
            return 0.7;
        default:
            return 1.0;
        }
    default:
        return {};
    }
}

void CompetitorPositionModel::setPositions(const std::vector<CompetitorRacePosition>& positions)
{
    // Equal sizes include zero against zero, where updateItems loops over nothing.
    if (positions.size() == m_rows.size()) {
        updateItems(positions);
        return;
    }
    if (!m_rows.empty()) {
        // The last row is inclusive, so going from 3 to 4 rows removes 0 to 2 and then inserts 0
        // to 3. An empty list would give a last row of -1, which is why both steps are guarded.
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (positions.empty())
        return;
    beginInsertRows({}, 0, int(positions.size()) - 1);
    m_rows = positions;
    endInsertRows();
}

void CompetitorPositionModel::updateItems(const std::vector<CompetitorRacePosition>& positions)
{
    for (std::size_t i = 0; i < m_rows.size() && i < positions.size(); ++i) {
        const bool sameCompetitor = m_rows[i].competitor == positions[i].competitor;
        m_rows[i] = positions[i];
        const QModelIndex at = index(int(i));
        // An empty role list tells views that every role changed. That is needed when one
        // competitor leaves and another joins between two steps: the count is equal, but the row
        // now has another colour and opacity.
        emit dataChanged(at, at, sameCompetitor ? QList<int>{CoordinateRole} : QList<int>{});
    }
}

// Both models are children of this object and are deleted with it.
RaceCompetitors::RaceCompetitors(QObject* parent)
    : QObject(parent), m_positionModel(new CompetitorPositionModel(this)),
      m_rankingListModel(new RankingListModel(this))
{
}

std::vector<CompetitorRacePosition> RaceCompetitors::currentCompetitorPositions() const
{
    std::vector<CompetitorRacePosition> positions;
    // On an empty map, size() - 1 would wrap round to a huge unsigned number and reserve would
    // throw.
    if (!m_competitors.empty())
        positions.reserve(m_competitors.size() - 1); // one entry is normally the rider
    // The map's sorted order keeps a competitor on the same row from step to step, which
    // updateItems relies on when it compares rows by index.
    for (const auto& [competitor, pair] : m_competitors) {
        if (competitor.isThisRider())
            continue;
        positions.push_back({competitor, RacePosition::interpolate(pair.first, pair.second, m_raceTime)});
    }
    return positions;
}

bool RaceCompetitors::rankingAvailable() const
{
    return m_rankingListModel->rowCount() > 1;
}

void RaceCompetitors::setPositionForCompetitor(const Competitor& competitor, const RacePosition& position,
                                               const RacePosition& nextPosition)
{
    // try_emplace keeps the record stored with the id's first report.
    auto [entry, inserted] = m_competitors.try_emplace(competitor);
    Q_UNUSED(inserted);
    // Later reports replace only the two positions. The stored key, from which the row's colour
    // and opacity come, stays until setCompetitorRemoved erases it.
    entry->second = {position, nextPosition};
}

void RaceCompetitors::setCompetitorRemoved(const Competitor& competitor)
{
    m_competitors.erase(competitor);
}

void RaceCompetitors::setCurrentRaceTime(const velomira::util::time::TimestampType& raceTime)
{
    m_raceTime = raceTime;
    const std::vector<CompetitorRacePosition> positions = currentCompetitorPositions();
    // The model is updated before the signal goes out, so a directly connected listener that reads
    // the model finds the same positions it was sent.
    m_positionModel->setPositions(positions);
    emit currentCompetitorPositionsUpdated(positions);
}

void RaceCompetitors::setRanking(const velomira::model::Ranking& ranking)
{
    // The count must be read before the model replaces its lines. Going from 1 to 2 lines sends
    // true, and from 2 to 0 sends false.
    const int before = m_rankingListModel->rowCount();
    m_rankingListModel->setRanking(ranking);
    const int after = m_rankingListModel->rowCount();
    if (after != before)
        emit rankingAvailableChanged(after > 1);
}

void RaceCompetitors::setRaceFinished(bool finished)
{
    if (finished == m_raceFinished)
        return;
    m_raceFinished = finished;
    emit raceFinishedChanged(finished);
}

} // namespace velomira::ridudegui
