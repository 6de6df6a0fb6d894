// The physics step and one simulated hour of riding, each beside a baseline
// from the same run, so the ratio holds on a busy machine.
#include "model/reallifevideo.h"
#include "model/ridephysics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

using namespace velomira::model;
using namespace std::chrono_literals;

namespace {

constexpr int stepsPerHour = 360000; // 10 ms sub-steps
constexpr double mass = 85.0;
constexpr double power = 250.0;

// The step's arithmetic written out, with no call, table or lookup.
inline double bareStep(double v, double p, double slope, double c)
{
    const double dt = 0.01;
    const double force = v > 0.30000000000000004 ? p / v : mass;
    const double resistance =
        (9.81 * mass) * c + (((0.4479804 * v) * v) * 0.5 + mass * ((9.81 * slope) * 0.01));
    const double next = ((force - resistance) / mass) * dt + v;
    return next < 0.4 ? 0.4 : std::min(next, 17.77777777777778);
}

RealLifeVideo makeRide()
{
    std::vector<ProfileEntry> profile;
    std::vector<DistanceMappingEntry> mappings;
    std::vector<GeoPosition> positions;
    std::vector<SectionEntry> sections;
    for (int i = 0; i <= 6000; ++i) {
        const double d = i * 10.0;
        const double slope = ((i / 50) % 9) - 4.0;
        profile.emplace_back(d, slope, 500.0 + i * 0.1);
        mappings.emplace_back(d, unsigned(i * 30), 10.0 / 30.0);
        positions.emplace_back(d, -1.0, QGeoCoordinate(45.0 + i * 1e-4, 7.0));
        if (i % 50 == 0) {
            const auto surface = static_cast<RoadSurface>((i / 50) % 10);
            sections.emplace_back(d, surface, crrForRideAndRoadSurface(RideType::ROAD, surface),
                                  maxSpeedForRideAndRoadSurface(surface));
        }
    }
    const RealLifeVideoDetails details("bench.rlv", "Bench", "", RealLifeVideoFileType::TACX);
    return RealLifeVideo(details, {}, {}, mappings, Profile(ProfileType::SLOPE, profile), {},
                         positions, sections);
}

void BM_StepBareArithmetic(benchmark::State& state)
{
    double v = 8.0;
    double p = power;
    for (auto _ : state) {
        v = bareStep(v, p, 2.0, 0.004);
        // Only the power is hidden from the optimiser; the speed carries
        // each step into the next, as in a ride.
        benchmark::DoNotOptimize(p);
    }
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_StepBareArithmetic);

void BM_CalculateSpeed(benchmark::State& state)
{
    double v = 8.0;
    double p = power;
    for (auto _ : state) {
        const SpeedStepResult r = calculateSpeed(10ms, v, mass, p, 2.0, crr(0.004),
                                                 RideType::ROAD, 17.77777777777778);
        v = r.speed;
        benchmark::DoNotOptimize(p);
    }
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_CalculateSpeed);

// Baseline of the hour: the same steps with slope and rolling resistance
// read from a plain vector by step, no distance lookups.
void BM_HourPlainVector(benchmark::State& state)
{
    std::vector<double> slopes(stepsPerHour), crrs(stepsPerHour);
    for (int i = 0; i < stepsPerHour; ++i) {
        slopes[i] = ((i / 5000) % 9) - 4.0;
        crrs[i] = (i / 7000) % 2 ? 0.004 : 0.0065;
    }
    for (auto _ : state) {
        double v = 0.0;
        double distance = 0.0;
        for (int i = 0; i < stepsPerHour; ++i) {
            v = bareStep(v, power, slopes[i], crrs[i]);
            distance += v * 0.01;
        }
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations() * stepsPerHour);
}
BENCHMARK(BM_HourPlainVector)->Unit(benchmark::kMillisecond);

// What the simulation does per sub-step: the section under the rider, the
// slope there, the physics step, then altitude, position and video frame at
// the new distance.
void BM_HourLookupsAndSteps(benchmark::State& state)
{
    const RealLifeVideo ride = makeRide();
    for (auto _ : state) {
        const RoadSectionLookup sections(ride.roadSections());
        double v = 0.0;
        double distance = 0.0;
        double sink = 0.0;
        for (int i = 0; i < stepsPerHour; ++i) {
            const SectionEntry& section = sections.sectionForDistance(distance);
            const double slope = ride.slopeForDistance(distance);
            const SpeedStepResult r =
                calculateSpeed(10ms, v, mass, power, slope, section.crr(), ride.rideType(),
                               section.maxSpeed().value());
            v = r.speed;
            distance += r.distance;
            sink += ride.altitudeForDistance(distance);
            sink += ride.positionForDistance(distance).bearing();
            sink += double(ride.frameForDistance(distance));
        }
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations() * stepsPerHour);
}
BENCHMARK(BM_HourLookupsAndSteps)->Unit(benchmark::kMillisecond);

// Collects the times to print each figure against its baseline.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printRatio("BM_CalculateSpeed", "BM_StepBareArithmetic");
        printRatio("BM_HourLookupsAndSteps", "BM_HourPlainVector");
    }

private:
    void printRatio(const std::string& figure, const std::string& baseline)
    {
        const auto f = m_times.find(figure);
        const auto b = m_times.find(baseline);
        if (f == m_times.end() || b == m_times.end() || b->second <= 0.0)
            return;
        std::printf("%s / %s = %.2f\n", figure.c_str(), baseline.c_str(), f->second / b->second);
    }

    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
