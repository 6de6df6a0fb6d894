/*
 * Thins a rider's growing list of race positions and estimates where a rider has got to since the
 * last known one. The two jobs are independent of each other; the estimate takes altitude and
 * location from the ride, so that it is a complete position.
 */
#include "ride/race/racestatecommon.h"

#include "model/fuzzyequal.h"
#include "util/logging.h"
#include "util/texthelpers.h"

using velomira::model::RealLifeVideo;

namespace velomira::ride {

using velomira::model::RacePosition;
using namespace std::chrono_literals;

namespace {
constexpr std::chrono::microseconds kThinningSpan = 999'000us;
} // namespace

// The last entry stays provisional until it lies more than kThinningSpan after the one before it.
// With updates every 250 ms, 0 and 250 are stored, 500 and then 750 take the place of 250, and
// 1000 is appended, leaving 0, 750 and 1000.
void addThinnedPosition(std::vector<RacePosition>& positions, const RacePosition& position)
{
    const auto n = positions.size();
    if (n >= 2) {
        const RacePosition& secondToLast = positions[n - 2];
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

namespace racestate {

const RacePositions& noPositions()
{
    static const RacePositions none;
    return none;
}

RacePosition extrapolateRacePosition(const RealLifeVideo& ride, const RacePosition& position,
                                     TimestampType raceTime)
{
    const auto gap = raceTime - position.timestamp();
    // Strictly greater, because determineNextRacePosition asks for exactly this limit ahead;
    // refusing that gap would return the current position as the next one.
    if (gap > kExtrapolationLimit) {
        qCDebug(lcRide) << "extrapolateRacePosition skipped -> gap too large"
                        << velomira::util::time::durationToString(gap);
        return position;
    }
    qCDebug(lcRide) << "extrapolateRacePosition" << position.distance() << "gap:"
                    << velomira::util::time::durationToString(gap);
    const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(gap).count();
    // At 10 m/s a gap of 1500 ms adds 15 m.
    const double distance = position.distance() + position.speed() * static_cast<double>(gapMs) / 1000.0;
    return RacePosition(raceTime, distance, ride.altitudeForDistance(distance), position.power(),
                        position.speed(), ride.positionForDistance(distance));
}

} // namespace racestate

} // namespace velomira::ride
