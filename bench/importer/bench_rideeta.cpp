// The riding-time estimate of a three-hour ride (one physics step per
// simulated second over the ride's profile and road sections) beside the
// same number of bare physics steps on a constant slope.
#include "bench/support/benchratio.h"
#include "importer/rideetaestimator.h"

#include <benchmark/benchmark.h>

#include <QUrl>

#include <vector>

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;

namespace {

// About 75 km of rolling hills with a road section every 5 km; 200 W takes
// close to three hours.
const RealLifeVideo& threeHourRide()
{
    // Built once, on the first call: 751 profile entries 100 m apart and 16 road sections, the
    // last of each at 75000 m.
    static const RealLifeVideo ride = [] {
        std::vector<ProfileEntry> entries;
        std::vector<model::SectionEntry> sections;
        double altitude = 100.0;
        for (int metre = 0; metre <= 75000; metre += 100) {
            // Integer division switches the slope every 1500 m between 4.0 and -3.2. At metre 1400
            // the quotient is 0 and the road climbs; at 1500 it is 1 and the road falls.
            const double slope = 4.0 * ((metre / 1500) % 2 == 0 ? 1.0 : -0.8);
            entries.emplace_back(metre, slope, altitude);
            // A slope in percent over 100 m equals the metres gained, so 4.0 adds 4 m. Adding it
            // after the entry is stored keeps each entry's altitude that of its starting point.
            altitude += slope;
            if (metre % 5000 == 0) {
                // One section in three is gravel, those at 0, 15, 30, 45, 60 and 75 km, so the
                // estimate meets changing rolling resistance.
                const bool gravel = (metre / 5000) % 3 == 0;
                sections.emplace_back(metre, gravel ? model::RoadSurface::GRAVEL : model::RoadSurface::ASPHALT,
                                      model::crr(gravel ? 0.008 : 0.004), model::speed(20.0));
            }
        }
        const RealLifeVideoDetails details(QStringLiteral("hills.gpx"), QStringLiteral("Hills"), QString(),
                                           RealLifeVideoFileType::GPX);
        return RealLifeVideo(details, {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)}, {},
                             {DistanceMappingEntry(0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries), {}, {}, sections);
    }();
    return ride;
}

void BM_EstimateThreeHourRide(benchmark::State& state)
{
    // Fetched ahead of the loop so that building the ride is not timed.
    const RealLifeVideo& ride = threeHourRide();
    const auto course = model::Course::createCustomCourseWithStartAndEnd(0, ride.totalDistance());
    std::int64_t seconds = 0;
    for (auto _ : state) {
        seconds = util::RideEtaEstimator::calculateRideTimeInSecondsForCourse(ride, course, {75.0, 8.0, 25.0}, 200.0)
                      .count();
        benchmark::DoNotOptimize(seconds);
    }
    state.counters["ridden_s"] = double(seconds);
    // Items are simulated seconds, which makes the time per item comparable with one bare step
    // even when the ride does not last exactly 10800 s.
    state.SetItemsProcessed(state.iterations() * seconds);
}
BENCHMARK(BM_EstimateThreeHourRide)->Unit(benchmark::kMicrosecond);

void BM_BarePhysicsStepsThreeHours(benchmark::State& state)
{
    constexpr int kSteps = 3 * 3600;
    for (auto _ : state) {
        double speed = 0.0;
        double distance = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            // The arguments mirror the estimate: 83.0 is its 75.0 and 8.0 added, and 200.0 and
            // 25.0 are the same values. Each step starts from the speed of the one before, so the
            // steps form a chain that cannot be skipped or run side by side.
            const auto step = model::calculateSpeed(std::chrono::milliseconds(1000), speed, 83.0, 200.0, 2.0,
                                                    model::crr(0.004), model::RideType::ROAD, 25.0);
            speed = step.speed;
            distance += step.distance;
        }
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_BarePhysicsStepsThreeHours)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter{{"BM_EstimateThreeHourRide", "BM_BarePhysicsStepsThreeHours"}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
