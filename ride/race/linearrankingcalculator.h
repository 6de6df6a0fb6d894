#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "util/timestamp.h"

#include <functional>
#include <map>
#include <vector>

namespace velomira::ride {

// Standings of a point-to-point race: at most eleven lines around this rider,
// with time and distance gaps relative to this rider (positive = behind).
// Reads the maps of the race state that owns it; keeps nothing between calls.
class LinearRankingCalculator
{
public:
    using TimestampType = velomira::util::time::TimestampType;
    using RacePositions = std::vector<velomira::model::RacePosition>;
    using CurrentPositionFunction =
        std::function<velomira::model::RacePosition(const velomira::model::Competitor&, TimestampType)>;
    using CompetitorRacePositionVector = std::vector<velomira::model::CompetitorRacePosition>;

    struct CompetitorRacePositionVectorItPair
    {
        int startIndex = 0;
        CompetitorRacePositionVector::const_iterator first;
        CompetitorRacePositionVector::const_iterator last;
    };

    LinearRankingCalculator(CurrentPositionFunction currentPosition,
                            const std::map<velomira::model::Competitor, RacePositions>& competitorPositions,
                            const std::map<velomira::model::Competitor, TimestampType>& finishTimes);

    velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const;

    CompetitorRacePositionVector determineRacePositionsAtRaceTime(TimestampType raceTime) const;
    CompetitorRacePositionVectorItPair selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                                        const velomira::model::Competitor& thisRider) const;
    std::vector<velomira::model::RankingLine> createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                TimestampType raceTime) const;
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

    CurrentPositionFunction m_currentPosition;
    const std::map<velomira::model::Competitor, RacePositions>& m_competitorPositions;
    const std::map<velomira::model::Competitor, TimestampType>& m_finishTimes;
};

} // namespace velomira::ride
