// The web catalogue shown from the cache at start: 1,000 rides of the sealed
// catalogue answer made ready from their slim parsed-ride entries and sealed
// control files (opened, positions and road sections restored) by the
// importer, off the GUI thread, until its list is out; beside reading the
// same 2,000 files into memory on the same pool without opening them.
#include "bench/support/benchratio.h"
#include "config/credentialstore.h"
#include "config/velomirasettings.h"
#include "importer/cataloguecache.h"
#include "importer/cataloguecachekey.h"
#include "importer/reallifevideocache.h"
#include "importer/sealedstorage.h"
#include "importer/vmrtfileparser.h"
#include "importer/webridediskbuilder.h"
#include "importer/webrideimporter.h"
#include "network/networkaccessmanager.h"
#include "network/velomiraapiclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>

#include <memory>

using velomira::importer::WebRideImporter;
using velomira::model::RealLifeVideo;

namespace {

// Sets the number of slim entries and control files written, the item count for both timings and
// the ride count the importer must reach.
constexpr int kRides = 1000;
constexpr int kTrackPoints = 600;
// The same id is used when the answer is stored and when the importer is given its rider.
constexpr int kUserId = 42;

// Builds the plain body that is sealed for each ride: an 8-byte start, three 32-bit words, 600
// points of three words each and 12 zero bytes. That makes 8 + 12 + 7,200 + 12 = 7,232 bytes.
QByteArray controlFileBody()
{
    QByteArray body("VMRT", 4);
    // Appends one 32-bit word in little-endian order whatever the host's byte order, so the layout
    // is the same on each machine.
    auto put = [&body](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        body.append(bytes, 4);
    };
    body.append(char(1)).append(3, '\0');
    put(kTrackPoints);
    put(1);
    put(0);
    // The first word of a point grows by 1,000 per point and the second stays fixed. The third
    // climbs from 10,000 to 14,900 and starts again every 50 points.
    for (int i = 0; i < kTrackPoints; ++i) {
        put(quint32(450000000 + i * 1000));
        put(60000000);
        put(quint32(10000 + (i % 50) * 100));
    }
    body.append(QByteArray(12, '\0'));
    return body;
}

// The sandbox: settings, a kept cache key, the sealed catalogue answer and
// every ride's slim entry and control file on disk.
struct Catalogue
{
    // Declared first and so destroyed last: the folder is removed only after the members that may
    // still use it are gone.
    QTemporaryDir dir;
    std::unique_ptr<velomira::config::VelomiraSettings> settings;
    velomira::config::MemoryCredentialStore store;
    // The client's callback returns a reference to this member, so it must stay declared before
    // the client and outlive it.
    velomira::config::FullUserProfile profile;
    std::unique_ptr<velomira::network::VelomiraApiClient> client;
    std::unique_ptr<velomira::network::NetworkAccessManager> network;
    // Holds two paths per ride, slim entry then control file, which the baseline reads.
    QStringList files;
    // Stays false when the constructor returns early, so the benchmarks can report an error
    // instead of timing a partial cache.
    bool ready = false;

    QString cacheFolder() const { return dir.filePath(QStringLiteral("cache")); }

    Catalogue()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The path and default format must be set before the first QSettings object is made, since
        // objects that already exist do not pick them up.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // Nothing answers here: the live search fails and Phase 1 is all that runs.
        qputenv("VELOMIRA_API_URL", "http://127.0.0.1:9");
        // This local hides the credential store member of the same name for the rest of the
        // constructor, which is why the key below is given this->store.
        QSettings store;
        store.setValue(QStringLiteral("webApi/staticFileHostUrl"), QStringLiteral("http://127.0.0.1:9"));
        store.setValue(QStringLiteral("RideDescriptionImporter/lastValidatedUtc"), QDateTime::currentDateTimeUtc());
        const QByteArray a(32, '\x21'), b(32, '\x42'), c(32, '\x63');
        store.setValue(QStringLiteral("controlFileKey/partA"), QString::fromLatin1(a.toBase64()));
        store.setValue(QStringLiteral("controlFileKey/partB"), QString::fromLatin1(b.toBase64()));
        store.setValue(QStringLiteral("controlFileKey/partC"), QString::fromLatin1(c.toBase64()));
        // Writes the values out now instead of leaving it to the event loop, which is not running
        // yet.
        store.sync();

        settings = std::make_unique<velomira::config::VelomiraSettings>();
        // The callback captures this, so the catalogue must stay at one address while the client
        // lives.
        client = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *settings, [this]() -> const velomira::config::FullUserProfile& { return profile; });
        network = std::make_unique<velomira::network::NetworkAccessManager>();

        const velomira::importer::VmrtFileParser parser({}, {});
        const QByteArray body = controlFileBody();
        QJsonArray answer;
        QJsonArray descriptions;
        // QFile does not create missing folders, so this must come before the loop writes the
        // control files.
        QDir().mkpath(cacheFolder() + QStringLiteral("/controlfiles"));
        const velomira::importer::RealLifeVideoCache slimCache(cacheFolder());
        const velomira::importer::WebRideDiskBuilder paths(cacheFolder(), parser);
        for (int id = 1; id <= kRides; ++id) {
            const QString controlFile = QStringLiteral("ride-%1.vmrt").arg(id);
            const QJsonObject video{{"fileID", id * 10}, {"resolution", 1280}, {"formatName", "h264"},
                                    {"effectiveBitRate", 4000}, {"size", 1000}};
            const QJsonObject ride{{"rideID", id}, {"name", QStringLiteral("Ride %1").arg(id)},
                                   {"controlFileUrl", controlFile}, {"videoFrameRate", 30.0},
                                   {"videoFiles", QJsonArray{video}}};
            answer.append(ride);
            descriptions.append(QJsonObject{{"rideID", id}, {"rideDescription", "A ride."}});
            const auto record = velomira::importer::webriderecords::parseRide(ride);
            const QByteArray sealed = parser.encryptBytes(body);
            // The sealed bytes are parsed once here to get the ride for the slim entry, and the
            // very same bytes go to disk below. A ride that does not come out valid ends the
            // preparation.
            const RealLifeVideo rlv = parser.parseRemoteVmrtFile(
                velomira::importer::webriderecords::convertRideToDetails(record, {}), sealed,
                velomira::importer::webriderecords::createVideoInformationList(record));
            if (!rlv.isValid())
                return;
            slimCache.save(QUrl(controlFile), rlv);
            QFile file(paths.controlFilePath(controlFile));
            // A short write counts as a failure too, so a truncated control file never leads to a
            // ready catalogue.
            if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size())
                return;
            files << paths.slimEntryPath(controlFile) << paths.controlFilePath(controlFile);
        }
        QFile descriptionFile(cacheFolder() + QStringLiteral("/rideDescriptions.json"));
        descriptionFile.open(QIODevice::WriteOnly);
        descriptionFile.write(QJsonDocument(QJsonObject{{"descriptions", descriptions}}).toJson());
        descriptionFile.close();

        velomira::importer::CatalogueCacheKey key(this->store);
        QEventLoop wait;
        key.whenKnown(&wait, [&wait] { wait.quit(); });
        // The loop is entered only while the key is pending. A quit() that comes before exec() is
        // lost, so waiting for a key that is already known would never end.
        if (key.state() == velomira::importer::CatalogueCacheKey::State::Pending)
            wait.exec();
        // The second callback refers to the local key, which is declared earlier and therefore
        // outlives the cache.
        const velomira::importer::CatalogueCache cache(cacheFolder(), [] { return kUserId; },
                                                       [&key] { return key.storage(); });
        cache.persistSearchResponse(QJsonDocument(answer));
        // Reading the stored answer back proves that it can be opened again before anything is
        // timed.
        ready = !cache.loadCachedSearchResponse().isEmpty();
    }
};

Catalogue& catalogue()
{
    // Built on the first call and then shared, so both benchmarks, and repeated calls of each, use
    // the same files. That first call must come after main has made the application object and set
    // its names.
    static Catalogue instance;
    return instance;
}

void BM_CatalogueReadyFromCache(benchmark::State& state)
{
    Catalogue& lib = catalogue();
    if (!lib.ready) {
        state.SkipWithError("the catalogue could not be prepared");
        return;
    }
    // Made once outside the timed loop, so its construction is not measured and each iteration
    // starts another import on the same importer.
    WebRideImporter importer(*lib.client, *lib.network, *lib.settings, lib.store,
                             [] { return WebRideImporter::Rider{true, kUserId}; }, lib.cacheFolder());
    size_t count = 0;
    for (auto _ : state) {
        QEventLoop loop;
        // The loop is the context object, so the connection ends with it at the close of each
        // iteration and no old handler is left with a dangling reference. It is connected before
        // the import starts so that the signal cannot be missed.
        QObject::connect(&importer, &WebRideImporter::allRlvsImported, &loop,
                         [&](const std::vector<RealLifeVideo>& rides) {
                             count = rides.size();
                             loop.quit();
                         });
        importer.startImport();
        // Blocks until the handler quits the loop, which makes the iteration last until the list
        // is out.
        loop.exec();
    }
    if (count != size_t(kRides))
        state.SkipWithError("not every ride was made ready");
    // Counts rides, as the baseline does although it reads two files for each, so the two rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kRides);
}
// Wall time is needed because the work runs on other threads, which the main thread's CPU time
// would leave out.
BENCHMARK(BM_CatalogueReadyFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSameFilesUnopened(benchmark::State& state)
{
    Catalogue& lib = catalogue();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Blocks until the global thread pool has read each file whole. A file that cannot be
        // opened counts as 0 bytes.
        const QList<qint64> sizes = QtConcurrent::blockingMapped(lib.files, [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? qint64(file.readAll().size()) : qint64(0);
        });
        // The 64-bit start value makes the whole sum 64-bit.
        bytes = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
        benchmark::DoNotOptimize(bytes);
    }
    // A complete catalogue lists 2,000 files; one whose preparation stopped early lists fewer.
    if (lib.files.size() != 2 * kRides)
        state.SkipWithError("the cache does not hold every ride");
    state.SetItemsProcessed(state.iterations() * kRides);
}
BENCHMARK(BM_ReadSameFilesUnopened)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A default-constructed QSettings takes its file name from these two names, so they are set
    // before any benchmark builds the catalogue.
    QCoreApplication::setOrganizationName(QStringLiteral("VelomiraBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_webcatalogue"));
    // Setting the variable to any non-empty value keeps the log output, whose cost then becomes
    // part of the timings.
    if (qEnvironmentVariableIsEmpty("VELOMIRA_BENCH_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false\nvelomira.*.info=false\nvelomira.*.warning=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velomira::bench::RatioReporter reporter{{"BM_CatalogueReadyFromCache", "BM_ReadSameFilesUnopened"}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
