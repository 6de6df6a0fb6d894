#pragma once

#include "model/competitor.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ride/race/abstractracestate.h"
#include "util/timestamp.h"

#include <algorithm>
#include <chrono>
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
std::vector<Competitor> competitorsOf(const std::map<Competitor, Entry>& entries)
{
    std::vector<Competitor> result;
    result.reserve(entries.size());
    for (const auto& entry : entries)
        result.push_back(entry.first);
    return result;
}

// Moves the entry to the new key; false when there was none to move.
template<typename Entry>
bool moveEntry(std::map<Competitor, Entry>& entries, const Competitor& from, const Competitor& to)
{
    auto node = entries.extract(from);
    if (node.empty())
        return false;
    node.key() = to;
    entries.insert(std::move(node));
    return true;
}

velomira::model::RacePosition extrapolateRacePosition(const RealLifeVideo& ride,
                                                      const velomira::model::RacePosition& position,
                                                      TimestampType raceTime);

// The position the competitor is heading for after the current one. Inline:
// the race thread asks for it for every competitor four times a second.
inline velomira::model::RacePosition determineNextRacePosition(const RealLifeVideo& ride,
                                                               const Competitor& competitor,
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

inline const Competitor& competitorOf(const Competitor& competitor)
{
    return competitor;
}

template<typename Entry>
const Competitor& competitorOf(const std::pair<const Competitor, Entry>& entry)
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
        const Competitor& competitor = competitorOf(item);
        result.push_back({competitor, currentPosition(competitor, raceTime)});
    }
    return result;
}

// Rebases the gaps on this rider; empty when this rider has no line. The
// distance gap is the caller's, given (rider line, other line) as iterators,
// as a loop measures it around the circuit. Rank numbers stay as they are.
template<typename DistanceDifference>
std::vector<RankingLine> relativeToRider(const Competitor& thisRider, const std::vector<RankingLine>& lines,
                                         const DistanceDifference& distanceDifference)
{
    const auto rider = std::find_if(lines.begin(), lines.end(),
                                    [&](const RankingLine& line) { return line.competitor() == thisRider; });
    if (rider == lines.end())
        return {};
    std::vector<RankingLine> result;
    result.reserve(lines.size());
    for (auto q = lines.begin(); q != lines.end(); ++q) {
        if (q->hasTimeDifference() && rider->hasTimeDifference()) {
            result.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(
                q->rankingNr(), q->competitor(), *q->timeDifference() - *rider->timeDifference(),
                distanceDifference(rider, q), q->distance(), q->speed(), q->power()));
        } else {
            result.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(
                q->rankingNr(), q->competitor(), q->distance(), q->speed(), q->power()));
        }
    }
    return result;
}

} // namespace ranking

// Eleven entries around the first entry of this rider: five above and five
// below where the list allows. Shared by the linear and the loop standings.
template<typename It>
std::pair<It, It> selectWindowAroundRider(It begin, It end, const Competitor& thisRider)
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
