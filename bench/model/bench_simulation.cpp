// One simulated hour of riding through the simulation with a fake clock,
// beside the bare physics loop (physics step and road-section lookup) over
// the same hour. The ratio of the two is printed at the end.

#include "model/cyclist.h"
#include "model/ridephysics.h"
#include "model/simulation.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using velomira::model::Cyclist;
using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::RideStartModel;
using velomira::model::VideoInformation;

using namespace velomira::model;
using namespace std::chrono_literals;

namespace {

// In metres. A rider would have to average 40 km/h to use it up within the simulated hour.
constexpr double rideLength = 40000.0;
// The bare loop takes the sum of both weights, 83, while the cyclist is given them separately.
constexpr double riderWeight = 75.0;
constexpr double bikeWeight = 8.0;
constexpr int riderPower = 230;
constexpr auto simulatedTime = std::chrono::hours(1);

std::vector<SectionEntry> makeSections()
{
    std::vector<SectionEntry> sections;
    // Gives 80 sections of 500 m, the last starting at 39,500 m. Every seventh is cobbled,
    // beginning with index 3, which covers 1,500 to 2,000 m, so both loops meet changes of rolling
    // resistance and speed limit.
    for (int i = 0; i * 500.0 < rideLength; ++i) {
        const RoadSurface surface = i % 7 == 3 ? RoadSurface::COBBLESTONES_HARD : RoadSurface::ASPHALT;
        sections.emplace_back(i * 500.0, surface, crrForRideAndRoadSurface(RideType::ROAD, surface),
                              maxSpeedForRideAndRoadSurface(surface));
    }
    return sections;
}

// A rolling 40 km ride: a profile point every 100 m, a route point every 10 m.
RealLifeVideo makeRide()
{
    std::vector<ProfileEntry> profile;
    double altitude = 200.0;
    // The bound is inclusive, so the 401 points reach the very end of the ride.
    for (int i = 0; i * 100.0 <= rideLength; ++i) {
        const double slope = 4.0 * std::sin(i / 15.0);
        profile.emplace_back(i * 100.0, slope, altitude);
        // A slope in percent over 100 m equals the climb in metres: 3 % lifts the next point by 3
        // m. The altitude is stored before this step, so each point holds the height at its own
        // start.
        altitude += slope;
    }
    std::vector<GeoPosition> positions;
    for (int i = 0; i * 10.0 <= rideLength; ++i) {
        const double angle = i / 400.0;
        // Wraps the bearing below 360 degrees. At the last point the angle is 10 radians, so 90 +
        // 573 = 663 becomes 303.
        positions.emplace_back(i * 10.0, std::fmod(90.0 + angle * 57.3, 360.0),
                               QGeoCoordinate(45.0 + 0.02 * std::sin(angle), 7.0 + 0.02 * std::cos(angle)));
    }
    const RealLifeVideoDetails details("bench.rlv", "Benchmark ride", "rolling", RealLifeVideoFileType::TACX);
    // A single mapping entry serves the whole ride: 0.3 m per frame from frame 0, or 9 m/s at 30
    // frames a second.
    return RealLifeVideo(details, {VideoInformation::createForLocalVideo(QUrl("file:///bench.avi"), 30.0, 1)},
                         {}, {DistanceMappingEntry(0.0, 0, 0.3)}, Profile(ProfileType::SLOPE, profile), {},
                         positions, makeSections());
}

// The baseline keeps only the section lookup and the physics step; the slope is fixed at 0, so the
// ride's profile is not consulted.
void BM_BarePhysicsHour(benchmark::State& state)
{
    const RealLifeVideo ride = makeRide();
    for (auto _ : state) {
        const RoadSectionLookup sections(ride.roadSections());
        double speed = 0.0;
        double distance = 0.0;
        // 3,600,000 ms in steps of 10 ms gives 360,000 steps.
        const long steps = std::chrono::duration_cast<std::chrono::milliseconds>(simulatedTime).count() / 10;
        for (long i = 0; i < steps; ++i) {
            // The section is looked up at the distance reached before the step, and the resulting
            // speed feeds the next one.
            const SectionEntry& section = sections.sectionForDistance(distance);
            const SpeedStepResult step = calculateSpeed(10ms, speed, riderWeight + bikeWeight, riderPower, 0.0,
                                                        section.crr(), RideType::ROAD, section.maxSpeed().value());
            speed = step.speed;
            distance += step.distance;
        }
        benchmark::DoNotOptimize(distance);
    }
}
// Repeated, and the fastest repetition of each compared, so the ratio holds
// on a busy machine.
BENCHMARK(BM_BarePhysicsHour)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Runs the hour through the full simulation, driven by a clock that moves only when the loop
// advances it.
void BM_SimulatedHour(benchmark::State& state)
{
    const RealLifeVideo ride = makeRide();
    const RideStartModel startModel = RideStartModel::forSimModeRide(
        ride, Course::createCompleteDistanceCourse("All", rideLength), {}, false, 0, false);
    Simulation::SimulationConfig config;
    config.skipWarmingUp = true;
    for (auto _ : state) {
        // Setup is kept out of the timing. Each iteration needs a new cyclist and simulation,
        // because the ridden distance would otherwise carry over into the next hour.
        state.PauseTiming();
        Cyclist cyclist(riderWeight, bikeWeight);
        // The simulation's clock callback reads this variable by reference, so it must be declared
        // before the simulation and outlive it.
        Simulation::TimestampType now(1'700'000'000s);
        Simulation simulation(cyclist, config, startModel, [&now] { return now; });
        simulation.setVideoReady();
        simulation.setPower(riderPower);
        state.ResumeTiming();

        // 3,600,000 ms in ticks of 20 ms gives 180,000 calls, half as many as the bare loop has
        // steps.
        const long ticks = std::chrono::duration_cast<std::chrono::milliseconds>(simulatedTime).count() / 20;
        for (long i = 0; i < ticks; ++i) {
            // 50 ticks of 20 ms make one second, so the hour brings 3,600 readings.
            if (i % 50 == 0)
                simulation.setPower(riderPower); // one power reading a second
            // The clock moves before the step, so even the first step sees 20 ms gone by.
            now += 20ms;
            simulation.simulationStep();
        }
        benchmark::DoNotOptimize(cyclist.distanceOnTrack());
        // A ride that ended or paused early would do less work and make the ratio too low, so it
        // is reported as an error.
        if (simulation.simulationState() != SimulationState::RIDING)
            state.SkipWithError("the ride left the riding state");
    }
}
BENCHMARK(BM_SimulatedHour)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Prints the ratio of the simulated hour to the bare loop after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps the fastest time per benchmark: repetitions of 12, 10 and 11 ms leave 10.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and median, which
            // must not compete with the single runs.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            // The full benchmark name carries a suffix for the repetitions; the function name
            // alone matches the keys looked up in Finalize.
            const std::string& name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            const auto known = m_cpuTime.find(name);
            if (known == m_cpuTime.end() || time < known->second)
                m_cpuTime[name] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Either entry is missing when a filter left that benchmark out or its runs failed, and
        // then no ratio is printed. Both benchmarks report in milliseconds, so the times divide
        // directly.
        const auto bare = m_cpuTime.find("BM_BarePhysicsHour");
        const auto full = m_cpuTime.find("BM_SimulatedHour");
        if (bare != m_cpuTime.end() && full != m_cpuTime.end() && bare->second > 0)
            std::printf("simulated hour / bare physics loop (fastest repetitions): %.2f\n",
                        full->second / bare->second);
    }

private:
    std::map<std::string, double> m_cpuTime;
};

} // namespace

int main(int argc, char** argv)
{
    // Switches debug messages off before anything runs, so that writing them does not count
    // towards the simulated hour.
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
