#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace velomira::model {

// One video file of a ride: a local file, or a web video first known by its
// catalogue description and completed with its streaming data before playing.
class VideoInformation
{
public:
    enum Source : int {
        LOCAL_FILE = 0,
        STREAMING = 1,
        PRE_DOWNLOADED = 2,
    };

    static constexpr int UNKNOWN_VIDEO_ID = -1;
    static const QString UNKNOWN_CODEC;
    static const QString UNKNOWN_SERVER_NAME;
    static const QByteArray DEFAULT_ENCRYPTION_KEY;

    VideoInformation();
    VideoInformation(const QUrl& videoUrl, const QUrl& hashFileUrl, int serverId,
                     const QString& serverName, double frameRate, const QString& codec,
                     int videoId, std::int64_t frameCount, std::int64_t bitRate,
                     std::int64_t fileSize, int saturation, const QByteArray& encryptionKey,
                     bool preDownloaded, int resolution);

    static VideoInformation createPartialVideoInformation(const QUrl& url);
    static VideoInformation createForLocalVideo(const QUrl& url, double frameRate,
                                                std::int64_t fileSize);
    static VideoInformation createForLocalVideoExtended(const QUrl& url, double frameRate,
                                                        const QString& codec,
                                                        std::int64_t frameCount,
                                                        std::int64_t fileSize);
    static VideoInformation createForWebVideo(int videoId, int resolution, const QString& codec,
                                              double frameRate, std::int64_t bitRate,
                                              std::int64_t fileSize, int saturation);

    VideoInformation withWebVideoData(const QUrl& videoUrl, int resolution,
                                      const QUrl& hashFileUrl, int serverId,
                                      const QString& serverName,
                                      const QByteArray& encryptionKey) const;
    VideoInformation toPreDownloaded() const;

    QUrl videoUrl() const { return m_videoUrl; }
    QUrl hashFileUrl() const { return m_hashFileUrl; }
    int serverId() const { return m_serverId; }
    QString serverName() const { return m_serverName; }
    QString codec() const { return m_codec; }
    int videoId() const { return m_videoId; }
    double frameRate() const { return m_frameRate; }
    std::int64_t frameCount() const { return m_frameCount; }
    std::int64_t bitRate() const { return m_bitRate; }
    std::int64_t fileSize() const { return m_fileSize; }
    int saturation() const { return m_saturation; }
    // Held in memory only; never written to disk or logs.
    QByteArray encryptionKey() const { return m_encryptionKey; }
    bool isPreDownloaded() const { return m_preDownloaded; }
    int resolution() const { return m_resolution; }

    Source source() const;
    bool isValid() const;

private:
    QUrl m_videoUrl;
    QUrl m_hashFileUrl;
    int m_serverId = 0;
    QString m_serverName;
    QString m_codec;
    int m_videoId = UNKNOWN_VIDEO_ID;
    double m_frameRate = 0.0;
    std::int64_t m_frameCount = -1;
    std::int64_t m_bitRate = 0;
    std::int64_t m_fileSize = 0;
    int m_saturation = 100;
    QByteArray m_encryptionKey;
    bool m_preDownloaded = false;
    int m_resolution = -1;
};

// Hash-file address, server, video id, size, key and the pre-downloaded flag
// are not compared: they describe where the same video is read from.
bool operator==(const VideoInformation& a, const VideoInformation& b);
inline bool operator!=(const VideoInformation& a, const VideoInformation& b) { return !(a == b); }



// The service's record of one ride video kept for riding offline.
class PreDownload
{
public:
    PreDownload() = default;
    PreDownload(int preDownloadId, int rlvId, const QString& rlvName, int videoFileId,
                bool shared, const QString& computerId);

    int preDownloadId() const { return m_preDownloadId; }
    int rlvId() const { return m_rlvId; }
    QString rlvName() const { return m_rlvName; }
    int videoFileId() const { return m_videoFileId; }
    bool shared() const { return m_shared; }
    QString computerId() const { return m_computerId; }

    bool isValid() const { return m_rlvId != -1; }

    QString pathToFiles(const QString& root) const;
    // The folder of a pre-downloaded video is named after its video file id.
    static QString pathToFiles(const QString& root, int videoFileId);

private:
    int m_preDownloadId = -1;
    int m_rlvId = -1;
    QString m_rlvName;
    int m_videoFileId = -1;
    bool m_shared = false;
    QString m_computerId;
};

// Region of the video download servers, stored and sent as its number.
enum class DownloadRegion : int {
    EUROPE = 1,
    NORTH_AMERICA = 2,
    AUSTRALIA_NZ = 3,
};

int convertDownloadRegionToInt(DownloadRegion region);
DownloadRegion convertDownloadRegionFromInt(int value);
QString downloadRegionName(DownloadRegion region);
QString downloadRegionCode(DownloadRegion region);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::VideoInformation)
Q_DECLARE_METATYPE(velomira::model::PreDownload)
Q_DECLARE_METATYPE(velomira::model::DownloadRegion)
