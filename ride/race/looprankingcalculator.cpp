/*
 * Ranks the competitors of a loop ride by where they are on the circuit as seen from this rider,
 * not by total distance covered. determineRanking fetches the positions, sorts them with this
 * rider in the middle, cuts a window around the rider and builds one line per entry in it. Time
 * gaps are first measured against a leader inside the window and then turned into gaps to this
 * rider. The sort order carries through all later steps, which read "earlier in the list" as
 * "ahead".
 */
#include "ride/race/looprankingcalculator.h"

#include "ride/race/racestatecommon.h"

#include <algorithm>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;

namespace velomira::ride {

using velomira::model::CompetitorRacePosition;
using velomira::model::RacePosition;

// The callbacks are stored for the life of the calculator, so whatever they capture must live at
// least as long.
LoopRankingCalculator::LoopRankingCalculator(double loopLength, CurrentPositionFunction currentPosition,
                                             PositionForDistanceFunction positionForDistance)
    : m_loopLength(loopLength),
      m_currentPosition(std::move(currentPosition)),
      m_positionForDistance(std::move(positionForDistance))
{
}

void LoopRankingCalculator::addCompetitor(const Competitor& competitor)
{
    m_competitors.insert(competitor);
}

void LoopRankingCalculator::removeCompetitor(const Competitor& competitor)
{
    m_competitors.erase(competitor);
}

Ranking LoopRankingCalculator::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    // With no competitors the result is a ranking without lines, and neither callback is called.
    if (m_competitors.empty())
        return Ranking(thisRider, {});
    auto entries = determineRacePositionsAtRaceTime(raceTime);

    const auto rider = std::find_if(entries.begin(), entries.end(),
                                    [&](const CompetitorRacePosition& e) { return e.competitor == thisRider; });
    // The distance is copied out before the sort, since afterwards the iterator may point at
    // another competitor. A rider who is not in the list counts as standing at 0.
    const double riderDistance = rider == entries.end() ? 0.0 : rider->racePosition.distance();
    // Shifts the circuit so that this rider lands on half a lap and the cut between first and last
    // lies opposite. With a 10000 m loop and the rider at 9500, the offset is -4500. A competitor
    // at 200 gets -4300, wrapped to 5700, which is 700 m ahead of the rider's 5000.
    const double offset = 0.5 * m_loopLength - riderDistance;
    const auto key = [&](const CompetitorRacePosition& e) {
        double k = e.racePosition.distance() + offset;
        // One correction is enough as long as distances lie between 0 and the loop length, because
        // the sum then stays within half a lap of that range.
        if (k > m_loopLength)
            k -= m_loopLength;
        else if (k < 0)
            k += m_loopLength;
        return k;
    };
    // Descending, so competitors ahead of the rider come first.
    std::sort(entries.begin(), entries.end(),
              [&](const CompetitorRacePosition& a, const CompetitorRacePosition& b) { return key(a) > key(b); });

    // The window holds iterators into entries, so entries must not be changed from here until the
    // lines are built.
    const auto window = selectCompetitorsCloseToThisRider(entries, thisRider);
    return Ranking(thisRider, correctTimeDifferencesWithRegardToThisRider(thisRider, createRankingLines(window, raceTime)));
}

LoopRankingCalculator::CompetitorRacePositionVector
LoopRankingCalculator::determineRacePositionsAtRaceTime(TimestampType raceTime) const
{
    return ranking::racePositionsAtRaceTime(m_competitors, m_currentPosition, raceTime);
}

LoopRankingCalculator::CompetitorRacePositionVectorItPair
LoopRankingCalculator::selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                         const Competitor& thisRider) const
{
    const auto [first, last] = selectWindowAroundRider(sorted.cbegin(), sorted.cend(), thisRider);
    return {first, last};
}

LoopRankingCalculator::CompetitorRacePositionVector::const_iterator
LoopRankingCalculator::findLeaderForRankingCalculations(const CompetitorRacePositionVectorItPair& window,
                                                        TimestampType raceTime) const
{
    // Needs a window with at least one entry; createRankingLines returns early for an empty one.
    const auto lastEntry = window.last - 1;
    const double lastDistance = lastEntry->racePosition.distance();
    // Picks the foremost entry with a known pass at the place where the last one is now, since
    // gaps can be measured only against a track that reaches back that far. If there is none, the
    // last entry becomes its own leader.
    for (auto it = window.first; it != window.last; ++it) {
        if (m_positionForDistance(*it, lastDistance, raceTime).isValid())
            return it;
    }
    return lastEntry;
}

std::vector<RankingLine> LoopRankingCalculator::createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                                   TimestampType raceTime) const
{
    std::vector<RankingLine> lines;
    if (window.first == window.last)
        return lines;
    const auto leader = findLeaderForRankingCalculations(window, raceTime);
    bool fromLeader = false;
    for (auto it = window.first; it != window.last; ++it) {
        // Stays true once the leader is reached. Entries in front of the leader get a line without
        // a time difference, as do entries whose position is invalid.
        fromLeader = fromLeader || it == leader;
        const RacePosition& position = it->racePosition;
        if (fromLeader && position.isValid()) {
            lines.push_back(determineRankingLine(*leader, *it, raceTime));
        } else {
            lines.push_back(RankingLine::createWithoutTimeDifferenceWithoutRankingNr(
                it->competitor, position.distance(), position.speed(), position.power()));
        }
    }
    return lines;
}

RankingLine LoopRankingCalculator::determineRankingLine(const CompetitorRacePosition& leader,
                                                        const CompetitorRacePosition& entry,
                                                        TimestampType raceTime) const
{
    const RacePosition& position = entry.racePosition;
    if (entry.competitor == leader.competitor) {
        return RankingLine::createWithTimeDifferenceWithoutRankingNr(entry.competitor, std::chrono::microseconds{0},
                                                                     0.0, position.distance(), position.speed(),
                                                                     position.power());
    }
    // The gap is the time since the leader was at this entry's place. If the leader passed there
    // at 10:00:10 and the race time is 10:00:14, the entry is 4 s behind.
    const RacePosition pass = m_positionForDistance(leader, position.distance(), raceTime);
    // Without a known pass of the leader there is no gap to measure.
    if (!pass.isValid()) {
        return RankingLine::createWithoutTimeDifferenceWithoutRankingNr(entry.competitor, position.distance(),
                                                                        position.speed(), position.power());
    }
    return RankingLine::createWithTimeDifferenceWithoutRankingNr(entry.competitor, raceTime - pass.timestamp(), 0.0,
                                                                 position.distance(), position.speed(),
                                                                 position.power());
}

std::vector<RankingLine>
LoopRankingCalculator::correctTimeDifferencesWithRegardToThisRider(const Competitor& thisRider,
                                                                   const std::vector<RankingLine>& lines) const
{
    // Ahead and behind are measured around the circuit, in the order of the lines.
    return ranking::relativeToRider(thisRider, lines, [this](auto rider, auto line) {
        // A later line is behind the rider and gets a positive distance. With a 10000 m loop, the
        // rider at 200 and the line at 9500, d is -9300 and wraps to 700.
        if (rider < line) {
            const double d = rider->distance() - line->distance();
            return d < 0 ? d + m_loopLength : d;
        }
        if (line == rider)
            return 0.0;
        // The mirrored case: the line is ahead, so the wrapped distance is negated. With the line
        // at 200 and the rider at 9500 the result is -700.
        const double d = line->distance() - rider->distance();
        return -(d < 0 ? d + m_loopLength : d);
    });
}

} // namespace velomira::ride
