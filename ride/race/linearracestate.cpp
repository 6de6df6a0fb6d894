#include "ride/race/linearracestate.h"

#include "util/logging.h"
#include "util/texthelpers.h"

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RealLifeVideo;

namespace velomira::ride {

using velomira::model::RacePosition;
using velomira::ride::racestate::determineNextRacePosition;
using velomira::ride::racestate::extrapolateRacePosition;

LinearRaceState::LinearRaceState(const RealLifeVideo& ride, const velomira::model::Course& course)
    : m_ride(ride),
      m_course(course),
      m_rankingCalculator([this](const Competitor& c, TimestampType t) { return calculateCurrentPosition(c, t); },
                          m_competitorPositions, m_finishTimes)
{
}

void LinearRaceState::addPositionForCompetitor(const Competitor& competitor, const RacePosition& position)
{
    if (competitor.isPacer()) {
        const auto held = m_competitorPositions.find(competitor);
        if (held != m_competitorPositions.end() && held->first.pacerDynamicWatts() != competitor.pacerDynamicWatts())
            replaceCompetitor(held->first, competitor);
    }
    auto it = m_competitorPositions.find(competitor);
    if (it == m_competitorPositions.end()) {
        it = m_competitorPositions.emplace(competitor, RacePositions{}).first;
        m_finishTimes[competitor] = TimestampType::max();
    }
    auto finish = m_finishTimes.find(competitor);
    if (position.distance() > m_course.end() && finish->second == TimestampType::max())
        finish->second = position.timestamp();
    addThinnedPosition(it->second, position);
}

void LinearRaceState::setPositionsForCompetitor(const Competitor& competitor, const RacePositions& positions)
{
    m_competitorPositions[competitor] = positions;
    auto& finish = m_finishTimes[competitor];
    finish = TimestampType::max();
    const RacePosition atEnd = velomira::model::calculateRacePositionForDistance(positions, m_course.end());
    if (atEnd.isValid() && atEnd.distance() >= m_course.end())
        finish = atEnd.timestamp();
}

std::vector<Competitor> LinearRaceState::competitors() const
{
    return racestate::competitorsOf(m_competitorPositions);
}

bool LinearRaceState::hasCompetitor(const Competitor& competitor) const
{
    return m_competitorPositions.count(competitor) > 0;
}

void LinearRaceState::removeCompetitor(const Competitor& competitor)
{
    m_competitorPositions.erase(competitor);
    m_finishTimes.erase(competitor);
}

const LinearRaceState::RacePositions& LinearRaceState::positionsForCompetitor(const Competitor& competitor) const
{
    const auto it = m_competitorPositions.find(competitor);
    return it == m_competitorPositions.end() ? racestate::noPositions() : it->second;
}

LinearRaceState::TimestampType LinearRaceState::finishTime(const Competitor& competitor) const
{
    const auto it = m_finishTimes.find(competitor);
    return it == m_finishTimes.end() ? TimestampType::max() : it->second;
}

RacePosition LinearRaceState::calculateCurrentPosition(const Competitor& competitor, TimestampType raceTime) const
{
    const auto it = m_competitorPositions.find(competitor);
    if (it == m_competitorPositions.end() || it->second.empty())
        return RacePosition::INVALID_RACE_POSTION;
    const RacePositions& positions = it->second;
    const RacePosition& last = positions.back();
    if (racestate::holdsRunningTrack(competitor) && last.timestamp() < raceTime) {
        qCDebug(lcRide) << "calculateCurrentPosition" << competitor.name() << last.distance()
                        << velomira::util::time::durationToString(raceTime - last.timestamp());
        if (competitor.isThisRider())
            return last;
        return extrapolateRacePosition(m_ride, last, raceTime);
    }
    const auto q = velomira::model::findRacePositionForTime(positions, raceTime);
    if (q + 1 == positions.end())
        return *q;
    return RacePosition::interpolate(*q, *(q + 1), raceTime);
}

std::map<Competitor, AbstractRaceState::PositionPair> LinearRaceState::determinePositions(TimestampType raceTime) const
{
    std::map<Competitor, PositionPair> result;
    for (const auto& [competitor, positions] : m_competitorPositions) {
        if (positions.empty())
            continue;
        if (competitor.isPacer() && positions.back().distance() > m_course.end())
            continue;
        RacePositions::const_iterator current;
        if (racestate::holdsRunningTrack(competitor) && positions.back().timestamp() <= raceTime)
            current = positions.end() - 1;
        else
            current = velomira::model::findRacePositionForTime(positions, raceTime);
        // The source map is in key order, so each entry goes at the end.
        result.emplace_hint(result.end(), competitor,
                            PositionPair{*current, determineNextRacePosition(m_ride, competitor, current, positions)});
    }
    return result;
}

Ranking LinearRaceState::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    return m_rankingCalculator.determineRanking(thisRider, raceTime);
}

void LinearRaceState::replaceCompetitor(const Competitor& oldCompetitor, const Competitor& replacement)
{
    // An unknown old competitor has no track to carry over; nothing changes.
    if (racestate::moveEntry(m_competitorPositions, oldCompetitor, replacement))
        racestate::moveEntry(m_finishTimes, oldCompetitor, replacement);
}

} // namespace velomira::ride
