/*
 * Builds the value objects for a video and for its pre-downloaded files, and looks up the name and
 * code of a download region. Factories fill part of a default object, and later steps return
 * changed copies, so no method here alters an object it is called on. A web video starts with its
 * catalogue data, gets address, server and key through withWebVideoData, and may then be marked by
 * toPreDownloaded. source() and isValid() work out their answers from the stored fields on each
 * call.
 */
#include "model/videoinformation.h"

#include <QHash>

namespace velomira::model {

const QString VideoInformation::UNKNOWN_CODEC = QStringLiteral("UNKNOWN_CODEC");
const QString VideoInformation::UNKNOWN_SERVER_NAME = QString(QLatin1String(""));
const QByteArray VideoInformation::DEFAULT_ENCRYPTION_KEY = QByteArray();

// The numeric fields come from the initialisers in the class: video id, frame count and resolution
// start at -1, saturation at 100. The factories below begin with this state, so a field they leave
// alone keeps its default value.
VideoInformation::VideoInformation()
    : m_serverName(UNKNOWN_SERVER_NAME),
      m_codec(UNKNOWN_CODEC),
      m_encryptionKey(DEFAULT_ENCRYPTION_KEY)
{
}

// The initialisers follow the order in which the members are declared, which differs from the
// order of the parameters. Several neighbouring parameters are plain integers that convert into
// each other silently, so swapped arguments still compile.
VideoInformation::VideoInformation(const QUrl& videoUrl, const QUrl& hashFileUrl, int serverId,
                                   const QString& serverName, double frameRate,
                                   const QString& codec, int videoId, std::int64_t frameCount,
                                   std::int64_t bitRate, std::int64_t fileSize, int saturation,
                                   const QByteArray& encryptionKey, bool preDownloaded,
                                   int resolution)
    : m_videoUrl(videoUrl),
      m_hashFileUrl(hashFileUrl),
      m_serverId(serverId),
      m_serverName(serverName),
      m_codec(codec),
      m_videoId(videoId),
      m_frameRate(frameRate),
      m_frameCount(frameCount),
      m_bitRate(bitRate),
      m_fileSize(fileSize),
      m_saturation(saturation),
      m_encryptionKey(encryptionKey),
      m_preDownloaded(preDownloaded),
      m_resolution(resolution)
{
}

VideoInformation VideoInformation::createPartialVideoInformation(const QUrl& url)
{
    VideoInformation info;
    // Frame rate stays 0.0 and the video id unknown; a non-empty address alone makes the object
    // valid.
    info.m_videoUrl = url;
    return info;
}

VideoInformation VideoInformation::createForLocalVideo(const QUrl& url, double frameRate,
                                                       std::int64_t fileSize)
{
    // The frame count of -1 equals the class default, so a caller can't tell it from one that was
    // never set.
    return createForLocalVideoExtended(url, frameRate, UNKNOWN_CODEC, -1, fileSize);
}

VideoInformation VideoInformation::createForLocalVideoExtended(const QUrl& url, double frameRate,
                                                               const QString& codec,
                                                               std::int64_t frameCount,
                                                               std::int64_t fileSize)
{
    VideoInformation info;
    info.m_videoUrl = url;
    info.m_frameRate = frameRate;
    info.m_codec = codec;
    info.m_frameCount = frameCount;
    info.m_fileSize = fileSize;
    return info;
}

VideoInformation VideoInformation::createForWebVideo(int videoId, int resolution,
                                                     const QString& codec, double frameRate,
                                                     std::int64_t bitRate, std::int64_t fileSize,
                                                     int saturation)
{
    // There is no address yet, so the object is valid only through its video id. Until an address
    // is supplied, source() answers STREAMING.
    VideoInformation info;
    info.m_videoId = videoId;
    info.m_resolution = resolution;
    info.m_codec = codec;
    info.m_frameRate = frameRate;
    info.m_bitRate = bitRate;
    info.m_fileSize = fileSize;
    info.m_saturation = saturation;
    return info;
}

VideoInformation VideoInformation::withWebVideoData(const QUrl& videoUrl, int resolution,
                                                    const QUrl& hashFileUrl, int serverId,
                                                    const QString& serverName,
                                                    const QByteArray& encryptionKey) const
{
    // Starting from a copy carries over video id, codec, frame rate, bit rate, file size and
    // saturation. The resolution is replaced along with the address.
    VideoInformation info = *this;
    info.m_videoUrl = videoUrl;
    info.m_resolution = resolution;
    info.m_hashFileUrl = hashFileUrl;
    info.m_serverId = serverId;
    info.m_serverName = serverName;
    info.m_encryptionKey = encryptionKey;
    // A copy of a pre-downloaded video would otherwise still report PRE_DOWNLOADED for its new
    // address. toPreDownloaded must therefore come after this method, since the mark is lost when
    // it comes before.
    info.m_preDownloaded = false;
    return info;
}

VideoInformation VideoInformation::toPreDownloaded() const
{
    VideoInformation info = *this;
    info.m_preDownloaded = true;
    return info;
}

VideoInformation::Source VideoInformation::source() const
{
    // The address is tested before the flag, so a file: address gives LOCAL_FILE even when the
    // video is marked as pre-downloaded.
    if (m_videoUrl.isLocalFile())
        return LOCAL_FILE;
    return m_preDownloaded ? PRE_DOWNLOADED : STREAMING;
}

bool VideoInformation::isValid() const
{
    // One of the two is enough: a catalogue video with id 7 is valid without an address, a local
    // file with id -1 through its address.
    return !m_videoUrl.isEmpty() || m_videoId != UNKNOWN_VIDEO_ID;
}

bool operator==(const VideoInformation& a, const VideoInformation& b)
{
    // Frame rates are compared exactly. The result of toPreDownloaded() equals the object it was
    // made from, although source() may differ.
    return a.videoUrl() == b.videoUrl() && a.frameRate() == b.frameRate()
        && a.codec() == b.codec() && a.frameCount() == b.frameCount()
        && a.resolution() == b.resolution() && a.bitRate() == b.bitRate()
        && a.saturation() == b.saturation();
}


PreDownload::PreDownload(int preDownloadId, int rlvId, const QString& rlvName, int videoFileId,
                         bool shared, const QString& computerId)
    : m_preDownloadId(preDownloadId),
      m_rlvId(rlvId),
      m_rlvName(rlvName),
      m_videoFileId(videoFileId),
      m_shared(shared),
      m_computerId(computerId)
{
}

QString PreDownload::pathToFiles(const QString& root) const
{
    return pathToFiles(root, m_videoFileId);
}

QString PreDownload::pathToFiles(const QString& root, int videoFileId)
{
    // Root "/videos" and id 42 give "/videos/42". The root is used as it stands, so one ending in
    // a slash gives two slashes in a row.
    return root + QLatin1Char('/') + QString::number(videoFileId);
}

namespace {

const QHash<DownloadRegion, QString>& regionNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // usable and start-up order plays no part.
    static const QHash<DownloadRegion, QString> names = {
        {DownloadRegion::EUROPE, QStringLiteral("Europe")},
        {DownloadRegion::NORTH_AMERICA, QStringLiteral("North America")},
        {DownloadRegion::AUSTRALIA_NZ, QStringLiteral("Australia/NZ")},
    };
    return names;
}

const QHash<DownloadRegion, QString>& regionCodes()
{
    static const QHash<DownloadRegion, QString> codes = {
        {DownloadRegion::EUROPE, QStringLiteral("eu")},
        {DownloadRegion::NORTH_AMERICA, QStringLiteral("us")},
        {DownloadRegion::AUSTRALIA_NZ, QStringLiteral("au")},
    };
    return codes;
}

} // namespace

int convertDownloadRegionToInt(DownloadRegion region)
{
    return static_cast<int>(region);
}

DownloadRegion convertDownloadRegionFromInt(int value)
{
    // The number isn't checked against the known regions. A value such as 7 is kept, converts back
    // to 7, and gets the name "Unknown" and the code "eu" from the lookups below.
    return static_cast<DownloadRegion>(value);
}

QString downloadRegionName(DownloadRegion region)
{
    return regionNames().value(region, QStringLiteral("Unknown"));
}

QString downloadRegionCode(DownloadRegion region)
{
    // Servers of an unknown region are looked for in Europe.
    return regionCodes().value(region, QStringLiteral("eu"));
}

} // namespace velomira::model
