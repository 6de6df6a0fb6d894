/*
 * Sets up the fake services for a whole-video download, and writes and reads segment files through
 * the same device class as the downloader's files. A successful start must come before reset,
 * which needs its TLS identity, and reset before anything that uses the folder. The segment
 * helpers take names and bindings from the video classes and share one fixed key, so a test and
 * the code under test mean the same file.
 */
#include "tests/support/video/predownloadfixture.h"

#include "config/velomirasettings.h"
#include "model/profile.h"
#include "video/cryptfileiodevice.h"
#include "video/predownloader.h"
#include "video/predownloadiodevice.h"

#include <QDir>
#include <QSslConfiguration>

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::test {

const QByteArray& PreDownloadFixture::key()
{
    // The key the fake video service hands out with its own video information.
    static const QByteArray bytes("0123456789abcdef0123456789abcdef");
    return bytes;
}

// The step of 13 alone would repeat every 256 bytes; i / 5003 shifts the pattern so that segments
// differ. With seed 0, byte 0 is 0, while byte 1048576, the start of the second 1 MiB segment, is
// 209. Seeds 0 to 255 differ from each other at every position.
QByteArray patternedBytes(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 5003 + seed * 101) & 0xff);
    return bytes;
}

bool PreDownloadFixture::start()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_tlsFolder = std::make_unique<QTemporaryDir>();
    m_tls = FakeTlsIdentity::create(m_tlsFolder->path());
    if (!m_tls || !web.startService())
        return false;
    // The default configuration belongs to the whole process, so https requests without a
    // configuration of their own also accept certificates issued by the fake authority.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(m_tls->caCertificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    web.makeClient();
    network = std::make_unique<velomira::network::NetworkAccessManager>();
    return true;
}

void PreDownloadFixture::reset(qint64 videoBytes)
{
    reset(patternedBytes(videoBytes));
}

void PreDownloadFixture::reset(const QByteArray& content)
{
    // The video is replaced first, because the answer set below is made from the new one. That
    // answer is also set after the defaults are restored, so that it stands.
    video = std::make_unique<FakeVideoService>(content, *m_tls);
    m_folder = std::make_unique<QTemporaryDir>();
    web.service().restoreAnswers();
    web.service().clearRequests();
    web.service().setBody(QStringLiteral("retrieveVideoFilesForVideo"), video->videoFileAnswer(key()));
    web.settings().preDownloadSettings().setDownloadFolder(m_folder->path());
}

RealLifeVideo PreDownloadFixture::ride(int rideId, const QString& name, int videoFileId, qint64 fileSize) const
{
    const std::vector<ProfileEntry> entries{ProfileEntry(0.0, 0.0, 100.0), ProfileEntry(1000.0, 0.0, 100.0)};
    const RealLifeVideoDetails details(rideId, "control.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    // An explicit size of 0 is kept. With the default of -1 and no video yet, the size becomes 0.
    if (fileSize < 0)
        fileSize = video ? video->content.size() : 0;
    const VideoInformation file =
        VideoInformation::createForWebVideo(videoFileId, 240, QStringLiteral("H264"), 30.0, 1000000, fileSize, 100);
    return RealLifeVideo(details, {file}, {}, {velomira::model::DistanceMappingEntry(0.0, 0, 0.3)},
                         Profile(ProfileType::SLOPE, entries), {}, {}, {});
}

QString PreDownloadFixture::videoFolder(int videoFileId) const
{
    return QDir(downloadFolder()).filePath(QString::number(videoFileId));
}

QString PreDownloadFixture::segmentPath(int segment, int videoFileId) const
{
    return QDir(videoFolder(videoFileId))
        .filePath(velomira::video::PreDownloader::segmentFileName("video.mp4", segment));
}

velomira::video::CryptFileIODevice::SegmentBinding PreDownloadFixture::binding(int segment, int videoFileId) const
{
    return velomira::video::PreDownloadIODevice::segmentBinding(videoFolder(videoFileId), QStringLiteral("video.mp4"),
                                                                segment);
}

void PreDownloadFixture::writeSegment(int segment, const QByteArray& bytes) const
{
    // Opening a file for writing does not create missing folders. Path and binding take the same
    // segment number and the default video file id, just as readSegment does.
    QDir().mkpath(videoFolder());
    velomira::video::CryptFileIODevice file(segmentPath(segment), key(), binding(segment));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
}

QByteArray PreDownloadFixture::readSegment(int segment) const
{
    velomira::video::CryptFileIODevice file(segmentPath(segment), key(), binding(segment));
    // An empty result can mean a file that did not open or one without content; the caller cannot
    // tell them apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PreDownloadFixture::segmentFilesOnDisk() const
{
    // A folder that does not exist yet counts as 0 files.
    return int(QDir(videoFolder()).entryList({QStringLiteral("*.dat")}, QDir::Files).size());
}

} // namespace velomira::test
