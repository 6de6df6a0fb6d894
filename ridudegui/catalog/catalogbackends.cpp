/*
 * Feeds the web and the local catalogue tab from one place: it sets up a source model, a sort and
 * filter proxy and a backend for each, then keeps them in step with the ride manager and the ride
 * time estimates. When rides or estimates change, the slider bounds are worked out afresh from the
 * rides and pushed into the backends. Favourite and scheduled toggles from the web tab are shown
 * at once, posted to the service, and then either handed to the ride manager or taken back. Sync,
 * import and save results end up as status texts and flags on the web backend.
 */
#include "ridudegui/catalog/catalogbackends.h"

#include "importer/ridemanager.h"
#include "network/networkreply.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"
#include "ridudegui/catalog/videolistmodel.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <set>

using velomira::model::RealLifeVideo;

namespace velomira::ridudegui {

namespace {

constexpr std::chrono::milliseconds kFlagSaveTimeout{10000};
constexpr int kFailureNoticeMs = 4000;

double difficultyOf(const RealLifeVideo& rlv)
{
    return rlv.difficulty();
}

double elevationGainOf(const RealLifeVideo& rlv)
{
    // Rounded to whole units before the bounds are taken. If the only gain is 412.4, both ends
    // become 412; unrounded, the outward rounding in sliderBounds would give 412 to 413.
    return double(std::lround(rlv.profile().elevationGain()));
}

} // namespace

CatalogBackends::CatalogBackends(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    auto& rides = *m_services.rides;
    RideTimeEstimates& estimates = *m_services.estimates;
    // Captures the estimates object itself by reference, and both proxies are given a copy, so
    // that object has to outlast them.
    const auto rideTime = [&estimates](const RealLifeVideo& rlv) { return estimates.secondsFor(rlv); };

    m_localModel = rides.localVideoListModel<VideoListModel>();
    m_localProxy = new RlvSortFilterProxyModel(*m_services.preDownloads, rideTime, this);
    m_webModel = rides.webVideoListModel<VideoListModel>();
    m_webProxy = new RlvSortFilterProxyModel(*m_services.preDownloads, rideTime, this);
    m_localProxy->setSourceModel(m_localModel.get());
    m_webProxy->setSourceModel(m_webModel.get());
    m_localBackend = new CatalogBackend(m_localProxy, estimates, *m_services.settings, false, this);
    m_webBackend = new CatalogBackend(m_webProxy, estimates, *m_services.settings, true, this);

    // The notifier is known only as a QObject, so its signals are looked up by name first and
    // connected by string. A notifier without one of them is simply not connected for it, and a
    // null notifier skips the block.
    if (QObject* notifier = m_services.preDownloadNotifier) {
        if (notifier->metaObject()->indexOfSignal("preDownloadsChanged()") >= 0) {
            connect(notifier, SIGNAL(preDownloadsChanged()), m_localProxy, SLOT(onPreDownloadsChanged()));
            connect(notifier, SIGNAL(preDownloadsChanged()), m_webProxy, SLOT(onPreDownloadsChanged()));
        }
        if (notifier->metaObject()->indexOfSignal("preDownloadRemoved(int)") >= 0)
            connect(notifier, SIGNAL(preDownloadRemoved(int)), m_webProxy, SLOT(invalidate()));
    }
    connect(&estimates, &RideTimeEstimates::estimatesArrived, m_localProxy, &RlvSortFilterProxyModel::onRideTimesChanged);
    connect(&estimates, &RideTimeEstimates::estimatesArrived, m_webProxy, &RlvSortFilterProxyModel::onRideTimesChanged);
    // The slider's extent follows the estimates once they are all in, not
    // at every batch: setting bounds also resets the rider's chosen range.
    connect(&estimates, &RideTimeEstimates::idle, this, &CatalogBackends::updateRideTimeBounds);
    connect(&estimates, &RideTimeEstimates::cleared, this, &CatalogBackends::updateRideTimeBounds);

    connect(&rides, &velomira::util::RideManager::webRidesChanged, this, &CatalogBackends::onWebRidesChanged);
    connect(&rides, &velomira::util::RideManager::localRidesChanged, this, &CatalogBackends::onLocalRidesChanged);
    connect(&rides, &velomira::util::RideManager::rideMarkedCompleted, this, &CatalogBackends::onRideMarkedCompleted);
    connect(m_webBackend, &CatalogBackend::rideFlagToggleRequested, this, &CatalogBackends::onRideFlagToggleRequested);
    connect(&rides, &velomira::util::RideManager::rideFlagsChanged, this, &CatalogBackends::onRideFlagsChanged);
    // A new import, whoever started it, settles the last one's failure.
    connect(&rides, &velomira::util::RideManager::webImportStarted, this, [this] {
        m_webBackend->setFailed(false);
        m_webBackend->setImportTimedOut(false);
        m_webBackend->setSignInNeeded(false);
    });
    // Retrying only starts the import; the failure flags are cleared by the webImportStarted
    // handler above, the same way as for an import started elsewhere.
    connect(m_webBackend, &CatalogBackend::retryRequested, &rides, &velomira::util::RideManager::importWebRides);

    m_noticeTimer = new QTimer(this);
    // One shot of three seconds that takes down the "new rides" notice.
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(3000);
    connect(m_noticeTimer, &QTimer::timeout, this, [this] { m_webBackend->setSyncStatus(QString(), false); });
    connect(&rides, &velomira::util::RideManager::webRidesSyncStarted, this, [this] {
        // A notice from the previous sync may still be counting down; without the stop its timeout
        // would wipe the syncing text.
        m_noticeTimer->stop();
        m_webBackend->setSyncStatus(tr("⟳ syncing…"), true);
    });
    connect(&rides, &velomira::util::RideManager::webRidesSyncFinished, this, [this](int newRides) {
        if (newRides <= 0) {
            m_webBackend->setSyncStatus(QString(), false);
            return;
        }
        m_webBackend->setSyncStatus(tr("+%1\u00a0new").arg(newRides), true);
        m_noticeTimer->start();
    });

    // Rides that were loaded before these connections existed sent their signals to nobody here,
    // so both handlers run once by hand.
    onWebRidesChanged();
    onLocalRidesChanged();
}

CatalogBackends::~CatalogBackends()
{
    // The proxies go with the children; they must not outlive their sources
    // by watching deleted models, so they let go first.
    m_webProxy->setSourceModel(nullptr);
    m_localProxy->setSourceModel(nullptr);
    // The proxies are deleted by the QObject base destructor, after this body, so they are still
    // alive when the models are released here.
    m_webModel.reset();
    m_localModel.reset();
}

// Returns the whole-number range that covers the values of all rides. Values 12.3, 47.8 and NaN
// give {12, 48}: NaN is skipped, the low end is rounded down and the high end up, so that neither
// extreme ride falls outside the slider. With no usable value at all it falls back to {10, 1000}.
std::pair<int, int> CatalogBackends::sliderBounds(const std::vector<RealLifeVideo>& rides,
                                                  const std::function<double(const RealLifeVideo&)>& value) const
{
    const RealLifeVideo* smallest = nullptr;
    const RealLifeVideo* largest = nullptr;
    double low = 0.0;
    double high = 0.0;
    for (const RealLifeVideo& rlv : rides) {
        const double v = value(rlv);
        // A ride without its value yet (a ride time still being estimated).
        if (std::isnan(v))
            continue;
        // The pointers serve as "a value has been seen" marks. The first usable value is taken
        // whatever it is, so the initial 0.0 never counts as a minimum or maximum.
        if (!smallest || v < low) {
            smallest = &rlv;
            low = v;
        }
        if (!largest || !(v < high)) {
            largest = &rlv;
            high = v;
        }
    }
    if (!smallest)
        return {10, 1000};
    return {int(std::floor(low)), int(std::ceil(high))};
}

void CatalogBackends::onWebRidesChanged()
{
    const auto& rides = m_webModel->rlvs();
    // The set drops duplicates and sorts the names; "All" is put in front of them afterwards, so
    // it stays first whatever the countries are.
    std::set<QString> countries;
    for (const RealLifeVideo& rlv : rides)
        countries.insert(rlv.country());
    QStringList list{tr("All")};
    for (const QString& country : countries)
        list.append(country);
    m_webBackend->setCountries(list);
    const auto [dLow, dHigh] = sliderBounds(rides, difficultyOf);
    m_webBackend->setDifficultyBounds(dLow, dHigh);
    const auto [eLow, eHigh] = sliderBounds(rides, elevationGainOf);
    m_webBackend->setElevationGainBounds(eLow, eHigh);
    // The estimates are told about the rides before the ride time bounds are read. Times that
    // arrive later reach the slider through the idle signal.
    m_services.estimates->prepare(rides);
    updateRideTimeBounds();
}

void CatalogBackends::onLocalRidesChanged()
{
    const auto& rides = m_services.rides->localRides();
    const auto [eLow, eHigh] = sliderBounds(rides, elevationGainOf);
    m_localBackend->setElevationGainBounds(eLow, eHigh);
    m_services.estimates->prepare(rides);
    updateRideTimeBounds();
}

// Recomputes the ride time range of both tabs, whichever of them changed, as they draw on the same
// estimates.
void CatalogBackends::updateRideTimeBounds()
{
    RideTimeEstimates& estimates = *m_services.estimates;
    const auto rideTime = [&estimates](const RealLifeVideo& rlv) {
        const int seconds = estimates.secondsFor(rlv);
        // A negative number of seconds means there is no estimate. Turned into NaN it is skipped
        // by sliderBounds; passed on as it is, it would become the lower end of the slider.
        return seconds < 0 ? std::nan("") : double(seconds);
    };
    const auto update = [&](CatalogBackend* backend, const std::vector<RealLifeVideo>& rides) {
        const auto [low, high] = sliderBounds(rides, rideTime);
        // Setting equal bounds again would throw away the range the rider has chosen, so the
        // backend is only touched when an end has moved.
        if (low != backend->rideTimeMin() || high != backend->rideTimeMax())
            backend->setRideTimeBounds(low, high);
    };
    update(m_webBackend, m_webModel->rlvs());
    update(m_localBackend, m_localModel->rlvs());
}

void CatalogBackends::onRlvDataChanged(const RealLifeVideo& rlv)
{
    // Both models are told, since the change does not say which list holds the ride.
    m_localModel->onVideoChanged(rlv);
    m_webModel->onVideoChanged(rlv);
}

void CatalogBackends::onRideMarkedCompleted(int rideId)
{
    m_webModel->markRideCompleted(rideId);
    m_localModel->markRideCompleted(rideId);
}

void CatalogBackends::onRideFlagsChanged(int rideId)
{
    // Flag toggles are only connected from the web backend, so only the web list is refreshed.
    m_webModel->refreshRide(rideId);
}

void CatalogBackends::onRideFlagToggleRequested(int rideId, bool scheduled)
{
    if (rideId <= 0)
        return;
    // One key for each ride and flag: ride 7 gives 14 for favourite and 15 for scheduled. Both
    // flags of a ride can thus be saved at the same time, while a second toggle of the same flag
    // is ignored until the first is answered. The 64-bit type keeps the doubling from overflowing.
    const qint64 key = qint64(rideId) * 2 + (scheduled ? 1 : 0);
    if (m_inFlight.contains(key))
        return;
    RealLifeVideo rlv = m_services.rides->rideForId(rideId);
    if (!rlv.isValid())
        return;
    const bool newValue = !(scheduled ? rlv.scheduled() : rlv.isFavorite());

    // Shown at once, but written to the catalogue cache only once the
    // service has taken it: a refused save must not come back at the next
    // start.
    if (scheduled)
        rlv.setScheduled(newValue);
    else
        rlv.setFavorite(newValue);
    onRideFlagsChanged(rideId);

    // Without an API client the toggle ends as a failed save, which takes the new value back and
    // shows the notice.
    if (!m_services.api) {
        finishFlagSave(rideId, scheduled, newValue, false, 0);
        return;
    }
    // The body has the same fields for both flags; only the request path tells scheduled from
    // favourite.
    const QJsonObject body{{QStringLiteral("rideID"), rideId},
                           {QStringLiteral("userID"), m_services.userId ? m_services.userId() : 0},
                           {QStringLiteral("favoriteFlag"), newValue ? 1 : 0}};
    QNetworkRequest request = m_services.api->createRequest(scheduled ? QStringLiteral("/api/user/scheduled/save")
                                                                      : QStringLiteral("/api/user/favorite/save"));
    auto* reply = new velomira::network::NetworkReply(
        m_services.api->postJsonRequest(request, QJsonDocument(body), kFlagSaveTimeout));
    m_inFlight.insert(key);
    // Either ending must remove the key, or this flag of the ride could not be toggled again. The
    // values are captured by copy because this function has returned by then.
    connect(reply, &velomira::network::NetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        m_inFlight.remove(key);
        const bool ok = reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk();
        finishFlagSave(rideId, scheduled, newValue, ok, reply->statusCode());
    });
    connect(reply, &velomira::network::NetworkReply::abandoned, this, [=, this] {
        reply->deleteLater();
        m_inFlight.remove(key);
        // Without an answer there is no status code; 0 leads to the general "try again" text.
        finishFlagSave(rideId, scheduled, newValue, false, 0);
    });
}

// Settles a toggle that is already on screen. For a favourite switched on, the flag first goes
// back to off; on success the ride manager switches it on again, otherwise it stays off, the row
// is refreshed and a notice appears. A ride that has gone from the catalogue meanwhile is left
// alone.
void CatalogBackends::finishFlagSave(int rideId, bool scheduled, bool newValue, bool ok, int status)
{
    RealLifeVideo rlv = m_services.rides->rideForId(rideId);
    if (!rlv.isValid())
        return;
    // Back to the old value in memory; on success the ride manager then sets
    // the new one the ordinary way, which also writes the cache.
    if (scheduled)
        rlv.setScheduled(!newValue);
    else
        rlv.setFavorite(!newValue);
    if (ok) {
        m_services.rides->setRideFlag(rideId, scheduled, newValue);
        return;
    }
    onRideFlagsChanged(rideId);
    qCWarning(lcNet).noquote() << "Ride flag:" << (scheduled ? "scheduled" : "favorite") << "for ride" << rideId
                               << "failed --" << status;
    showStatusFor(kFailureNoticeMs, status == 401 ? tr("⚠ Sign in to save your rides")
                                                  : tr("⚠ Couldn't save -- please try again"));
}

void CatalogBackends::showStatusFor(int milliseconds, const QString& text)
{
    m_webBackend->setSyncStatus(text, true);
    // With this object as context, the call is dropped if the object is destroyed before the time
    // is up.
    QTimer::singleShot(milliseconds, this, [this] { m_webBackend->setSyncStatus(QString(), false); });
}

void CatalogBackends::onControlFilesImportTimedOut()
{
    m_webBackend->setImportTimedOut(true);
    // No timer is started for this text, so it stays until another status replaces it.
    m_webBackend->setSyncStatus(tr("⚠ Some ride data couldn't be downloaded — check your connection"), true);
}

void CatalogBackends::onWebImportFailed(bool signInNeeded)
{
    // One failure sets just one of the two flags, so the page can tell a missing sign-in from an
    // import worth retrying.
    if (signInNeeded)
        m_webBackend->setSignInNeeded(true);
    else
        m_webBackend->setFailed(true);
}

} // namespace velomira::ridudegui
