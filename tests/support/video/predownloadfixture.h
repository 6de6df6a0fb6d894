#pragma once

#include "model/reallifevideo.h"
#include "network/networkaccessmanager.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/fakevideoservice.h"
#include "tests/support/web/webclientfixture.h"
#include "video/cryptfileiodevice.h"
#include "video/predownloadlookup.h"

#include <QTemporaryDir>

#include <memory>

namespace velomira::test {

// What a whole-video download needs: the fake web service (answering the
// video file request with the fake video server's https address and a key),
// the fake video server over TLS trusted by the process, a web client,
// an access manager and a download folder of its own. Make one in
// initTestCase; call reset() in init for a fresh folder, video and answers.
class PreDownloadFixture
{
public:
    static constexpr int kVideoFileId = 4242;
    static const QByteArray& key();

    // False when the service or the TLS identity cannot be made.
    bool start();
    // A new video of that many bytes, an empty download folder, the default answers.
    void reset(qint64 videoBytes);
    void reset(const QByteArray& videoContent);

    // A web ride with one video file (kVideoFileId) of the video's size.
    // A file size below 0 stands for the video's size.
    velomira::model::RealLifeVideo ride(int rideId = 31, const QString& name = QStringLiteral("Col <b>&</b> Lake"),
                                        int videoFileId = kVideoFileId, qint64 fileSize = -1) const;
    QString downloadFolder() const { return m_folder->path(); }
    QString videoFolder(int videoFileId = kVideoFileId) const;
    // The segment file of the video as the downloader names it.
    QString segmentPath(int segment, int videoFileId = kVideoFileId) const;
    // Where the downloader binds a segment file of the video.
    velomira::video::CryptFileIODevice::SegmentBinding binding(int segment, int videoFileId = kVideoFileId) const;
    // Writes segment files as the downloader would (other numbers, other content allowed).
    void writeSegment(int segment, const QByteArray& bytes) const;
    // The decrypted content of a segment file, empty when it does not read.
    QByteArray readSegment(int segment) const;
    int segmentFilesOnDisk() const;

    WebClientFixture web;
    std::unique_ptr<FakeVideoService> video;
    std::unique_ptr<velomira::network::NetworkAccessManager> network;

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_tlsFolder;
    std::optional<FakeTlsIdentity> m_tls;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// No pre-downloads at all: every video file is chosen by the settings.
class NoPreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo&) const override
    {
        return {};
    }
    bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo&) const override { return false; }
    bool isDownloadComplete(const velomira::model::RealLifeVideo&) const override { return false; }
};

// Bytes of a recognisable pattern, different for each seed.
QByteArray patternedBytes(qint64 size, int seed = 0);

} // namespace velomira::test
