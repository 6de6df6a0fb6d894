// A local import of a folder of 200 rides that the parsed-ride cache already
// holds (file search, cache loads on the importer's pool, the rider's custom
// courses from the settings, sorting), beside reading the same 200 cache
// files into memory on one thread.
#include "bench/support/benchratio.h"
#include "config/velomirasettings.h"
#include "importer/reallifevideocache.h"
#include "importer/reallifevideoimporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using velomira::importer::RealLifeVideoImporter;
using velomira::model::RealLifeVideoList;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

namespace {

// Sets the number of files written, the count an import has to return and the items reported, so
// both benchmarks come out as time per ride.
constexpr int kRides = 200;
constexpr int kTrackPoints = 600;

QString gpxText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                                  "<trk><trkseg>");
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kTrackPoints; ++i) {
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"6.0\"><ele>%2</ele><time>%3</time></trkpt>")
                    .arg(45.0 + i * 0.00008, 0, 'f', 8)
                    .arg(100.0 + (i % 50), 0, 'f', 1)
                    .arg(start.addSecs(i).toString(Qt::ISODate));
    }
    return text + QStringLiteral("</trkseg></trk></gpx>");
}

// Answers from constants without opening the file behind the URL, which is why the mp4 files made
// by Library can stay empty. 600 track points times 30 gives 18000 for a 30.0 video, matching the
// ten minutes of the track.
VideoInformation videoInformation(const QUrl& url)
{
    return VideoInformation::createForLocalVideoExtended(url, 30.0, QStringLiteral("h264"), kTrackPoints * 30, 1000);
}

// A sandbox with the ride folder, the settings and the filled cache.
struct Library
{
    // Declared before the settings, so it is destroyed after them and the folder outlives the
    // object whose files are in it.
    QTemporaryDir dir;
    std::unique_ptr<VelomiraSettings> settings;

    Library()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The path and format have to be set before VelomiraSettings is built below, since
        // QSettings applies setPath only to objects created afterwards. Otherwise a run could
        // touch the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        const QString rides = dir.filePath(QStringLiteral("rides"));
        QDir().mkpath(rides);
        const QByteArray gpx = gpxText().toUtf8();
        for (int i = 0; i < kRides; ++i) {
            // Zero padding to three digits gives ride000.gpx to ride199.gpx, each with an mp4 of
            // the same base name. Both QFile objects close at the end of the turn, so the data is
            // on disk before any import starts.
            QFile ride(QStringLiteral("%1/ride%2.gpx").arg(rides).arg(i, 3, 10, QLatin1Char('0')));
            ride.open(QIODevice::WriteOnly);
            ride.write(gpx);
            QFile video(QStringLiteral("%1/ride%2.mp4").arg(rides).arg(i, 3, 10, QLatin1Char('0')));
            video.open(QIODevice::WriteOnly);
        }
        settings = std::make_unique<VelomiraSettings>();
        settings->addVideoFolder(rides);
    }

    QString cacheRoot() const { return dir.filePath(QStringLiteral("cache")); }

    // Turns the asynchronous import into a blocking call: a local event loop runs until
    // importFinished delivers the list, whose size is returned.
    int import(RealLifeVideoImporter& importer) const
    {
        QEventLoop loop;
        int count = 0;
        // The loop is the context object, so the connection ends when it is destroyed on return.
        // Repeated calls on one importer therefore leave no old handlers behind that refer to a
        // dead count.
        QObject::connect(&importer, &RealLifeVideoImporter::importFinished, &loop, [&](const RealLifeVideoList& list) {
            count = int(list.size());
            loop.quit();
        });
        importer.importRealLiveVideoFilesFromDir();
        // The finish signal has to arrive while this loop runs, because a quit() given before
        // exec() has no effect and the call would go on waiting.
        loop.exec();
        return count;
    }
};

Library& library()
{
    static Library instance;
    // The first call runs one import to fill the cache. Both benchmarks call library() ahead of
    // their timed loops, so this cold import stays out of the figures.
    static const bool filled = [] {
        RealLifeVideoImporter importer(instance.cacheRoot(), *instance.settings, &videoInformation);
        return instance.import(importer) == kRides;
    }();
    (void)filled;
    return instance;
}

void BM_ImportFolderFromCache(benchmark::State& state)
{
    Library& lib = library();
    RealLifeVideoImporter importer(lib.cacheRoot(), *lib.settings, &videoInformation);
    int count = 0;
    for (auto _ : state) {
        count = lib.import(importer);
        benchmark::DoNotOptimize(count);
    }
    // Tests the count of the last iteration.
    if (count != kRides)
        state.SkipWithError("not every ride came from the import");
    state.SetItemsProcessed(state.iterations() * kRides);
}
// Wall time is needed because the work runs on the importer's pool while this thread waits in the
// event loop; its own CPU time would miss most of it.
BENCHMARK(BM_ImportFolderFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadCacheFilesBare(benchmark::State& state)
{
    Library& lib = library();
    const QDir cache(lib.cacheRoot() + QStringLiteral("/rlv"));
    // The listing is taken once, outside the timed loop, so the baseline is just opening and
    // reading.
    const QStringList files = cache.entryList({QStringLiteral("*.rlvdat")}, QDir::Files);
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString& name : files) {
            QFile file(cache.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    if (files.size() != kRides)
        state.SkipWithError("the cache does not hold every ride");
    state.SetItemsProcessed(state.iterations() * kRides);
}
BENCHMARK(BM_ReadCacheFilesBare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VelomiraBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_localimport"));
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velomira::bench::RatioReporter reporter{{"BM_ImportFolderFromCache", "BM_ReadCacheFilesBare"}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
