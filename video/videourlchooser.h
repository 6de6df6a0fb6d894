#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "video/predownloadlookup.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace velomira::config {
class VelomiraSettings;
}


namespace velomira::network {

class VideoFileReply;
class VelomiraApiClient;

// Asks the service for the complete record of one video file (POST
// /api/videofile with the API client's headers and time-out). The caller owns
// the returned reply.
using VideoFileRequester =
    std::function<VideoFileReply*(const velomira::model::VideoInformation& requested, velomira::model::DownloadRegion region)>;

// The answer to one video file choice. Created without a parent; the asker
// deletes it, as a rule with deleteLater() in its finished() handler.
class VideoUrlChooserReply : public QObject
{
    Q_OBJECT
public:
    explicit VideoUrlChooserReply(const velomira::model::RealLifeVideo& rlv)
        : m_rlv(rlv)
    {
    }

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    velomira::model::VideoInformation completeVideoInformation() const { return m_info; }
    QString errorMessage() const { return m_error; }
    bool statusOk() const { return m_info.isValid(); }

    void setCompleteVideoInformation(const velomira::model::VideoInformation& info) { m_info = info; }
    void setErrorMessage(const QString& message) { m_error = message; }

signals:
    // Once, never inside the call that created the reply.
    void finished();

private:
    velomira::model::RealLifeVideo m_rlv;
    velomira::model::VideoInformation m_info;
    QString m_error;
};

// Decides which video file of a ride to play and where to read it from: a
// local file, a complete pre-downloaded copy or the delivery network. Answers
// of the service are cached per video file for an hour.
class VideoUrlChooser : public QObject
{
    Q_OBJECT
public:
    VideoUrlChooser(VideoFileRequester requester, const velomira::video::PreDownloadLookup& preDownloads,
                    const velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);
    // Asks the web service through the client (which must outlive the chooser).
    VideoUrlChooser(velomira::network::VelomiraApiClient& apiClient, const velomira::video::PreDownloadLookup& preDownloads,
                    const velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    // Optional pair: the current video-quality setting's label, then the
    // downloaded file's label; empty when they agree or nothing is downloaded.
    std::optional<std::pair<QString, QString>> downloadedResolutionMismatch(const velomira::model::RealLifeVideo& rlv) const;

    // For tests: the clock the cache ages by.
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }

public slots:
    VideoUrlChooserReply* retrieveDefinitiveVideoInformation(velomira::model::RealLifeVideo rlv, int maxNrOfTries = 1,
                                                             bool preferLowestResolution = false,
                                                             bool ignoreCache = false);

private slots:
    void onVideoInformationReceived(velomira::model::RealLifeVideo rlv, velomira::network::VideoUrlChooserReply* videoUrlChooserReply,
                                    const velomira::network::VideoFileReply* videoFileReply);

private:
    struct CacheEntry
    {
        velomira::model::VideoInformation info;
        QDateTime receivedUtc;
    };

    velomira::model::VideoInformation videoInformationForRlv(const velomira::model::RealLifeVideo& rlv, bool preferLowestResolution) const;
    velomira::model::VideoInformation lowestResolutionVideoInformation(const velomira::model::RealLifeVideo& rlv) const;
    void handleWebRide(const velomira::model::RealLifeVideo& rlv, const velomira::model::VideoInformation& info, VideoUrlChooserReply* reply,
                       int tries, bool ignoreCache);
    std::optional<velomira::model::VideoInformation> handleFromCache(const velomira::model::VideoInformation& info) const;
    void retrieveFromApi(const velomira::model::RealLifeVideo& rlv, const velomira::model::VideoInformation& info, VideoUrlChooserReply* reply,
                         int tries);
    velomira::model::VideoInformation handlePreDownloaded(const velomira::model::RealLifeVideo& rlv, const velomira::model::VideoInformation& info) const;
    void deliver(VideoUrlChooserReply* reply, const velomira::model::VideoInformation& info);

    VideoFileRequester m_requester;
    const velomira::video::PreDownloadLookup& m_preDownloads;
    const velomira::config::VelomiraSettings& m_settings;
    QMap<qint32, CacheEntry> m_cache;
    std::function<QDateTime()> m_nowUtc;
};

} // namespace velomira::network
