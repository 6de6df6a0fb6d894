/*
 * Asks a server for parts of a video with HTTP range requests and checks what comes back. A
 * one-byte probe yields the file's size, segment count and entity tag; segment requests then use
 * that size to judge whether an answer is the range they asked for. A segment reply watches for
 * stalls while it runs and measures its speed on success. Its range check and its speed both count
 * unread bytes, so they have to come before the data is taken out.
 */
#include "video/videosegmentdownloader.h"

#include "network/networkaccessmanager.h"
#include "util/logging.h"
#include "video/videosegmentfunctions.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace velomira::video {

namespace {

// Uses the next free attribute, as QNetworkRequest::User itself carries the segment number.
// onSuccess() reads the time back from the request.
constexpr auto kSendTimeAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

QString downloadUrlWithoutQuery(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

VideoSegmentDownloader::VideoSegmentDownloader(velomira::network::NetworkAccessManager& manager, QObject* parent)
    : QObject(parent), _manager(manager)
{
}

VideoSegmentDownloadReply* VideoSegmentDownloader::downloadSegment(const QUrl& videoUrl, int segmentNumber,
                                                                   qint64 fileSize)
{
    QNetworkRequest request(videoUrl);
    request.setAttribute(QNetworkRequest::User, segmentNumber);
    request.setAttribute(kSendTimeAttribute, QDateTime::currentMSecsSinceEpoch());
    // Widened before multiplying: with 1 MiB segments an int would overflow from segment 2048 on.
    // The end of a range is inclusive, so segment 2 asks for bytes 2097152-3145727. For the last
    // segment the range may pass the file's end, and the server then sends the shorter rest.
    const qint64 first = qint64(segmentNumber) * segmentSizeInBytes();
    const qint64 last = first + segmentSizeInBytes() - 1;
    request.setRawHeader("Range", "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(last));
    // No time-out of its own: the reply gives up when the transfer stalls, and
    // the manager's policy deadline grows with the bytes a slow link still moves.
    auto* reply = new VideoSegmentDownloadReply(videoUrl, segmentNumber, first, last, fileSize, _stallTimeout,
                                                _manager.get(request, 0));
    // The downloader becomes the parent, so a reply still around is deleted with it.
    reply->setParent(this);
    return reply;
}

RemoteVideoInformationReply* VideoSegmentDownloader::downloadRemoteVideoInformation(const QUrl& videoUrl)
{
    QNetworkRequest request(videoUrl);
    // One byte is enough, because a partial answer's Content-Range also names the full size, as in
    // "bytes 0-0/734003200".
    request.setRawHeader("Range", "bytes=0-0");
    auto* reply = new RemoteVideoInformationReply(videoUrl, _manager.get(request, 0));
    reply->setParent(this);
    return reply;
}

VideoSegmentDownloadReply::VideoSegmentDownloadReply(const QUrl& videoUrl, int segmentNumber, qint64 firstByte,
                                                     qint64 lastByte, qint64 fileSize,
                                                     std::chrono::milliseconds stallTimeout, QNetworkReply* reply)
    : NetworkReply(reply)
    , _videoUrl(videoUrl)
    , _segmentNumber(segmentNumber)
    , _firstByte(firstByte)
    , _lastByte(lastByte)
    , _fileSize(fileSize)
{
    // Without a network reply there is nothing to watch; errorOccured() then reports true.
    if (!reply)
        return;
    _stallTimer.setSingleShot(true);
    _stallTimer.setInterval(stallTimeout);
    connect(&_stallTimer, &QTimer::timeout, this, [this] {
        // this-> is needed because the constructor's parameter has the same name as the method.
        // abort() makes the request finish with an error, so a stall ends like any other failed
        // download.
        if (auto* r = this->reply(); r && r->isRunning()) {
            qCWarning(lcVideo) << "Segment" << _segmentNumber << "of" << downloadUrlWithoutQuery(_videoUrl) << "moved no data for"
                               << _stallTimer.interval() << "ms -- giving up on this request";
            r->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Each sign of progress restarts the interval, so the timer limits silence, not total
        // time: a slow link that keeps moving data is not cut off.
        _stallTimer.start();
        emit bytesReceived(received);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { _stallTimer.start(); });
    connect(reply, &QNetworkReply::finished, &_stallTimer, &QTimer::stop);
    // Started at once, so a server that never answers at all is caught too.
    _stallTimer.start();
}

bool VideoSegmentDownloadReply::errorOccured() const
{
    auto* r = const_cast<VideoSegmentDownloadReply*>(this)->reply();
    return !r || r->error() != QNetworkReply::NoError || !statusOk();
}

// Call this before readAllBytes(): it compares the bytes still unread with the length the header
// states, and after reading they no longer match.
bool VideoSegmentDownloadReply::answersRequestedRange() const
{
    auto* r = const_cast<VideoSegmentDownloadReply*>(this)->reply();
    if (!r || statusCode() != 206)
        return false;
    static const QRegularExpression pattern(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto match = pattern.match(QString::fromLatin1(r->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return false;
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    bool sized = false;
    // A size given as "*" does not convert and leaves sized false, so it is not mistaken for a
    // real size of 0.
    const qint64 size = match.captured(3).toLongLong(&sized);
    if (first != _firstByte || last < first || r->bytesAvailable() != last - first + 1)
        return false;
    // The range asked, or the part of it up to the file's end. An answer
    // that names its own end as the file's ("bytes 0-0/1") would otherwise
    // pass for a last segment: where the probe gave the size, the end is the
    // one the segment has in a file of that size, and the size named is that.
    if (_fileSize > 0)
        return sized && size == _fileSize && last == std::min(_lastByte, _fileSize - 1);
    // With no size known beforehand, a full range passes even if the total is "*", while a shorter
    // one passes only if it ends at the stated end of the file. In a file of 2621440 bytes,
    // segment 2 may thus end at 2621439.
    return last == _lastByte || (sized && last < _lastByte && last == size - 1);
}

// Takes the data out of the reply, so a second call finds nothing left. A failed download gives an
// empty array.
QByteArray VideoSegmentDownloadReply::readAllBytes()
{
    if (errorOccured()) {
        qCWarning(lcVideo) << "bytes() called when error in download";
        return {};
    }
    // A segment stays in the read-ahead window for minutes: it is read at
    // its size, as readAll() on a network reply grows its buffer in steps and
    // keeps up to twice the bytes it holds.
    QNetworkReply* r = reply();
    if (!r)
        return {};
    QByteArray bytes = r->read(r->bytesAvailable());
    // Picks up what the first read did not deliver; squeeze() then releases any spare capacity
    // this may have added.
    if (!r->atEnd())
        bytes += r->readAll();
    bytes.squeeze();
    return bytes;
}

void VideoSegmentDownloadReply::onSuccess()
{
    NetworkReply::onSuccess();
    auto* r = reply();
    if (!r)
        return;
    const qint64 sent = r->request().attribute(kSendTimeAttribute).toLongLong();
    // At least 1 ms, which prevents a division by zero and covers a system clock set back during
    // the download.
    const qint64 elapsed = qMax<qint64>(1, QDateTime::currentMSecsSinceEpoch() - sent);
    // Bytes divided by 128 are units of 1024 bits: 1048576 bytes in 2000 ms give 8192 / 2 = 4096.
    // The time runs from the creation of the request, so waiting for the server lowers the figure.
    _kbPerSecond = int(double(r->bytesAvailable() / 128) / (double(elapsed) * 0.001));
}

RemoteVideoInformationReply::RemoteVideoInformationReply(const QUrl& videoUrl, QNetworkReply* reply)
    : NetworkReply(reply), _videoUrl(videoUrl)
{
}

// Returns 0 for a missing header, a total of "*" or a number too large for 64 bits; onSuccess()
// treats 0 as size unknown.
qint64 RemoteVideoInformationReply::parseContentRangeHeader(const QString& header) const
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s\\d+-\\d+\\/(\\d+)$"));
    const auto match = pattern.match(header);
    if (!match.hasMatch()) {
        qCWarning(lcVideo, "Unable to parse content range header from server: %s", qPrintable(header));
        return 0;
    }
    bool ok = false;
    const qint64 size = match.captured(1).toLongLong(&ok);
    return ok ? size : 0;
}

void RemoteVideoInformationReply::onSuccess()
{
    auto* r = reply();
    if (!r)
        return;
    const QString header = QString::fromUtf8(r->rawHeader("Content-Range"));
    const qint64 size = parseContentRangeHeader(header);
    // The count has to fit the int it is stored in below. The 1048576 here must agree with the
    // segment size downloadSegment() uses, or count and ranges would describe different segments.
    if (size < 1 || !functions::segmentCountFits(1048576, size)) {
        qCWarning(lcVideo, "Remote video size could not be determined for %s (Content-Range: '%s')",
                  qPrintable(downloadUrlWithoutQuery(_videoUrl)), qPrintable(header));
        _information.size = 0;
        _information.numberOfSegments = 0;
        return;
    }
    // Set only on this path, after the size has passed the check, so a failed probe does not mark
    // the information valid.
    _information.valid = true;
    _information.size = size;
    _information.numberOfSegments = int(functions::numberOfSegments(1048576, size));
    _information.entityTag = QString::fromUtf8(r->rawHeader("ETag"));
}

} // namespace velomira::video
