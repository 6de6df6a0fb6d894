/*
 * Declares the race state for a course with a fixed end, where a competitor finishes once by
 * passing that end. The tracks live here and the ranking calculator reads them in place, so a
 * change to a track shows in the next ranking without any notice to the calculator.
 */
#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "ride/race/abstractracestate.h"
#include "ride/race/linearrankingcalculator.h"
#include "ride/race/racestatecommon.h"

namespace velomira::ride {

// The race state of a point-to-point course. The ride and the course are held
// by reference and must outlive the state (the race engine owns all three).
class LinearRaceState : public AbstractRaceState
{
public:
    LinearRaceState(const velomira::model::RealLifeVideo& ride, const velomira::model::Course& course);

    void addPositionForCompetitor(const velomira::model::Competitor& competitor,
                                  const velomira::model::RacePosition& position) override;
    void setPositionsForCompetitor(const velomira::model::Competitor& competitor, RacePositions positions) override;
    std::vector<velomira::model::Competitor> competitors() const override;
    bool hasCompetitor(const velomira::model::Competitor& competitor) const override;
    void removeCompetitor(const velomira::model::Competitor& competitor) override;
    const RacePositions& positionsForCompetitor(const velomira::model::Competitor& competitor) const override;
    std::map<velomira::model::Competitor, PositionPair> determinePositions(TimestampType raceTime) const override;
    velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const override;
    void replaceCompetitor(const velomira::model::Competitor& oldCompetitor, const velomira::model::Competitor& replacement) override;
    // The base class answers determineCompetitorPositionAtTime through this method, after checking
    // that the competitor is held. Called directly, it returns the invalid position for an unknown
    // competitor or an empty track.
    velomira::model::RacePosition calculateCurrentPosition(const velomira::model::Competitor& competitor,
                                                           TimestampType raceTime) const final;

    // The largest time point while the competitor has not passed the end.
    TimestampType finishTime(const velomira::model::Competitor& competitor) const;

private:
    // Does the work for a track already found; the calculator's callback ends here too.
    velomira::model::RacePosition currentPosition(const velomira::model::Competitor& competitor,
                                                  const racestate::Track& track, TimestampType raceTime) const;

    const velomira::model::RealLifeVideo& m_ride;
    const velomira::model::Course& m_course;
    // Declared before m_rankingCalculator, which is built with a reference to this map and is
    // destroyed before it.
    std::map<velomira::model::Competitor, racestate::Track> m_tracks;
    // Holds no standings of its own, so removing or replacing a competitor in m_tracks is enough.
    LinearRankingCalculator m_rankingCalculator;
};

} // namespace velomira::ride
