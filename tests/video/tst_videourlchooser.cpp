/*
 * Tests how a ride's definitive video file is chosen and how its address is fetched, checked,
 * cached and retried. VideoUrlChooser gets its collaborators from the fixture: a requester that
 * posts to a fake server, a lookup for pre-downloads, the settings and a clock. The tests steer it
 * by changing those, then compare the reply and the number of requests the server saw. init()
 * builds a new server, network manager and chooser for each run, so no cached answer carries over,
 * while the settings object lives on and is set back by hand. Parsing of the service's answer is
 * tested directly, without a server.
 */
#include "config/velomirasettings.h"
#include "model/reallifevideo.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "video/predownloadlookup.h"
#include "network/videofilereply.h"
#include "video/videourlchooser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

using velomira::model::DownloadRegion;
using velomira::model::PreDownload;
using velomira::network::VideoFileReply;
using velomira::network::VideoUrlChooser;
using velomira::network::VideoUrlChooserReply;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

namespace {

// Presence follows from whether preDownload is valid, while completeness is a flag of its own, so
// a test can describe a download that exists but is unfinished. The ride passed in is ignored: the
// same answer holds for every ride.
class FakePreDownloads : public velomira::video::PreDownloadLookup
{
public:
    PreDownload preDownload;
    bool complete = false;

    PreDownload findPreDownloadForRlvOnThisComputer(const RealLifeVideo&) const override { return preDownload; }
    bool isPreDownloadPresentOnThisComputer(const RealLifeVideo&) const override { return preDownload.isValid(); }
    bool isDownloadComplete(const RealLifeVideo&) const override { return complete; }
};

// Only the id and resolution vary between the files, so these two alone can explain which one is
// chosen.
VideoInformation webFile(int id, int resolution)
{
    return VideoInformation::createForWebVideo(id, resolution, QStringLiteral("H264"), 30.0, 8000000, 100000000, 100);
}

// Everything but the files and the type is fixed. The order of the files matters: it settles which
// of two equal resolutions is taken.
RealLifeVideo makeChooserRide(const std::vector<VideoInformation>& files,
                              RealLifeVideoFileType type = RealLifeVideoFileType::WEB)
{
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 10.0), ProfileEntry(2000.0, 0.0, 10.0)});
    RealLifeVideoDetails details(7, QStringLiteral("ride.vmrt"), QStringLiteral("Test ride"), QString(),
                                 QStringLiteral("NL"), QDate(2024, 1, 1), QUrl(), 1, 600, false, 0, 0.0f, false, false,
                                 type, QUrl(), false, velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, files, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {});
}

// Builds an answer with a single file. Resolution 0 makes the catalogue's own resolution count,
// and the key is sent as hexadecimal text. The member names, with their mixed capitals, are the
// ones the parser must find.
QByteArray answer(const QString& fileName, int resolution = 1280, const QString& key = QStringLiteral("00ff10"))
{
    const QJsonObject file{{QStringLiteral("fileName"), fileName},
                           {QStringLiteral("resolution"), resolution},
                           {QStringLiteral("HashFileURL"), QStringLiteral("https://cdn.example.org/v/hash.json")},
                           {QStringLiteral("serverID"), 3},
                           {QStringLiteral("LocationName"), QStringLiteral("Amsterdam")},
                           {QStringLiteral("encryption_key"), key}};
    return QJsonDocument(QJsonObject{{QStringLiteral("videoFile"), QJsonArray{file}}}).toJson();
}

} // namespace

class TestVideoUrlChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parsesAnswer_data();
    void parsesAnswer();
    void localRideNeverAsksTheService();
    void secondRequestWithinAnHourComesFromCache();
    void staleOrIgnoredCacheAsksAgain();
    void retriesUntilTheThirdAnswer();
    void singleTryFailsAtOnce();
    void answerWithoutFilesIsNotRetried();
    void abandonedRequestReportsIt();
    void completePreDownloadWinsOverLowestResolution();
    void lowestResolutionTakesFirstSmallest();
    void resolutionMismatch_data();
    void resolutionMismatch();

private:
    // The defaults describe the plain case: one try, the file that suits the settings, and the
    // cache allowed.
    VideoUrlChooserReply* ask(VideoUrlChooser& chooser, const RealLifeVideo& rlv, int tries = 1, bool lowest = false,
                              bool ignoreCache = false);

    // Members are destroyed in reverse order, so the settings go before the environment they were
    // created in.
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    std::unique_ptr<VelomiraSettings> m_settings;
    FakeHttpServer* m_server = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    // The chooser is handed this very object, so a test can change the fields after init() and the
    // chooser sees it at its next question.
    FakePreDownloads m_preDownloads;
    VideoUrlChooser* m_chooser = nullptr;
    QDateTime m_now;
    // JSON bodies in the order the server received them, so a test can check what was really sent.
    QList<QJsonObject> m_posted;
};

// Runs once for the whole class, with the environment created ahead of the settings.
void TestVideoUrlChooser::initTestCase()
{
    m_env = std::make_unique<velomira::test::TestEnvironment>();
    m_settings = std::make_unique<VelomiraSettings>();
}

void TestVideoUrlChooser::init()
{
    // The settings outlive each test, and resolutionMismatch() switches HD and 4K on. Without this
    // reset the choice in later runs would depend on what ran before.
    m_settings->setHdVideoEnabled(false);
    m_settings->set4kVideoEnabled(false);
    // This number has to reappear as regionID in the posted body;
    // secondRequestWithinAnHourComesFromCache() checks it.
    m_settings->setDownloadRegion(2);
    // Assigning a new value keeps the object at the same address while dropping the previous
    // test's download.
    m_preDownloads = FakePreDownloads();
    m_posted.clear();
    m_server = new FakeHttpServer(this);
    QVERIFY(m_server->listen());
    m_network = new QNetworkAccessManager(this);
    // A fixed moment in UTC. Time passes only when a test moves m_now, so the cache's age can be
    // tested to the second without waiting.
    m_now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Stands in for the API client's call: the same JSON body, sent to the loopback fake.
    auto requester = [this](const VideoInformation& info, DownloadRegion region) {
        QNetworkRequest request(m_server->url(QStringLiteral("/api/videofile")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Ends a request that hangs after ten seconds, before ask() stops waiting at fifteen.
        request.setTransferTimeout(10000);
        const QJsonObject body{{QStringLiteral("videofileID"), info.videoId()},
                               {QStringLiteral("regionID"), velomira::model::convertDownloadRegionToInt(region)},
                               {QStringLiteral("userID"), 5},
                               {QStringLiteral("S3support"), 1},
                               {QStringLiteral("api_key"), QStringLiteral("test-key")}};
        return new VideoFileReply(info, m_network->post(request, QJsonDocument(body).toJson()));
    };
    m_chooser = new VideoUrlChooser(requester, m_preDownloads, *m_settings, this);
    // The lambda reads m_now at every call, so a later change to the member is seen at once.
    m_chooser->setClock([this] { return m_now; });
    connect(m_server, &FakeHttpServer::requestReceived, this, [this](const velomira::test::FakeHttpRequest& r) {
        m_posted.append(QJsonDocument::fromJson(r.body).object());
    });
}

void TestVideoUrlChooser::cleanup()
{
    // Deleted in reverse order of creation: the chooser's requester uses the network manager and
    // the server, so both must still exist while the chooser does. Deleting a QObject also removes
    // it from its parent, so the fixture won't delete it again.
    delete m_chooser;
    delete m_network;
    delete m_server;
}

// Starts a request and waits for its end. The caller owns the returned reply, and the tests put it
// into a unique_ptr.
VideoUrlChooserReply* TestVideoUrlChooser::ask(VideoUrlChooser& chooser, const RealLifeVideo& rlv, int tries,
                                               bool lowest, bool ignoreCache)
{
    VideoUrlChooserReply* reply = chooser.retrieveDefinitiveVideoInformation(rlv, tries, lowest, ignoreCache);
    // The spy can be connected only after the call has returned the reply, so this relies on
    // finished() being emitted later from the event loop.
    QSignalSpy finished(reply, &VideoUrlChooserReply::finished);
    // Never inside the call, so the asker can connect first.
    if (finished.count() != 0)
        qFatal("finished() emitted synchronously");
    // A time-out only warns. The reply is returned all the same, and the caller's own checks then
    // decide the test.
    if (!finished.wait(15000))
        qWarning("no answer");
    return reply;
}

void TestVideoUrlChooser::parsesAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QByteArray>("key");

    // The catalogue entry in parsesAnswer() says 1280; a resolution in the answer, here 1920,
    // overrides it.
    QTest::newRow("full") << answer(QStringLiteral("https://cdn.example.org/v/a.mp4"), 1920) << true << 1920
                          << QByteArray::fromHex("00ff10");
    QTest::newRow("resolution 0 keeps catalogue's")
        << answer(QStringLiteral("https://cdn.example.org/v/a.mp4"), 0) << true << 1280 << QByteArray::fromHex("00ff10");
    // Without g and the colon, 0g0f:f1 leaves five digits, 00ff1. Paired from the right they give
    // f1, 0f and a lone 0, so the key is the three bytes 00 0f f1.
    QTest::newRow("non-hex characters skipped")
        << answer(QStringLiteral("https://cdn.example.org/v/a.mp4"), 1280, QStringLiteral("0g0f:f1")) << true << 1280
        << QByteArray::fromHex("000ff1");
    // In rows that are not valid, the -1 and the empty key are only fillers, since the test
    // returns before comparing them.
    QTest::newRow("empty array") << QByteArray(R"({"videoFile":[]})") << false << -1 << QByteArray();
    QTest::newRow("not an object") << QByteArray("[1,2]") << false << -1 << QByteArray();
    QTest::newRow("plain http refused") << answer(QStringLiteral("http://cdn.example.org/v/a.mp4")) << false << -1
                                        << QByteArray();
    // Plain http is accepted for the loopback address, where the traffic doesn't leave the
    // machine.
    QTest::newRow("plain http on this machine") << answer(QStringLiteral("http://127.0.0.1:8085/videos/1.mp4")) << true
                                                << 1280 << QByteArray::fromHex("00ff10");
    QTest::newRow("plain http to a look-alike host refused")
        << answer(QStringLiteral("http://127.0.0.1.example.org/v/a.mp4")) << false << -1 << QByteArray();
    QTest::newRow("file address refused") << answer(QStringLiteral("file:///etc/passwd")) << false << -1 << QByteArray();
    // After the two slashes the path begins at once, so the scheme is right but the host is empty.
    QTest::newRow("no host refused") << answer(QStringLiteral("https:///v/a.mp4")) << false << -1 << QByteArray();
    // Takes a good answer and replaces only its hash address, so a refusal can have no other
    // cause. One unacceptable address rejects the whole file.
    QJsonObject withHttpHash = QJsonDocument::fromJson(answer(QStringLiteral("https://cdn.example.org/a.mp4"))).object();
    QJsonObject file = withHttpHash[QStringLiteral("videoFile")].toArray().first().toObject();
    file[QStringLiteral("HashFileURL")] = QStringLiteral("http://cdn.example.org/hash.json");
    QTest::newRow("plain http hash file refused")
        << QJsonDocument(QJsonObject{{QStringLiteral("videoFile"), QJsonArray{file}}}).toJson() << false << -1
        << QByteArray();
}

void TestVideoUrlChooser::parsesAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(int, resolution);
    QFETCH(QByteArray, key);
    const VideoInformation requested = webFile(11, 1280);
    const VideoInformation info = VideoFileReply::parseAnswer(requested, body);
    QCOMPARE(info.isValid(), valid);
    // Nothing further is promised about information that is not valid, so the other columns are
    // skipped.
    if (!valid)
        return;
    QCOMPARE(info.resolution(), resolution);
    QCOMPARE(info.encryptionKey(), key);
    // The answer holds no video id and no file size; both must be carried over from the requested
    // entry, while server, key and addresses come from the answer.
    QCOMPARE(info.videoId(), 11);
    QCOMPARE(info.serverId(), 3);
    QCOMPARE(info.serverName(), QStringLiteral("Amsterdam"));
    QCOMPARE(info.hashFileUrl(), QUrl(QStringLiteral("https://cdn.example.org/v/hash.json")));
    QCOMPARE(info.fileSize(), requested.fileSize());
    QVERIFY(!info.isPreDownloaded());
}

void TestVideoUrlChooser::localRideNeverAsksTheService()
{
    // A local ride already has its file's address, so the reply gives that entry back unchanged
    // and the server sees no request.
    const VideoInformation local = VideoInformation::createForLocalVideoExtended(
        QUrl::fromLocalFile(QStringLiteral("/videos/ride.avi")), 25.0, QStringLiteral("H264"), 100, 1000);
    const RealLifeVideo rlv = makeChooserRide({local}, RealLifeVideoFileType::TACX);
    std::unique_ptr<VideoUrlChooserReply> reply(ask(*m_chooser, rlv));
    QVERIFY(reply->statusOk());
    QCOMPARE(reply->completeVideoInformation(), local);
    QCOMPARE(m_server->requestCount(), 0);

    // A local ride without files fails with an empty message, unlike a web ride, which gets "No
    // valid video information found".
    const RealLifeVideo empty = makeChooserRide({}, RealLifeVideoFileType::TACX);
    std::unique_ptr<VideoUrlChooserReply> emptyReply(ask(*m_chooser, empty));
    QVERIFY(!emptyReply->statusOk());
    QVERIFY(emptyReply->errorMessage().isEmpty());
}

void TestVideoUrlChooser::secondRequestWithinAnHourComesFromCache()
{
    // The route must exist before the first question, as the request goes out during ask().
    m_server->route("POST", QStringLiteral("/api/videofile"),
                    FakeHttpResponse::json(answer(QStringLiteral("https://cdn.example.org/v/a.mp4"))));
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    std::unique_ptr<VideoUrlChooserReply> first(ask(*m_chooser, rlv));
    QVERIFY(first->statusOk());
    QCOMPARE(first->completeVideoInformation().videoUrl(), QUrl(QStringLiteral("https://cdn.example.org/v/a.mp4")));
    QCOMPARE(m_posted.size(), 1);
    QCOMPARE(m_posted.first().value(QStringLiteral("videofileID")).toInt(), 11);
    QCOMPARE(m_posted.first().value(QStringLiteral("regionID")).toInt(), 2);

    // One second under the hour. The second reply must equal the first while the request count
    // stays at 1, which shows that it came from the cache.
    m_now = m_now.addSecs(3599);
    std::unique_ptr<VideoUrlChooserReply> second(ask(*m_chooser, rlv));
    QCOMPARE(second->completeVideoInformation(), first->completeVideoInformation());
    QCOMPARE(m_server->requestCount(), 1);
}

void TestVideoUrlChooser::staleOrIgnoredCacheAsksAgain()
{
    m_server->route("POST", QStringLiteral("/api/videofile"),
                    FakeHttpResponse::json(answer(QStringLiteral("https://cdn.example.org/v/a.mp4"))));
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    std::unique_ptr<VideoUrlChooserReply> first(ask(*m_chooser, rlv));
    // The last argument bypasses the cache although the clock hasn't moved, which makes the second
    // request.
    std::unique_ptr<VideoUrlChooserReply> fresh(ask(*m_chooser, rlv, 1, false, true));
    QVERIFY(fresh->statusOk());
    QCOMPARE(m_server->requestCount(), 2);
    // At exactly 3600 seconds the answer is too old, while 3599 still counts as fresh in the test
    // above: the limit itself is outside the allowed age.
    m_now = m_now.addSecs(3600);
    std::unique_ptr<VideoUrlChooserReply> stale(ask(*m_chooser, rlv));
    QVERIFY(stale->statusOk());
    QCOMPARE(m_server->requestCount(), 3);
}

void TestVideoUrlChooser::retriesUntilTheThirdAnswer()
{
    // Captured by reference in the handler, which runs while ask() waits. Calls 1 and 2 get a 503
    // and the third gets the file, so the three tries allowed below are just enough.
    int calls = 0;
    m_server->route("POST", QStringLiteral("/api/videofile"), [&calls](const velomira::test::FakeHttpRequest&) {
        ++calls;
        if (calls < 3)
            return FakeHttpResponse::withStatus(503);
        return FakeHttpResponse::json(answer(QStringLiteral("https://cdn.example.org/v/third.mp4")));
    });
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    std::unique_ptr<VideoUrlChooserReply> reply(ask(*m_chooser, rlv, 3));
    QVERIFY(reply->statusOk());
    QCOMPARE(calls, 3);
    QCOMPARE(reply->completeVideoInformation().videoUrl(), QUrl(QStringLiteral("https://cdn.example.org/v/third.mp4")));
}

void TestVideoUrlChooser::singleTryFailsAtOnce()
{
    m_server->route("POST", QStringLiteral("/api/videofile"), FakeHttpResponse::withStatus(500));
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    std::unique_ptr<VideoUrlChooserReply> reply(ask(*m_chooser, rlv, 1));
    QVERIFY(!reply->statusOk());
    QCOMPARE(reply->errorMessage(), QStringLiteral("No valid video information found"));
    // The number of tries includes the first: with 1 there is no second request after the 500.
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(!reply->completeVideoInformation().isValid());
}

void TestVideoUrlChooser::answerWithoutFilesIsNotRetried()
{
    // A well-formed answer with an empty list is the service's final word. Three tries are
    // allowed, but only one request may be made; repeating is for failures such as the 503 above.
    m_server->route("POST", QStringLiteral("/api/videofile"), FakeHttpResponse::json(R"({"videoFile":[]})"));
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    std::unique_ptr<VideoUrlChooserReply> reply(ask(*m_chooser, rlv, 3));
    QCOMPARE(reply->errorMessage(), QStringLiteral("No valid video information found"));
    QCOMPARE(m_server->requestCount(), 1);
}

void TestVideoUrlChooser::abandonedRequestReportsIt()
{
    // Declared before the chooser, so it is destroyed after it. The test needs a chooser of its
    // own because its requester has to give away the VideoFileReply it makes.
    QNetworkAccessManager network;
    VideoFileReply* made = nullptr;
    VideoUrlChooser chooser(
        [&](const VideoInformation& info, DownloadRegion) {
            QNetworkReply* reply = network.get(QNetworkRequest(m_server->url(QStringLiteral("/stall"))));
            made = new VideoFileReply(info, reply);
            return made;
        },
        m_preDownloads, *m_settings);
    // The server accepts the request but never completes the answer, so the reply is still open
    // when it is deleted below.
    m_server->route("GET", QStringLiteral("/stall"), [](const velomira::test::FakeHttpRequest&) {
        FakeHttpResponse r;
        r.stall = true;
        return r;
    });
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280)});
    // Called directly rather than through ask(), which would wait for an end that comes only once
    // the test removes the network reply.
    std::unique_ptr<VideoUrlChooserReply> reply(chooser.retrieveDefinitiveVideoInformation(rlv, 3));
    QSignalSpy finished(reply.get(), &VideoUrlChooserReply::finished);
    // The pointer is set already, so the requester runs within the call itself; only finished() is
    // left for later.
    QVERIFY(made);
    // Takes the network reply away from under the VideoFileReply in mid-transfer. The chooser must
    // notice this and finish, not wait for a signal that can't come any more.
    delete made->networkReply();
    // finished() may already have come during the delete. QSignalSpy::wait() looks only for new
    // signals, so waiting in that case would run into the time-out.
    if (finished.isEmpty())
        QVERIFY(finished.wait(5000));
    // Three tries were allowed, but an abandoned request must end the reply once, with its own
    // message.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply->errorMessage(), QStringLiteral("Video file request was abandoned"));
}

void TestVideoUrlChooser::completePreDownloadWinsOverLowestResolution()
{
    // Puts the requested id into the address and sends resolution 0, so the result shows which
    // catalogue entry was asked for and keeps that entry's resolution.
    m_server->route("POST", QStringLiteral("/api/videofile"), [](const velomira::test::FakeHttpRequest& r) {
        const int id = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("videofileID")).toInt();
        return FakeHttpResponse::json(answer(QStringLiteral("https://cdn.example.org/v/%1.mp4").arg(id), 0));
    });
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280), webFile(12, 1920), webFile(13, 640)});
    // The download is file 12 at 1920, while the lowest resolution asked for below would select
    // file 13 at 640. Getting 12 proves that a complete download goes first.
    m_preDownloads.preDownload = PreDownload(1, rlv.id(), rlv.name(), 12, false, QStringLiteral("this"));
    m_preDownloads.complete = true;
    std::unique_ptr<VideoUrlChooserReply> reply(ask(*m_chooser, rlv, 1, true));
    QVERIFY(reply->statusOk());
    QCOMPARE(reply->completeVideoInformation().videoId(), 12);
    QCOMPARE(reply->completeVideoInformation().resolution(), 1920);
    QVERIFY(reply->completeVideoInformation().isPreDownloaded());
    QCOMPARE(reply->completeVideoInformation().source(), VideoInformation::PRE_DOWNLOADED);

    // The download still exists but is unfinished, so its file must no longer be marked as
    // pre-downloaded. The cache is bypassed to force a new answer.
    m_preDownloads.complete = false;
    std::unique_ptr<VideoUrlChooserReply> partial(ask(*m_chooser, rlv, 1, true, true));
    QVERIFY(!partial->completeVideoInformation().isPreDownloaded());
}

void TestVideoUrlChooser::lowestResolutionTakesFirstSmallest()
{
    m_server->route("POST", QStringLiteral("/api/videofile"), [](const velomira::test::FakeHttpRequest& r) {
        const int id = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("videofileID")).toInt();
        return FakeHttpResponse::json(answer(QStringLiteral("https://cdn.example.org/v/%1.mp4").arg(id), 0));
    });
    // Files 12 and 13 tie at 640; the earlier one in the list has to win.
    const RealLifeVideo rlv = makeChooserRide({webFile(11, 1280), webFile(12, 640), webFile(13, 640)});
    std::unique_ptr<VideoUrlChooserReply> lowest(ask(*m_chooser, rlv, 1, true));
    QCOMPARE(lowest->completeVideoInformation().videoId(), 12);
    // With HD and 4K off, the settings call for file 11. The answer just cached for file 12 must
    // not be given for this request.
    std::unique_ptr<VideoUrlChooserReply> forSettings(ask(*m_chooser, rlv, 1, false));
    QCOMPARE(forSettings->completeVideoInformation().videoId(), 11);
}

void TestVideoUrlChooser::resolutionMismatch_data()
{
    QTest::addColumn<bool>("hd");
    QTest::addColumn<bool>("fourK");
    QTest::addColumn<QList<int>>("resolutions");
    QTest::addColumn<QStringList>("expected");

    // Both flags are on but there is no 4K file, so 1920 is the best on offer. It is also what was
    // downloaded, and an empty list means that no mismatch is expected.
    QTest::newRow("1080 download, HD and 4K on, no 4K file") << true << true << QList<int>{1280, 1920} << QStringList();
    // The labels are the one the settings ask for, then the one downloaded. With both flags off
    // the 1280 file is wanted, hence 720 against 1080.
    QTest::newRow("1080 download, HD and 4K off") << false << false << QList<int>{1280, 1920}
                                                 << QStringList{QStringLiteral("720"), QStringLiteral("1080")};
    QTest::newRow("label follows the flags") << true << true << QList<int>{1280, 1920, 3840}
                                             << QStringList{QStringLiteral("4K"), QStringLiteral("1080")};
}

void TestVideoUrlChooser::resolutionMismatch()
{
    QFETCH(bool, hd);
    QFETCH(bool, fourK);
    QFETCH(QList<int>, resolutions);
    QFETCH(QStringList, expected);
    m_settings->setHdVideoEnabled(hd);
    m_settings->set4kVideoEnabled(fourK);
    std::vector<VideoInformation> files;
    // The ids run from 20 in list order, so the download with id 21 is the second file, which is
    // 1920 wide in each row.
    for (int i = 0; i < resolutions.size(); ++i)
        files.push_back(webFile(20 + i, resolutions[i]));
    const RealLifeVideo rlv = makeChooserRide(files);
    // Checked before a download is set: without one there is nothing to differ from the settings.
    QVERIFY(!m_chooser->downloadedResolutionMismatch(rlv));
    m_preDownloads.preDownload = PreDownload(1, rlv.id(), rlv.name(), 21, false, QStringLiteral("this"));
    const auto mismatch = m_chooser->downloadedResolutionMismatch(rlv);
    // Returning here also keeps the code below from indexing an empty list.
    if (expected.isEmpty()) {
        QVERIFY(!mismatch);
        return;
    }
    QVERIFY(mismatch);
    QCOMPARE(mismatch->first, expected[0]);
    QCOMPARE(mismatch->second, expected[1]);
}

QTEST_GUILESS_MAIN(TestVideoUrlChooser)
#include "tst_videourlchooser.moc"
