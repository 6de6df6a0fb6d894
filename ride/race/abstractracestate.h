#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "util/timestamp.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velomira::ride {

// The competitors' timed positions of one race and the standings drawn from
// them. Used on the race thread only; no locks.
class AbstractRaceState
{
public:
    using TimestampType = velomira::util::time::TimestampType;
    using RacePositions = std::vector<velomira::model::RacePosition>;
    using PositionPair = std::pair<velomira::model::RacePosition, velomira::model::RacePosition>;

    enum State { NOT_STARTED = 0, STARTED = 1, FINISHED = 2 };

    virtual ~AbstractRaceState() = default;

    virtual void setRaceStarted(TimestampType raceStartTime)
    {
        m_raceStartTime = raceStartTime;
        m_state = STARTED;
    }
    virtual void addPositionForCompetitor(const velomira::model::Competitor& competitor,
                                          const velomira::model::RacePosition& position) = 0;
    // Takes the positions over: an hour of a field's tracks is not copied again.
    virtual void setPositionsForCompetitor(const velomira::model::Competitor& competitor, RacePositions positions) = 0;
    virtual std::vector<velomira::model::Competitor> competitors() const = 0;
    virtual bool hasCompetitor(const velomira::model::Competitor& competitor) const = 0;
    virtual void removeCompetitor(const velomira::model::Competitor& competitor) = 0;
    virtual const RacePositions& positionsForCompetitor(const velomira::model::Competitor& competitor) const = 0;
    virtual std::map<velomira::model::Competitor, PositionPair> determinePositions(TimestampType raceTime) const = 0;
    virtual velomira::model::Ranking determineRanking(const velomira::model::Competitor& thisRider, TimestampType raceTime) const = 0;
    // Nothing for a competitor the race does not hold.
    virtual std::optional<velomira::model::RacePosition>
    determineCompetitorPositionAtTime(const velomira::model::Competitor& competitor, TimestampType raceTime) const
    {
        if (!hasCompetitor(competitor))
            return std::nullopt;
        return calculateCurrentPosition(competitor, raceTime);
    }
    virtual velomira::model::RacePosition calculateCurrentPosition(const velomira::model::Competitor& competitor,
                                                                   TimestampType raceTime) const = 0;
    virtual void replaceCompetitor(const velomira::model::Competitor& oldCompetitor, const velomira::model::Competitor& replacement) = 0;

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    TimestampType raceStartTime() const { return m_raceStartTime; }

protected:
    TimestampType m_raceStartTime{};
    State m_state = NOT_STARTED;
};

namespace racestate {


// Live riders and the pacer are carried forward over short gaps; this rider
// and recorded tracks never are.
inline bool isExtrapolated(const velomira::model::Competitor& competitor)
{
    return competitor.isLiveCompetitor() || competitor.isPacer();
}

inline bool holdsRunningTrack(const velomira::model::Competitor& competitor)
{
    return competitor.isThisRider() || isExtrapolated(competitor);
}

} // namespace racestate

} // namespace velomira::ride
