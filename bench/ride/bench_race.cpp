// One hour of race time with 10, 100 and 1,000 recorded competitors and this
// rider: their recorded tracks handed over, then four position rounds and one
// ranking a second, as the race thread runs them. The baseline does the bare
// minimum for the same hour and field: each competitor's position by binary
// search and one sort by distance a second. The table at the end gives the
// processor time per competitor of both: the race's should grow from 10 to
// 1,000 competitors no more than the baseline's.

#include "bench/support/benchratio.h"
#include "model/course.h"
#include "model/profile.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ride/race/linearracestate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

using velomira::model::Competitor;
using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

namespace {

using velomira::model::RacePosition;
using Timestamp = velomira::util::time::TimestampType;
using namespace std::chrono_literals;

constexpr int kSeconds = 3600;
// Longer than anyone rides in the hour: the fastest recorded competitor, at 11.9 m/s, gets to
// 42,840 m and this rider, at 10 m/s, to 36,000 m, so nobody reaches the end of the course.
constexpr double kLength = 50000.0;

// The 51 profile entries stand 1,000 m apart and cover the whole course, with slopes going round
// from -2 to 2. For i = 8 the entry is 8000.0, 1.0, 110.0.
RealLifeVideo benchRide()
{
    const RealLifeVideoDetails details(1, "bench.vmrt", "Bench", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false,
                                       false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    std::vector<ProfileEntry> entries;
    for (int i = 0; i <= 50; ++i)
        entries.emplace_back(i * 1000.0, (i % 5) - 2.0, 100.0 + (i % 7) * 10.0);
    return RealLifeVideo(details, {}, {}, {DistanceMappingEntry(0.0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries),
                         {}, {}, {});
}

// Race time is counted from a fixed moment and not from the clock, so both benchmarks ask for the
// same times in every run.
Timestamp at(int second)
{
    return Timestamp(std::chrono::seconds(1'700'000'000 + second));
}

// One position a second, with both ends of the hour included, makes 3,601 entries. Speeds repeat
// every 40 competitors: n = 13 and n = 53 both ride at 9.3 m/s and have covered 33,480 m at the
// end, so larger fields contain ties.
std::vector<RacePosition> competitorTrack(int n)
{
    const double speed = 8.0 + (n % 40) * 0.1;
    std::vector<RacePosition> track;
    track.reserve(kSeconds + 1);
    for (int s = 0; s <= kSeconds; ++s)
        track.emplace_back(at(s), s * speed, 100.0, 200, speed, GeoPosition());
    return track;
}

// Ids run from 1 to the field size, at most 1,000 here, and so stay clear of this rider's 99999.
Competitor competitor(int n)
{
    return Competitor(n + 1, QStringLiteral("Rider %1").arg(n), 70.0, QDate(2024, 1, 1), QColor(Qt::blue),
                      Competitor::RECORDED);
}

const Competitor& thisRider()
{
    static const Competitor rider(99999, QStringLiteral("Me"), 75.0, QDate(2024, 1, 1), QColor(Qt::black),
                                  Competitor::THIS_RIDER);
    return rider;
}

// Processor time of this thread, for the table: per competitor, by field size.
double threadCpuMs()
{
    // This clock counts only the calling thread, so other load on the machine is left out, and so
    // is work done on any other thread. 2 s and 500,000,000 ns come out as 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A zero means that the benchmark for that side has not filled its row, for example because a
// filter left it out.
struct PerCompetitor
{
    double race = 0.0;
    double baseline = 0.0;
};

// Both benchmarks write here and main reads it after the run. The map is ordered by field size,
// which gives the printed rows their order.
std::map<int, PerCompetitor>& table()
{
    static std::map<int, PerCompetitor> rows;
    return rows;
}

void BM_RaceHour(benchmark::State& state)
{
    const int competitors = static_cast<int>(state.range(0));
    const RealLifeVideo ride = benchRide();
    const velomira::model::Course course = velomira::model::Course::createLocalCourse("all", 0.0, kLength);
    // These are the master copies. The race is given copies of them, since handing a track over by
    // move leaves nothing to rely on for the next iteration.
    std::vector<std::vector<RacePosition>> tracks;
    for (int n = 0; n < competitors; ++n)
        tracks.push_back(competitorTrack(n));
    double cpuMs = 0.0;
    std::optional<velomira::ride::LinearRaceState> race;
    std::vector<std::vector<RacePosition>> loaded;
    for (auto _ : state) {
        // The race gets each track fresh, as read from its ride file; the
        // last hour's race and its tracks go before, out of the time.
        state.PauseTiming();
        race.reset();
        loaded = tracks;
        state.ResumeTiming();
        // Started after the pause, so neither the old race's destruction nor the copying of the
        // tracks is in this figure, just as they are left out of the library's own time.
        const double start = threadCpuMs();
        race.emplace(ride, course);
        // This rider is entered with no positions, as theirs arrive live in the loop below, while
        // the recorded competitors bring the whole hour at once.
        race->setPositionsForCompetitor(thisRider(), {});
        race->setRaceStarted(at(0));
        for (int n = 0; n < competitors; ++n)
            race->setPositionsForCompetitor(competitor(n), std::move(loaded[static_cast<std::size_t>(n)]));
        std::size_t lines = 0;
        for (int s = 0; s < kSeconds; ++s) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                // Rounds are 250 ms apart and the distance keeps pace at 10 m/s: s = 2 with
                // quarter = 3 is 2.75 s into the race and 27.5 m along. The position is added
                // before the round is worked out, so the round can take it into account.
                const Timestamp now = at(s) + quarter * 250ms;
                race->addPositionForCompetitor(
                    thisRider(), RacePosition(now, (s + quarter * 0.25) * 10.0, 100.0, 220, 10.0, GeoPosition()));
                benchmark::DoNotOptimize(race->determinePositions(now));
            }
            // Ranked once a second, for the start of the second just ridden. The sizes are summed
            // and handed to DoNotOptimize so that the rankings count as used.
            lines += race->determineRanking(thisRider(), at(s)).competitorRanking().size();
        }
        benchmark::DoNotOptimize(lines);
        cpuMs += threadCpuMs() - start;
    }
    // The library multiplies the value by the iterations and divides by the time, which gives
    // rankings per second. With kInvert, the next counter becomes the time per competitor for one
    // simulated hour.
    state.counters["rankings"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_competitor"] =
        benchmark::Counter(competitors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Average for one iteration, shared over the field: 3,600 ms over two iterations with 100
    // competitors is stored as 18 ms. The library may call this function several times while it
    // settles the iteration count, and the last call's figure stays.
    table()[competitors].race = cpuMs / double(state.iterations()) / competitors;
}

void BM_BaselineSortByDistance(benchmark::State& state)
{
    const int competitors = static_cast<int>(state.range(0));
    std::vector<std::vector<RacePosition>> tracks;
    for (int n = 0; n < competitors; ++n)
        tracks.push_back(competitorTrack(n));
    std::vector<double> distances(static_cast<std::size_t>(competitors));
    double cpuMs = 0.0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        double sum = 0.0;
        for (int s = 0; s < kSeconds; ++s) {
            // The track has an entry at exactly each time asked for, from at(0) to the last second
            // of the loop, so the result is dereferenced directly.
            for (int n = 0; n < competitors; ++n)
                distances[static_cast<std::size_t>(n)] =
                    velomira::model::findRacePositionForTime(tracks[static_cast<std::size_t>(n)], at(s))->distance();
            // Sorted from the largest distance down, so the front is the leader. Adding it to the
            // sum gives the sort a result that is used.
            std::sort(distances.begin(), distances.end(), std::greater<>());
            sum += distances.front();
        }
        benchmark::DoNotOptimize(sum);
        cpuMs += threadCpuMs() - start;
    }
    state.counters["rankings"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_competitor"] =
        benchmark::Counter(competitors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    table()[competitors].baseline = cpuMs / double(state.iterations()) / competitors;
}

} // namespace

// The field sizes are repeated in main, in the names given to the reporter and in the lookups of
// 10 and 1000, so a change here has to be made there too.
BENCHMARK(BM_BaselineSortByDistance)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceHour)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Each pair names a race run and the baseline of the same field size. The names must match the
    // registered ones, with the argument after the slash.
    velomira::bench::RatioReporter reporter({{"BM_RaceHour/10", "BM_BaselineSortByDistance/10"},
                                             {"BM_RaceHour/100", "BM_BaselineSortByDistance/100"},
                                             {"BM_RaceHour/1000", "BM_BaselineSortByDistance/1000"}});
    reporter.addGrowth(
        {"BM_RaceHour/1000", "BM_BaselineSortByDistance/1000", "BM_RaceHour/10", "BM_BaselineSortByDistance/10"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& rows = table();
    // No rows means that neither benchmark ran, as when only a list of them was asked for, and the
    // table is left out.
    if (rows.empty())
        return 0;
    std::printf("\nProcessor time per competitor for the hour, ms:\n");
    std::printf("  %11s %10s %13s\n", "competitors", "race hour", "sort baseline");
    for (const auto& [competitors, row] : rows)
        std::printf("  %11d %10.2f %13.2f\n", competitors, row.race, row.baseline);
    const auto small = rows.find(10);
    const auto large = rows.find(1000);
    // Growth needs both field sizes and divides by the small field's figures, so a missing or zero
    // one drops the line. 0.10 ms at 10 and 0.20 ms at 1,000 would print as 2.00x.
    if (small != rows.end() && large != rows.end() && small->second.race > 0.0 && small->second.baseline > 0.0)
        std::printf("  growth from 10 to 1,000: race hour %.2fx, sort baseline %.2fx\n",
                    large->second.race / small->second.race, large->second.baseline / small->second.baseline);
    return 0;
}
