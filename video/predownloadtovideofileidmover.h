#pragma once

#include "model/videoinformation.h"

#include <QDir>
#include <QObject>

#include <deque>
#include <vector>

namespace velomira::config {
class PreDownloadSettings;
}
namespace velomira::network {
class VelomiraApiClient;
}

namespace velomira::util {

class RideManager;

// Renames pre-download folders of the old naming (after the video's folder
// on the server) to the decimal video file id, one record at a time: it asks
// the service where each video file lies and renames the folder of that
// name. Emits finished once, when its queue is empty. Made, started once and
// deleted by the pre-download manager; GUI thread.
class PredownloadToVideoFileIdMover : public QObject
{
    Q_OBJECT
public:
    PredownloadToVideoFileIdMover(velomira::model::DownloadRegion region, velomira::config::PreDownloadSettings& settings,
                                  velomira::network::VelomiraApiClient& apiClient, const RideManager& rideManager,
                                  QObject* parent = nullptr);

    void movePredownloads(const std::vector<velomira::model::PreDownload>& preDownloads);

signals:
    void finished();

private:
    void moveNextPreDownload();
    void movePredownload(const velomira::model::PreDownload& preDownload);
    void renameFolder(QDir& downloadFolder, const velomira::model::PreDownload& preDownload,
                      const velomira::model::VideoInformation& videoInformation);

    std::deque<velomira::model::PreDownload> _preDownloads;
    velomira::model::DownloadRegion _region;
    velomira::config::PreDownloadSettings& _settings;
    velomira::network::VelomiraApiClient& _apiClient;
    const RideManager& _rideManager;
};

} // namespace velomira::util
