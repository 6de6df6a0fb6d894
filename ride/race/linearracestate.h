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
    LinearRaceState(const RealLifeVideo& ride, const velomira::model::Course& course);

    void addPositionForCompetitor(const Competitor& competitor,
                                  const velomira::model::RacePosition& position) override;
    void setPositionsForCompetitor(const Competitor& competitor, const RacePositions& positions) override;
    std::vector<Competitor> competitors() const override;
    bool hasCompetitor(const Competitor& competitor) const override;
    void removeCompetitor(const Competitor& competitor) override;
    const RacePositions& positionsForCompetitor(const Competitor& competitor) const override;
    std::map<Competitor, PositionPair> determinePositions(TimestampType raceTime) const override;
    Ranking determineRanking(const Competitor& thisRider, TimestampType raceTime) const override;
    void replaceCompetitor(const Competitor& oldCompetitor, const Competitor& replacement) override;
    velomira::model::RacePosition calculateCurrentPosition(const Competitor& competitor,
                                                           TimestampType raceTime) const final;

    // The largest time point while the competitor has not passed the end.
    TimestampType finishTime(const Competitor& competitor) const;

private:
    const RealLifeVideo& m_ride;
    const velomira::model::Course& m_course;
    std::map<Competitor, RacePositions> m_competitorPositions;
    std::map<Competitor, TimestampType> m_finishTimes;
    LinearRankingCalculator m_rankingCalculator;
};

} // namespace velomira::ride
