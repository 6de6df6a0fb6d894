#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ride/race/abstractracestate.h"
#include "util/timestamp.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

// What the linear and the loop race state, and their standings, do alike.
namespace velomira::ride {

// The thinning rule both race states share: keeps about one position a
// second, the last stored one always the newest, none while standing still.
void addThinnedPosition(std::vector<velomira::model::RacePosition>& positions,
                        const velomira::model::RacePosition& position);

namespace racestate {

using TimestampType = velomira::util::time::TimestampType;
using RacePositions = std::vector<velomira::model::RacePosition>;

// Longer gaps are a lost connection, not a rider still moving at the last speed.
inline constexpr std::chrono::microseconds kExtrapolationLimit = std::chrono::seconds(3);

const RacePositions& noPositions();

template<typename Entry>
std::vector<velomira::model::Competitor> competitorsOf(const std::map<velomira::model::Competitor, Entry>& entries)
{
    std::vector<velomira::model::Competitor> result;
    result.reserve(entries.size());
    for (const auto& entry : entries)
        result.push_back(entry.first);
    return result;
}

// Moves the entry to the new key; false when there was none to move.
template<typename Entry>
bool moveEntry(std::map<velomira::model::Competitor, Entry>& entries, const velomira::model::Competitor& from, const velomira::model::Competitor& to)
{
    auto node = entries.extract(from);
    if (node.empty())
        return false;
    node.key() = to;
    entries.insert(std::move(node));
    return true;
}

// The last position at or before the time (the first one when the time
// precedes them all, end() for no positions), as findRacePositionForTime
// finds it, but walking from where the last look-up on this track ended:
// race time moves on by a fraction of a second between look-ups, so a step
// or two replaces a binary search that misses the cache all over an hour's
// track. Further than a few steps either way, it searches the rest.
inline RacePositions::const_iterator findRacePositionForTime(const RacePositions& positions, std::size_t& cursor,
                                                             TimestampType raceTime)
{
    if (positions.empty())
        return positions.end();
    constexpr std::size_t kWalk = 4;
    const auto before = [](TimestampType time, const velomira::model::RacePosition& position) {
        return time < position.timestamp();
    };
    std::size_t i = std::min(cursor, positions.size() - 1);
    if (positions[i].timestamp() <= raceTime) {
        std::size_t steps = 0;
        while (i + 1 < positions.size() && positions[i + 1].timestamp() <= raceTime) {
            if (++steps > kWalk) {
                const auto after = std::upper_bound(positions.begin() + std::ptrdiff_t(i + 1), positions.end(),
                                                    raceTime, before);
                i = std::size_t(after - positions.begin()) - 1;
                break;
            }
            ++i;
        }
    } else {
        std::size_t steps = 0;
        while (i > 0 && positions[i].timestamp() > raceTime) {
            if (++steps > kWalk) {
                const auto after = std::upper_bound(positions.begin(), positions.begin() + std::ptrdiff_t(i),
                                                    raceTime, before);
                i = after == positions.begin() ? 0 : std::size_t(after - positions.begin()) - 1;
                break;
            }
            --i;
        }
    }
    cursor = i;
    return positions.begin() + std::ptrdiff_t(i);
}

// One competitor's positions of a point-to-point race with what the race
// reads from them again and again: the finish time, worked out when the
// positions arrive, and where the last look-up by time ended.
struct Track
{
    RacePositions positions;
    TimestampType finishTime = TimestampType::max();
    mutable std::size_t cursor = 0;
};

velomira::model::RacePosition extrapolateRacePosition(const velomira::model::RealLifeVideo& ride,
                                                      const velomira::model::RacePosition& position,
                                                      TimestampType raceTime);

// The position the competitor is heading for after the current one. Inline:
// the race thread asks for it for every competitor four times a second.
inline velomira::model::RacePosition determineNextRacePosition(const velomira::model::RealLifeVideo& ride,
                                                               const velomira::model::Competitor& competitor,
                                                               RacePositions::const_iterator current,
                                                               const RacePositions& positions)
{
    if (isExtrapolated(competitor))
        return extrapolateRacePosition(ride, *current, current->timestamp() + kExtrapolationLimit);
    const auto remaining = std::distance(current, positions.end());
    if (remaining >= 3)
        return *(current + 2);
    if (remaining == 2)
        return *(current + 1);
    return velomira::model::RacePosition::INVALID_RACE_POSTION;
}

} // namespace racestate

namespace ranking {

using CompetitorRacePositionVector = std::vector<velomira::model::CompetitorRacePosition>;

inline const velomira::model::Competitor& competitorOf(const velomira::model::Competitor& competitor)
{
    return competitor;
}

template<typename Entry>
const velomira::model::Competitor& competitorOf(const std::pair<const velomira::model::Competitor, Entry>& entry)
{
    return entry.first;
}

// Every competitor (a set, or the keys of a map) where it stands at the race time.
template<typename Competitors, typename CurrentPosition>
CompetitorRacePositionVector racePositionsAtRaceTime(const Competitors& competitors,
                                                     const CurrentPosition& currentPosition,
                                                     racestate::TimestampType raceTime)
{
    CompetitorRacePositionVector result;
    result.reserve(competitors.size());
    for (const auto& item : competitors) {
        const velomira::model::Competitor& competitor = competitorOf(item);
        result.push_back({competitor, currentPosition(competitor, raceTime)});
    }
    return result;
}

// Rebases the gaps on this rider; empty when this rider has no line. The
// distance gap is the caller's, given (rider line, other line) as iterators,
// as a loop measures it around the circuit. Rank numbers stay as they are.
template<typename DistanceDifference>
std::vector<velomira::model::RankingLine> relativeToRider(const velomira::model::Competitor& thisRider, const std::vector<velomira::model::RankingLine>& lines,
                                         const DistanceDifference& distanceDifference)
{
    const auto rider = std::find_if(lines.begin(), lines.end(),
                                    [&](const velomira::model::RankingLine& line) { return line.competitor() == thisRider; });
    if (rider == lines.end())
        return {};
    std::vector<velomira::model::RankingLine> result;
    result.reserve(lines.size());
    for (auto q = lines.begin(); q != lines.end(); ++q) {
        if (q->hasTimeDifference() && rider->hasTimeDifference()) {
            result.push_back(velomira::model::RankingLine::createWithTimeDifferenceAndRankingNr(
                q->rankingNr(), q->competitor(), *q->timeDifference() - *rider->timeDifference(),
                distanceDifference(rider, q), q->distance(), q->speed(), q->power()));
        } else {
            result.push_back(velomira::model::RankingLine::createWithoutTimeDifferenceWithRankingNr(
                q->rankingNr(), q->competitor(), q->distance(), q->speed(), q->power()));
        }
    }
    return result;
}

} // namespace ranking

// Eleven entries around the first entry of this rider: five above and five
// below where the list allows. Shared by the linear and the loop standings.
template<typename It>
std::pair<It, It> selectWindowAroundRider(It begin, It end, const velomira::model::Competitor& thisRider)
{
    constexpr long windowSize = 11;
    constexpr long half = 5;
    const long n = std::distance(begin, end);
    if (n <= windowSize)
        return {begin, end};
    long i = 0;
    for (auto it = begin; it != end; ++it, ++i) {
        if (it->competitor == thisRider)
            break;
    }
    if (i >= half && n - i >= half + 1)
        return {begin + (i - half), begin + (i + half + 1)};
    if (i >= half)
        return {end - windowSize, end};
    return {begin, begin + windowSize};
}


} // namespace velomira::ride
