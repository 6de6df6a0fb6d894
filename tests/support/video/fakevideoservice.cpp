/*
 * Serves a video from memory over HTTP together with a document of its segment hashes, and records
 * which segments were asked for. A request for the video is mapped to a segment, counted, and then
 * passed to the fault hook, which may alter the response. info() and videoFileAnswer() describe
 * the same two addresses in the forms the application takes in. The handlers read the content at
 * the time of each request.
 */
#include "tests/support/video/fakevideoservice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using velomira::model::VideoInformation;

namespace velomira::test {

namespace {

constexpr qint64 kSegment = 1048576;

// The segment a request asks for; -1 for the size probe and for requests
// without a range.
int requestedSegment(const FakeHttpRequest& request)
{
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d+)$"));
    const auto match = range.match(QString::fromLatin1(request.header("range")));
    if (!match.hasMatch() || match.captured(2).toLongLong() == 0)
        return -1;
    // Only the start of the range counts: bytes=2097152-3145727 gives segment 2. The probe
    // bytes=0-0 has been sorted out above by its end of 0.
    return int(match.captured(1).toLongLong() / kSegment);
}

} // namespace

// Equal minimum and maximum rates with nal-hrd=cbr make the encoder pad the stream, so the size
// follows from the arguments: 10 seconds at 8 megabits per second come to about 10 MB. The file
// name leaves out fps, so calls that differ only in that overwrite each other's file.
QString makeConstantRateVideo(const QString& folder, int seconds, QSize size, int megabitsPerSecond, int fps)
{
    const QString path = QStringLiteral("%1/cbr-%2x%3-%4s-%5M.mp4")
                             .arg(folder)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(seconds)
                             .arg(megabitsPerSecond);
    const QString rate = QStringLiteral("%1M").arg(megabitsPerSecond);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(fps), "-t",
                  QString::number(seconds), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-b:v",
                  rate, "-minrate", rate, "-maxrate", rate, "-bufsize", "4M", "-x264-params", "nal-hrd=cbr", "-g",
                  QString::number(fps), "-movflags", "+faststart", path});
    // An ffmpeg that is missing, fails or needs more than five minutes gives an empty path, which
    // the caller has to check.
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

QByteArray segmentHashDocument(const QByteArray& content)
{
    QJsonArray hashes;
    // The last segment may be shorter, as mid() stops at the end: 2.5 MiB give three hashes. Empty
    // content gives an empty list.
    for (qint64 at = 0; at < content.size(); at += kSegment)
        hashes.append(QString::fromLatin1(
            QCryptographicHash::hash(content.mid(at, kSegment), QCryptographicHash::Sha1).toHex()));
    return QJsonDocument(QJsonObject{{QStringLiteral("hashes"), hashes}}).toJson(QJsonDocument::Compact);
}

FakeVideoService::FakeVideoService(QByteArray bytes) : FakeVideoService(std::move(bytes), std::nullopt)
{
}

FakeVideoService::FakeVideoService(QByteArray bytes, const FakeTlsIdentity& tls)
    : FakeVideoService(std::move(bytes), std::optional<FakeTlsIdentity>(tls))
{
}

FakeVideoService::FakeVideoService(QByteArray bytes, const std::optional<FakeTlsIdentity>& tls)
    : content(std::move(bytes))
{
    server.listen(tls);
    server.route("GET", "/rides/video.mp4", [this](const FakeHttpRequest& request) {
        // Hands over the whole file and marks it as open to ranges; nothing is cut here.
        FakeHttpResponse response = FakeHttpResponse::ok(content, "video/mp4");
        response.acceptRanges = true;
        response.headers.append(std::pair<QByteArray, QByteArray>("ETag", etag));
        const int segment = requestedSegment(request);
        if (segment >= 0) {
            // The hook gets the number of earlier requests for this segment, 0 at first, so it can
            // spoil the first try and let the retry through.
            const int earlier = segmentRequests.value(segment);
            segmentRequests[segment] = earlier + 1;
            segmentOrder.append(segment);
            if (fault)
                fault(segment, earlier, response);
        }
        return response;
    });
    server.route("GET", "/rides/video.sha1.json",
                 [this](const FakeHttpRequest&) { return FakeHttpResponse::json(segmentHashDocument(content)); });
}

int FakeVideoService::totalSegmentRequests() const
{
    // Repeats count as well: requests for segments 0, 0 and 1 make 3. Size probes are not
    // included.
    int total = 0;
    for (int n : segmentRequests)
        total += n;
    return total;
}

VideoInformation FakeVideoService::info(qint64 bitRate, bool withHashes) const
{
    return VideoInformation(QUrl(server.url("/rides/video.mp4").toString() + QStringLiteral("?sig=secret")),
                            withHashes ? server.url("/rides/video.sha1.json") : QUrl(), 1, QStringLiteral("server"),
                            30.0, QStringLiteral("H264"), 4242, 600, bitRate, content.size(), 100,
                            QByteArray("0123456789abcdef0123456789abcdef"), false, 240);
}

QByteArray FakeVideoService::videoFileAnswer(const QByteArray& key) const
{
    // The key is sent as hex because JSON cannot carry raw bytes, so 16 bytes become 32
    // characters.
    const QJsonObject file{{QStringLiteral("fileName"), info().videoUrl().toString()},
                           {QStringLiteral("HashFileURL"), server.url("/rides/video.sha1.json").toString()},
                           {QStringLiteral("resolution"), 240},
                           {QStringLiteral("serverID"), 1},
                           {QStringLiteral("LocationName"), QStringLiteral("fake")},
                           {QStringLiteral("encryption_key"), QString::fromLatin1(key.toHex())}};
    return QJsonDocument(QJsonObject{{QStringLiteral("videoFile"), QJsonArray{file}}}).toJson(QJsonDocument::Compact);
}

} // namespace velomira::test
