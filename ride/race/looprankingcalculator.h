/*
 * Declares the calculator behind the loop standings. It stores just the circuit length and the set
 * of competitors, and obtains positions from its owner through two callbacks, so it keeps no
 * tracks of its own. determineRanking chains the other public const methods, and each of them
 * expects the output of the step before it. Calling one alone therefore requires input that is
 * already sorted and windowed in the same way.
 */
#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "util/timestamp.h"

#include <functional>
#include <set>
#include <vector>

namespace velomira::ride {

// Standings of a loop race: ahead and behind are circular, up to half a lap
// either way; gaps relative to this rider (positive = behind); no rank numbers.
class LoopRankingCalculator
{
public:
    using TimestampType = velomira::util::time::TimestampType;
    using CurrentPositionFunction =
        std::function<velomira::model::RacePosition(const velomira::model::Competitor&, TimestampType)>;
    using PositionForDistanceFunction = std::function<velomira::model::RacePosition(
        const velomira::model::CompetitorRacePosition&, double, TimestampType)>;
    using CompetitorRacePositionVector = std::vector<velomira::model::CompetitorRacePosition>;

    // A half-open range: last is one past the final entry, and first equal to last means empty.
    // Both point into the vector that was searched, which must stay alive and unchanged while the
    // pair is in use.
    struct CompetitorRacePositionVectorItPair
    {
        CompetitorRacePositionVector::const_iterator first;
        CompetitorRacePositionVector::const_iterator last;
    };

    LoopRankingCalculator(double loopLength, CurrentPositionFunction currentPosition,
                          PositionForDistanceFunction positionForDistance);

    void addCompetitor(const velomira::model::Competitor& competitor);
    void removeCompetitor(const velomira::model::Competitor& competitor);

    velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const;

    CompetitorRacePositionVector determineRacePositionsAtRaceTime(TimestampType raceTime) const;
    CompetitorRacePositionVectorItPair selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                                        const velomira::model::Competitor& thisRider) const;
    std::vector<velomira::model::RankingLine> createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                TimestampType raceTime) const;
    CompetitorRacePositionVector::const_iterator
    findLeaderForRankingCalculations(const CompetitorRacePositionVectorItPair& window, TimestampType raceTime) const;
    velomira::model::RankingLine determineRankingLine(const velomira::model::CompetitorRacePosition& leader,
                                     const velomira::model::CompetitorRacePosition& entry,
                                     TimestampType raceTime) const;
    std::vector<velomira::model::RankingLine> correctTimeDifferencesWithRegardToThisRider(const velomira::model::Competitor& thisRider,
                                                                        const std::vector<velomira::model::RankingLine>& lines) const;

private:
    // In the unit of RacePosition::distance(), since the two are added and compared directly.
    double m_loopLength;
    CurrentPositionFunction m_currentPosition;
    // Must return an invalid position when no pass at that distance is known; the calculator tests
    // isValid() to decide whether a gap can be shown.
    PositionForDistanceFunction m_positionForDistance;
    // A set, so adding a competitor twice still gives one line, and removing an unknown one does
    // nothing.
    std::set<velomira::model::Competitor> m_competitors;
};

} // namespace velomira::ride
