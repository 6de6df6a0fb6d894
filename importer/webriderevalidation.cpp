#include "importer/webrideimporter.h"

#include "util/errorreport.h"
#include "util/logging.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

using velomira::model::RealLifeVideo;

// Bringing a list handed out from the cached answer in line with the live
// catalogue: rides whose record changed replaced by their live form (the
// cached answer's picture addresses may name a host that is gone), rides gone
// removed with their files, new rides and rides whose files no longer fit
// built from disk or downloaded. A ride the live answer leaves as it was is
// neither replaced nor announced.
namespace velomira::importer {

namespace {

using velomira::model::VideoInformation;

bool sameVideoFile(const VideoInformation& a, const VideoInformation& b)
{
    return a.videoId() == b.videoId() && a.resolution() == b.resolution() && a.codec() == b.codec()
           && a.frameRate() == b.frameRate() && a.bitRate() == b.bitRate() && a.fileSize() == b.fileSize()
           && a.saturation() == b.saturation();
}

// Whether a handed-out ride already shows everything the live record says:
// each field of the catalogue answer and the rider's flags.
bool showsTheLiveRecord(const RealLifeVideo& shown, const RealLifeVideo& live)
{
    if (shown.controlFilename() != live.controlFilename() || shown.name() != live.name()
        || shown.description() != live.description() || shown.country() != live.country()
        || shown.releaseDate() != live.releaseDate() || shown.imageUrl() != live.imageUrl()
        || shown.difficulty() != live.difficulty()
        || shown.estimatedRideTimeSeconds() != live.estimatedRideTimeSeconds()
        || shown.isFavorite() != live.isFavorite() || shown.popularity() != live.popularity()
        || shown.rating() != live.rating() || shown.alreadyCompleted() != live.alreadyCompleted()
        || shown.scheduled() != live.scheduled() || shown.youtubePreviewUrl() != live.youtubePreviewUrl()
        || shown.isLoop() != live.isLoop() || shown.rideType() != live.rideType()
        || shown.maximumSpeed() != live.maximumSpeed())
        return false;
    const auto& shownFiles = shown.videoInformationItems();
    const auto& liveFiles = live.videoInformationItems();
    return std::equal(shownFiles.begin(), shownFiles.end(), liveFiles.begin(), liveFiles.end(), sameVideoFile);
}

} // namespace

void WebRideImporter::revalidateAgainstLive(const QJsonDocument& answer)
{
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const std::vector<Ride> liveRides = webriderecords::extractRides(answer);
    m_revalidating = true;
    // One pass over the disk serves both the refresh of known rides and the
    // rides that are new to the list.
    hydrateInBackground(liveRides, [this, liveRides, startedMs](std::vector<Hydrated> built) {
        applyRevalidation(liveRides, built, startedMs);
    });
}

void WebRideImporter::applyRevalidation(const std::vector<Ride>& liveRides, const std::vector<Hydrated>& refreshed,
                                        qint64 startedMs)
{
    QSet<int> liveIds;
    for (const Ride& ride : liveRides)
        liveIds.insert(ride.rideId);

    int updated = 0;
    int unchanged = 0;
    int toAdd = 0;
    int toRedownload = 0;
    int removed = 0;
    QSet<int> rebuildIds;
    std::vector<size_t> toBuild;
    for (size_t i = 0; i < liveRides.size(); ++i) {
        const Ride& ride = liveRides[i];
        const auto position = m_loadedIndex.constFind(ride.rideId);
        if (position == m_loadedIndex.cend()) {
            toBuild.push_back(i);
            ++toAdd;
            continue;
        }
        const RealLifeVideo& fresh = refreshed[i].rlv;
        if (!ride.controlFileUrl.isEmpty() && fresh.isValid() && videoAllowed(fresh)) {
            RealLifeVideo& shown = m_loadedRides[size_t(*position)];
            if (!showsTheLiveRecord(shown, fresh)) {
                shown = fresh;
                emit rlvUpdated(fresh);
                ++updated;
            } else {
                ++unchanged;
            }
        } else {
            toBuild.push_back(i);
            rebuildIds.insert(ride.rideId);
            ++toRedownload;
        }
    }

    std::vector<RealLifeVideo> kept;
    kept.reserve(m_loadedRides.size());
    for (const RealLifeVideo& rlv : m_loadedRides) {
        if (rebuildIds.contains(rlv.id())) {
            emit rlvRemoved(rlv.id());
        } else if (liveIds.contains(rlv.id())) {
            kept.push_back(rlv);
        } else {
            emit rlvRemoved(rlv.id());
            removeRideCacheFiles(rlv.controlFilename());
            ++removed;
        }
    }
    m_loadedRides = std::move(kept);
    reindexLoadedRides();

    const qint64 elapsedMs = QDateTime::currentMSecsSinceEpoch() - startedMs;
    qCDebug(lcImport) << "[swr] Phase 2 diff:" << updated << "updated," << unchanged << "unchanged," << toAdd
                      << "to add," << toRedownload << "to re-download," << removed << "removed in" << elapsedMs
                      << "ms";
    util::logLineToApi(QStringLiteral("SWR Phase 2 diff: %1 updated, %2 unchanged, %3 added, %4 re-download, "
                                      "%5 removed")
                           .arg(updated)
                           .arg(unchanged)
                           .arg(toAdd)
                           .arg(toRedownload)
                           .arg(removed),
                       util::Detail);

    m_pendingRides.clear();
    for (size_t i : toBuild) {
        // A ride without a control file is left out silently.
        if (liveRides[i].controlFileUrl.isEmpty())
            continue;
        // Rebuilt rides failed the refresh, so only new rides can come from disk here.
        if (!rebuildIds.contains(liveRides[i].rideId) && acceptHydrated(liveRides[i], refreshed[i].rlv))
            continue;
        m_pendingRides.push_back(liveRides[i]);
    }
    if (m_pendingRides.empty())
        finishRevalidation();
    else
        downloadRidesFromWeb();
}

void WebRideImporter::finishRevalidation()
{
    if (!m_revalidating)
        return;
    m_revalidating = false;
    emit webRidesRevalidated(m_loadedRides);
}

} // namespace velomira::importer
