// Writing and reading back the FIT and TCX files of a ride of one, four and sixteen hours,
// through a save file in a temporary folder as the ride saver does. A long ride should cost per
// hour what a short one does; after the table each figure at 16 h is printed per hour against the
// same figure at 1 h from the same run, so the ratio holds on a busy machine. Raw writes and reads
// of the same number of bytes give the floor.

#include "bench/ride/benchsupport.h"
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/tcxridereader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::ride::FitFileWriter;
using velomira::ride::RideFileWriter;

namespace {

constexpr int kShortHours = 1;
constexpr int kMiddleHours = 4;
constexpr int kLongHours = 16;

const ActivityFile& ride(int hours)
{
    static std::map<int, ActivityFile> rides;
    auto found = rides.find(hours);
    if (found == rides.end())
        found = rides.emplace(hours, velomira::bench::rideOfHours(hours)).first;
    return found->second;
}

QString pathFor(const char* name, int hours)
{
    return velomira::bench::sandbox().filePath(QStringLiteral("%1-%2h").arg(QLatin1String(name)).arg(hours));
}

bool saveFit(const ActivityFile& activity, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && FitFileWriter::writeFit(activity, &file) && file.commit();
}

bool saveTcx(const ActivityFile& activity, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && RideFileWriter().writeTcx(activity, &file) && file.commit();
}

ActivityFile readTcx(const QString& path)
{
    return velomira::ride::TcxRideReader().readActivityFromTcx(ActivitySummary::builder().rideFilePath(path).build());
}

void perHour(benchmark::State& state, qint64 samples, qint64 bytes)
{
    state.counters["hours"] = double(state.range(0));
    state.counters["samples"] = double(samples);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_FitWriteAndRead(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const ActivityFile& activity = ride(hours);
    const QString path = pathFor("ride.fit", hours);
    qint64 samples = 0;
    for (auto _ : state) {
        if (!saveFit(activity, path))
            state.SkipWithError("FIT write failed");
        const ActivityFile back = velomira::ride::FitRideReader().readFitFile(path, 0, "ride", "course");
        samples = qint64(back.samples().size());
    }
    perHour(state, samples, QFileInfo(path).size());
}
BENCHMARK(BM_FitWriteAndRead)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

void BM_TcxWriteAndRead(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const ActivityFile& activity = ride(hours);
    const QString path = pathFor("ride.tcx", hours);
    qint64 samples = 0;
    for (auto _ : state) {
        if (!saveTcx(activity, path))
            state.SkipWithError("TCX write failed");
        samples = qint64(readTcx(path).samples().size());
    }
    perHour(state, samples, QFileInfo(path).size());
}
BENCHMARK(BM_TcxWriteAndRead)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

void BM_TcxWrite(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const QString path = pathFor("write.tcx", hours);
    for (auto _ : state) {
        if (!saveTcx(ride(hours), path))
            state.SkipWithError("TCX write failed");
    }
    perHour(state, qint64(ride(hours).samples().size()), QFileInfo(path).size());
}
BENCHMARK(BM_TcxWrite)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

// The writer alone: the same document made and handed to a device that keeps nothing.
class Discarding : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

void BM_TcxWriteNowhere(benchmark::State& state)
{
    const int hours = int(state.range(0));
    for (auto _ : state) {
        Discarding nowhere;
        nowhere.open(QIODevice::WriteOnly);
        RideFileWriter().writeTcx(ride(hours), &nowhere);
    }
    perHour(state, 0, 0);
}
BENCHMARK(BM_TcxWriteNowhere)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

void BM_TcxRead(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const QString path = pathFor("read.tcx", hours);
    if (!saveTcx(ride(hours), path))
        state.SkipWithError("TCX write failed");
    qint64 samples = 0;
    for (auto _ : state)
        samples = qint64(readTcx(path).samples().size());
    perHour(state, samples, QFileInfo(path).size());
}
BENCHMARK(BM_TcxRead)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

// The floor: a file of the size of the ride's TCX file written through a save file and read back.
void BM_TcxSizedRawBaseline(benchmark::State& state)
{
    const int hours = int(state.range(0));
    QBuffer sized;
    sized.open(QIODevice::WriteOnly);
    RideFileWriter().writeTcx(ride(hours), &sized);
    const QByteArray source(sized.data().size(), 'x');
    const QString path = pathFor("raw.tcx", hours);
    for (auto _ : state) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size() || !out.commit())
            state.SkipWithError("raw write failed");
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(in.readAll().size());
    }
    perHour(state, 0, source.size());
}
BENCHMARK(BM_TcxSizedRawBaseline)->Arg(kShortHours)->Arg(kMiddleHours)->Arg(kLongHours)->Unit(benchmark::kMillisecond);

// Prints, after the table, each figure's time per hour of ride at 4 h and 16 h, each divided by
// its time per hour at 1 h.
class PerHourReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto hours = run.counters.find("hours");
            if (hours == run.counters.end() || hours->second.value <= 0)
                continue;
            m_perHour[run.run_name.function_name][int(hours->second.value)] =
                run.GetAdjustedCPUTime() / hours->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, byHours] : m_perHour) {
            const auto shortRide = byHours.find(kShortHours);
            if (shortRide == byHours.end() || shortRide->second <= 0)
                continue;
            std::printf("%s: %.2f ms per hour at %d h", name.c_str(), shortRide->second, kShortHours);
            for (const int hours : {kMiddleHours, kLongHours}) {
                const auto longer = byHours.find(hours);
                if (longer != byHours.end())
                    std::printf(", %.2f ms at %d h (ratio %.2f)", longer->second, hours,
                                longer->second / shortRide->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_perHour;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velomira::bench::sandbox();
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    PerHourReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
