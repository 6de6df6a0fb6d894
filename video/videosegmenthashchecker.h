#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::video {

// Fetches a video's segment hash document (up to three tries, a second
// apart) and answers the expected SHA-1 of each segment. Owned by its caller
// as a child; lives on the thread of its access manager.
class VideoSegmentHashChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kRetryDelayMs = 1000;

    VideoSegmentHashChecker(velomira::network::NetworkAccessManager& manager, QObject* parent);

    // Null when no digest is known for that segment: it is then not checked.
    QString expectedHash(int segmentNumber) const;
    const std::vector<QString>& hashes() const { return _hashes; }
    bool loadSegmentHashes(const QByteArray& document);
    // Takes digests read elsewhere (the stored copy of the document).
    void useHashes(std::vector<QString> hashes) { _hashes = std::move(hashes); }

    // The stored copy is named after the video's file name, reduced to a
    // plain name that stays inside the directory.
    static void storeJsonHashFile(const QByteArray& document, const QString& videoFileName, const QString& directory);
    static QString jsonHashFilePath(const QString& videoFileName, const QString& directory);

    bool reportFailures = true;

public slots:
    void downloadSegmentHashes(QUrl videoUrl, QUrl hashesUrl, QString jsonHashPath = QString());
    void clear();

signals:
    void segmentHashesDownloaded();

private:
    void fetchSegmentHashes(const QUrl& videoUrl, const QUrl& hashesUrl, const QString& jsonHashPath);
    void finishOrRetry(const QUrl& videoUrl, const QUrl& hashesUrl, const QString& jsonHashPath);
    bool handleHashDocument(const QByteArray& document, const QUrl& videoUrl);
    void warnIfNoHashes(const QUrl& videoUrl) const;

    velomira::network::NetworkAccessManager& _manager;
    std::vector<QString> _hashes;
    int _attempts = 0;
    QString _failureReason;
    // Bumped by every downloadSegmentHashes so that answers and retries of an
    // earlier fetch are ignored.
    int _generation = 0;
};

// Reads the digests of a hash document's "hashes" array (a missing array is
// an empty one); false when the bytes are not a JSON object.
bool parseHashDocument(const QByteArray& document, std::vector<QString>& hashes, QString* error = nullptr);

// The digests of the copy of the hash document stored in a directory for a
// video file, when it holds one digest for each of segmentCount segments;
// empty when it is missing, too large, not a document or of another size.
std::vector<QString> readStoredSegmentHashes(const QString& videoFileName, const QString& directory,
                                             qint64 segmentCount);

// A video's size and digests as stored beside the segment cache: a hash
// document with "size" (bytes) and "etag" besides "hashes".
struct StoredVideoMetadata
{
    qint64 size = 0; // 0 when missing or not a whole 64-bit number
    std::vector<QString> hashes;
    QString entityTag;
    // One digest per segment of a positive size whose segments can be numbered.
    bool usable = false;
};
StoredVideoMetadata readStoredVideoMetadata(const QByteArray& record, qint64 segmentSize);

} // namespace velomira::video
