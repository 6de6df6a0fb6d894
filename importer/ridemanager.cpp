/*
 * Keeps the web and local ride lists in step with their importers and announces every replacement
 * by signal. Starting an import empties the list first, and the importer's own signal fills it
 * later. A rider's change to a web ride is made in the held list, then announced, then passed to
 * the importer's cache. Session counts are kept apart from the rides, so they survive a reload of
 * either list.
 */
#include "importer/ridemanager.h"

#include "config/velomirasettings.h"

#include <algorithm>

using velomira::model::RealLifeVideo;
using velomira::importer::RealLifeVideoImporter;
using velomira::model::RealLifeVideoList;
using velomira::config::VelomiraSettings;

namespace velomira::util {

RideManager::RideManager(const QString& cacheFolder, importer::WebRideSource& webRideImporter,
                         const VelomiraSettings& settings, importer::VideoInformationProvider videoInformationLookup,
                         QObject* parent)
    : QObject(parent)
    , m_webRideImporter(webRideImporter)
    , m_localImporter(new RealLifeVideoImporter(cacheFolder, settings, std::move(videoInformationLookup), this))
{
    m_nrOfSessionsPerRide.max_load_factor(1.0f);
    connect(&m_webRideImporter, &importer::WebRideSource::allRlvsImported, this, &RideManager::onWebRidesLoaded);
    connect(&m_webRideImporter, &importer::WebRideSource::webRidesRevalidated, this,
            &RideManager::onWebRidesRevalidated);
    connect(&m_webRideImporter, &importer::WebRideSource::liveRevalidationStarted, this,
            &RideManager::webRidesSyncStarted);
    // An abandoned check is reported as a finished one with no new rides, so listeners that saw
    // webRidesSyncStarted also get an end.
    connect(&m_webRideImporter, &importer::WebRideSource::liveRevalidationAbandoned, this,
            [this] { emit webRidesSyncFinished(0); });
    connect(m_localImporter, &RealLifeVideoImporter::importFinished, this, &RideManager::onLocalRidesLoaded);
    connect(m_localImporter, &RealLifeVideoImporter::filesRefused, this, [this](const QStringList& refusals) {
        // An import that refuses the same files for the same reasons in the same order stays
        // silent.
        if (refusals == m_refusedLocalFiles)
            return;
        m_refusedLocalFiles = refusals;
        emit refusedLocalFilesChanged();
    });
}

RealLifeVideo RideManager::rideForId(int rideId) const
{
    for (const RealLifeVideo& ride : m_webRides) {
        if (ride.id() == rideId)
            return ride;
    }
    return RealLifeVideo();
}

void RideManager::importWebRides()
{
    // The list is emptied and announced before the importer starts; done afterwards, it would wipe
    // rides that the importer delivers straight away.
    m_webRides.clear();
    emit webRidesChanged();
    emit webImportStarted();
    m_webRideImporter.startImport();
}

void RideManager::importLocalRides()
{
    m_localRides.clear();
    emit localRidesChanged();
    emit localImportStarted();
    m_localImporter->importRealLiveVideoFilesFromDir();
}

void RideManager::markRideAsCompleted(int rideId)
{
    RealLifeVideo* ride = firstWebRide(rideId);
    // An unknown id and a ride already completed both end here, so repeated calls neither signal
    // nor write to the cache again.
    if (!ride || ride->alreadyCompleted())
        return;
    ride->setAlreadyCompleted(true);
    emit rideMarkedCompleted(rideId);
    m_webRideImporter.markRideCompletedInCache(rideId);
}

// The parameter scheduled picks the flag, true for scheduled and false for favorite, while on is
// the new value. A value that is already set causes no signal and no cache write.
void RideManager::setRideFlag(int rideId, bool scheduled, bool on)
{
    RealLifeVideo* ride = firstWebRide(rideId);
    if (!ride)
        return;
    QString key;
    if (scheduled) {
        if (ride->scheduled() == on)
            return;
        ride->setScheduled(on);
        key = QStringLiteral("scheduled");
    } else {
        if (ride->isFavorite() == on)
            return;
        ride->setFavorite(on);
        key = QStringLiteral("favorite");
    }
    emit rideFlagsChanged(rideId);
    m_webRideImporter.setRideFlagInCache(rideId, key, on);
}

void RideManager::setNrOfSessionsForRide(int rideId, int nrOfSessions)
{
    // Stored even when no held ride has this id, as counts may arrive before the rides. List
    // models created later start from this map; existing ones follow the signal.
    m_nrOfSessionsPerRide[rideId] = nrOfSessions;
    emit nrOfSessionsForRideChanged(rideId, nrOfSessions);
}

void RideManager::onWebRidesLoaded(const std::vector<RealLifeVideo>& rides)
{
    m_webRides = rides;
    emit webRidesChanged();
}

void RideManager::onWebRidesRevalidated(const std::vector<RealLifeVideo>& rides)
{
    // Taken before the list may be replaced, because the growth is measured against it: 120 rides
    // becoming 123 reports 3, and 120 becoming 118 reports 0.
    const auto oldSize = static_cast<qint64>(m_webRides.size());
    // A live answer that changed nothing hands back the very rides already
    // held (the same shared blocks, in the same order): the screens keep
    // theirs instead of rebuilding every row.
    const bool same = std::equal(
        m_webRides.begin(), m_webRides.end(), rides.begin(), rides.end(),
        [](const RealLifeVideo& held, const RealLifeVideo& given) { return &held.details() == &given.details(); });
    if (!same) {
        m_webRides = rides;
        emit webRidesChanged();
    }
    const qint64 growth = static_cast<qint64>(m_webRides.size()) - oldSize;
    emit webRidesSyncFinished(growth > 0 ? int(growth) : 0);
}

void RideManager::onLocalRidesLoaded(const RealLifeVideoList& rides)
{
    m_localRides.assign(rides.begin(), rides.end());
    emit localRidesChanged();
}

// The pointer leads into m_webRides and is valid only until that list is cleared or replaced.
// Callers finish with it before they emit, since a slot could start a new import.
RealLifeVideo* RideManager::firstWebRide(int rideId)
{
    for (RealLifeVideo& ride : m_webRides) {
        if (ride.id() == rideId)
            return &ride;
    }
    return nullptr;
}

} // namespace velomira::util
