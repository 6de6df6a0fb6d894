/*
 * Declares the race state that Race uses when the ride is a loop. Race holds it through an
 * AbstractRaceState pointer, feeds it positions as they arrive and asks it on two timers for
 * current positions and for a ranking. Tracks and lap data sit together in one map entry per
 * competitor, while the standings belong to a LoopRankingCalculator. The signatures of
 * calculateCurrentPosition and calculatePositionForDistance match the two callbacks that
 * calculator takes, so a change to either must be made on both sides.
 */
#pragma once

#include "model/reallifevideo.h"
#include "ride/race/abstractracestate.h"
#include "ride/race/looprankingcalculator.h"
#include "ride/race/racestatecommon.h"
#include "util/timestamp.h"

#include <chrono>

namespace velomira::ride {

// The race state of a loop ride: detects every pass of the start/finish line,
// times this rider's laps, keeps the fastest-lap ghost and replays recorded
// tracks every lap time. The ride is held by reference and must outlive the state.
class LoopRaceState : public AbstractRaceState
{
public:
    using DurationType = velomira::util::time::DurationType;

    struct LapData
    {
        RacePositions positions;
        // The maximum stands for "no lap time yet". Test for it before doing arithmetic, because
        // adding to it overflows.
        DurationType lapTime = DurationType::max();
        std::vector<std::size_t> lapStarts;
        // Mutable so that const look-ups can move it. Even const calls therefore write to the
        // state and must not run on two threads at once.
        mutable std::size_t cursor = 0; // where the last look-up by time ended
    };

    LoopRaceState(const velomira::model::RealLifeVideo& ride, const velomira::model::Competitor& fastestLapGhost);

    void setRaceStarted(TimestampType raceStartTime) override;
    void addPositionForCompetitor(const velomira::model::Competitor& competitor,
                                  const velomira::model::RacePosition& position) override;
    void setPositionsForCompetitor(const velomira::model::Competitor& competitor, RacePositions positions) override;
    std::vector<velomira::model::Competitor> competitors() const override;
    bool hasCompetitor(const velomira::model::Competitor& competitor) const override;
    void removeCompetitor(const velomira::model::Competitor& competitor) override;
    // Returns a reference into the state. A caller that goes on to change the state needs a copy,
    // as in Race::initializePacer.
    const RacePositions& positionsForCompetitor(const velomira::model::Competitor& competitor) const override;
    std::map<velomira::model::Competitor, PositionPair> determinePositions(TimestampType raceTime) const override;
    velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const override;
    void replaceCompetitor(const velomira::model::Competitor& oldCompetitor, const velomira::model::Competitor& replacement) override;
    velomira::model::RacePosition calculateCurrentPosition(const velomira::model::Competitor& competitor,
                                                           TimestampType raceTime) const final;

    velomira::model::RacePosition calculatePositionForDistance(const velomira::model::CompetitorRacePosition& entry,
                                                               double distance, TimestampType raceTime) const;
    velomira::model::RacePosition interpolateStartFinishPosition(const velomira::model::RacePosition& before,
                                                                 const velomira::model::RacePosition& after) const;
    DurationType determineLapTimeForRecordedCompetitor(const RacePositions& positions) const;
    TimestampType correctTimeForLoops(const velomira::model::Competitor& competitor, TimestampType raceTime) const;

    const LapData* lapDataForCompetitor(const velomira::model::Competitor& competitor) const;
    DurationType fastestLapTime() const { return m_fastestLapTime; }
    TimestampType riderLapStartTime() const { return m_riderLapStartTime; }

private:
    void onLoopDetected(const velomira::model::Competitor& competitor, LapData& lapData,
                        const velomira::model::RacePosition& position);

    const velomira::model::RealLifeVideo& m_ride;
    double m_loopLength;
    velomira::model::Competitor m_ghost;
    LoopRankingCalculator m_rankingCalculator;
    // A std::map keeps its entries in place when others are added, so a pointer to one LapData
    // lasts until that entry is erased.
    std::map<velomira::model::Competitor, LapData> m_lapData;
    DurationType m_fastestLapTime = DurationType::max();
    TimestampType m_riderLapStartTime{};
};

} // namespace velomira::ride
