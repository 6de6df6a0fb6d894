#pragma once

#include "importer/cataloguecache.h"
#include "importer/webridediskbuilder.h"
#include "importer/webriderecords.h"
#include "importer/webridesource.h"
#include "model/reallifevideo.h"

#include <QHash>
#include <QJsonDocument>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace velomira::config {
class CredentialStore;
class VelomiraSettings;
}
namespace velomira::network {
class NetworkAccessManager;
class VelomiraApiClient;
}

namespace velomira::importer {

class BulkControlFilesDownloader;
class CatalogueCacheKey;
class ControlFileDownloader;
class RideDescriptionImporter;
class VmrtFileParser;

// Loads the signed-in rider's web ride catalogue and builds its rides.
// Stale-while-revalidate: with a sealed copy of the rider's last catalogue
// answer, the rides are built from disk alone and handed out at once (Phase
// 1) while the live search runs; the live answer is then stored and the list
// brought in line with it (revalidation). Without a copy the live answer is
// built, from disk or from downloaded control files, before the list goes out.
//
// Every import has a sequence number; an answer, build, timer or failure of an
// earlier import is dropped, so it is never reported in a later one. Each
// import delivers its list once (allRlvsImported), holding at most one ride
// per ride id. Disk reads, decryption and parsing run on the global pool;
// bookkeeping and signals on the GUI thread. Lives for the whole process.
class WebRideImporter : public WebRideSource
{
    Q_OBJECT

public:
    using Ride = WebRideRecord;
    using VideoFile = WebRideVideoFile;

    enum Error { RidesListUnavailable = 0, NoVerifiedAccount = 1 };
    Q_ENUM(Error)

    struct Rider
    {
        bool verified = false;
        int userId = 0;
    };
    using RiderProvider = std::function<Rider()>;

    static constexpr int kSearchTimeoutMs = 25000;
    static constexpr int kSearchRetryDelayMs = 2000;
    static constexpr int kControlFilesTimeoutMs = 60000;

    // The credential store keeps the key of the sealed catalogue cache; the
    // cache folder holds the cache file, "rlv/", "controlfiles/" and the descriptions.
    WebRideImporter(velomira::network::VelomiraApiClient& apiClient,
                    velomira::network::NetworkAccessManager& networkAccessManager,
                    velomira::config::VelomiraSettings& settings, velomira::config::CredentialStore& credentialStore,
                    RiderProvider rider, const QString& cacheFolder, QObject* parent = nullptr);
    ~WebRideImporter() override;

    int importSequenceNumber() const { return m_importSequenceNumber; }
    const std::vector<velomira::model::RealLifeVideo>& loadedRides() const { return m_loadedRides; }
    const CatalogueCache& catalogueCache() const { return m_cache; }
    // The last import ended without a rides list (error RidesListUnavailable),
    // for a window that opens after it gave up.
    bool listUnavailable() const { return m_listUnavailable; }
    RideDescriptionImporter& rideDescriptions() { return *m_descriptions; }
    // Deletes a ride's slim entry and control file.
    void removeRideCacheFiles(const QString& controlFileUrl) const;

public slots:
    void startImport() override;
    void markRideCompletedInCache(int rideId) const override;
    void setRideFlagInCache(int rideId, const QString& field, bool on) const override;

signals:
    void error(velomira::importer::WebRideImporter::Error theError);
    void importStarted();
    void rlvDownloaded(velomira::model::RealLifeVideo rlv);
    void rlvUpdated(velomira::model::RealLifeVideo rlv);
    void rlvRemoved(int rideId);
    void controlFilesImportTimedOut(int loaded, int total);

private:
    struct Hydrated
    {
        velomira::model::RealLifeVideo rlv;
        qint64 nanoseconds = 0;
    };
    using HydrationDone = std::function<void(std::vector<Hydrated>)>;

    bool isCurrent(int sequenceNumber) const { return sequenceNumber == m_importSequenceNumber; }
    void continueImport(int sequenceNumber);
    void importWebRides();
    void handleListRidesReply(int sentSequenceNumber, const QJsonDocument& json);
    void waitForRideDescriptionsToBeAvailable(std::function<void()> callback);
    void startCachedImport(const QJsonDocument& answer);
    void finishCachedImport(const std::vector<Ride>& rides, const std::vector<Hydrated>& built, qint64 startedMs);
    void downloadRidesList(const std::vector<Ride>& rides);
    void onImportFinished();

    // Builds the rides from disk on the pool; done gets one result per ride
    // (invalid for a miss), in order, on the GUI thread, for this import only.
    void hydrateInBackground(const std::vector<Ride>& rides, HydrationDone done);
    bool acceptHydrated(const Ride& ride, const velomira::model::RealLifeVideo& rlv);
    void addLoadedRide(const velomira::model::RealLifeVideo& rlv);
    void reindexLoadedRides();
    bool videoAllowed(const velomira::model::RealLifeVideo& rlv) const;
    bool videoAllowed(const Ride& ride) const;
    velomira::model::RealLifeVideoDetails detailsOf(const Ride& ride) const;

    void downloadRidesFromWeb();
    void ensureControlFilesUrlLoaded(QObject* context, std::function<void(bool)> callback);
    void downloadRide(const Ride& ride);
    void requestControlFileFor(const Ride& ride);
    void createRealLifeVideo(const Ride& ride);
    void rideDownloaded(const Ride& ride, const velomira::model::RealLifeVideo& video);
    void unableToDownloadRide(const Ride& ride);
    void rideDownloadFinished(const Ride& ride);
    void endRound();

    void revalidateAgainstLive(const QJsonDocument& answer);
    void applyRevalidation(const std::vector<Ride>& liveRides, const std::vector<Hydrated>& refreshed,
                           qint64 startedMs);
    void finishRevalidation();

    velomira::network::VelomiraApiClient& m_apiClient;
    velomira::config::VelomiraSettings& m_settings;
    velomira::network::NetworkAccessManager& m_networkAccessManager;
    RiderProvider m_rider;
    QString m_cacheFolder;
    ControlFileDownloader* m_controlFiles = nullptr;
    BulkControlFilesDownloader* m_bulkControlFiles = nullptr;
    RideDescriptionImporter* m_descriptions = nullptr;
    CatalogueCacheKey* m_cacheKey = nullptr;
    CatalogueCache m_cache;
    // Shared with the pool tasks, which may outlive an import.
    std::shared_ptr<const VmrtFileParser> m_parser;
    std::shared_ptr<WebRideBuildTimings> m_timings;
    std::shared_ptr<const WebRideDiskBuilder> m_diskBuilder;

    int m_importSequenceNumber = 0;
    QUrl m_controlFilesRoot;
    std::vector<Ride> m_pendingRides;
    // A download round ends once, by its last ride, its time-out or a missing root.
    int m_roundNumber = 0;
    bool m_roundOpen = false;
    std::vector<velomira::model::RealLifeVideo> m_loadedRides;
    QHash<int, qsizetype> m_loadedIndex;
    unsigned m_searchAttempts = 0;
    bool m_listUnavailable = false;
    QString m_lastSearchTiming;
    bool m_cachedPhaseActive = false;
    bool m_initialListDelivered = false;
    bool m_revalidating = false;
    QJsonDocument m_queuedLiveAnswer;
    bool m_liveAnswerQueued = false;
    qint64 m_importStartedAtMs = 0;
};

} // namespace velomira::importer
