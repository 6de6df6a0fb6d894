/*
 * Keeps a timestamped track and a finish time for each competitor and works out from them where
 * everyone is at a given race time. Positions come in one by one, thinned, or as a whole track;
 * the queries then look up, interpolate or extrapolate them. The two maps must hold the same
 * competitors, so adding, replacing and removing touch both. A finish time of TimestampType::max()
 * means not finished.
 */
#include "ride/linearracestate.h"

#include "model/fuzzyequal.h"
#include "util/logging.h"
#include "util/texthelpers.h"

namespace velomira::ride {

using velomira::model::RacePosition;
using namespace std::chrono_literals;

namespace {
// Lets positionsForCompetitor return a reference for an unknown competitor.
const std::vector<RacePosition> kNoPositions;
constexpr std::chrono::microseconds kExtrapolationLimit = 3s;
constexpr std::chrono::microseconds kThinningSpan = 999'000us;
} // namespace

// Keeps a track small by overwriting its last entry until that entry is more than 999 ms after the
// one before it. Updates every 250 ms from 0 leave 0, 750 and 1500 ms, followed by the latest one:
// at 1000 ms the gap to 0 exceeds the span, so 750 stays and 1000 is appended.
void addThinnedPosition(std::vector<RacePosition>& positions, const RacePosition& position)
{
    const auto n = positions.size();
    if (n >= 2) {
        const RacePosition& secondToLast = positions[n - 2];
        // A competitor who stands still also overwrites the last entry, so the track does not grow
        // while its latest time moves on.
        if (position.timestamp() - secondToLast.timestamp() <= kThinningSpan
            || velomira::model::fuzzyEqual(position.distance(), positions.back().distance())) {
            positions.back() = position;
        } else {
            positions.push_back(position);
        }
    } else if (n == 1 && positions.back().timestamp() == position.timestamp()) {
        positions.back() = position;
    } else {
        positions.push_back(position);
    }
}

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
        // The lookup can find a pacer whose watts differ from the new ones. Map keys cannot be
        // changed in place, so the track is moved to a key with the current watts.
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
    // Only the first position past the end sets the time; later ones leave it alone. With the end
    // at 20000, positions of 19995 at 60 s and 20004 at 61 s give 61 s, without interpolation.
    if (position.distance() > m_course.end() && finish->second == TimestampType::max())
        finish->second = position.timestamp();
    addThinnedPosition(it->second, position);
}

// Replaces the whole track without thinning it. The finish time is reset first and worked out
// anew, so one from the former track cannot survive.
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
    std::vector<Competitor> result;
    result.reserve(m_competitorPositions.size());
    for (const auto& entry : m_competitorPositions)
        result.push_back(entry.first);
    return result;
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
    return it == m_competitorPositions.end() ? kNoPositions : it->second;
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
    // Past the end of such a track, this rider stays at the last known position while others are
    // carried forward from it.
    if (racestate::holdsRunningTrack(competitor) && last.timestamp() < raceTime) {
        qCDebug(lcRide) << "calculateCurrentPosition" << competitor.name() << last.distance()
                        << velomira::util::time::durationToString(raceTime - last.timestamp());
        if (competitor.isThisRider())
            return last;
        return extrapolateRacePosition(last, raceTime);
    }
    const auto q = velomira::model::findRacePositionForTime(positions, raceTime);
    // The last entry has no successor to interpolate with.
    if (q + 1 == positions.end())
        return *q;
    return RacePosition::interpolate(*q, *(q + 1), raceTime);
}

RacePosition LinearRaceState::extrapolateRacePosition(const RacePosition& position, TimestampType raceTime) const
{
    const auto gap = raceTime - position.timestamp();
    // A gap of exactly 3 s still passes, which determineNextRacePosition relies on. Beyond it the
    // old position is returned with its old timestamp.
    if (gap > kExtrapolationLimit) {
        qCDebug(lcRide) << "extrapolateRacePosition skipped -> gap too large"
                        << velomira::util::time::durationToString(gap);
        return position;
    }
    qCDebug(lcRide) << "extrapolateRacePosition" << position.distance() << "gap:"
                    << velomira::util::time::durationToString(gap);
    const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(gap).count();
    // Assumes constant speed, with the gap cut to whole milliseconds: distance 1000 at speed 10
    // after 2500 ms gives 1025.
    const double distance = position.distance() + position.speed() * static_cast<double>(gapMs) / 1000.0;
    return RacePosition(raceTime, distance, m_ride.altitudeForDistance(distance), position.power(),
                        position.speed(), m_ride.positionForDistance(distance));
}

RacePosition LinearRaceState::determineNextRacePosition(const Competitor& competitor,
                                                        RacePositions::const_iterator current,
                                                        const RacePositions& positions) const
{
    if (racestate::isExtrapolated(competitor))
        return extrapolateRacePosition(*current, current->timestamp() + kExtrapolationLimit);
    // The count includes the current entry. In a track of five, index 2 has three left and gives
    // index 4, index 3 has two left and also gives index 4, and index 4 has no next position.
    const auto remaining = std::distance(current, positions.end());
    if (remaining >= 3)
        return *(current + 2);
    if (remaining == 2)
        return *(current + 1);
    return RacePosition::INVALID_RACE_POSTION;
}

std::map<Competitor, AbstractRaceState::PositionPair> LinearRaceState::determinePositions(TimestampType raceTime) const
{
    std::map<Competitor, PositionPair> result;
    for (const auto& [competitor, positions] : m_competitorPositions) {
        // Must come first, as back() below needs a non-empty track.
        if (positions.empty())
            continue;
        // A pacer past the course end is left out of the result, though its track is kept.
        if (competitor.isPacer() && positions.back().distance() > m_course.end())
            continue;
        RacePositions::const_iterator current;
        // If the track ends at or before the race time, its last entry is the current one. The
        // result holds recorded positions, not interpolated ones.
        if (racestate::holdsRunningTrack(competitor) && positions.back().timestamp() <= raceTime)
            current = positions.end() - 1;
        else
            current = velomira::model::findRacePositionForTime(positions, raceTime);
        result.emplace(competitor, PositionPair{*current, determineNextRacePosition(competitor, current, positions)});
    }
    return result;
}

Ranking LinearRaceState::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    return m_rankingCalculator.determineRanking(thisRider, raceTime);
}

std::optional<RacePosition> LinearRaceState::determineCompetitorPositionAtTime(const Competitor& competitor,
                                                                               TimestampType raceTime) const
{
    // Nothing means the competitor is unknown; a known one with an empty track gives the invalid
    // position instead.
    if (!hasCompetitor(competitor))
        return std::nullopt;
    return calculateCurrentPosition(competitor, raceTime);
}

void LinearRaceState::replaceCompetitor(const Competitor& oldCompetitor, const Competitor& replacement)
{
    // An unknown old competitor has no track to carry over; nothing changes.
    auto positions = m_competitorPositions.extract(oldCompetitor);
    if (positions.empty())
        return;
    auto finish = m_finishTimes.extract(oldCompetitor);
    positions.key() = replacement;
    // If the replacement is already held, insert changes nothing: its own track stays and the old
    // one is dropped. The finish time below behaves the same way.
    m_competitorPositions.insert(std::move(positions));
    if (!finish.empty()) {
        finish.key() = replacement;
        m_finishTimes.insert(std::move(finish));
    }
}

} // namespace velomira::ride
