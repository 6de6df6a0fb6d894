/*
 * Builds the standings for one race time from the tracks of the race state. It takes a position
 * for each competitor, sorts finished riders before running ones, and cuts out a window around
 * this rider. Within the window it picks a leader whose track reaches back far enough to measure
 * the others against, then turns the gaps to that leader into gaps to this rider. The working
 * lists are members that are refilled by each call, so calls must not overlap.
 */
#include "ride/race/linearrankingcalculator.h"

#include "ride/race/racestatecommon.h"

#include <algorithm>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;

namespace velomira::ride {

using velomira::model::CompetitorRacePosition;
using velomira::model::RacePosition;

LinearRankingCalculator::LinearRankingCalculator(CurrentPositionFunction currentPosition, const Tracks& tracks)
    : m_currentPosition(std::move(currentPosition)), m_tracks(tracks)
{
}

// An unknown competitor gets the largest time point, the same value as one still riding, so
// callers need no separate case.
LinearRankingCalculator::TimestampType LinearRankingCalculator::finishTime(const Competitor& competitor) const
{
    const auto it = m_tracks.find(competitor);
    return it == m_tracks.end() ? TimestampType::max() : it->second.finishTime;
}

bool LinearRankingCalculator::isFinished(const Competitor& competitor, TimestampType raceTime) const
{
    // The comparison is strict: a rider whose finish time equals raceTime still counts as running
    // at that moment. The sort below uses the same test, and the two must agree.
    return finishTime(competitor) < raceTime;
}

Ranking LinearRankingCalculator::determineRanking(const Competitor& thisRider, TimestampType raceTime) const
{
    if (m_tracks.empty())
        return Ranking(thisRider, {});

    // Finish times are read once per entry, not in the comparator, where
    // they would cost two searches per comparison.
    m_entries.clear();
    m_keys.clear();
    // The key is pushed before its entry, so m_entries.size() is the index the entry is about to
    // get. The distance starts as 0.0 and is filled in once the position is known.
    for (const auto& [competitor, track] : m_tracks) {
        m_keys.push_back({track.finishTime, 0.0, m_entries.size()});
        m_entries.push_back({competitor, m_currentPosition(competitor, track, raceTime)});
        m_keys.back().distance = m_entries.back().racePosition.distance();
    }
    // Finished riders come first, earliest finish ahead; the rest follow by distance, farthest
    // ahead. At race time 3600 s, finishes at 3500 s and 3550 s rank 1 and 2, and riders at 39000
    // and 38500 rank 3 and 4. Equal riders fall back to the index, which is the map's key order,
    // so ties do not swap places between calls.
    std::sort(m_keys.begin(), m_keys.end(), [raceTime](const SortKey& a, const SortKey& b) {
        const bool aFinished = a.finishTime < raceTime;
        const bool bFinished = b.finishTime < raceTime;
        if (aFinished != bFinished)
            return aFinished;
        if (aFinished && a.finishTime != b.finishTime)
            return a.finishTime < b.finishTime;
        if (!aFinished && a.distance != b.distance)
            return a.distance > b.distance;
        return a.index < b.index;
    });
    // Only the small keys were sorted; each entry is now moved once into its final place.
    m_sorted.clear();
    for (const SortKey& key : m_keys)
        m_sorted.push_back(std::move(m_entries[key.index]));
    // The window holds iterators into m_sorted, so the lines must be built before that list is
    // cleared.
    const auto window = selectCompetitorsCloseToThisRider(m_sorted, thisRider);
    const auto lines = createRankingLines(window, raceTime);
    // The room stays for the next call, the competitors' names do not.
    m_entries.clear();
    m_sorted.clear();
    return Ranking(thisRider, correctTimeDifferencesWithRegardToThisRider(thisRider, lines));
}

LinearRankingCalculator::CompetitorRacePositionVectorItPair
LinearRankingCalculator::selectCompetitorsCloseToThisRider(const CompetitorRacePositionVector& sorted,
                                                           const Competitor& thisRider) const
{
    // startIndex keeps the window's place in the full field, so that ranks count from the real
    // front and not from the window's first line.
    const auto [first, last] = selectWindowAroundRider(sorted.cbegin(), sorted.cend(), thisRider);
    return {static_cast<int>(first - sorted.cbegin()), first, last};
}

// Chooses the entry that time gaps are measured against. It must have a recorded time at the
// distance of the window's last entry, which the first in rank may lack.
LinearRankingCalculator::CompetitorRacePositionVector::const_iterator
LinearRankingCalculator::findLeaderForRankingCalculations(const CompetitorRacePositionVectorItPair& window,
                                                          TimestampType raceTime) const
{
    // Needs a window with at least one entry; createRankingLines returns before this call when it
    // is empty.
    const auto lastEntry = window.last - 1;
    // Finished riders sort first, so if the last entry has finished, the whole window has. Finish
    // times are then compared and no track has to be searched.
    if (isFinished(lastEntry->competitor, raceTime))
        return window.first;
    const double lastDistance = lastEntry->racePosition.distance();
    for (auto it = window.first; it != window.last; ++it) {
        const auto track = m_tracks.find(it->competitor);
        if (track == m_tracks.end() || track->second.positions.empty())
            continue;
        // With the last entry at 9000, a rider whose track begins at 12000 is passed over, since
        // it has no time for 9000. One whose track begins at 0 can serve.
        if (track->second.positions.front().distance() <= lastDistance)
            return it;
    }
    // No track reaches back far enough, so the last entry becomes its own reference and those
    // farther ahead get no time gap.
    return lastEntry;
}

std::vector<RankingLine> LinearRankingCalculator::createRankingLines(const CompetitorRacePositionVectorItPair& window,
                                                                     TimestampType raceTime) const
{
    std::vector<RankingLine> lines;
    if (window.first == window.last)
        return lines;
    const auto leader = findLeaderForRankingCalculations(window, raceTime);
    // A window that starts at index 12 has rank 13 on its first line.
    int rank = window.startIndex + 1;
    for (auto it = window.first; it != window.last; ++it, ++rank) {
        const RacePosition& position = it->racePosition;
        // Riders ahead of the chosen leader were passed over because their tracks start too late
        // or are empty. They keep their rank but get no time gap, as does an entry without a valid
        // position.
        if (!position.isValid() || position.distance() > leader->racePosition.distance()) {
            lines.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(
                rank, it->competitor, position.distance(), position.speed(), position.power()));
        } else {
            lines.push_back(determineRankingLine(*leader, *it, raceTime, rank));
        }
    }
    return lines;
}

// Measures one entry against the leader, with a positive time for an entry behind. Finished riders
// are compared by finish time, with a distance gap of zero.
RankingLine LinearRankingCalculator::determineRankingLine(const CompetitorRacePosition& leader,
                                                          const CompetitorRacePosition& entry,
                                                          TimestampType raceTime, int rank) const
{
    const RacePosition& position = entry.racePosition;
    std::chrono::microseconds timeDifference{0};
    double distanceDifference = 0.0;
    if (entry.competitor == leader.competitor) {
        // the leader's own line: no gap
    } else if (isFinished(entry.competitor, raceTime)) {
        timeDifference = finishTime(entry.competitor) - finishTime(leader.competitor);
    } else {
        // For a running entry the gap is how long ago the leader was at the same distance. If the
        // entry is at 5000 at 600 s and the leader passed 5000 at 580 s, the gap is 20 s.
        const auto leaderTrack = m_tracks.find(leader.competitor);
        const RacePosition atEntry = leaderTrack == m_tracks.end()
                                         ? RacePosition::INVALID_RACE_POSTION
                                         : velomira::model::calculateRacePositionForDistance(
                                               leaderTrack->second.positions, position.distance());
        timeDifference = raceTime - atEntry.timestamp();
        distanceDifference = atEntry.distance() - position.distance();
    }
    return RankingLine::createWithTimeDifferenceAndRankingNr(rank, entry.competitor, timeDifference,
                                                             distanceDifference, position.distance(),
                                                             position.speed(), position.power());
}

std::vector<RankingLine>
LinearRankingCalculator::correctTimeDifferencesWithRegardToThisRider(const Competitor& thisRider,
                                                                     const std::vector<RankingLine>& lines)
{
    // Rider minus line makes the distance gap positive for those behind: with this rider at 5000,
    // a line at 4900 gives 100.
    return ranking::relativeToRider(thisRider, lines,
                                    [](auto rider, auto line) { return rider->distance() - line->distance(); });
}

} // namespace velomira::ride
