/*
 * Keeps the tracks of a race ridden in laps, where distance falls back to zero at each
 * start/finish crossing. Samples of a growing track are watched for that drop; a crossing adds an
 * interpolated start/finish point and marks a new lap. When this rider completes a fastest lap,
 * the lap is copied to the ghost, which then replays from the start of each of the rider's laps.
 * Recorded tracks are replayed over and over by lap time. Queries therefore turn race time into
 * track time first and shift the result back to race time.
 */
#include "ride/race/loopracestate.h"

#include "util/logging.h"
#include "util/texthelpers.h"

#include <cmath>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RealLifeVideo;

namespace velomira::ride {

using velomira::model::CompetitorRacePosition;
using velomira::model::RacePosition;
using velomira::ride::racestate::determineNextRacePosition;

// Both callbacks are bound to this object, so it must stay where it was built. The calculator uses
// them to ask where a competitor is and when it was last at a given distance.
LoopRaceState::LoopRaceState(const RealLifeVideo& ride, const Competitor& fastestLapGhost)
    : m_ride(ride),
      m_loopLength(ride.totalDistance()),
      m_ghost(fastestLapGhost),
      m_rankingCalculator(
          m_loopLength, [this](const Competitor& c, TimestampType t) { return calculateCurrentPosition(c, t); },
          [this](const CompetitorRacePosition& e, double d, TimestampType t) {
              return calculatePositionForDistance(e, d, t);
          })
{
}

void LoopRaceState::setRaceStarted(TimestampType raceStartTime)
{
    AbstractRaceState::setRaceStarted(raceStartTime);
    // The first lap is timed from the race start; onLoopDetected moves this on at each later
    // crossing.
    m_riderLapStartTime = raceStartTime;
}

void LoopRaceState::addPositionForCompetitor(const Competitor& competitor, const RacePosition& position)
{
    auto held = m_lapData.find(competitor);
    if (held == m_lapData.end()) {
        // The calculator is told of each competitor that enters the map, and again when one is
        // removed.
        m_rankingCalculator.addCompetitor(competitor);
    } else if (competitor.isPacer() && held->first.pacerDynamicWatts() != competitor.pacerDynamicWatts()) {
        // A copy, because the key inside the map goes away with the move while the old competitor
        // is still needed to take it off the calculator's list.
        const Competitor old = held->first;
        replaceCompetitor(old, competitor);
        m_rankingCalculator.removeCompetitor(old);
        m_rankingCalculator.addCompetitor(competitor);
    }
    // Looked up afresh, since the replacement above may have left the earlier iterator without its
    // entry.
    LapData& lapData = m_lapData[competitor];
    RacePositions& positions = lapData.positions;
    // The first two positions are stored as they are. If the second has the smaller distance, the
    // rider set off just before the line, as with 4990 followed by 5; index 1 then starts a lap,
    // but no start/finish point is added and no lap time is taken.
    if (positions.size() < 2) {
        if (positions.size() == 1 && position.distance() < positions.back().distance())
            lapData.lapStarts.push_back(1);
        positions.push_back(position);
        return;
    }
    // Distance counts within the lap, so a drop means the line was crossed. The start/finish point
    // must go in before the new position to keep the track in time order.
    if (position.distance() < positions.back().distance())
        onLoopDetected(competitor, lapData, position);
    addThinnedPosition(positions, position);
}

// Closes the current lap at the line and opens the next one. For this rider it also times the lap
// and hands it to the ghost if it is the fastest so far.
void LoopRaceState::onLoopDetected(const Competitor& competitor, LapData& lapData, const RacePosition& position)
{
    RacePositions& positions = lapData.positions;
    const RacePosition startFinish = interpolateStartFinishPosition(positions.back(), position);
    // Read before the new start is pushed; afterwards back() would be the lap that is just
    // beginning. With no crossing yet, the lap began at index 0.
    const std::size_t lapFirstIndex = lapData.lapStarts.empty() ? 0 : lapData.lapStarts.back();
    positions.push_back(startFinish);
    lapData.lapStarts.push_back(positions.size() - 1);
    if (!competitor.isThisRider())
        return;

    const DurationType lapTime = startFinish.timestamp() - m_riderLapStartTime;
    // Moved on for every lap, not just a fastest one, because the ghost's replay time is counted
    // from here.
    m_riderLapStartTime = startFinish.timestamp();
    // An equal time does not replace the ghost's lap.
    if (lapTime >= m_fastestLapTime)
        return;
    qCDebug(lcRide) << "New fastest lap detected" << velomira::util::time::durationToString(lapTime)
                    << std::chrono::duration_cast<std::chrono::milliseconds>(lapTime).count();
    m_fastestLapTime = lapTime;
    // The ghost's lap is stored with times counted from zero: a lap whose first point is at 600 s
    // has its point at 630 s stored as 30 s. The closing start/finish point is included.
    const auto lapStart = positions[lapFirstIndex].timestamp().time_since_epoch();
    RacePositions track;
    track.reserve(positions.size() - lapFirstIndex);
    for (std::size_t i = lapFirstIndex; i < positions.size(); ++i)
        track.push_back(positions[i].withTime(positions[i].timestamp() - lapStart));
    // This may insert the ghost into m_lapData. Inserting into a std::map leaves references to
    // other entries valid, so the caller can go on appending to the rider's positions.
    setPositionsForCompetitor(m_ghost, std::move(track));
}

RacePosition LoopRaceState::interpolateStartFinishPosition(const RacePosition& before, const RacePosition& after) const
{
    // The later position is put on the same scale as the earlier one. On a loop of 5000, 4990
    // followed by 15 becomes 4990 and 5015, and the line at 5000 lies 10/25, or 0.4, of the way
    // between them. The point is then stored with distance 0 as the first of the new lap.
    const RacePosition unwrapped = after.withDistance(m_loopLength + after.distance());
    return RacePosition::interpolateBasedOnDistance(before, unwrapped, m_loopLength).withDistance(0.0);
}

void LoopRaceState::setPositionsForCompetitor(const Competitor& competitor, RacePositions positions)
{
    if (m_lapData.find(competitor) == m_lapData.end())
        m_rankingCalculator.addCompetitor(competitor);
    LapData& lapData = m_lapData[competitor];
    lapData.positions = std::move(positions);
    // Only recorded competitors get a lap time here. For others the largest duration stands for
    // unknown, which also means the track is not repeated.
    lapData.lapTime = competitor.isRecordedCompetitor() ? determineLapTimeForRecordedCompetitor(lapData.positions)
                                                        : DurationType::max();
    // The old lap starts were indices into the replaced positions.
    lapData.lapStarts.clear();
}

// Finds how long the recording takes to cover one loop, counted from its first position. If the
// recording ends short of the line, the missing stretch is estimated from its last two positions.
LoopRaceState::DurationType LoopRaceState::determineLapTimeForRecordedCompetitor(const RacePositions& positions) const
{
    const auto unknown = [] {
        qCWarning(lcRide) << "Unable to determine lap time for recorded competitor, defaulting to MAX_VALUE";
        return DurationType::max();
    };
    if (positions.empty())
        return unknown();
    // Searches from the back for the last position short of the loop's length; end() stands for
    // none found.
    auto below = positions.end();
    for (auto it = positions.end(); it != positions.begin();) {
        --it;
        if (it->distance() < m_loopLength) {
            below = it;
            break;
        }
    }
    // A track that starts at or beyond the loop's length gives no lap to time.
    if (below == positions.end())
        return unknown();
    const RacePosition& first = positions.front();
    // The track goes on past the line, so the crossing time lies between these two positions.
    if (below + 1 != positions.end()) {
        const RacePosition atEnd = RacePosition::interpolateBasedOnDistance(*below, *(below + 1), m_loopLength);
        return atEnd.timestamp() - first.timestamp();
    }
    if (positions.size() < 2)
        return unknown();
    const RacePosition& last = positions.back();
    const RacePosition& secondToLast = positions[positions.size() - 2];
    // Two positions with the same timestamp make this zero, and the division then gives infinity
    // or NaN, which the isfinite test below turns into an unknown lap time.
    const double seconds = std::chrono::duration<double>(last.timestamp() - secondToLast.timestamp()).count();
    const double speed = (last.distance() - secondToLast.distance()) / seconds;
    // A track that ends standing still never completes its lap.
    if (!std::isfinite(speed) || speed <= 0.0)
        return unknown();
    // On a loop of 5000, a track ending at 4980 with 10 covered in its last second has 20 left at
    // speed 10. That is 2 s, or 2000000 once multiplied by 1e6.
    const auto remaining = DurationType(static_cast<std::int64_t>((m_loopLength - last.distance()) / speed * 1e6));
    return remaining + (last.timestamp() - first.timestamp());
}

// Turns race time into the time scale of the competitor's stored track. Competitors that are
// neither ghost nor recorded have tracks in race time already.
LoopRaceState::TimestampType LoopRaceState::correctTimeForLoops(const Competitor& competitor,
                                                                TimestampType raceTime) const
{
    // The ghost's track counts from zero, so its time is what has passed since this rider last
    // crossed the line.
    if (competitor.isFastestLapGhost())
        return TimestampType(raceTime - m_riderLapStartTime);
    if (!competitor.isRecordedCompetitor())
        return raceTime;
    const auto it = m_lapData.find(competitor);
    if (it == m_lapData.end() || it->second.positions.empty())
        return raceTime;
    const DurationType lapTime = it->second.lapTime;
    // A zero lap time would break the remainder below, and an unknown one means the track is
    // played once without repeating.
    if (lapTime <= DurationType::zero() || lapTime == DurationType::max())
        return raceTime;
    // With a start at 1000 s and a lap of 300 s, race time 1750 s is 750 s in. The remainder is
    // 150 s, so the track is read at 1150 s.
    return m_raceStartTime + (raceTime - m_raceStartTime) % lapTime;
}

RacePosition LoopRaceState::calculateCurrentPosition(const Competitor& competitor, TimestampType raceTime) const
{
    const auto it = m_lapData.find(competitor);
    if (it == m_lapData.end() || it->second.positions.empty())
        return RacePosition::INVALID_RACE_POSTION;
    const RacePositions& positions = it->second.positions;
    const TimestampType corrected = correctTimeForLoops(competitor, raceTime);
    const auto q = racestate::findRacePositionForTime(positions, it->second.cursor, corrected);
    // At the end of the track there is nothing to interpolate towards, so the last position is
    // held. The result carries raceTime in both cases, since the corrected time means nothing to
    // the caller.
    if (q + 1 == positions.end())
        return q->withTime(raceTime);
    return RacePosition::interpolate(*q, *(q + 1), corrected).withTime(raceTime);
}

// Finds when the competitor was last at the given distance of the loop, which lets the calculator
// compare riders on different laps. The result is the invalid position if the competitor has not
// been there.
RacePosition LoopRaceState::calculatePositionForDistance(const CompetitorRacePosition& entry, double distance,
                                                         TimestampType raceTime) const
{
    const auto it = m_lapData.find(entry.competitor);
    if (it == m_lapData.end())
        return RacePosition::INVALID_RACE_POSTION;
    const LapData& lapData = it->second;
    const RacePositions& positions = lapData.positions;
    // A point farther round the loop than the competitor is now has not been reached on this lap,
    // so the last passage was one lap earlier.
    const bool aheadOfEntry = distance > entry.racePosition.distance();

    if (entry.competitor.isRecordedCompetitor()) {
        const RacePosition q = velomira::model::calculateRacePositionForDistance(positions, distance);
        if (!q.isValid())
            return q;
        if (lapData.lapTime == DurationType::max() || lapData.lapTime <= DurationType::zero()) {
            // A track played once has no earlier replay to look back into.
            return aheadOfEntry ? RacePosition::INVALID_RACE_POSTION : q;
        }
        // With a lap of 300 s and 750 s gone, two replays are complete and k is 2. A point passed
        // 100 s into the track was last reached at 700 s; one 200 s in still lies ahead, so k
        // drops to 1 and it was reached at 500 s.
        auto k = (raceTime - m_raceStartTime) / lapData.lapTime;
        if (aheadOfEntry)
            --k;
        return q.withTime(q.timestamp() + lapData.lapTime * k);
    }
    if (entry.competitor.isFastestLapGhost()) {
        const RacePosition q = velomira::model::calculateRacePositionForDistance(positions, distance);
        if (!q.isValid())
            return q;
        // Moves the time from the ghost's zero-based scale to the lap this rider is on now.
        return q.withTime(q.timestamp() + m_riderLapStartTime.time_since_epoch());
    }

    // Growing tracks hold all laps in one list, so the search is limited to one lap; otherwise the
    // same distance would occur several times.
    const auto& starts = lapData.lapStarts;
    RacePositions::const_iterator first;
    RacePositions::const_iterator last;
    if (aheadOfEntry) {
        // No crossing yet means there is no previous lap to look in.
        if (starts.empty())
            return RacePosition::INVALID_RACE_POSTION;
        // With lap starts at 120 and 250, the previous lap is 120 up to but not including 250, as
        // that point has distance 0 and opens the current lap. With a single start, the previous
        // lap begins at index 0.
        first = starts.size() == 1 ? positions.begin() : positions.begin() + starts[starts.size() - 2];
        last = positions.begin() + starts.back();
    } else {
        first = starts.empty() ? positions.begin() : positions.begin() + starts.back();
        last = positions.end();
    }
    if (first == last)
        return RacePosition::INVALID_RACE_POSTION;
    return velomira::model::calculateRacePositionForDistance(first, last, distance);
}

std::map<Competitor, AbstractRaceState::PositionPair> LoopRaceState::determinePositions(TimestampType raceTime) const
{
    std::map<Competitor, PositionPair> result;
    for (const auto& [competitor, lapData] : m_lapData) {
        const RacePositions& positions = lapData.positions;
        if (positions.empty())
            continue;
        const TimestampType corrected = correctTimeForLoops(competitor, raceTime);
        RacePositions::const_iterator current;
        // Once the newest sample is not later than raceTime it is the current one; other tracks
        // are searched at their corrected time.
        if (racestate::holdsRunningTrack(competitor) && positions.back().timestamp() <= raceTime)
            current = positions.end() - 1;
        else
            current = racestate::findRacePositionForTime(positions, lapData.cursor, corrected);
        RacePosition next = determineNextRacePosition(m_ride, competitor, current, positions);
        // Undoes the time correction. If race time 1750 s was read at 1150 s, a sample at 1149 s
        // is reported as 1749 s, and a next position 2 s after it as 1751 s, so the gap between
        // them is kept.
        const TimestampType shifted = current->timestamp() + (raceTime - corrected);
        if (next.isValid())
            next = next.withTime(shifted + (next.timestamp() - current->timestamp()));
        result.emplace(competitor, PositionPair{current->withTime(shifted), next});
    }
    return result;
}

Ranking LoopRaceState::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    return m_rankingCalculator.determineRanking(thisRider, raceTime);
}

std::vector<Competitor> LoopRaceState::competitors() const
{
    return racestate::competitorsOf(m_lapData);
}

bool LoopRaceState::hasCompetitor(const Competitor& competitor) const
{
    return m_lapData.count(competitor) > 0;
}

// The lap data and the calculator's list must change together, or the calculator would go on
// asking for a competitor without a track.
void LoopRaceState::removeCompetitor(const Competitor& competitor)
{
    m_lapData.erase(competitor);
    m_rankingCalculator.removeCompetitor(competitor);
}

const LoopRaceState::RacePositions& LoopRaceState::positionsForCompetitor(const Competitor& competitor) const
{
    const auto it = m_lapData.find(competitor);
    return it == m_lapData.end() ? racestate::noPositions() : it->second.positions;
}

// Null for an unknown competitor. Otherwise the pointer leads into the map and must not be kept
// after the competitor is removed.
const LoopRaceState::LapData* LoopRaceState::lapDataForCompetitor(const Competitor& competitor) const
{
    const auto it = m_lapData.find(competitor);
    return it == m_lapData.end() ? nullptr : &it->second;
}

void LoopRaceState::replaceCompetitor(const Competitor& oldCompetitor, const Competitor& replacement)
{
    racestate::moveEntry(m_lapData, oldCompetitor, replacement);
}

} // namespace velomira::ride
