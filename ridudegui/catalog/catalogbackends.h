#pragma once

#include "model/reallifevideo.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <utility>

class QTimer;

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::network {
class VelomiraApiClient;
}
namespace velomira::util {
class RideManager;
}
namespace velomira::video {
class PreDownloadLookup;
}

namespace velomira::ridudegui {

class VideoListModel;
class RlvSortFilterProxyModel;

class CatalogBackend;
class RideTimeEstimates;

// Builds the web and the local tab of the catalogue (list model, filter and
// tab back-end each), keeps their countries and slider bounds in step with
// the ride manager, shows the web tab's short notices and saves the rider's
// favourite and scheduled flags to the service. GUI thread only.
class CatalogBackends : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        velomira::util::RideManager* rides = nullptr;
        RideTimeEstimates* estimates = nullptr;
        const velomira::video::PreDownloadLookup* preDownloads = nullptr;
        // Sends preDownloadsChanged() and preDownloadRemoved(int) when set.
        QObject* preDownloadNotifier = nullptr;
        velomira::config::VelomiraSettings* settings = nullptr;
        // Flags are not saved without a client.
        velomira::network::VelomiraApiClient* api = nullptr;
        std::function<int()> userId;
    };

    CatalogBackends(Services services, QObject* parent = nullptr);
    ~CatalogBackends() override;

    CatalogBackend* webBackend() const { return m_webBackend; }
    CatalogBackend* localBackend() const { return m_localBackend; }

    std::pair<int, int> sliderBounds(const std::vector<velomira::model::RealLifeVideo>& rides,
                                     const std::function<double(const velomira::model::RealLifeVideo&)>& value) const;

public slots:
    // The web catalogue could not download all control files.
    void onControlFilesImportTimedOut();
    // The web catalogue import gave up: the service did not hand out the
    // list, or nobody is signed in to ask for it.
    void onWebImportFailed(bool signInNeeded);
    void onRideFlagToggleRequested(int rideId, bool scheduled);
    // A ride's data changed elsewhere (its custom courses): both lists take the new copy.
    void onRlvDataChanged(const velomira::model::RealLifeVideo& rlv);

private slots:
    void onWebRidesChanged();
    void onLocalRidesChanged();
    void onRideMarkedCompleted(int rideId);
    void onRideFlagsChanged(int rideId);

private:
    void updateRideTimeBounds();
    void finishFlagSave(int rideId, bool scheduled, bool newValue, bool ok, int status);
    void showStatusFor(int milliseconds, const QString& text);

    Services m_services;
    QSet<qint64> m_inFlight;
    std::unique_ptr<VideoListModel> m_localModel;
    RlvSortFilterProxyModel* m_localProxy = nullptr;
    CatalogBackend* m_localBackend = nullptr;
    std::unique_ptr<VideoListModel> m_webModel;
    RlvSortFilterProxyModel* m_webProxy = nullptr;
    CatalogBackend* m_webBackend = nullptr;
    QTimer* m_noticeTimer = nullptr;
};

} // namespace velomira::ridudegui
