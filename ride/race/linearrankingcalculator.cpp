#include "ride/race/linearrankingcalculator.h"

#include "ride/race/racestatecommon.h"

#include <algorithm>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;

namespace velomira::ride {

using velomira::model::CompetitorRacePosition;
using velomira::model::RacePosition;

LinearRankingCalculator::LinearRankingCalculator(CurrentPositionFunction currentPosition,
                                                 const std::map<Competitor, RacePositions>& competitorPositions,
                                                 const std::map<Competitor, TimestampType>& finishTimes)
    : m_currentPosition(std::move(currentPosition)),
      m_competitorPositions(competitorPositions),
      m_finishTimes(finishTimes)
{
}

LinearRankingCalculator::TimestampType LinearRankingCalculator::finishTime(const Competitor& competitor) const
{
    const auto it = m_finishTimes.find(competitor);
    return it == m_finishTimes.end() ? TimestampType::max() : it->second;
}

bool LinearRankingCalculator::isFinished(const Competitor& competitor, TimestampType raceTime) const
{
    return finishTime(competitor) < raceTime;
}

Ranking LinearRankingCalculator::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    if (m_competitorPositions.empty())
        return Ranking(thisRider, {});

    auto entries = determineRacePositionsAtRaceTime(raceTime);
    // Finish times are looked up once per entry: inside the comparator they
    // cost two map searches per comparison, which dominates large fields.
    struct SortKey
    {
        TimestampType finishTime;
        double distance;
        std::size_t index;
    };
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.push_back({finishTime(entries[i].competitor), entries[i].racePosition.distance(), i});
    std::sort(keys.begin(), keys.end(), [raceTime](const SortKey& a, const SortKey& b) {
        const bool aFinished = a.finishTime < raceTime;
        const bool bFinished = b.finishTime < raceTime;
        if (aFinished != bFinished)
            return aFinished;
        if (aFinished && a.finishTime != b.finishTime)
            return a.finishTime < b.finishTime;
        if (!aFinished && a.distance != b.distance)
            return a.distance > b.distance;
        return a.index < b.index;
    });
    CompetitorRacePositionVector sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(entries[key.index]));
    entries = std::move(sorted);
    const auto window = selectCompetitorsCloseToThisRider(entries, thisRider);
    const auto lines = createRankingLines(window, raceTime);
    return Ranking(thisRider, correctTimeDifferencesWithRegardToThisRider(thisRider, lines));
}

LinearRankingCalculator::CompetitorRacePositionVector
LinearRankingCalculator::determineRacePositionsAtRaceTime(TimestampType raceTime) const
{
    return ranking::racePositionsAtRaceTime(m_competitorPositions, m_currentPosition, raceTime);
}

LinearRankingCalculator::CompetitorRacePositionVectorItPair
LinearRankingCalculator::selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                           const Competitor& thisRider) const
{
    const auto [first, last] = selectWindowAroundRider(sorted.cbegin(), sorted.cend(), thisRider);
    return {static_cast<int>(first - sorted.cbegin()), first, last};
}

LinearRankingCalculator::CompetitorRacePositionVector::const_iterator
LinearRankingCalculator::findLeaderForRankingCalculations(const CompetitorRacePositionVectorItPair& window,
                                                          TimestampType raceTime) const
{
    const auto lastEntry = window.last - 1;
    if (isFinished(lastEntry->competitor, raceTime))
        return window.first;
    const double lastDistance = lastEntry->racePosition.distance();
    for (auto it = window.first; it != window.last; ++it) {
        const auto positions = m_competitorPositions.find(it->competitor);
        if (positions == m_competitorPositions.end() || positions->second.empty())
            continue;
        if (positions->second.front().distance() <= lastDistance)
            return it;
    }
    return lastEntry;
}

std::vector<RankingLine> LinearRankingCalculator::createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                                     TimestampType raceTime) const
{
    std::vector<RankingLine> lines;
    if (window.first == window.last)
        return lines;
    const auto leader = findLeaderForRankingCalculations(window, raceTime);
    int rank = window.startIndex + 1;
    for (auto it = window.first; it != window.last; ++it, ++rank) {
        const RacePosition& position = it->racePosition;
        if (!position.isValid() || position.distance() > leader->racePosition.distance()) {
            lines.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(
                rank, it->competitor, position.distance(), position.speed(), position.power()));
        } else {
            lines.push_back(determineRankingLine(*leader, *it, raceTime, rank));
        }
    }
    return lines;
}

RankingLine LinearRankingCalculator::determineRankingLine(const CompetitorRacePosition& leader,
                                                          const CompetitorRacePosition& entry,
                                                          TimestampType raceTime, int rank) const
{
    const RacePosition& position = entry.racePosition;
    std::chrono::microseconds timeDifference{0};
    double distanceDifference = 0.0;
    if (entry.competitor == leader.competitor) {
        // the leader's own line: no gap
    } else if (isFinished(entry.competitor, raceTime)) {
        timeDifference = finishTime(entry.competitor) - finishTime(leader.competitor);
    } else {
        const auto leaderTrack = m_competitorPositions.find(leader.competitor);
        const RacePosition atEntry = leaderTrack == m_competitorPositions.end()
                                         ? RacePosition::INVALID_RACE_POSTION
                                         : velomira::model::calculateRacePositionForDistance(leaderTrack->second,
                                                                                              position.distance());
        timeDifference = raceTime - atEntry.timestamp();
        distanceDifference = atEntry.distance() - position.distance();
    }
    return RankingLine::createWithTimeDifferenceAndRankingNr(rank, entry.competitor, timeDifference,
                                                             distanceDifference, position.distance(),
                                                             position.speed(), position.power());
}

std::vector<RankingLine>
LinearRankingCalculator::correctTimeDifferencesWithRegardToThisRider(const Competitor& thisRider,
                                                                     const std::vector<RankingLine>& lines)
{
    return ranking::relativeToRider(thisRider, lines,
                                    [](auto rider, auto line) { return rider->distance() - line->distance(); });
}

} // namespace velomira::ride
