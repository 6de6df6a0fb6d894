// One hour of race time with 10, 100 and 1,000 recorded competitors and this
// rider: four position rounds and one ranking a second, as the race thread
// runs them. "per_competitor" should stay flat as the field grows. The
// baseline does the bare minimum for the same hour with 100 competitors:
// each competitor's position by binary search and one sort by distance a second.

#include "model/course.h"
#include "model/profile.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ride/race/linearracestate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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

constexpr int kBaselineCompetitors = 100;
constexpr int kSeconds = 3600;
constexpr double kLength = 50000.0;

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

Timestamp at(int second)
{
    return Timestamp(std::chrono::seconds(1'700'000'000 + second));
}

std::vector<RacePosition> competitorTrack(int n)
{
    const double speed = 8.0 + (n % 40) * 0.1;
    std::vector<RacePosition> track;
    track.reserve(kSeconds + 1);
    for (int s = 0; s <= kSeconds; ++s)
        track.emplace_back(at(s), s * speed, 100.0, 200, speed, GeoPosition());
    return track;
}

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

void BM_RaceHour(benchmark::State& state)
{
    const int competitors = static_cast<int>(state.range(0));
    const RealLifeVideo ride = benchRide();
    const velomira::model::Course course = velomira::model::Course::createLocalCourse("all", 0.0, kLength);
    std::vector<std::vector<RacePosition>> tracks;
    for (int n = 0; n < competitors; ++n)
        tracks.push_back(competitorTrack(n));
    for (auto _ : state) {
        velomira::ride::LinearRaceState race(ride, course);
        race.setPositionsForCompetitor(thisRider(), {});
        race.setRaceStarted(at(0));
        for (int n = 0; n < competitors; ++n)
            race.setPositionsForCompetitor(competitor(n), tracks[static_cast<std::size_t>(n)]);
        std::size_t lines = 0;
        for (int s = 0; s < kSeconds; ++s) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                const Timestamp now = at(s) + quarter * 250ms;
                race.addPositionForCompetitor(thisRider(),
                                              RacePosition(now, (s + quarter * 0.25) * 10.0, 100.0, 220, 10.0,
                                                           GeoPosition()));
                benchmark::DoNotOptimize(race.determinePositions(now));
            }
            lines += race.determineRanking(thisRider(), at(s)).competitorRanking().size();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["rankings"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_competitor"] =
        benchmark::Counter(competitors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BaselineSortByDistance(benchmark::State& state)
{
    std::vector<std::vector<RacePosition>> tracks;
    for (int n = 0; n < kBaselineCompetitors; ++n)
        tracks.push_back(competitorTrack(n));
    std::vector<double> distances(kBaselineCompetitors);
    for (auto _ : state) {
        double sum = 0.0;
        for (int s = 0; s < kSeconds; ++s) {
            for (int n = 0; n < kBaselineCompetitors; ++n)
                distances[static_cast<std::size_t>(n)] =
                    velomira::model::findRacePositionForTime(tracks[static_cast<std::size_t>(n)], at(s))->distance();
            std::sort(distances.begin(), distances.end(), std::greater<>());
            sum += distances.front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rankings"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_BaselineSortByDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceHour)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
