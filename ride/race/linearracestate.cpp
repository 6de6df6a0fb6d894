/*
 * Keeps one track per competitor on a course ridden once from start to end, and answers where each
 * one is at a given race time. Positions arrive singly or as whole tracks, and both ways also
 * settle the finish time, which the ranking calculator reads later straight from the shared track
 * map. Queries look up the track, then pick, interpolate or extrapolate a position depending on
 * the kind of competitor. The standings are left to the calculator, which calls back into this
 * state for current positions.
 */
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

// The calculator gets a callback bound to this object and a reference to its track map, so the
// state must stay where it was built.
LinearRaceState::LinearRaceState(const RealLifeVideo& ride, const velomira::model::Course& course)
    : m_ride(ride),
      m_course(course),
      m_rankingCalculator([this](const Competitor& c, const racestate::Track& track,
                                 TimestampType t) { return currentPosition(c, track, t); },
                          m_tracks)
{
}

void LinearRaceState::addPositionForCompetitor(const Competitor& competitor, const RacePosition& position)
{
    // The lookup can find a pacer whose watts differ, and m_tracks[competitor] would then keep the
    // old key. The entry is therefore moved to the new key first, so a pacer going from 200 to 220
    // watts keeps its track but shows the new value.
    if (competitor.isPacer()) {
        const auto held = m_tracks.find(competitor);
        if (held != m_tracks.end() && held->first.pacerDynamicWatts() != competitor.pacerDynamicWatts())
            replaceCompetitor(held->first, competitor);
    }
    // A newcomer gets an empty track here. With a course end at 40000, a position at 40003 sets
    // the finish time and a later one at 40015 leaves it alone, because it is no longer the
    // largest time point.
    racestate::Track& track = m_tracks[competitor];
    if (position.distance() > m_course.end() && track.finishTime == TimestampType::max())
        track.finishTime = position.timestamp();
    addThinnedPosition(track.positions, position);
}

void LinearRaceState::setPositionsForCompetitor(const Competitor& competitor, RacePositions positions)
{
    racestate::Track& track = m_tracks[competitor];
    track.positions = std::move(positions);
    // The cursor belonged to the positions just replaced.
    track.cursor = 0;
    track.finishTime = TimestampType::max();
    // The finish time is worked out once for the whole track. A track that stops short of the
    // course end keeps the largest time point and so counts as unfinished.
    const RacePosition atEnd = velomira::model::calculateRacePositionForDistance(track.positions, m_course.end());
    if (atEnd.isValid() && atEnd.distance() >= m_course.end())
        track.finishTime = atEnd.timestamp();
}

std::vector<Competitor> LinearRaceState::competitors() const
{
    return racestate::competitorsOf(m_tracks);
}

bool LinearRaceState::hasCompetitor(const Competitor& competitor) const
{
    return m_tracks.count(competitor) > 0;
}

void LinearRaceState::removeCompetitor(const Competitor& competitor)
{
    m_tracks.erase(competitor);
}

const LinearRaceState::RacePositions& LinearRaceState::positionsForCompetitor(const Competitor& competitor) const
{
    // The result refers into the map, so it must not be kept beyond the removal of the competitor.
    const auto it = m_tracks.find(competitor);
    return it == m_tracks.end() ? racestate::noPositions() : it->second.positions;
}

LinearRaceState::TimestampType LinearRaceState::finishTime(const Competitor& competitor) const
{
    const auto it = m_tracks.find(competitor);
    return it == m_tracks.end() ? TimestampType::max() : it->second.finishTime;
}

// Looks the track up by competitor. The ranking calculator already has the track in hand and goes
// to currentPosition directly, which saves this search.
RacePosition LinearRaceState::calculateCurrentPosition(const Competitor& competitor, TimestampType raceTime) const
{
    const auto it = m_tracks.find(competitor);
    if (it == m_tracks.end())
        return RacePosition::INVALID_RACE_POSTION;
    return currentPosition(competitor, it->second, raceTime);
}

RacePosition LinearRaceState::currentPosition(const Competitor& competitor, const racestate::Track& track,
                                              TimestampType raceTime) const
{
    const RacePositions& positions = track.positions;
    if (positions.empty())
        return RacePosition::INVALID_RACE_POSTION;
    const RacePosition& last = positions.back();
    // The race time has run past the newest sample of a track that is still growing. This rider
    // stays at that sample; a live rider or the pacer is projected from it to raceTime.
    if (racestate::holdsRunningTrack(competitor) && last.timestamp() < raceTime) {
        qCDebug(lcRide) << "calculateCurrentPosition" << competitor.name() << last.distance()
                        << velomira::util::time::durationToString(raceTime - last.timestamp());
        if (competitor.isThisRider())
            return last;
        return extrapolateRacePosition(m_ride, last, raceTime);
    }
    const auto q = racestate::findRacePositionForTime(positions, track.cursor, raceTime);
    // The last sample has no successor to interpolate towards, so it is returned with its own
    // timestamp.
    if (q + 1 == positions.end())
        return *q;
    return RacePosition::interpolate(*q, *(q + 1), raceTime);
}

// Pairs a stored sample with the position that follows it. Unlike currentPosition, the first of
// the pair is not interpolated to raceTime.
std::map<Competitor, AbstractRaceState::PositionPair> LinearRaceState::determinePositions(TimestampType raceTime) const
{
    std::map<Competitor, PositionPair> result;
    for (const auto& [competitor, track] : m_tracks) {
        const RacePositions& positions = track.positions;
        if (positions.empty())
            continue;
        // A pacer past the course end drops out of the result, while other competitors stay in it
        // after finishing.
        if (competitor.isPacer() && positions.back().distance() > m_course.end())
            continue;
        RacePositions::const_iterator current;
        // When the newest sample is not later than raceTime it is the current one, and no search
        // is needed.
        if (racestate::holdsRunningTrack(competitor) && positions.back().timestamp() <= raceTime)
            current = positions.end() - 1;
        else
            current = racestate::findRacePositionForTime(positions, track.cursor, raceTime);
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
    racestate::moveEntry(m_tracks, oldCompetitor, replacement);
}

} // namespace velomira::ride
