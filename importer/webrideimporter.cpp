/*
 * Imports the rides list in two overlapping ways: the search answer cached from an earlier run is
 * built from disk and delivered first, while a live search runs beside it. A live answer then
 * either revalidates the delivered list or, without a usable cached one, becomes the list itself,
 * with missing rides fetched by a download round. Disk work runs on the pool, while the pending
 * list, the loaded list and the phase flags change in handlers on this object's thread. Each
 * startImport raises m_importSequenceNumber, and asynchronous steps check it so that those of an
 * earlier import fall away.
 */
#include "importer/webrideimporter.h"

#include "config/velomirasettings.h"
#include "importer/bulkcontrolfilesdownloader.h"
#include "importer/cataloguecachekey.h"
#include "importer/controlfiledownloader.h"
#include "importer/reallifevideocache.h"
#include "importer/ridedescriptionimporter.h"
#include "importer/vmrtfileparser.h"
#include "network/rideservicereplies.h"
#include "network/velomiraapiclient.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace {

// 20,000,000 ns is 20 ms, the limit behind the ridesOver20ms figure in the timing line.
constexpr qint64 kSlowRideNs = 20000000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The cache gets functions instead of values, so rider and key are looked up when needed. This
// matters for the key object, which is created only in the body below.
WebRideImporter::WebRideImporter(network::VelomiraApiClient& apiClient,
                                 network::NetworkAccessManager& networkAccessManager,
                                 config::VelomiraSettings& settings, config::CredentialStore& credentialStore,
                                 RiderProvider rider, const QString& cacheFolder, QObject* parent)
    : WebRideSource(parent)
    , m_apiClient(apiClient)
    , m_settings(settings)
    , m_networkAccessManager(networkAccessManager)
    , m_rider(std::move(rider))
    , m_cacheFolder(cacheFolder)
    , m_cache(cacheFolder, [this] { return m_rider ? m_rider().userId : 0; },
              [this] { return m_cacheKey ? m_cacheKey->storage() : nullptr; })
    // Web rides take their video files from the catalogue record, never from the parser.
    , m_parser(std::make_shared<VmrtFileParser>(std::vector<QUrl>(), [](const QUrl&) { return VideoInformation(); }))
    , m_timings(std::make_shared<WebRideBuildTimings>())
{
    m_controlFiles = new ControlFileDownloader(cacheFolder, networkAccessManager, this);
    // Must stay the folder that WebRideDiskBuilder::controlFilePath builds, since the files stored
    // here are read back through it.
    m_bulkControlFiles = new BulkControlFilesDownloader(cacheFolder + QStringLiteral("/controlfiles/"),
                                                        networkAccessManager, this);
    m_descriptions = new RideDescriptionImporter(networkAccessManager, cacheFolder,
                                                 QUrl(settings.staticFileHostUrl()), this);
    m_cacheKey = new CatalogueCacheKey(credentialStore, this);
    // The builder keeps only a reference to the parser, so whoever holds the builder for longer
    // than this object must hold m_parser as well.
    m_diskBuilder = std::make_shared<WebRideDiskBuilder>(cacheFolder, *m_parser, m_timings);
}

WebRideImporter::~WebRideImporter() = default;

// --- the import sequence -----------------------------------------------------

void WebRideImporter::startImport()
{
    // May run while an earlier import is still busy. The lists and flags start afresh, and the
    // raised sequence number shuts out what the earlier import still has under way.
    m_pendingRides.clear();
    m_loadedRides.clear();
    m_loadedIndex.clear();
    ++m_importSequenceNumber;
    m_searchAttempts = 0;
    m_listUnavailable = false;
    m_cachedPhaseActive = false;
    m_initialListDelivered = false;
    m_revalidating = false;
    // Closes a round left open by the previous import, so it cannot finish this one. m_roundNumber
    // is not reset and keeps rising.
    m_roundOpen = false;
    m_liveAnswerQueued = false;
    m_queuedLiveAnswer = QJsonDocument();
    m_importStartedAtMs = nowMs();

    emit importStarted();
    // Comes after importStarted, so listeners see a start followed by the error, and no
    // allRlvsImported for this attempt.
    if (!m_rider || !m_rider().verified) {
        emit error(NoVerifiedAccount);
        return;
    }
    // The cache key comes from the credential store, which answers later.
    const int sequenceNumber = m_importSequenceNumber;
    // The cached answer is read only after this, because the cache asks m_cacheKey for its
    // storage.
    m_cacheKey->whenKnown(this, [this, sequenceNumber] {
        if (isCurrent(sequenceNumber))
            continueImport(sequenceNumber);
    });
}

// Starts the cached phase if a non-empty cached list exists, and the live search in either case.
void WebRideImporter::continueImport(int sequenceNumber)
{
    const QJsonDocument cached = m_cache.loadCachedSearchResponse();
    if (cached.isArray() && !cached.array().isEmpty()) {
        const qsizetype count = cached.array().size();
        // Set before importWebRides below, which reads it to announce the revalidation.
        m_cachedPhaseActive = true;
        qCDebug(lcImport) << "[swr] cached /api/ride/search response found (" << count
                          << "rides) -- running Phase 1 + Phase 2 in parallel";
        util::logLineToApi(QStringLiteral("SWR Phase 1 starting (cached %1 rides)").arg(count), util::Detail);
        // The zero timer fires after this function has returned, so the live request is already
        // out when the disk work begins.
        QTimer::singleShot(0, Qt::PreciseTimer, this, [this, sequenceNumber, cached] {
            if (isCurrent(sequenceNumber))
                startCachedImport(cached);
        });
    } else if (cached.isEmpty()) {
        qCDebug(lcImport) << "[swr] no cached /api/ride/search response -- live fetch is Phase 1";
    } else {
        qCDebug(lcImport) << "[swr] cached response present but empty/malformed -- live fetch is Phase 1";
    }
    importWebRides();
}

// Called once per attempt: by continueImport and again by the retry timer. If the cached phase is
// still active, the retry emits liveRevalidationStarted a second time.
void WebRideImporter::importWebRides()
{
    if (m_cachedPhaseActive)
        emit liveRevalidationStarted();
    ++m_searchAttempts;
    const int sequenceNumber = m_importSequenceNumber;
    network::WebRidesReply* reply = m_apiClient.requestWebRides(QNetworkRequest::User, sequenceNumber,
                                                                kSearchTimeoutMs);
    connect(reply, &network::NetworkReply::finished, this, [this, reply, sequenceNumber] {
        reply->deleteLater();
        // A stale reply must not overwrite the timing text that the current import puts in its log
        // lines.
        if (isCurrent(sequenceNumber))
            m_lastSearchTiming = reply->timingSummary();
        // The number the request was sent with: a failed reply carries none of its own.
        handleListRidesReply(sequenceNumber, reply->jsonContent());
    });
}

// Sorts a search answer into one of four paths: retry or give up when it is empty, queue it while
// the cached phase is still building, revalidate once the cached list is out, or import it as the
// first list.
void WebRideImporter::handleListRidesReply(int sentSequenceNumber, const QJsonDocument& json)
{
    if (!isCurrent(sentSequenceNumber)) {
        qCDebug(lcImport) << "dropping /api/ride/search answer of import" << sentSequenceNumber << "(now"
                          << m_importSequenceNumber << ")";
        return;
    }
    if (json.isEmpty()) {
        // The first failure arrives with the count at 1 and starts the retry. The retry raises it
        // to 2, so a second failure falls through to the branches below.
        if (m_searchAttempts <= 1) {
            qCWarning(lcImport) << "live /api/ride/search failed (attempt" << m_searchAttempts << "of" << 2
                                << ") -- retrying silently in" << kSearchRetryDelayMs << "ms";
            util::logLineToApi(
                QStringLiteral("Rides list fetch failed -- retrying once before alerting (%1)").arg(m_lastSearchTiming),
                util::Detail);
            const int sequenceNumber = m_importSequenceNumber;
            QTimer::singleShot(kSearchRetryDelayMs, Qt::CoarseTimer, this, [this, sequenceNumber] {
                if (isCurrent(sequenceNumber))
                    importWebRides();
            });
        } else if (m_cachedPhaseActive) {
            // No error is emitted here, as the cached list stands in for the live one.
            qCWarning(lcImport) << "[swr] live /api/ride/search returned empty after" << m_searchAttempts
                                << "attempts -- carrying on with cached set, no revalidation";
            util::logLineToApi(QStringLiteral("Unable to download rides list (%1)").arg(m_lastSearchTiming));
        } else {
            util::logLineToApi(QStringLiteral("Unable to download rides list (%1)").arg(m_lastSearchTiming));
            m_listUnavailable = true;
            emit error(RidesListUnavailable);
        }
        return;
    }

    // Stored before the branches, so the next start can use this answer even if the present import
    // does not get to the end.
    m_cache.persistSearchResponse(json);
    if (m_cachedPhaseActive && !m_initialListDelivered) {
        qCDebug(lcImport) << "[swr] live response arrived before Phase 1 done -- queuing for revalidation";
        // Held until the cached phase ends: onImportFinished drains it for revalidation, or
        // finishCachedImport sends it down the cold path when the cache gave nothing.
        m_queuedLiveAnswer = json;
        m_liveAnswerQueued = true;
        return;
    }
    if (m_cachedPhaseActive) {
        // The cached list has been delivered, so the live answer is compared with it instead of
        // replacing it.
        waitForRideDescriptionsToBeAvailable([this, json] { revalidateAgainstLive(json); });
        return;
    }
    waitForRideDescriptionsToBeAvailable([this, json] { downloadRidesList(webriderecords::extractRides(json)); });
}

// Runs the callback at once, inside this call, if the descriptions are ready, otherwise on the
// next descriptionsReadyChanged. Callers should therefore have their state in order before
// calling.
void WebRideImporter::waitForRideDescriptionsToBeAvailable(std::function<void()> callback)
{
    const int sequenceNumber = m_importSequenceNumber;
    // The number is taken when the wait begins, so a callback that waited across a restart does
    // nothing.
    auto guarded = [this, sequenceNumber, callback = std::move(callback)] {
        if (isCurrent(sequenceNumber))
            callback();
    };
    if (m_descriptions->descriptionsReady()) {
        guarded();
        return;
    }
    qCDebug(lcImport) << "Waiting for ride descriptions to be available";
    connect(m_descriptions, &RideDescriptionImporter::descriptionsReadyChanged, this, std::move(guarded),
            Qt::SingleShotConnection);
}

void WebRideImporter::startCachedImport(const QJsonDocument& answer)
{
    waitForRideDescriptionsToBeAvailable([this, answer] {
        const qint64 startedMs = nowMs();
        // Cleared before the pool tasks start, so the sums cover this phase alone.
        m_timings->reset();
        const std::vector<Ride> rides = webriderecords::extractRides(answer);
        hydrateInBackground(rides, [this, rides, startedMs](std::vector<Hydrated> built) {
            finishCachedImport(rides, built, startedMs);
        });
    });
}

// Takes over the built rides, logs the timings and decides whether the cached phase was of use.
// built[i] belongs to rides[i], as hydrateInBackground keeps the order. Misses are only counted
// here, not downloaded.
void WebRideImporter::finishCachedImport(const std::vector<Ride>& rides, const std::vector<Hydrated>& built,
                                         qint64 startedMs)
{
    int hits = 0;
    int misses = 0;
    qint64 first100 = 0;
    qint64 maxRide = 0;
    int ridesOver20ms = 0;
    for (size_t i = 0; i < rides.size(); ++i) {
        if (acceptHydrated(rides[i], built[i].rlv))
            ++hits;
        else
            ++misses;
        maxRide = std::max(maxRide, built[i].nanoseconds);
        if (built[i].nanoseconds > kSlowRideNs)
            ++ridesOver20ms;
        // The current ride is already counted, so index 99 gives 100 and is included, while index
        // 100 gives 101 and is not.
        if (hits + misses <= 100)
            first100 += built[i].nanoseconds;
    }
    const WebRideBuildTimings& t = *m_timings;
    qCDebug(lcImport) << "[swr] Phase 1 hydration:" << hits << "hits," << misses << "misses in" << nowMs() - startedMs
                      << "ms";
    qCDebug(lcImport) << "[swr] Phase 1 timing (ms): slimLoad" << t.ms(WebRideBuildTimings::SlimLoad) << "check"
                      << t.ms(WebRideBuildTimings::Check) << "vmrtOpen" << t.ms(WebRideBuildTimings::VmrtOpen)
                      << "vmrtRead" << t.ms(WebRideBuildTimings::VmrtRead) << "parser"
                      << t.ms(WebRideBuildTimings::Parser) << "parse" << t.ms(WebRideBuildTimings::Parse) << "build"
                      << t.ms(WebRideBuildTimings::Build) << "settings" << t.ms(WebRideBuildTimings::Settings)
                      << "| first100" << first100 / 1000000 << "maxRide" << maxRide / 1000000 << "ridesOver20ms"
                      << ridesOver20ms;

    // Rides without a control file count as hits, so a cached list made up of such rides is not
    // demoted.
    if (hits == 0 && misses > 0) {
        qCDebug(lcImport) << "[swr] Phase 1 produced 0 usable rides (" << misses
                          << "expected from cache file but none found on disk) -- demoting to cold-start path";
        util::logLineToApi(QStringLiteral("SWR Phase 1 had 0 hits / %1 misses -- demoting to cold-start path "
                                          "(live fetch will populate the rides list)")
                               .arg(misses),
                           util::Detail);
        // From here on the import counts as a cold start. A live answer still to come finds the
        // flag cleared and goes to downloadRidesList by itself; one that has already come is sent
        // there below.
        m_cachedPhaseActive = false;
        emit liveRevalidationAbandoned();
        if (m_liveAnswerQueued) {
            const QJsonDocument queued = m_queuedLiveAnswer;
            // Both queue members are cleared before the answer is passed on, so it is handled once
            // only.
            m_liveAnswerQueued = false;
            m_queuedLiveAnswer = QJsonDocument();
            qCDebug(lcImport) << "[swr] dispatching queued live response via cold-start path";
            waitForRideDescriptionsToBeAvailable(
                [this, queued] { downloadRidesList(webriderecords::extractRides(queued)); });
        }
        return;
    }
    onImportFinished();
}

// Imports a list as the first one: builds what it can from disk and leaves the rest to a download
// round. An empty list has nothing pending and finishes at once.
void WebRideImporter::downloadRidesList(const std::vector<Ride>& rides)
{
    QElapsedTimer clock;
    clock.start();
    hydrateInBackground(rides, [this, rides, clock](std::vector<Hydrated> built) {
        // Filled anew here, because downloadRidesFromWeb takes its work from this member and not
        // from an argument.
        m_pendingRides.clear();
        int hits = 0;
        for (size_t i = 0; i < rides.size(); ++i) {
            if (acceptHydrated(rides[i], built[i].rlv))
                ++hits;
            else
                m_pendingRides.push_back(rides[i]);
        }
        qCInfo(lcImport) << "Catalog cache load:" << hits << "hits /" << m_pendingRides.size() << "misses /"
                         << rides.size() << "total, in" << clock.elapsed() << "ms";
        if (m_pendingRides.empty())
            onImportFinished();
        else
            downloadRidesFromWeb();
    });
}

void WebRideImporter::onImportFinished()
{
    // The first call of an import delivers the list; later calls end a revalidation, so
    // allRlvsImported goes out from here once per import.
    if (m_initialListDelivered) {
        // A later download round of the same import: its list went out already.
        finishRevalidation();
        return;
    }
    const qint64 elapsedMs = nowMs() - m_importStartedAtMs;
    if (m_cachedPhaseActive) {
        util::logLineToApi(QStringLiteral("SWR Phase 1 complete (%1 rides hydrated from cache in %2 ms)")
                               .arg(m_loadedRides.size())
                               .arg(elapsedMs),
                           util::Detail);
        qCDebug(lcImport) << "[swr] Phase 1 complete --" << m_loadedRides.size() << "rides in" << elapsedMs << "ms";
    } else {
        util::logLineToApi(QStringLiteral("Imported %1 rides").arg(m_loadedRides.size()), util::Detail);
    }
    // Set before the signal, so code that runs in response already sees the list as delivered and
    // a new live answer is not queued again.
    m_initialListDelivered = true;
    emit allRlvsImported(m_loadedRides);
    // Drained only after allRlvsImported, so listeners have the cached list before changes to it
    // follow.
    if (m_liveAnswerQueued) {
        const QJsonDocument queued = m_queuedLiveAnswer;
        m_liveAnswerQueued = false;
        m_queuedLiveAnswer = QJsonDocument();
        qCDebug(lcImport) << "[swr] draining queued live response for revalidation";
        waitForRideDescriptionsToBeAvailable([this, queued] { revalidateAgainstLive(queued); });
    }
}

// --- building from disk ------------------------------------------------------

RealLifeVideoDetails WebRideImporter::detailsOf(const Ride& ride) const
{
    const RideDescriptionImporter* descriptions = m_descriptions;
    return webriderecords::convertRideToDetails(
        ride, [descriptions](int rideId) { return descriptions->descriptionForRide(rideId); });
}

// Builds the rides on the pool and calls done on this object's thread, with one result per ride in
// the order given. If another import has started by then, done is not called.
void WebRideImporter::hydrateInBackground(const std::vector<Ride>& rides, HydrationDone done)
{
    // The details are collected here because detailsOf reads m_descriptions; the pool tasks then
    // work on plain copies.
    std::vector<std::pair<Ride, RealLifeVideoDetails>> work;
    work.reserve(rides.size());
    for (const Ride& ride : rides)
        work.emplace_back(ride, detailsOf(ride));
    auto builder = m_diskBuilder;
    auto parser = m_parser; // keeps the builder's parser alive as long as the task
    auto* watcher = new QFutureWatcher<std::vector<Hydrated>>(this);
    const int sequenceNumber = m_importSequenceNumber;
    connect(watcher, &QFutureWatcher<std::vector<Hydrated>>::finished, this,
            [this, watcher, sequenceNumber, done = std::move(done)] {
                watcher->deleteLater();
                if (isCurrent(sequenceNumber))
                    done(watcher->result());
            });
    // blockingMapped waits for its results, so it runs inside a pool task of its own to keep the
    // calling thread free.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [work = std::move(work), builder, parser] {
        // Rides are independent: each pool thread takes its share.
        return QtConcurrent::blockingMapped<std::vector<Hydrated>>(
            work, [&builder](const std::pair<Ride, RealLifeVideoDetails>& item) {
                QElapsedTimer clock;
                clock.start();
                Hydrated result;
                // Without a control file there is nothing to build; the ride stays invalid, and
                // acceptHydrated recognises the case by the empty URL.
                if (!item.first.controlFileUrl.isEmpty())
                    result.rlv = builder->assembleFromCache(item.first, item.second);
                result.nanoseconds = clock.nsecsElapsed();
                return result;
            });
    }));
}

// Tells whether a ride needs no download. True does not always mean it was loaded: a ride without
// a control file returns true and is neither stored nor announced.
bool WebRideImporter::acceptHydrated(const Ride& ride, const RealLifeVideo& rlv)
{
    if (ride.controlFileUrl.isEmpty())
        return true;
    if (!rlv.isValid())
        return false;
    QElapsedTimer clock;
    clock.start();
    const bool allowed = videoAllowed(rlv);
    m_timings->add(WebRideBuildTimings::Settings, clock.nsecsElapsed());
    // A ride the settings reject counts as a miss. In downloadRidesList it becomes pending, and
    // downloadRide then judges it by its record.
    if (!allowed)
        return false;
    addLoadedRide(rlv);
    emit rlvDownloaded(rlv);
    return true;
}

// Keeps one ride per id, with m_loadedIndex mapping the id to its place in m_loadedRides. After
// ids 7 and 9 the index holds 7 at 0 and 9 at 1; a second ride with id 7 replaces place 0 and the
// size stays 2.
void WebRideImporter::addLoadedRide(const RealLifeVideo& rlv)
{
    const auto found = m_loadedIndex.constFind(rlv.id());
    if (found != m_loadedIndex.cend()) {
        m_loadedRides[size_t(*found)] = rlv;
        return;
    }
    m_loadedIndex.insert(rlv.id(), qsizetype(m_loadedRides.size()));
    m_loadedRides.push_back(rlv);
}

// Needed whenever m_loadedRides was changed other than through addLoadedRide, since removing one
// ride shifts the places of those behind it.
void WebRideImporter::reindexLoadedRides()
{
    std::vector<RealLifeVideo> rides = std::move(m_loadedRides);
    // A moved-from vector has no promised content, so it is cleared before being filled again.
    m_loadedRides.clear();
    m_loadedIndex.clear();
    for (const RealLifeVideo& rlv : rides)
        addLoadedRide(rlv);
}

bool WebRideImporter::videoAllowed(const RealLifeVideo& rlv) const
{
    return m_settings.rlvSettings().hasVideoWithCorrectSettings(rlv);
}

// Judges by the catalogue record alone, so it can be asked before a control file has been fetched.
bool WebRideImporter::videoAllowed(const Ride& ride) const
{
    return m_settings.rlvSettings().hasVideoWithCorrectSettings(webriderecords::createVideoInformationList(ride));
}

// --- the cache file ----------------------------------------------------------

void WebRideImporter::markRideCompletedInCache(int rideId) const
{
    m_cache.markRideCompletedInCache(rideId);
}

void WebRideImporter::setRideFlagInCache(int rideId, const QString& field, bool on) const
{
    m_cache.setRideFlagInCache(rideId, field, on);
}

// Removes both files of a ride. Rebuilding needs the two together, so the loss of either one
// already turns the next disk build into a miss.
void WebRideImporter::removeRideCacheFiles(const QString& controlFileUrl) const
{
    if (controlFileUrl.isEmpty())
        return;
    for (const QString& path : {m_diskBuilder->slimEntryPath(controlFileUrl), m_diskBuilder->controlFilePath(controlFileUrl)}) {
        // An absent file is normal and skipped, so the warning below is kept for removals that
        // really failed.
        if (!QFile::exists(path))
            continue;
        if (QFile::remove(path))
            qCDebug(lcImport) << "[swr] removed stale cache file" << path;
        else
            qCWarning(lcImport) << "[swr] failed to remove" << path;
    }
}

} // namespace velomira::importer
