/*
 * Presents the encrypted segment files of one video folder as a single read-only stream of bytes.
 * open() checks the size and the two end segments and loads the stored digests; after that
 * readData() turns the stream position into a segment number and an offset, and has openSegment()
 * decrypt and check that file. One decrypted segment is held at a time and serves further reads
 * until another segment replaces it or close() drops it. The first read failure is announced
 * through readFailed, so that the listener can change to another source.
 */
#include "video/predownloadiodevice.h"

#include "util/logging.h"
#include "video/cryptfileiodevice.h"
#include "video/videosegmentfunctions.h"
#include "video/videosegmenthashchecker.h"

#include <QCryptographicHash>

#include <QDir>
#include <QFile>

#include <algorithm>

namespace velomira::video {

PreDownloadIODevice::PreDownloadIODevice(const QString& folder, const QString& videoFileName, const QByteArray& key,
                                         qint64 totalSize, QObject* parent)
    : PreDownloadSourceDevice(parent)
    , _folder(folder)
    , _videoFileName(videoFileName)
    , _key(key)
    , _totalSize(totalSize)
{
}

PreDownloadIODevice::~PreDownloadIODevice()
{
    // The segment device is created without a parent, so Qt does not delete it for us.
    delete _segmentDevice;
}

int PreDownloadIODevice::numberOfSegments() const
{
    // open() refuses a size whose count does not fit an int.
    return int(functions::numberOfSegments(kSegmentSize, _totalSize));
}

QString PreDownloadIODevice::segmentFilePath(int segmentNumber) const
{
    return QDir(_folder).absoluteFilePath(QStringLiteral("%1_%2.dat").arg(_videoFileName).arg(segmentNumber));
}

// Names the place a segment file belongs to. For folder "/videos/1234", file "ride.mp4" and
// segment 2 it gives "1234/ride.mp4" and 2. Only the last folder name counts, so moving the parent
// folder leaves the binding unchanged.
CryptFileIODevice::SegmentBinding PreDownloadIODevice::segmentBinding(const QString& folder,
                                                                     const QString& videoFileName, int segmentNumber)
{
    return {QDir(folder).dirName() + QLatin1Char('/') + videoFileName, segmentNumber};
}

bool PreDownloadIODevice::open(QIODeviceBase::OpenMode mode)
{
    if (!(mode & QIODevice::ReadOnly)) {
        setErrorString(QStringLiteral("PreDownloadIODevice is read-only"));
        return false;
    }
    // Must come before the first numberOfSegments() call, which narrows the count to int.
    if (_totalSize <= 0 || !functions::segmentCountFits(kSegmentSize, _totalSize)) {
        setErrorString(QStringLiteral("Video file size unknown; cannot open pre-download device"));
        qCWarning(lcVideo) << "PreDownloadIODevice: fileSize is 0 for" << _videoFileName;
        return false;
    }
    if (!QFile::exists(segmentFilePath(0))) {
        setErrorString(QStringLiteral("Pre-download segment 0 missing in %1").arg(_folder));
        qCWarning(lcVideo) << "PreDownloadIODevice: segment 0 missing in" << _folder;
        return false;
    }
    // Only the two ends are looked for here; a gap between them shows up when reading reaches it.
    // With a single segment the last one is segment 0, already checked above.
    const int segments = numberOfSegments();
    if (segments >= 2 && !QFile::exists(segmentFilePath(segments - 1))) {
        setErrorString(QStringLiteral("Pre-download segment %1 (last) missing in %2").arg(segments - 1).arg(_folder));
        qCWarning(lcVideo) << "PreDownloadIODevice: last segment" << segments - 1 << "missing in" << _folder;
        return false;
    }
    _hashes = readStoredSegmentHashes(_videoFileName, _folder, segments);
    qCInfo(lcVideo) << "PreDownloadIODevice: opened —"
                    << "dir" << _folder << "file" << _videoFileName << "totalSize" << _totalSize << "segments"
                    << segments;
    return QIODevice::open(mode);
}

void PreDownloadIODevice::close()
{
    delete _segmentDevice;
    // Cleared because the destructor deletes this pointer too, and openSegment() tests it before
    // reuse.
    _segmentDevice = nullptr;
    _currentSegment = -1;
    QIODevice::close();
}

// Fills the buffer across segment borders. With 1 MiB segments and a total of 2500000, a read of
// 1000000 bytes at 1500000 takes 597152 bytes from segment 1 at offset 451424, then 402848 from
// segment 2 at offset 0. Returns 0 at the end of the video and -1 when a failure left nothing to
// deliver.
qint64 PreDownloadIODevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    const qint64 start = pos();
    if (start >= _totalSize)
        return 0;
    qint64 count = 0;
    while (true) {
        const qint64 p = start + count;
        if (p >= _totalSize)
            return count;
        const int n = int(p / kSegmentSize);
        const qint64 o = p % kSegmentSize;
        if (!openSegment(n))
            break;
        // Reads that follow on from each other find the position already right and skip the seek.
        if (_segmentDevice->pos() != o && !_segmentDevice->seek(o)) {
            qCWarning(lcVideo) << "PreDownloadIODevice: seek to offset" << o << "in segment" << n << "failed";
            // A segment that cannot be sought did not decrypt: without a report
            // the player would wait on it for ever instead of streaming.
            signalReadFailedOnce(n, QStringLiteral("segment %1 read returned no data (corrupt/undecryptable cache)")
                                        .arg(n));
            break;
        }
        // The smallest of three limits: room left in the buffer, bytes left in this segment, bytes
        // left in the video.
        const qint64 wanted = std::min({maxSize - count, kSegmentSize - o, _totalSize - p});
        const qint64 got = _segmentDevice->read(data + count, wanted);
        if (got <= 0) {
            if (!_readFailedSignalled)
                qCWarning(lcVideo).nospace()
                    << "PreDownloadIODevice: in-bounds read of segment " << n << " (offset " << o << ", wanted "
                    << wanted << " bytes) returned " << got
                    << " — the cached segment is unreadable (bad decrypt / corrupt / truncated).";
            signalReadFailedOnce(n, QStringLiteral("segment %1 read returned no data (corrupt/undecryptable cache)")
                                        .arg(n));
            break;
        }
        count += got;
        if (count >= maxSize)
            return count;
    }
    // Bytes gathered before a failure are still delivered; the next read then starts at the
    // failing segment and gets -1.
    return count >= 1 ? count : -1;
}

qint64 PreDownloadIODevice::writeData(const char*, qint64)
{
    return -1;
}

QString PreDownloadIODevice::expectedHash(int segmentNumber) const
{
    // An empty result means no digest is known, which also covers a list shorter than the segment
    // count.
    return segmentNumber < int(_hashes.size()) ? _hashes[size_t(segmentNumber)] : QString();
}

bool PreDownloadIODevice::segmentVerifies(int segmentNumber, const QByteArray& content) const
{
    // The exact size is required even without a digest; the last segment may be shorter than the
    // others.
    if (content.size() != functions::segmentSize(segmentNumber, kSegmentSize, _totalSize))
        return false;
    const QString expected = expectedHash(segmentNumber);
    // toHex() gives lower-case digits and the comparison is case-sensitive, so the stored digest
    // must be lower case too.
    return expected.isEmpty()
        || QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()) == expected;
}

// Makes the given segment the current one. The new device replaces the old only after it has
// passed; on failure it is deleted here and the previous segment stays current.
bool PreDownloadIODevice::openSegment(int segmentNumber)
{
    if (segmentNumber == _currentSegment && _segmentDevice && _segmentDevice->isOpen())
        return true;
    const QString path = segmentFilePath(segmentNumber);
    auto* device = new CryptFileIODevice(path, _key, segmentBinding(_folder, _videoFileName, segmentNumber));
    // A video kept from before files were bound to their place still plays
    // where the folder's hash document vouches for each segment.
    device->acceptFirstFormatWithDigest(expectedHash(segmentNumber));
    // A file that did not decrypt at all reads as no data below.
    const bool opened = device->open(QIODevice::ReadOnly);
    // Empty content skips this check on purpose: the device becomes current, and readData()
    // reports the failure when it gets no bytes.
    if (opened && !device->content().isEmpty() && !segmentVerifies(segmentNumber, device->content())) {
        qCWarning(lcVideo).nospace() << "PreDownloadIODevice: segment " << segmentNumber << " \"" << path
                                     << "\" is damaged or not this video's -- it is not played";
        signalReadFailedOnce(segmentNumber,
                             QStringLiteral("segment %1 failed its check (damaged or misplaced)").arg(segmentNumber));
        delete device;
        return false;
    }
    if (opened) {
        delete _segmentDevice;
        _segmentDevice = device;
        _currentSegment = segmentNumber;
        return true;
    }
    qCWarning(lcVideo).nospace() << "PreDownloadIODevice: cannot open/decrypt segment " << segmentNumber << " \""
                                 << path
                                 << "\" -- the cached file is unreadable (corrupt, truncated or evicted by a cloud "
                                    "storage service); the crypto layer's preceding bad-decrypt warning gives the "
                                    "low-level reason";
    signalReadFailedOnce(segmentNumber, QStringLiteral("segment %1 could not be opened").arg(segmentNumber));
    delete device;
    return false;
}

void PreDownloadIODevice::signalReadFailedOnce(int segmentNumber, const QString& reason)
{
    if (_readFailedSignalled)
        return;
    // Set before the emit, so a slot that reads again straight away cannot trigger a second
    // signal.
    _readFailedSignalled = true;
    qCWarning(lcVideo) << "PreDownloadIODevice: signalling readFailed so VideoPlayer can fall back"
                       << "to streaming (P1a). segment=" << segmentNumber << "reason:" << reason;
    emit readFailed(segmentNumber, reason);
}

} // namespace velomira::video
