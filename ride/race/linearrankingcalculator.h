/*
 * Declares the ranking steps for a race with a fixed end: order the field, cut a window, find a
 * leader, measure the gaps and shift them to this rider. determineRanking runs them in that order,
 * and the other public steps depend on the results of the earlier ones.
 */
#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "ride/race/racestatecommon.h"
#include "util/timestamp.h"

#include <functional>
#include <map>
#include <vector>

namespace velomira::ride {

// Standings of a point-to-point race: at most eleven lines around this rider,
// with time and distance gaps relative to this rider (positive = behind).
// Reads the tracks of the race state that owns it; between calls it keeps
// only its working lists, whose room a large field would otherwise ask the
// system for afresh every second.
class LinearRankingCalculator
{
public:
    using TimestampType = velomira::util::time::TimestampType;
    using RacePositions = std::vector<velomira::model::RacePosition>;
    using Tracks = std::map<velomira::model::Competitor, racestate::Track>;
    using CurrentPositionFunction = std::function<velomira::model::RacePosition(
        const velomira::model::Competitor&, const racestate::Track&, TimestampType)>;
    using CompetitorRacePositionVector = std::vector<velomira::model::CompetitorRacePosition>;

    // A half-open range of the sorted list. It holds iterators and no entries, so it is valid only
    // while that list stays unchanged.
    struct CompetitorRacePositionVectorItPair
    {
        // Counted from zero in the whole field; the rank of the first line is one more.
        int startIndex = 0;
        CompetitorRacePositionVector::const_iterator first;
        CompetitorRacePositionVector::const_iterator last;
    };

    // The tracks are kept by reference and must outlive the calculator.
    LinearRankingCalculator(CurrentPositionFunction currentPosition, const Tracks& tracks);

    // With no tracks at all the result is a ranking without lines.
    velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const;

    CompetitorRacePositionVectorItPair selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                                        const velomira::model::Competitor& thisRider) const;
    std::vector<velomira::model::RankingLine> createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                TimestampType raceTime) const;
    // The window must not be empty. The result is an iterator into the window, never its end.
    CompetitorRacePositionVector::const_iterator
    findLeaderForRankingCalculations(const CompetitorRacePositionVectorItPair& window, TimestampType raceTime) const;
    velomira::model::RankingLine determineRankingLine(const velomira::model::CompetitorRacePosition& leader,
                                     const velomira::model::CompetitorRacePosition& entry, TimestampType raceTime,
                                     int rank) const;
    static std::vector<velomira::model::RankingLine> correctTimeDifferencesWithRegardToThisRider(const velomira::model::Competitor& thisRider,
                                                                               const std::vector<velomira::model::RankingLine>& lines);

private:
    bool isFinished(const velomira::model::Competitor& competitor, TimestampType raceTime) const;
    TimestampType finishTime(const velomira::model::Competitor& competitor) const;

    // What the sort needs to know about an entry, kept small so that sorting does not move
    // competitors and positions around.
    struct SortKey
    {
        TimestampType finishTime;
        double distance;
        // Position in m_entries before sorting. It leads back to the entry and also breaks ties.
        std::size_t index;
    };

    // Supplied by the race state, which decides how a competitor's position at a race time is
    // found.
    CurrentPositionFunction m_currentPosition;
    const Tracks& m_tracks;
    // Mutable because determineRanking is const but refills these lists. Clearing a vector keeps
    // its capacity, which is what saves the allocations.
    mutable CompetitorRacePositionVector m_entries;
    mutable CompetitorRacePositionVector m_sorted;
    mutable std::vector<SortKey> m_keys;
};

} // namespace velomira::ride
