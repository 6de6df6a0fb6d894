// Writing and reading back the FIT and TCX files of a four-hour ride, each
// beside a raw write and read of the same number of bytes.

#include "bench/ride/benchsupport.h"
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/tcxridereader.h"

#include <QBuffer>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstring>

using velomira::model::ActivityFile;
using velomira::ride::FitFileWriter;
using velomira::ride::RideFileWriter;

namespace {

const ActivityFile& ride()
{
    static const ActivityFile activity = velomira::bench::fourHourRide();
    return activity;
}

QByteArray fitBytes()
{
    return FitFileWriter::encode(ride());
}

QByteArray tcxBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RideFileWriter().writeTcx(ride(), &buffer);
    return buffer.data();
}

// The floor: the same number of bytes written to a buffer and copied out again.
void rawWriteAndRead(benchmark::State& state, const QByteArray& like)
{
    const QByteArray source(like.size(), 'x');
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write(source);
        QByteArray back(source.size(), Qt::Uninitialized);
        std::memcpy(back.data(), buffer.data().constData(), std::size_t(back.size()));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.size());
}

void BM_FitWriteAndReadFourHours(benchmark::State& state)
{
    qint64 samples = 0;
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        FitFileWriter::writeFit(ride(), &buffer);
        const ActivityFile back = velomira::ride::FitRideReader().decode(buffer.data(), 0, "ride", "course");
        samples = qint64(back.samples().size());
        size = buffer.data().size();
    }
    state.counters["samples"] = double(samples);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_FitWriteAndReadFourHours)->Unit(benchmark::kMillisecond);

void BM_FitSizedRawBaseline(benchmark::State& state)
{
    rawWriteAndRead(state, fitBytes());
}
BENCHMARK(BM_FitSizedRawBaseline)->Unit(benchmark::kMillisecond);

void BM_TcxWriteAndReadFourHours(benchmark::State& state)
{
    qint64 samples = 0;
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        RideFileWriter().writeTcx(ride(), &buffer);
        const ActivityFile back = velomira::ride::TcxRideReader().parseXml(QString::fromUtf8(buffer.data()), 0);
        samples = qint64(back.samples().size());
        size = buffer.data().size();
    }
    state.counters["samples"] = double(samples);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_TcxWriteAndReadFourHours)->Unit(benchmark::kMillisecond);

void BM_TcxWriteFourHours(benchmark::State& state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        RideFileWriter().writeTcx(ride(), &buffer);
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_TcxWriteFourHours)->Unit(benchmark::kMillisecond);

void BM_TcxReadFourHours(benchmark::State& state)
{
    const QString text = QString::fromUtf8(tcxBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(velomira::ride::TcxRideReader().parseXml(text, 0).nrOfLaps());
}
BENCHMARK(BM_TcxReadFourHours)->Unit(benchmark::kMillisecond);

void BM_TcxSizedRawBaseline(benchmark::State& state)
{
    rawWriteAndRead(state, tcxBytes());
}
BENCHMARK(BM_TcxSizedRawBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velomira::bench::sandbox();
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
