/*
 * Downloads a video's JSON list of segment digests, keeps it in memory for lookup by segment
 * number and, when given a directory, stores the received bytes there. downloadSegmentHashes()
 * starts a round of attempts; the outcome of an attempt goes to finishOrRetry(), which ends the
 * round or schedules another try. segmentHashesDownloaded() also follows a round that failed, so a
 * listener has to look at hashes() to learn the result. A generation number ties replies and
 * timers to their round. The free functions read stored documents without a checker object.
 */
#include "video/videosegmenthashchecker.h"

#include "network/networkaccessmanager.h"
#include "util/diskspace.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "video/cachefilenames.h"
#include "video/videosegmentfunctions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace velomira::video {

namespace {

QString hashUrlWithoutQuery(const QUrl& url)
{
    // Queries and user info can carry credentials, so both are dropped before an address goes into
    // a log line or an error report.
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

// On failure the caller's list stays as it was, since it is cleared only after the document has
// proved to be a JSON object.
bool parseHashDocument(const QByteArray& document, std::vector<QString>& hashes, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonArray array = json.object().value(QStringLiteral("hashes")).toArray();
    hashes.clear();
    hashes.reserve(size_t(array.size()));
    // An entry that is not a string becomes an empty one instead of being skipped. Skipping it
    // would shift the later digests to the wrong segment numbers.
    for (const QJsonValue& value : array)
        hashes.push_back(value.toString());
    return true;
}

StoredVideoMetadata readStoredVideoMetadata(const QByteArray& record, qint64 segmentSize)
{
    StoredVideoMetadata stored;
    if (!parseHashDocument(record, stored.hashes))
        return stored;
    const QJsonObject object = QJsonDocument::fromJson(record).object();
    stored.size = object.value(QStringLiteral("size")).toInteger(0);
    stored.entityTag = object.value(QStringLiteral("etag")).toString();
    // A size that reads as 0 fails this check whatever the number of digests. With 1048576-byte
    // segments, a size of 2500000 needs exactly three.
    stored.usable = functions::hashCountMatches(qint64(stored.hashes.size()), segmentSize, stored.size);
    return stored;
}

std::vector<QString> readStoredSegmentHashes(const QString& videoFileName, const QString& directory,
                                             qint64 segmentCount)
{
    // A document is a few kilobytes per gigabyte of video.
    constexpr qint64 maxStoredDocumentBytes = 8 * 1024 * 1024;
    QFile stored(VideoSegmentHashChecker::jsonHashFilePath(videoFileName, directory));
    // Having no stored copy is an ordinary case and returns without the warning given below for a
    // copy that exists but cannot be used.
    if (!stored.exists())
        return {};
    std::vector<QString> hashes;
    // The order matters: the size is tested before readAll(), so an oversized file is never loaded
    // into memory, and the digests can be counted only once they are parsed.
    if (stored.size() <= maxStoredDocumentBytes && stored.open(QIODevice::ReadOnly)
        && parseHashDocument(stored.readAll(), hashes) && qint64(hashes.size()) == segmentCount)
        return hashes;
    // A document for another size cannot tell this file's segments apart.
    qCWarning(lcVideo) << "The stored hash document" << stored.fileName() << "does not fit a video of" << segmentCount
                       << "segments -- not used";
    return {};
}

VideoSegmentHashChecker::VideoSegmentHashChecker(velomira::network::NetworkAccessManager& manager, QObject* parent)
    : QObject(parent), _manager(manager)
{
}

QString VideoSegmentHashChecker::expectedHash(int segmentNumber) const
{
    if (segmentNumber < 0 || size_t(segmentNumber) >= _hashes.size())
        return {};
    return _hashes[size_t(segmentNumber)];
}

bool VideoSegmentHashChecker::loadSegmentHashes(const QByteArray& document)
{
    std::vector<QString> hashes;
    // Parsed into a local list so that a bad or empty document leaves the digests already held in
    // place.
    if (!parseHashDocument(document, hashes) || hashes.empty())
        return false;
    _hashes = std::move(hashes);
    return true;
}

void VideoSegmentHashChecker::clear()
{
    // The generation stays the same, so a download under way is not cancelled and fills the list
    // again if it succeeds.
    _hashes.clear();
}

void VideoSegmentHashChecker::downloadSegmentHashes(QUrl videoUrl, QUrl hashesUrl, QString jsonHashPath)
{
    _hashes.clear();
    _attempts = 0;
    _failureReason = QString();
    // Must precede the fetch, which captures the new value. Replies of the previous round are not
    // aborted; they run to their end and are then dropped.
    ++_generation;
    fetchSegmentHashes(videoUrl, hashesUrl, jsonHashPath);
}

void VideoSegmentHashChecker::fetchSegmentHashes(const QUrl& videoUrl, const QUrl& hashesUrl,
                                                 const QString& jsonHashPath)
{
    ++_attempts;
    qCDebug(lcVideo) << "Download hashes for video from" << hashUrlWithoutQuery(hashesUrl);
    QNetworkRequest request(hashesUrl);
    QNetworkReply* reply = _manager.get(request, 0);
    const int generation = _generation;
    // Shared by the two handlers below. Deleting the reply after finished() also emits
    // destroyed(), which without this flag would count as a second outcome and could start an
    // extra attempt.
    auto settled = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        if (*settled)
            return;
        *settled = true;
        // Placed before the generation check so that a reply of an earlier round is freed too. The
        // deletion is deferred, so the reply can still be read below.
        reply->deleteLater();
        if (generation != _generation)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status code no HTTP answer came in, so the reason is taken from the transport
        // error.
        if (!status.isValid()) {
            _failureReason = QStringLiteral("network error: %1").arg(reply->errorString());
            qCDebug(lcVideo) << "Video hashes download error"
                             << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        } else if (status.toInt() == 200) {
            const QByteArray body = reply->readAll();
            // A transfer can break off after its 200 status has arrived, so the status alone does
            // not prove the body complete.
            if (reply->error() == QNetworkReply::NoError && !body.isEmpty()) {
                // The document is stored only after it has parsed, so an unreadable answer does
                // not overwrite an earlier copy on disk.
                if (handleHashDocument(body, videoUrl))
                    storeJsonHashFile(body, videoUrl.fileName(QUrl::FullyDecoded), jsonHashPath);
                else
                    _failureReason = QStringLiteral("the hash file did not parse (%1 bytes)").arg(body.size());
            } else {
                _failureReason = reply->error() != QNetworkReply::NoError
                    ? QStringLiteral("HTTP 200 but the transfer did not finish (%1 bytes): %2")
                          .arg(body.size())
                          .arg(reply->errorString())
                    : QStringLiteral("HTTP 200 with an empty body");
                qCWarning(lcVideo).noquote() << "VideoSegmentHashChecker: " + _failureReason + " for "
                        + hashUrlWithoutQuery(hashesUrl);
            }
        } else {
            _failureReason = QStringLiteral("HTTP %1").arg(status.toInt());
            qCWarning(lcVideo, "Error downloading hashes for video %s, error was %d",
                      qPrintable(hashUrlWithoutQuery(videoUrl)), status.toInt());
        }
        finishOrRetry(videoUrl, hashesUrl, jsonHashPath);
    });
    // Covers a reply deleted before it finished, which would otherwise leave the round without an
    // end. The handler must not use the reply: its QNetworkReply part is already gone when
    // destroyed() is emitted.
    connect(reply, &QObject::destroyed, this, [=, this] {
        if (*settled)
            return;
        *settled = true;
        if (generation != _generation)
            return;
        _failureReason = QStringLiteral("reply destroyed before finishing (QNAM recreated mid-flight)");
        qCWarning(lcVideo) << "VideoSegmentHashChecker: hash reply destroyed before finishing for"
                           << hashUrlWithoutQuery(videoUrl);
        finishOrRetry(videoUrl, hashesUrl, jsonHashPath);
    });
}

void VideoSegmentHashChecker::finishOrRetry(const QUrl& videoUrl, const QUrl& hashesUrl, const QString& jsonHashPath)
{
    // Success is judged by the list alone. With kMaxAttempts at 3, a failed first and second
    // attempt are each followed by a retry, and a failed third ends the round.
    if (!_hashes.empty() || _attempts >= kMaxAttempts) {
        warnIfNoHashes(videoUrl);
        emit segmentHashesDownloaded();
        return;
    }
    qCWarning(lcVideo).noquote() << QStringLiteral("VideoSegmentHashChecker: no hashes after attempt %1/%2 for %3 — "
                                                   "retrying in %4ms")
                                        .arg(_attempts)
                                        .arg(kMaxAttempts)
                                        .arg(hashUrlWithoutQuery(videoUrl))
                                        .arg(kRetryDelayMs);
    // Captured so that a timer left from an earlier round does not add an attempt to a newer one.
    const int generation = _generation;
    QTimer::singleShot(kRetryDelayMs, this, [=, this] {
        if (generation == _generation)
            fetchSegmentHashes(videoUrl, hashesUrl, jsonHashPath);
    });
}

bool VideoSegmentHashChecker::handleHashDocument(const QByteArray& document, const QUrl& videoUrl)
{
    std::vector<QString> hashes;
    QString error;
    if (!parseHashDocument(document, hashes, &error)) {
        velomira::util::reportError(velomira::util::Cache,
                                    QStringLiteral("Hash JSON parse failed for %1: %2 (bytes=%3)")
                                        .arg(hashUrlWithoutQuery(videoUrl), error)
                                        .arg(document.size()),
                                    Q_FUNC_INFO, __LINE__, 1);
        return false;
    }
    // A document without digests also returns true but leaves the list empty, so finishOrRetry()
    // treats the attempt as failed.
    _hashes = std::move(hashes);
    return true;
}

void VideoSegmentHashChecker::warnIfNoHashes(const QUrl& videoUrl) const
{
    // Switching reportFailures off silences this report only; the retries and the closing signal
    // stay the same.
    if (!_hashes.empty() || !reportFailures)
        return;
    velomira::util::reportError(
        velomira::util::Cache,
        QStringLiteral("Segment hash fetch FAILED for %1 after %2 attempts (last: %3) — integrity checking is "
                       "DISABLED for this ride")
            .arg(hashUrlWithoutQuery(videoUrl))
            .arg(kMaxAttempts)
            .arg(_failureReason.isNull() ? QStringLiteral("no reason recorded") : _failureReason),
        Q_FUNC_INFO, __LINE__, 1);
}

// If safeFileNamePart() leaves ride.mp4 unchanged, the result is ride.mp4.sha1.json inside the
// directory; a name reduced to nothing gives video.sha1.json. The parent directory of the finished
// path is compared as a last check, and an empty result means there is no place to store the copy.
QString VideoSegmentHashChecker::jsonHashFilePath(const QString& videoFileName, const QString& directory)
{
    if (directory.isEmpty())
        return {};
    QString name = safeFileNamePart(videoFileName);
    if (name.isEmpty())
        name = QStringLiteral("video");
    const QString path = QDir(directory).filePath(name + QStringLiteral(".sha1.json"));
    if (QFileInfo(path).absolutePath() != QFileInfo(directory).absoluteFilePath())
        return {};
    return path;
}

void VideoSegmentHashChecker::storeJsonHashFile(const QByteArray& document, const QString& videoFileName,
                                                const QString& directory)
{
    const QString path = jsonHashFilePath(videoFileName, directory);
    // Without a directory, the default of downloadSegmentHashes(), the digests are kept in memory
    // only.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcVideo, "Unable to write file containing hashes to %s", qPrintable(path));
        return;
    }
    const qint64 written = file.write(document);
    file.close();
    // Checked after close() because write() may only fill a buffer, and a full disk can show up as
    // late as the flush.
    if (written != document.size() || file.error() != QFileDevice::NoError) {
        qCWarning(lcVideo).noquote() << QStringLiteral("Failed to store the hash file (%1 of %2 bytes): %3 -- removing "
                                                       "the partial file %4")
                                            .arg(written)
                                            .arg(document.size())
                                            .arg(file.errorString(), path);
        const QString diskFull =
            velomira::util::diskFullMessageForFailedWrite(directory, file.error(), document.size());
        if (!diskFull.isEmpty())
            qCWarning(lcVideo).noquote() << diskFull;
        // A cut-off document would be found and rejected at later reads. Opening with Truncate has
        // already discarded any earlier copy, so there is nothing to fall back to on disk; the
        // digests in memory are unaffected.
        QFile::remove(path);
    }
}

} // namespace velomira::video
