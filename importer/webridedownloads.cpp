/*
 * Runs one download round for the rides in m_pendingRides. The round first gets the download root,
 * then lets the bulk downloader work, then requests each ride's control file and parses it on the
 * pool. Whatever the outcome, a ride leaves the pending list through rideDownloadFinished, and the
 * last one to leave ends the round. Callbacks compare the import's sequence number, and the
 * round's own steps also the round number, so late answers of an earlier import or round are
 * dropped.
 */
#include "importer/webrideimporter.h"

#include "config/velomirasettings.h"
#include "importer/bulkcontrolfilesdownloader.h"
#include "importer/controlfiledownloader.h"
#include "importer/reallifevideocache.h"
#include "importer/vmrtfileparser.h"
#include "network/rideservicereplies.h"
#include "network/velomiraapiclient.h"
#include "util/logging.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

// The download round of the web ride import: the control files of the rides
// that could not be built from disk, fetched and built on the pool.
namespace velomira::importer {

// The caller fills m_pendingRides first. Rides already built from disk sit in m_loadedRides and
// are delivered however the round ends.
void WebRideImporter::downloadRidesFromWeb()
{
    qCDebug(lcImport) << "Importing" << m_pendingRides.size() << "rides from Velomira";
    // The sequence number tells imports apart, the round number tells rounds of one import apart;
    // the callbacks below need both to match.
    ++m_roundNumber;
    m_roundOpen = true;
    const int sequenceNumber = m_importSequenceNumber;
    const int round = m_roundNumber;
    ensureControlFilesUrlLoaded(this, [this, sequenceNumber, round](bool loaded) {
        if (!isCurrent(sequenceNumber) || round != m_roundNumber)
            return;
        if (!loaded) {
            qCWarning(lcImport) << "Unable to fetch control files base URL --" << m_pendingRides.size()
                                << "rides cannot be downloaded";
            // Ending the round here still delivers the rides that were built from disk.
            endRound();
            return;
        }
        // An earlier round may have left its single-shot connection unfired; without this, one
        // ready signal would also call that round's handler.
        disconnect(m_bulkControlFiles, &BulkControlFilesDownloader::ready, this, nullptr);
        connect(
            m_bulkControlFiles, &BulkControlFilesDownloader::ready, this,
            [this, sequenceNumber, round] {
                if (!isCurrent(sequenceNumber) || round != m_roundNumber)
                    return;
                // Works on a copy, because downloadRide can erase from m_pendingRides during the
                // loop when a ride has no allowed video.
                const std::vector<Ride> rides = m_pendingRides;
                for (const Ride& ride : rides)
                    downloadRide(ride);
                // Counted after the loop, so rides dropped in it are left out: 10 pending with 2
                // not allowed gives a total of 8.
                const int total = int(m_pendingRides.size());
                // The time limit starts when the bulk step is ready, not when the round begins.
                QTimer::singleShot(kControlFilesTimeoutMs, Qt::CoarseTimer, this, [this, sequenceNumber, round, total] {
                    if (!isCurrent(sequenceNumber) || round != m_roundNumber || m_pendingRides.empty())
                        return;
                    qCWarning(lcImport).noquote().nospace()
                        << "Ride import timed out after " << kControlFilesTimeoutMs / 1000 << "s: "
                        << m_pendingRides.size() << " of " << total
                        << " rides still awaiting control files -- proceeding with " << m_loadedRides.size()
                        << " loaded (the rest retry on the next launch).";
                    // Raising the number first makes the answers still under way stale, so none of
                    // them can add a ride after the list has gone out.
                    ++m_importSequenceNumber;
                    m_pendingRides.clear();
                    emit controlFilesImportTimedOut(int(m_loadedRides.size()), total);
                    endRound();
                });
            },
            Qt::SingleShotConnection);
        // The root is set and the handler connected before the start, so a ready signal cannot be
        // missed.
        m_bulkControlFiles->setDownloadRoot(m_controlFilesRoot);
        m_bulkControlFiles->kickOff();
    });
}

// Calls back with true once a download root is known, with false when none could be had. The
// callback is tied to context and is dropped if that object is destroyed first.
void WebRideImporter::ensureControlFilesUrlLoaded(QObject* context, std::function<void(bool)> callback)
{
    if (m_controlFilesRoot.isValid()) {
        // Queued even though the answer is known, so the callback does not run inside this call
        // and callers can finish their own set-up.
        QMetaObject::invokeMethod(context, [callback] { callback(true); }, Qt::QueuedConnection);
        return;
    }
    const int region = m_settings.downloadRegion();
    network::ControlFilesReply* reply
        = m_apiClient.retrieveControlFileUrls(velomira::model::convertDownloadRegionFromInt(region));
    connect(reply, &network::NetworkReply::finished, context, [this, reply, region, callback] {
        reply->deleteLater();
        const std::vector<QUrl> urls = reply->controlFileContainerUrls();
        // If the region setting changed while the request was under way, the answer belongs to the
        // old region and is not stored.
        if (urls.empty() || m_settings.downloadRegion() != region) {
            callback(false);
            return;
        }
        // Only the first container is used; both this class and the control file downloader work
        // from it.
        m_controlFilesRoot = urls.front();
        m_controlFiles->setControlFilesDownloadRoot(m_controlFilesRoot);
        callback(true);
    });
}

// A ride whose record offers no allowed video is finished at once, without a request; otherwise it
// would stay pending and hold the round open until the timeout.
void WebRideImporter::downloadRide(const Ride& ride)
{
    if (videoAllowed(ride)) {
        requestControlFileFor(ride);
        return;
    }
    qCDebug(lcImport) << "No valid video for" << ride.name << "so not downloading";
    rideDownloadFinished(ride);
}

// Used for the first request and for the single refetch after an unreadable cached file. The
// handler holds its own copy of the ride, so the caller's may go away.
void WebRideImporter::requestControlFileFor(const Ride& ride)
{
    using Result = ControlFileDownloader::Result;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, ride] {
        watcher->deleteLater();
        const Result result = watcher->result();
        // The result carries the sequence number its request was made with, so it can be checked
        // without capturing one.
        if (!isCurrent(result.sequenceNumber))
            return;
        Ride fetched = ride;
        fetched.controlFileFromCache = result.fromCache;
        // Empty data stands for a failed download; there is nothing to parse.
        if (result.data.isEmpty()) {
            unableToDownloadRide(fetched);
            return;
        }
        fetched.controlFileBytes = result.data;
        createRealLifeVideo(fetched);
    });
    // Set last, after the handler is connected, so that even a future that has already finished is
    // reported.
    watcher->setFuture(m_controlFiles->requestControlFile(ride.name, ride.controlFileUrl, m_importSequenceNumber));
}

// Parses the downloaded bytes on the pool and settles the ride back on this object's thread:
// announced, fetched once more, or given up.
void WebRideImporter::createRealLifeVideo(const Ride& ride)
{
    const std::vector<VideoInformation> videos = webriderecords::createVideoInformationList(ride);
    if (videos.empty()) {
        unableToDownloadRide(ride);
        return;
    }
    const int sequenceNumber = m_importSequenceNumber;
    auto* watcher = new QFutureWatcher<RealLifeVideo>(this);
    connect(watcher, &QFutureWatcher<RealLifeVideo>::finished, this, [this, watcher, ride, sequenceNumber] {
        watcher->deleteLater();
        if (!isCurrent(sequenceNumber))
            return;
        const RealLifeVideo video = watcher->result();
        if (video.isValid()) {
            rideDownloaded(ride, video);
        } else if (ride.controlFileFromCache && !ride.cacheRefetchTried) {
            qCWarning(lcImport) << "Cached route file for" << ride.name
                                << "could not be read -- deleting it and downloading again";
            // The bad file has to go first, or the next request could be answered from the same
            // file.
            m_controlFiles->removeFromCache(ride.controlFileUrl);
            Ride again = ride;
            // Limits the refetch to one. A cached file that fails leads here with the flag unset;
            // if the second attempt fails too, the flag is set and the ride is given up.
            again.cacheRefetchTried = true;
            again.controlFileBytes.clear();
            requestControlFileFor(again);
        } else {
            unableToDownloadRide(ride);
        }
    });
    // The parsed-ride cache entry is written in the same task, so a ride is
    // on disk by the time it is announced.
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [parser = m_parser, details = detailsOf(ride), bytes = ride.controlFileBytes,
                                        videos, folder = m_cacheFolder, url = ride.controlFileUrl] {
            // The task works on captured copies and a shared parser and does not touch the
            // importer, so it may outlast it.
            const RealLifeVideo video = parser->parseRemoteVmrtFile(details, bytes, videos);
            // Only a valid ride is saved, so a failed parse leaves no entry that a later import
            // would load.
            if (video.isValid())
                RealLifeVideoCache(folder).save(QUrl(url), video);
            return video;
        }));
}

// The settings are checked again, now on the parsed ride. A ride they reject is finished but
// neither stored nor announced.
void WebRideImporter::rideDownloaded(const Ride& ride, const RealLifeVideo& video)
{
    if (videoAllowed(video)) {
        addLoadedRide(video);
        emit rlvDownloaded(video);
    }
    rideDownloadFinished(ride);
}

void WebRideImporter::unableToDownloadRide(const Ride& ride)
{
    qCWarning(lcImport, "Unable to download ride %s", qPrintable(ride.name));
    rideDownloadFinished(ride);
}

void WebRideImporter::rideDownloadFinished(const Ride& ride)
{
    // Matches by name, so pending rides that share a name leave together. When the second of them
    // finishes, nothing is left to erase and endRound may be called again.
    std::erase_if(m_pendingRides, [&ride](const Ride& pending) { return pending.name == ride.name; });
    if (m_pendingRides.empty())
        endRound();
}

// Passes on only the first call of a round; further calls find the flag cleared. It is cleared
// before onImportFinished, so a call made from there returns at once too.
void WebRideImporter::endRound()
{
    if (!m_roundOpen)
        return;
    m_roundOpen = false;
    onImportFinished();
}

} // namespace velomira::importer
