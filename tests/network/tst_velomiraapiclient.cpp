/*
 * Drives a web service client against local fake servers and checks both directions: what a
 * request looks like on the wire, and what the typed reply objects make of the answer. A test
 * names an endpoint, send() looks up that name among the prepared calls, issues the request and
 * waits, and summary() turns the typed reply into one line of text to compare with a table row.
 * One client, one fake service and one profile are shared by all tests, so init() puts answers,
 * request log and profile back before each row. Tests that change the client's network policy
 * restore it themselves, because init() does not touch it.
 */
#include "config/velomirasettings.h"
#include "config/version.h"
#include "model/activitymetadata.h"
#include "model/profile.h"
#include "network/velomiraapiclient.h"
#include "tests/support/hostileservices.h"
#include "tests/support/knownfault.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakewebservice.h"
#include "tests/support/web/messagelog.h"
#include "tests/support/web/webclientfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

using velomira::config::SavedUserProfile;

using namespace velomira::network;
using velomira::model::Course;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeWebService;
using velomira::test::MessageLog;

namespace {

// The expected paths and bodies spell this id out as 42, for example /api/ride/42/poi, so a new
// value here means editing those rows too.
constexpr int RIDE_ID = 42;
// Stored in the settings by initTestCase(). Two endpoints also send it inside the JSON body, where
// the expected rows repeat it as plain text.
const QByteArray API_KEY = "TestKey123456789";

// Picks the first entry of the "user" array. Qt's JSON accessors give empty values for a missing
// key or a wrong type, so a bad answer leads to an empty object and not to a crash.
QJsonObject loginUser(const QByteArray& loginAnswer)
{
    return QJsonDocument::fromJson(loginAnswer).object().value("user").toArray().first().toObject();
}

// Format 'g' drops trailing zeros: 4200.0 prints as 4200 and 10.5 stays 10.5. The expected texts
// in the tables rely on this.
QString numbers(double value)
{
    return QString::number(value, 'g', 12);
}

// One line per typed answer, so a table row can say what the answer must hold.
QString summary(const QString& endpoint, NetworkReply* reply)
{
    // Stays empty when a reply holds no entries, so the result is an empty string. Rows for failed
    // or empty lists expect exactly that.
    QStringList parts;
    // qobject_cast gives null for a reply of another class, so the first cast that succeeds
    // decides the format. The user reply returns at once because it holds a single record and not
    // a list.
    if (auto* user = qobject_cast<UserReply*>(reply)) {
        const ApiUserProfile p = user->apiUserProfile();
        // The token is reduced to "yes" or "none", so a row can check its presence without
        // repeating it. An empty name leaves two blanks in a row, as in "-1  enabled=0".
        return QStringLiteral("%1 %2 enabled=%3 bid=%4 region=%5 token=%6")
            .arg(p.id())
            .arg(p.name())
            .arg(p.isEnabled())
            .arg(p.isFromBadIpAddress())
            .arg(int(p.downloadRegion()))
            .arg(p.loginToken().text.isEmpty() ? "none" : "yes");
    }
    // Names and computer ids are put in quotes so that an empty one stays visible as ''.
    if (auto* downloads = qobject_cast<DownloadsReply*>(reply)) {
        for (const auto& d : downloads->preDownloads())
            parts << QStringLiteral("%1 %2 '%3' %4 %5 '%6'")
                         .arg(d.preDownloadId())
                         .arg(d.rlvId())
                         .arg(d.rlvName())
                         .arg(d.videoFileId())
                         .arg(d.shared())
                         .arg(d.computerId());
    } else if (auto* servers = qobject_cast<DownloadsServerReply*>(reply)) {
        for (const auto& s : servers->downloadServers())
            parts << QStringLiteral("%1 %2 %3").arg(int(s.region())).arg(s.locationName(), s.baseUrl().toString());
    } else if (auto* control = qobject_cast<ControlFilesReply*>(reply)) {
        for (const QUrl& url : control->controlFileContainerUrls())
            parts << url.toString();
    } else if (auto* pois = qobject_cast<PoiReply*>(reply)) {
        for (const auto& p : pois->pointsOfInterest())
            parts << QStringLiteral("%1 %2 '%3' '%4' %5")
                         .arg(int(p.type()))
                         .arg(numbers(p.distance()), p.name(), p.description())
                         .arg(p.displayDuration().count());
    } else if (auto* resume = qobject_cast<ResumeRideReply*>(reply)) {
        parts << QStringLiteral("%1 %2").arg(resume->resumeAvailable()).arg(numbers(resume->resumeDistance()));
    } else if (auto* courses = qobject_cast<CustomCourseGetReply*>(reply)) {
        for (const Course& c : courses->customCourses())
            parts << QStringLiteral("%1 '%2' %3-%4 %5")
                         .arg(c.id())
                         .arg(c.name(), numbers(c.start()), numbers(c.end()))
                         .arg(c.isPrivate() ? "private" : "shared");
    } else if (auto* activities = qobject_cast<ActivitiesForRideReply*>(reply)) {
        // The start time is converted to UTC before printing, which keeps the text the same in
        // whatever time zone the test runs.
        for (const auto& a : activities->activitySummaries())
            parts << QStringLiteral("%1 %2 %3 %4s %5W %6kg %7")
                         .arg(a.vmraId())
                         .arg(a.riderName())
                         .arg(a.riderId())
                         .arg(a.rideDurationSeconds().count())
                         .arg(a.metrics().averagePower())
                         .arg(numbers(a.metrics().riderWeight()))
                         .arg(a.startTime().toUTC().toString(Qt::ISODate));
    } else if (auto* trace = qobject_cast<ActivityReply*>(reply)) {
        for (const auto& s : trace->samples())
            parts << QStringLiteral("%1ms %2m %3m %4W %5")
                         .arg(s.time().count())
                         .arg(numbers(s.distance()), numbers(s.distanceOnTrack()))
                         .arg(s.power())
                         .arg(numbers(s.speed()));
    } else if (auto* saved = qobject_cast<SaveActivityMetaDataReply*>(reply)) {
        parts << QString::number(saved->activityId());
    } else if (auto* rides = qobject_cast<WebRidesReply*>(reply)) {
        parts << QStringLiteral("%1 %2").arg(QString::fromUtf8(rides->jsonContent().toJson(QJsonDocument::Compact)))
                     .arg(rides->requestImportSequenceNumber());
    } else if (auto* video = qobject_cast<VideoFileReply*>(reply)) {
        const VideoInformation info = video->completeVideoInformation();
        // The query is cut from the video address but not from the hash address. All four places
        // are always printed, so a missing hash address shows as two blanks in a row and a missing
        // key as a blank at the end.
        parts << QStringLiteral("%1 %2 %3 %4")
                     .arg(info.videoUrl().toString(QUrl::RemoveQuery), info.hashFileUrl().toString())
                     .arg(info.serverId())
                     .arg(QString::fromLatin1(info.encryptionKey().toHex()));
    } else {
        // A reply class without a branch above gives back the name of the call, which makes a row
        // that lacks a format easy to spot in the failure text.
        parts << endpoint;
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test runs initTestCase() once and init() before every row of every test. A function ending in
// _data fills the table for the test of the same name, and QFETCH reads one row by column name, so
// names and types must agree in both places.
class TestVelomiraApiClient : public QObject
{
    Q_OBJECT

private:
    using Call = std::function<NetworkReply*(VelomiraApiClient&)>;

    // Maps a name to a ready-made call with fixed arguments. Most of the names also select the
    // endpoint's answer in the fake service, which lets one table column drive both. The lambdas
    // capture the rides, courses and summaries by value because those locals are gone once this
    // method returns.
    std::map<QString, Call> calls() const
    {
        // The rows on resuming are written against this ride: a stored end at 4200 can be resumed,
        // one at 9950 counts as too near the end.
        const RealLifeVideo ride = velomira::test::flatWebRide(RIDE_ID, 10000);
        // The start distance shows up in the trace rows, where it is added to each sample's own
        // distance: 8 m into the activity is 258 m on the track. The id 901 is what the request
        // sends as activityID.
        const ActivitySummary summary = ActivitySummary::builder()
                                            .vmraId(901)
                                            .rideId(RIDE_ID)
                                            .startDistance(250.0)
                                            .build();
        // The negative course id is expected to go out as customCourseID 0. The 100 workout
        // seconds appear nowhere in the expected body, whose ride time comes from the summary
        // below.
        const auto metaData = velomira::model::ActivityMetaDataBuilder()
                                  .userId(1234)
                                  .courseId(-3)
                                  .favorite(true)
                                  .rating(4)
                                  .productionInformation(velomira::ant::ProductInformation(89, 2))
                                  .resolution(1080)
                                  .serverId(6)
                                  .workoutSeconds(100)
                                  .build();
        // 5130 seconds are 85.5 minutes, and the body carries both rideTimeSec 5130 and rideTime
        // 85, cut and not rounded. The start is a local time, so it is expected without an offset
        // as 2025-06-01T09:30:00.
        const ActivitySummary ridden = ActivitySummary::builder()
                                           .rideId(RIDE_ID)
                                           .rideDuration(std::chrono::seconds(5130))
                                           .startTime(QDateTime(QDate(2025, 6, 1), QTime(9, 30, 0)))
                                           .startDistance(10.5)
                                           .distanceRidden(20000.0)
                                           .completionType(ActivitySummary::FULL_RIDE)
                                           .build();
        // This course has an id of its own, so its activities are asked for under
        // /api/customcourse/77. The course below has only a start and an end, and the same client
        // method then asks under the ride, /api/ride/42.
        const Course webCourse = Course::createCustomWebCourseWithId(77, QStringLiteral("Climb"), 1000, 6000, true);
        const Course courseOfRide = Course::createCustomCourseWithStartAndEnd(1000, 6000);
        return {
            {"login", [](VelomiraApiClient& c) { return c.login("rider@example.com", "sub-1"); }},
            {"saveUserInformation", [](VelomiraApiClient& c) { return c.saveUserInformation(1234, true); }},
            {"requestWebRides",
             [](VelomiraApiClient& c) { return c.requestWebRides(QNetworkRequest::User, 17, 25000); }},
            {"requestPreDownloads", [](VelomiraApiClient& c) { return c.requestPreDownloads(); }},
            {"addDownload", [](VelomiraApiClient& c) { return c.addDownload(7001); }},
            {"removeDownload", [](VelomiraApiClient& c) { return c.removeDownload(501); }},
            {"saveActivityMetaData",
             [=](VelomiraApiClient& c) { return c.saveActivityMetaData(metaData, ridden); }},
            {"saveActivityFile",
             [](VelomiraApiClient& c) { return c.saveActivityFile(901, "ride", QByteArray("<tcx/>")); }},
            {"saveActivityFileFit", [](VelomiraApiClient& c) { return c.saveActivityFileFit(901, "FITDATA"); }},
            {"retrieveDownloadServers", [](VelomiraApiClient& c) { return c.retrieveDownloadServers(); }},
            {"retrieveControlFileUrls",
             [](VelomiraApiClient& c) {
                 // Expected in the body as regionID 2, while the Australian region used for the
                 // video file goes out as 3.
                 return c.retrieveControlFileUrls(velomira::model::DownloadRegion::NORTH_AMERICA);
             }},
            {"retrieveActivitiesForRide",
             [=](VelomiraApiClient& c) { return c.retrieveActivitiesForRide(ride, courseOfRide, 1234); }},
            {"retrieveActivitiesForCustomCourse",
             [=](VelomiraApiClient& c) { return c.retrieveActivitiesForRide(ride, webCourse, 55); }},
            {"retrieveActivity", [=](VelomiraApiClient& c) { return c.retrieveActivity(summary); }},
            {"retrieveVideoFilesForVideo",
             [](VelomiraApiClient& c) {
                 // Only the file id 7001 of this video information reaches the expected body; the
                 // width, codec and frame rate are not sent. The user id 1234 comes from the
                 // profile.
                 return c.retrieveVideoFilesForVideo(
                     VideoInformation::createForWebVideo(7001, 1920, "h264", 30.0, 0, 0, 0),
                     velomira::model::DownloadRegion::AUSTRALIA_NZ);
             }},
            {"requestCustomCourses", [=](VelomiraApiClient& c) { return c.requestCustomCourses(ride); }},
            {"saveCustomCourse", [=](VelomiraApiClient& c) { return c.saveCustomCourse(ride, webCourse); }},
            {"deleteCustomCourse", [=](VelomiraApiClient& c) { return c.deleteCustomCourse(webCourse); }},
            {"requestResumableRide", [=](VelomiraApiClient& c) { return c.requestResumableRide(ride); }},
            {"requestPoisForRide", [=](VelomiraApiClient& c) { return c.requestPoisForRide(ride); }},
        };
    }

    // The time-out the client's access manager armed for the request just sent; 0 for none.
    int armedTimeout()
    {
        // The access manager has to be a child of the client, since the object tree is the only
        // way this test reaches it.
        const auto* manager = m_web.client().findChild<NetworkAccessManager*>();
        // Looks at timers directly below the manager, leaving out those that belong to objects
        // deeper in the tree.
        const auto timers = manager->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        int interval = 0;
        for (const QTimer* timer : timers) {
            // Timers of ended requests may still be children, so stopped ones are skipped. With
            // several running the last one found wins, which makes the result meaningful only
            // while a single request is under way.
            if (timer->isActive())
                interval = timer->interval();
        }
        return interval;
    }

    // Sends through the named call and waits for the answer.
    std::unique_ptr<NetworkReply> send(const QString& name, int* timeout = nullptr)
    {
        // Kept in a local because the iterator found below points into this map.
        const auto all = calls();
        const auto call = all.find(name);
        if (call == all.end())
            return nullptr;
        // The caller of send() owns the reply. If the name is unknown or the wait runs out, the
        // caller gets null, which is why tests check the pointer before using it.
        std::unique_ptr<NetworkReply> reply(call->second(m_web.client()));
        // Must be read before the wait below: the event loop does not run until then, so the
        // request cannot have ended and stopped its timer.
        if (timeout)
            *timeout = armedTimeout();
        // Attaching the spy after the call is early enough, because a network reply reports its
        // end from the event loop and not from inside the call.
        QSignalSpy finished(reply.get(), &NetworkReply::finished);
        if (!finished.wait(15000))
            return nullptr;
        return reply;
    }

    // Members are built in this order and destroyed in reverse, so the environment is in place
    // before the client and the servers exist and outlasts them.
    velomira::test::TestEnvironment m_environment;
    // Holds the service, the settings, the client and the profile. Tests assign to the profile
    // directly, and later requests of the same client follow the change.
    velomira::test::WebClientFixture m_web;
    velomira::test::HostileServices m_hostile;

private slots:
    // The service has to listen first because its root address goes into the environment variable,
    // and the variable is set before the client is made. A failed start ends the run here, as Qt
    // Test skips the tests when initTestCase() fails.
    void initTestCase()
    {
        QVERIFY(m_hostile.start());
        QVERIFY(m_web.startService());
        // Blanks and one trailing slash are dropped.
        qputenv("VELOMIRA_API_URL", ("  " + m_web.service().rootUrl() + "/  ").toUtf8());
        m_web.makeClient(true);
        // Written after the client was made, and the requests are still expected to carry it, so
        // the client must not take the key once and for all in its constructor.
        m_web.settings().setValue(QStringLiteral("webApi/apiKey"), QString::fromLatin1(API_KEY));
    }

    // The order matters. The profile is built from the service's login answer, so answers changed
    // by the previous row must be restored first, or a test on broken logins would leave the next
    // one with a broken user.
    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
        // Built from the same canned answer that the login test reads, which is where the user id
        // 1234 and the bearer token in the expected requests come from.
        m_web.profile = FullUserProfile(
            ApiUserProfile::fromJson(loginUser(m_web.service().answerBody("login"))),
            SavedUserProfile("rider@example.com", "sub-1", QString(), QImage(), velomira::config::UserSimulationSettings()));
    }

    // The variable was set with blanks around the address and a slash at its end. An exact match
    // with the service's root shows that both are gone.
    void overrideRootWinsOverStaging()
    {
        QCOMPARE(m_web.client().apiRootUrl(), m_web.service().rootUrl());
    }

    // An https address is taken for any host, plain http only for the local machine. An empty root
    // means the value was not accepted.
    void acceptedOverrides_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("root");
        QTest::newRow("https") << " https://api.example.com/ " << "https://api.example.com";
        // Only one slash is taken off, so "/v2//" becomes "/v2/".
        QTest::newRow("https with path keeps one slash") << "https://api.example.com/v2//"
                                                         << "https://api.example.com/v2/";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
        QTest::newRow("loopback http v6") << "http://[::1]:8080/" << "http://[::1]:8080";
        QTest::newRow("localhost http") << "http://localhost:9" << "http://localhost:9";
        // Blanks count as no value at all, so this row gives an empty root but, unlike the ones
        // after it, no refusal in the log.
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("plain http elsewhere") << "http://api.example.com" << "";
        // The host merely starts like a loopback address. It shows that the whole host is compared
        // and not its beginning.
        QTest::newRow("http on a lookalike host") << "http://127.0.0.1.example.com" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("no address") << "not a url" << "";
    }

    void acceptedOverrides()
    {
        QFETCH(QString, value);
        QFETCH(QString, root);
        // Has to exist before the call below, since it can only hold messages written during its
        // lifetime.
        MessageLog log("velomira.network");
        QCOMPARE(VelomiraApiClient::acceptedRootOverride(value), root);
        // A refusal is a non-blank value that led to no root. The comparison works both ways: an
        // accepted or blank value must not log one.
        const bool refused = root.isEmpty() && !value.trimmed().isEmpty();
        QCOMPARE(log.has(QStringLiteral("VELOMIRA_API_URL refused")), refused);
    }

    // The text is a system name followed by a short form of the processor type: x86_64 becomes
    // x64, i386 becomes x86, and arm64 stays as it is.
    void operatingSystemText_data()
    {
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("x86_64") << "Debian GNU/Linux 12 (bookworm)" << "debian" << "12" << "x86_64"
                                << "Debian GNU/Linux 12 (bookworm) x64";
        QTest::newRow("i386") << "Linux" << "" << "" << "i386" << "Linux x86";
        // Without a pretty name the type and the version take its place.
        QTest::newRow("no pretty name") << "" << "debian" << "12" << "arm64" << "debian 12 arm64";
        // A version of "Unknown" is left out, and an empty processor type adds no blank at the
        // end.
        QTest::newRow("unknown version") << "" << "linux" << "Unknown" << "" << "linux";
        // The name has 45 + 1 + 14 = 60 characters. The suffix " x64" needs 4 of the 50 allowed,
        // which leaves 46: the 45 letters and the blank after them. The blank is then trimmed, so
        // 49 characters come out and not 50.
        QTest::newRow("long name is cut and trimmed")
            << QString(45, 'a') + QStringLiteral(" ") + QString(14, 'b') << "" << "" << "x86_64"
            << QString(45, 'a') + QStringLiteral(" x64");
    }

    void operatingSystemText()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, type);
        QFETCH(QString, version);
        QFETCH(QString, arch);
        QFETCH(QString, expected);
        const QString text = VelomiraApiClient::operatingSystemText(pretty, type, version, arch);
        QCOMPARE(text, expected);
        // Checked for every row and not only the long one, so the limit also covers the fallback
        // texts.
        QVERIFY(text.size() <= 50);
    }

    // One row per call, with the time-out in milliseconds. A time-out of 0 means that no timer of
    // its own is armed, so only the network policy can end such a request.
    void endpointRequests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body"); // the exact JSON body; empty for none
        QTest::addColumn<int>("timeout");

        // Flags travel as numbers here: the true passed in calls() is expected as activity_sharing
        // 1.
        QTest::newRow("saveUserInformation") << "saveUserInformation" << QByteArray("POST") << "/api/user/save" << ""
                                             << QByteArray("{\"activity_sharing\":1,\"userID\":1234}") << 2000;
        // Of the arguments 17 and 25000 neither is in the body. The first comes back on the reply
        // as its sequence number, the second is the time-out expected at the end of this row.
        QTest::newRow("requestWebRides")
            << "requestWebRides" << QByteArray("POST") << "/api/ride/search" << ""
            << QByteArray("{\"resolution\":{\"max\":3840,\"min\":1280},\"userID\":1234}") << 25000;
        QTest::newRow("requestPreDownloads") << "requestPreDownloads" << QByteArray("GET") << "/api/download/1234"
                                             << "" << QByteArray() << 10000;
        // The file id is expected under both spellings, so dropping either one breaks the row.
        // "<client>" stands for the client id, which the test fills in because it comes from the
        // settings.
        QTest::newRow("addDownload")
            << "addDownload" << QByteArray("POST") << "/api/download" << ""
            << QByteArray("{\"computerID\":\"<client>\",\"userID\":1234,\"videFileID\":7001,\"videoFileID\":7001}") << 0;
        // The id is part of the path, and the POST goes out with neither a body nor a content
        // type.
        QTest::newRow("removeDownload") << "removeDownload" << QByteArray("POST") << "/api/download/501/delete"
                                        << "" << QByteArray() << 0;
        // Values the summary leaves unset, such as heart rate and climb, are still sent, as 0. The
        // resolution 1080 travels as text under videoCodec, and the two product numbers 89 and 2
        // become manufacturerID and productID.
        QTest::newRow("saveActivityMetaData")
            << "saveActivityMetaData" << QByteArray("POST") << "/api/user/ride/save" << ""
            << QByteArray("{\"activityLocalTime\":\"2025-06-01T09:30:00\",\"avgCad\":0,\"avgHR\":0,\"avgPwr\":0,"
                          "\"customCourseID\":0,\"eleCorrection\":0,\"eleGain\":0,\"eleLoss\":0,\"favoriteFlag\":1,"
                          "\"fullRide\":1,\"manufacturerID\":89,\"maxCad\":0,\"maxHR\":0,\"maxPwr\":0,\"productID\":2,"
                          "\"realPower\":1,\"rideDistance\":20000,\"rideID\":42,\"rideRating\":4,\"rideTime\":85,"
                          "\"rideTimeSec\":5130,\"serverID\":6,\"startDistance\":10.5,\"userID\":1234,"
                          "\"videoCodec\":\"1080\",\"weight\":0}")
            << 5000;
        // The body column is empty although this call does send one: it is not JSON, so
        // fitUploadIsOctetStream() checks it instead.
        QTest::newRow("saveActivityFileFit") << "saveActivityFileFit" << QByteArray("POST") << "/api/activity/901/fit"
                                             << "" << QByteArray() << 0;
        QTest::newRow("retrieveDownloadServers") << "retrieveDownloadServers" << QByteArray("GET") << "/api/ride/servers"
                                                 << "" << QByteArray() << 10000;
        // Here and for the video file the key is repeated in the body, in addition to the header
        // that every row checks.
        QTest::newRow("retrieveControlFileUrls")
            << "retrieveControlFileUrls" << QByteArray("POST") << "/api/ride/controlfiles" << ""
            << QByteArray("{\"api_key\":\"TestKey123456789\",\"regionID\":2}") << 10000;
        QTest::newRow("retrieveActivitiesForRide")
            << "retrieveActivitiesForRide" << QByteArray("GET") << "/api/ride/42/activities" << "userID=1234"
            << QByteArray() << 10000;
        // The user id 55 is the one handed to the call and differs from the signed-in user 1234,
        // which shows that the argument is used and not the profile.
        QTest::newRow("retrieveActivitiesForCustomCourse")
            << "retrieveActivitiesForCustomCourse" << QByteArray("GET") << "/api/customcourse/77/activities"
            << "userID=55" << QByteArray() << 10000;
        QTest::newRow("retrieveActivity")
            << "retrieveActivity" << QByteArray("POST") << "/api/activity" << ""
            << QByteArray("{\"activityID\":901,\"dist_Data\":1,\"pwr_Data\":1,\"time_Data\":1}") << 25000;
        QTest::newRow("retrieveVideoFilesForVideo")
            << "retrieveVideoFilesForVideo" << QByteArray("POST") << "/api/videofile" << ""
            << QByteArray("{\"S3support\":1,\"api_key\":\"TestKey123456789\",\"regionID\":3,\"userID\":1234,"
                          "\"videofileID\":7001}")
            << 10000;
        QTest::newRow("requestCustomCourses") << "requestCustomCourses" << QByteArray("GET") << "/api/customcourse/42"
                                              << "userID=1234" << QByteArray() << 10000;
        // The ride id comes from the ride and the remaining values from the course. The course's
        // own id 77 is not part of the body.
        QTest::newRow("saveCustomCourse")
            << "saveCustomCourse" << QByteArray("POST") << "/api/customcourse" << ""
            << QByteArray("{\"courseName\":\"Climb\",\"endDistance\":6000,\"privateCourse\":1,\"rideID\":42,\"startDistance\":1000,"
                          "\"userID\":1234}")
            << 10000;
        QTest::newRow("deleteCustomCourse") << "deleteCustomCourse" << QByteArray("POST")
                                            << "/api/customcourse/77/delete" << "" << QByteArray() << 10000;
        // Both ids are in the path, the ride first and then the user of the profile.
        QTest::newRow("requestResumableRide") << "requestResumableRide" << QByteArray("GET")
                                              << "/api/user/checkride/42/1234" << "" << QByteArray() << 10000;
        QTest::newRow("requestPoisForRide") << "requestPoisForRide" << QByteArray("GET") << "/api/ride/42/poi" << ""
                                            << QByteArray() << 10000;
    }

    void endpointRequests()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(int, timeout);
        // Starts at -1 so that a value never read cannot pass for the valid result 0.
        int armed = -1;
        MessageLog log("velomira.network");
        const auto reply = send(call, &armed);
        QVERIFY(reply);
        QCOMPARE(armed, timeout);
        QVERIFY(reply->statusOk());
        const auto requests = m_web.service().allRequests();
        // Exactly one request: a retry or an extra call by the client would fail here, even if the
        // first request looked right.
        QCOMPARE(requests.size(), 1);
        const FakeHttpRequest& seen = requests.first();
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.path, path);
        QCOMPARE(seen.query.toString(), query);
        QCOMPARE(seen.header("x-velomira-api-key"), API_KEY);
        QCOMPARE(seen.header("authorization"), "Bearer " + m_web.profile.apiUserProfile().loginToken().text.toLatin1());
        // An empty column stands for a request without a body, which must then name no content
        // type either. The FIT upload is the one exception.
        if (body.isEmpty()) {
            if (call != "saveActivityFileFit") {
                QVERIFY(seen.body.isEmpty());
                QVERIFY(seen.header("content-type").isEmpty());
            }
        } else {
            QCOMPARE(seen.header("content-type"), QByteArray("application/json"));
            // The row cannot know the client id, so the placeholder is replaced before comparing.
            // Rows without it are left unchanged.
            body.replace("<client>", m_web.settings().clientId().toLatin1());
            // Compact JSON with the keys in the object's own (sorted) order.
            QCOMPARE(QJsonDocument::fromJson(seen.body).toJson(QJsonDocument::Compact), body);
        }
        // The key and the token are secrets: never in a log line.
        QVERIFY(!log.all().contains(QString::fromLatin1(API_KEY)));
        // The log object was made before the request was sent, so this covers what the client
        // logged while sending it and while reading the answer.
        QVERIFY(!log.all().contains(m_web.profile.apiUserProfile().loginToken().text));
    }

    // Kept apart from the endpoint table because the version, the system text and the client id
    // differ between machines and builds and cannot be written into a row.
    void loginSendsIdentityAndClientFacts()
    {
        int armed = -1;
        const auto reply = send("login", &armed);
        QVERIFY(reply);
        QCOMPARE(armed, 10000);
        const auto seen = m_web.service().requests("login");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().path, QStringLiteral("/api/user"));
        const QJsonObject body = QJsonDocument::fromJson(seen.first().body).object();
        // QJsonObject returns its keys sorted, so the list is in alphabetical order. It is
        // compared as a whole, and an additional field would fail the test.
        QCOMPARE(body.keys(), (QStringList{"appVersion", "computerID", "email", "op_system", "sub"}));
        QCOMPARE(body.value("email").toString(), QStringLiteral("rider@example.com"));
        QCOMPARE(body.value("sub").toString(), QStringLiteral("sub-1"));
        QCOMPARE(body.value("computerID").toString(), m_web.settings().clientId());
        QCOMPARE(body.value("appVersion").toString(), velomira::config::currentApplicationVersion().toString());
        // The exact text depends on the machine, and its format is covered by
        // operatingSystemText().
        QVERIFY(!body.value("op_system").toString().isEmpty());
    }

    // Follows one upload from start to end: the progress reports, the form parts on the wire and
    // the single signal that the activity was saved.
    void activityFileIsGzipMultipart()
    {
        QSignalSpy saved(&m_web.client(), &VelomiraApiClient::activitySaved);
        std::unique_ptr<SaveActivityDataReply> reply(
            m_web.client().saveActivityFile(901, "ride", QByteArray(20000, 'x')));
        QSignalSpy progress(reply.get(), &SaveActivityDataReply::uploadProgress);
        QSignalSpy finished(reply.get(), &NetworkReply::finished);
        QVERIFY(finished.wait());
        QVERIFY(reply->statusOk());
        // Reports with zero as their second number are tolerated, but at least one must have a
        // value above it.
        QVERIFY(std::any_of(progress.begin(), progress.end(),
                            [](const QList<QVariant>& report) { return report.at(1).toLongLong() > 0; }));
        const auto seen = m_web.service().requests("saveActivityFile");
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().header("content-type").startsWith("multipart/form-data"));
        // The name "ride" given to the call gets the ending .gz, matching the content type checked
        // next.
        QVERIFY(seen.first().body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"ride.gz\""));
        QVERIFY(seen.first().body.contains("Content-Type: application/x-gzip"));
        // The first two line breaks close the headers of the form part. The third belongs to the
        // value itself, so the service sees the id after an empty line.
        QVERIFY(seen.first().body.contains("name=\"activityID\"\r\n\r\n\r\n901"));
        QCOMPARE(saved.size(), 1);
    }

    // An empty body column keeps the canned answer. An answer that is valid JSON but not an object
    // gives an empty object.
    void activityStatsKeepTheWholeObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("object") << QByteArray() << QByteArray("{\"kudos\":3,\"segments\":[]}");
        QTest::newRow("array") << QByteArray("[1]") << QByteArray("{}");
    }

    void activityStatsKeepTheWholeObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, kept);
        if (!body.isEmpty())
            m_web.service().setBody("activityStats", body);
        // This reply type is wrapped by hand around a plain request, which also exercises
        // createRequest() and get() with a path below the root.
        QNetworkRequest request = m_web.client().createRequest(QStringLiteral("/api/user/activity/901/stats"));
        ActivityStatsReply reply(m_web.client().get(request, std::chrono::milliseconds(5000)));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(QJsonDocument(reply.stats()).toJson(QJsonDocument::Compact), kept);
    }

    // The bytes must arrive as they were given, without the form and the compression used for the
    // other kind of upload.
    void fitUploadIsOctetStream()
    {
        const auto reply = send("saveActivityFileFit");
        QVERIFY(reply);
        const auto seen = m_web.service().requests("saveActivityFileFit");
        QCOMPARE(seen.first().header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(seen.first().body, QByteArray("FITDATA"));
    }

    void emptyUploadsSendNothing_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::newRow("tcx") << false;
        QTest::newRow("fit") << true;
    }

    // With nothing to upload the client still returns a reply, so callers need no special case.
    // That reply fails, and neither a request nor the saved signal follows.
    void emptyUploadsSendNothing()
    {
        QFETCH(bool, fit);
        QSignalSpy saved(&m_web.client(), &VelomiraApiClient::activitySaved);
        std::unique_ptr<SaveActivityDataReply> reply(fit ? m_web.client().saveActivityFileFit(1, {})
                                                         : m_web.client().saveActivityFile(1, "x", {}));
        QSignalSpy finished(reply.get(), &NetworkReply::finished);
        // The reply must not have ended yet when the call returns. A caller can connect its
        // handler only afterwards and would miss an end reported inside the call.
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait());
        QVERIFY(!reply->statusOk());
        QCOMPARE(m_web.service().allRequests().size(), 0);
        QCOMPARE(saved.size(), 0);
    }

    // An answer that is empty or does not read, whatever its status, leaves
    // open whether the file arrived; a broken chunked answer reads as empty.
    void activitySavedOnlyOnSuccessAndFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("chunkedBody"); // empty: the canned answer
        QTest::addColumn<int>("saved");
        QTest::newRow("201") << 201 << QByteArray() << 1;
        QTest::newRow("500") << 500 << QByteArray() << 0;
        // Chunked transfer in full: the size 2, the two bytes "{}", then a chunk of size 0 that
        // ends the body.
        QTest::newRow("201, chunked") << 201 << QByteArray("2\r\n{}\r\n0\r\n\r\n") << 1;
        QTest::newRow("201, empty") << 201 << QByteArray("0\r\n\r\n") << 0;
        // A chunk size is a hexadecimal number, so "zz" cannot be read and no body results.
        QTest::newRow("201, malformed chunk size") << 201 << QByteArray("zz\r\n{}\r\n0\r\n\r\n") << 0;
        // The six bytes arrive whole, but they are not JSON. Status 201 alone is therefore not
        // enough to count as saved.
        QTest::newRow("201, does not read") << 201 << QByteArray("6\r\n<html>\r\n0\r\n\r\n") << 0;
    }

    void activitySavedOnlyOnSuccessAndFirst()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, chunkedBody);
        QFETCH(int, saved);
        // The chunked text goes out as written, including its errors, because the row does the
        // framing itself.
        if (!chunkedBody.isEmpty()) {
            FakeHttpResponse answer = FakeHttpResponse::json(chunkedBody, status);
            answer.chunked = true;
            m_web.service().setAnswer("saveActivityFileFit", answer);
        }
        // The answer built above already has the status; this line is what sets it for the rows
        // that use the canned answer.
        m_web.service().setStatus("saveActivityFileFit", status);
        // Records the order of two signals from different objects, which separate spies could not
        // show.
        QStringList order;
        connect(&m_web.client(), &VelomiraApiClient::activitySaved, this, [&order] { order << "saved"; });
        std::unique_ptr<SaveActivityDataReply> reply(m_web.client().saveActivityFileFit(1, "FIT"));
        // Connected after the call returned, as an ordinary caller would do it. The saved signal
        // must still come first.
        connect(reply.get(), &NetworkReply::finished, this, [&order] { order << "caller"; });
        QTRY_VERIFY(order.contains("caller"));
        QCOMPARE(order.count("saved"), saved);
        QCOMPARE(reply->accepted(), saved == 1);
        // Being last means that when the caller's handler runs, everything that listens for a
        // saved activity has already been told.
        QCOMPARE(order.last(), QStringLiteral("caller"));
        // The client lives on after this test and the lambda refers to a local list, so the
        // connection has to end here. The one on the reply ends with the reply.
        disconnect(&m_web.client(), nullptr, this, nullptr);
    }

    // The key identifies the application and is sent either way. The authorization header has to
    // be absent altogether, not just empty.
    void notSignedInSendsNoToken()
    {
        m_web.profile = FullUserProfile();
        const auto reply = send("requestPoisForRide");
        QVERIFY(reply);
        const auto seen = m_web.service().allRequests();
        QCOMPARE(seen.first().header("x-velomira-api-key"), API_KEY);
        QVERIFY(!seen.first().headers.contains("authorization"));
        QCOMPARE(seen.first().path, QStringLiteral("/api/ride/42/poi"));
    }

    // Expected texts are in the format of summary(). Many rows feed wrong types or missing parts,
    // to pin down which default each field falls back to.
    void typedAnswers_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body"); // empty: the canned answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");

        QTest::newRow("login") << "login" << QByteArray() << 200
                               << "1234 Rider One enabled=1 bid=0 region=1 token=yes";
        // These defaults, with id -1 and no token, are what a profile looks like when the answer
        // held no user.
        QTest::newRow("login: empty user list") << "login" << QByteArray("{\"user\": []}") << 200
                                                << "-1  enabled=0 bid=0 region=0 token=none";
        // A single user outside an array is not accepted, so id 5 is ignored and the defaults come
        // back.
        QTest::newRow("login: user is an object")
            << "login" << QByteArray("{\"user\": {\"userID\": 5, \"userName\": \"x\", \"jwt_token\": \"a.b.c\"}}") << 200
            << "-1  enabled=0 bid=0 region=0 token=none";
        QTest::newRow("login: not an object") << "login" << QByteArray("[1]") << 200
                                              << "-1  enabled=0 bid=0 region=0 token=none";
        // The number 1 does not count as enabled, which has to be a JSON boolean, while BID is
        // read from a number. The second user is never looked at, even though that one is enabled
        // properly.
        QTest::newRow("login: enabled as number, first user only")
            << "login"
            << QByteArray("{\"user\": [{\"userID\": 7, \"userName\": \"n\", \"jwt_token\": \"\", \"enabled\": 1, \"BID\": 1},"
                          " {\"userID\": 8, \"userName\": \"m\", \"jwt_token\": \"\", \"enabled\": true}]}")
            << 200 << "7 n enabled=0 bid=1 region=0 token=none";
        QTest::newRow("login: 500") << "login" << QByteArray() << 500 << "-1  enabled=0 bid=0 region=0 token=none";
        // A field with the wrong type becomes 0 or empty, but its entry stays in the list, down to
        // the last one where nothing could be read.
        QTest::newRow("pre-downloads with wrong types")
            << "requestPreDownloads" << QByteArray() << 200
            << "501 11 'Lakeside Loop' 7001 0 '0123456789abcdef0123456789abcdef' | 0 0 '' 7002 1 '' | 0 0 '' 0 0 ''";
        QTest::newRow("pre-downloads: 404") << "requestPreDownloads" << QByteArray() << 404 << "";
        // Unlike the downloads above, entries that are empty or no objects are dropped and leave
        // no blank lines in the list.
        QTest::newRow("servers: string region, empty and non-object entries")
            << "retrieveDownloadServers" << QByteArray() << 200
            << "1 Amsterdam https://eu.video.example | 0 Virginia https://us.video.example";
        QTest::newRow("servers: empty and non-object only") << "retrieveDownloadServers"
                                                            << QByteArray("{\"servers\": [{}, 5]}") << 200 << "";
        // Both forms of the key give the same address with a single '?' between container and key.
        QTest::newRow("control files: key with and without '?'")
            << "retrieveControlFileUrls" << QByteArray() << 200
            << "https://control.example/container?sv=2024&sig=abc | https://control.example/container?sv=2024&sig=abc";
        // The one entry is complete, but the array and the outer object are not closed. The
        // document is read as a whole, so nothing of it is used.
        QTest::newRow("control files: syntax error")
            << "retrieveControlFileUrls" << QByteArray("{\"ControlFiles\": [{\"LocationURL\": \"https://x/\"}") << 200
            << "";
        QTest::newRow("points of interest") << "requestPoisForRide" << QByteArray() << 200
                                            << "0 1500.5 'The Wall' 'Steep' 10 | 4 0 'Keep' '' 0";
        QTest::newRow("resumable ride") << "requestResumableRide" << QByteArray() << 200 << "1 4200";
        QTest::newRow("resumable ride: full ride") << "requestResumableRide"
                                                   << QByteArray("{\"Ride\": [{\"fullride\": 1, \"EndDistance\": 100}]}")
                                                   << 200 << "0 -1";
        // A boolean is not a number and reads as 0, so the ride counts as not finished. Without an
        // end distance the result is -1, which keeps "unknown" apart from a real 0.
        QTest::newRow("resumable ride: fullride true is 0, no end")
            << "requestResumableRide" << QByteArray("{\"Ride\": [{\"fullride\": true}]}") << 200 << "1 -1";
        QTest::newRow("resumable ride: Ride not an array") << "requestResumableRide"
                                                           << QByteArray("{\"Ride\": {}}") << 200 << "0 -1";
        // The ride is not marked as finished, yet the remaining distance is too short for resuming
        // to be offered.
        QTest::newRow("resumable ride: near the end")
            << "requestResumableRide" << QByteArray("{\"Ride\": [{\"fullride\": 0, \"EndDistance\": 9950}]}") << 200
            << "0 -1";
        // Names are sorted without regard to case, giving A, a, B, b; a plain comparison would put
        // B before a. The unusable entry stays as course 0 with an empty name and comes first.
        QTest::newRow("custom courses sorted, bad entries")
            << "requestCustomCourses" << QByteArray() << 200
            << "0 '' 0-0 shared | 32 'A' 0-500 shared | 33 'a' 10.5-20 shared | 34 'B' 5-6 private | "
               "31 'b' 100-900 private";
        // Keys in JSON are case-sensitive: the service writes "Customcourses", so this capital C
        // finds nothing.
        QTest::newRow("custom courses: other capitalisation") << "requestCustomCourses"
                                                              << QByteArray("{\"CustomCourses\": [{}]}") << 200 << "";
        QTest::newRow("custom courses: 500") << "requestCustomCourses" << QByteArray() << 500 << "";
        QTest::newRow("activities kept by the course")
            << "retrieveActivitiesForRide" << QByteArray() << 200 << "901 Rival 77 3600s 199W 70kg 2025-05-01T10:00:00Z";
        // Times arrive in seconds and are held in milliseconds. The last speed is (20 - 8) m over
        // 1 s = 12. The one before is 0 because its predecessor has the time 0, a case in which no
        // speed is worked out.
        QTest::newRow("activity trace") << "retrieveActivity" << QByteArray() << 200
                                        << "0ms 0m 250m 150W 0 | 1000ms 8m 258m 200W 0 | 2000ms 20m 270m 250W 12";
        // The shortest array decides, so three samples result from 5 times, 3 distances and 4
        // powers. The second speed would be 30 m in 1 s and is capped at 17.777777778. The third
        // divides -10 m by 0 s, which gives minus infinity, as the cap works upwards only.
        QTest::newRow("activity trace capped, uneven arrays")
            << "retrieveActivity"
            << QByteArray("{\"time_Data\": [1, 2, 2, 3, 4], \"dist_Data\": [0, 30, 20], \"pwr_Data\": [1, 2, 3, 4]}")
            << 200 << "1000ms 0m 250m 1W 0 | 2000ms 30m 280m 2W 17.777777778 | 2000ms 20m 270m 3W -inf";
        // By the same rule a missing power array has length 0, so the trace has no samples.
        QTest::newRow("activity trace without power") << "retrieveActivity"
                                                      << QByteArray("{\"time_Data\": [1], \"dist_Data\": [0]}") << 200
                                                      << "";
        QTest::newRow("activity id") << "saveActivityMetaData" << QByteArray() << 200 << "512";
        // The id is not converted from text and reads as 0. The next row differs: with no object
        // at all the id stays at its starting value of -1.
        QTest::newRow("activity id as text") << "saveActivityMetaData" << QByteArray("{\"ActivityID\": \"512\"}")
                                             << 200 << "0";
        QTest::newRow("activity id: not an object") << "saveActivityMetaData" << QByteArray("[]") << 200 << "-1";
        QTest::newRow("ride search keeps arrays and the sequence number")
            << "requestWebRides" << QByteArray("[]") << 200 << "[] 17";
        QTest::newRow("video file") << "retrieveVideoFilesForVideo" << QByteArray() << 200
                                    << "https://video.example/rides/7001.mp4 https://video.example/rides/7001.sha1 3 "
                                       "00112233445566778899aabbccddeeff";
    }

    void typedAnswers()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // A row without a body uses the canned one again, because setBody() is also what sets the
        // status.
        m_web.service().setBody(call, body.isEmpty() ? m_web.service().answerBody(call) : body, status);
        const auto reply = send(call);
        QVERIFY(reply);
        QCOMPARE(reply->statusCode(), status);
        QCOMPARE(summary(call, reply.get()), expected);
    }

    // Numbers out of range or not whole in the service's answers are refused
    // or read as unknown, never wrapped. Values cut toward zero by design (a
    // power of 1.5 W is 1 W) are cut.
    void numbersOutOfRange_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // One odd value is tried in many fields, and the right result depends on the kind of
        // field. Each member therefore holds the expected text for one kind.
        struct Row
        {
            const char* name;
            QByteArray value;
            QString power;    // avgPwr and pwr_Data
            QString id;       // a whole number within an int
            QString count;    // a whole number from 0 within an int
            bool timeKept;    // as a time of a trace
        };
        // The value -5 tells ids and counts apart: it is a valid id but not a valid count. With
        // 1.5 only power is cut to 1, while ids and counts become 0 and a time keeps its fraction.
        // The last value fits 64 bits as an integer but rounds up to 2^63 as a double.
        const Row rows[] = {
            {"1e17", "1e17", "0", "0", "0", false},
            {"-5", "-5", "0", "-5", "0", false},
            {"1e300", "1e300", "0", "0", "0", false},
            {"1.5", "1.5", "1", "0", "0", true},
            {"near the 64-bit limit", "9223372036854775807", "0", "0", "0", false},
        };
        // Builds an answer with one activity and puts the values in as raw text, so 1e17 stays a
        // JSON number. The distances 1004 + 4996 = 6000 keep the activity within the course from
        // 1000 to 6000 that calls() asks for; outside it the reply could leave the activity out.
        const auto activity = [](const QByteArray& id, const QByteArray& user, const QByteArray& seconds,
                                 const QByteArray& power) {
            return R"({"Activities": [{"ActivityID": )" + id + R"(, "userName": "R", "userID": )" + user
                + R"(, "activityLocalTime": "2025-05-01T10:00:00Z", "rideTimeSec": )" + seconds
                + R"(, "startDistance": 1004, "rideDistance": 4996, "avgPwr": )" + power + R"(, "weight": 70}]})";
        };
        const QString activityLine = QStringLiteral("%1 R %2 %3s %4W 70kg 2025-05-01T10:00:00Z");
        // Each row puts the odd value into one field and leaves the others valid, so a failure
        // names both the field and the value.
        for (const Row& row : rows) {
            QTest::addRow("activity id %s", row.name) << "retrieveActivitiesForRide" << activity(row.value, "77", "60", "100")
                                                      << activityLine.arg(row.id, "77", "60", "100");
            QTest::addRow("activity rider %s", row.name) << "retrieveActivitiesForRide" << activity("9", row.value, "60", "100")
                                                         << activityLine.arg("9", row.id, "60", "100");
            QTest::addRow("activity ride time %s", row.name)
                << "retrieveActivitiesForRide" << activity("9", "77", row.value, "100")
                << activityLine.arg("9", "77", row.count, "100");
            QTest::addRow("activity power %s", row.name) << "retrieveActivitiesForRide" << activity("9", "77", "60", row.value)
                                                         << activityLine.arg("9", "77", "60", row.power);
            // A refused time drops its whole sample. When 1.5 is kept, the last speed is 12 m over
            // 0.5 s = 24, capped at 17.777777778. When the sample is dropped, the last one follows
            // time 0 and its speed is 0.
            QTest::addRow("trace time %s", row.name)
                << "retrieveActivity"
                << R"({"time_Data": [0, )" + row.value + R"(, 2], "dist_Data": [0, 8, 20], "pwr_Data": [150, 200, 250]})"
                << (row.timeKept ? QStringLiteral("0ms 0m 250m 150W 0 | 1500ms 8m 258m 200W 0 | 2000ms 20m 270m 250W 17.777777778")
                                 : QStringLiteral("0ms 0m 250m 150W 0 | 2000ms 20m 270m 250W 0"));
            // A refused power, unlike a refused time, keeps the sample and only sets its power to
            // 0, so the distances and the speed of 12 stay the same.
            QTest::addRow("trace power %s", row.name)
                << "retrieveActivity"
                << R"({"time_Data": [0, 1, 2], "dist_Data": [0, 8, 20], "pwr_Data": [150, )" + row.value + R"(, 250]})"
                << QStringLiteral("0ms 0m 250m 150W 0 | 1000ms 8m 258m %1W 0 | 2000ms 20m 270m 250W 12").arg(row.power);
            QTest::addRow("saved activity id %s", row.name) << "saveActivityMetaData"
                                                            << R"({"ActivityID": )" + row.value + "}" << row.id;
            QTest::addRow("pre-download id %s", row.name)
                << "requestPreDownloads"
                << R"({"downloadedRides": [{"downloadedRideID": )" + row.value
                       + R"(, "rideID": 11, "rideName": "L", "videoFileID": 7001, "computerID": "c", "shared": 0}]})"
                << QStringLiteral("%1 11 'L' 7001 0 'c'").arg(row.id);
            QTest::addRow("point of interest duration %s", row.name)
                << "requestPoisForRide"
                << R"({"poi": [{"type": "climb", "meterMarker": 1, "name": "n", "description": "d", "duration": )"
                       + row.value + "}]}"
                << QStringLiteral("0 1 'n' 'd' %1").arg(row.count);
            QTest::addRow("custom course id %s", row.name)
                << "requestCustomCourses"
                << R"({"Customcourses": [{"customCourseID": )" + row.value
                       + R"(, "courseName": "c", "startDistance": 0, "endDistance": 5, "private": 0}]})"
                << QStringLiteral("%1 'c' 0-5 shared").arg(row.id);
            // The answer has neither a hash address nor a key, hence the two blanks before the
            // server id and the one after it.
            QTest::addRow("video server %s", row.name)
                << "retrieveVideoFilesForVideo"
                << R"({"videoFile": [{"fileName": "https://video.example/v.mp4", "serverID": )" + row.value + "}]}"
                << QStringLiteral("https://video.example/v.mp4  %1 ").arg(row.id);
        }
    }

    void numbersOutOfRange()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_web.service().setBody(call, body, 200);
        const auto reply = send(call);
        QVERIFY(reply);
        QCOMPARE(summary(call, reply.get()), expected);
    }

    // Only a 401 from the configured service may be reported as a lost sign-in. The client is also
    // used for other hosts, whose refusal says nothing about this user's session.
    void unauthorizedOnlyForOwnHost()
    {
        QSignalSpy spy(&m_web.client(), &VelomiraApiClient::unauthorized);
        m_web.service().setStatus("requestPoisForRide", 401);
        const auto own = send("requestPoisForRide");
        QVERIFY(own);
        QCOMPARE(own->statusCode(), 401);
        QCOMPARE(spy.size(), 1);

        velomira::test::FakeHttpServer other;
        QVERIFY(other.listen());
        other.route("GET", "/elsewhere", FakeHttpResponse::withStatus(401));
        QNetworkRequest request(other.url("/elsewhere"));
        // Goes through the same client with a full address, so the only difference from the first
        // request is the server that answers.
        std::unique_ptr<QNetworkReply> foreign(m_web.client().get(request, std::chrono::milliseconds(5000)));
        QSignalSpy finished(foreign.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(foreign->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        // Still the one signal from the first half; the foreign 401 did arrive, as the line above
        // confirms.
        QCOMPARE(spy.size(), 1);
    }

    // Missing ids are filled in with 0 and ids that were given are kept, here 3 and 17. The log
    // source is always the client's own: the 3 passed in is replaced by 0.
    void logEventFillsIdsAndSource()
    {
        m_web.client().logEvent(QJsonObject{{"logEntry", "hello"}, {"userID", 3}, {"rideID", 17}, {"logSource", 3}});
        // logEvent() hands back no reply to wait for, so the test polls the service until the
        // request shows up.
        QTRY_COMPARE(m_web.service().requests("logEvent").size(), 1);
        const auto seen = m_web.service().requests("logEvent").first();
        QCOMPARE(seen.path, QStringLiteral("/api/user/log/save"));
        QCOMPARE(QJsonDocument::fromJson(seen.body).toJson(QJsonDocument::Compact),
                 QByteArray("{\"logEntry\":\"hello\",\"logSource\":0,\"rideID\":17,\"userID\":3,\"videoFileID\":0}"));
    }

    void logEventFromAnotherThreadIsSentOnTheClientsThread()
    {
        QThread* worker = QThread::create([this] { m_web.client().logEvent(QJsonObject{{"logEntry", "from a worker"}}); });
        worker->start();
        // This blocks the thread the client lives on. A logEvent() that waited for that thread
        // would not return in time, so the call may only be queued; it is sent once the polling
        // below runs the event loop.
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(m_web.service().requests("logEvent").size(), 1);
    }

    // A failure to report an error must not be reported as an error again, or a broken service
    // would cause an endless chain of requests.
    void failedErrorReportWarnsOnce()
    {
        m_web.service().setStatus("logError", 500);
        MessageLog log("velomira.network");
        m_web.client().logError(QJsonObject{{"message", "broken"}});
        QTRY_COMPARE(log.count(QStringLiteral("VelomiraApiClient::logError -- POST to \"/API/error/save\" failed: ")),
                     1);
        // The first warning is already there, so this pause gives an unwanted second request or
        // warning time to appear before the counts are checked.
        QTest::qWait(100);
        QCOMPARE(m_web.service().requests("logError").size(), 1);
        QCOMPARE(log.count(QStringLiteral("VelomiraApiClient::logError")), 1);
    }

    // The service may send the client on only within the origin of the
    // request: every request carries the API key. A request without
    // credentials may go on to an https address of the configured hosts.
    void redirectTargets_data()
    {
        // The hosts are read from the settings so that the rows stay right when the configured
        // addresses change.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("accepted");
        const QString production = QUrl(m_web.settings().webApiProductionUrl()).host();
        const QString staticHost = QUrl(m_web.settings().staticFileHostUrl()).host();
        QTest::newRow("same origin") << "https://" + production + "/a" << "https://" + production + "/x" << true << true;
        // This row and the next have the same addresses. Only the key differs, and it alone turns
        // the redirect from allowed to refused.
        QTest::newRow("static host, with key") << "https://" + production + "/a" << "https://" + staticHost + "/f" << true << false;
        QTest::newRow("static host, no credential") << "https://" + production + "/a" << "https://" + staticHost + "/f" << false << true;
        // The host is a configured one, but a step down from https to http is refused even without
        // credentials.
        QTest::newRow("production host over http") << "https://" + production + "/a" << "http://" + production + "/x" << false << false;
        QTest::newRow("another host over https") << "https://" + production + "/a" << "https://collector.example.net/x" << false << false;
        QTest::newRow("https to loopback http") << "https://" + production + "/a" << "http://127.0.0.1:9/x" << false << false;
        QTest::newRow("loopback http, same origin") << "http://127.0.0.1:9/a" << "http://127.0.0.1:9/x" << true << true;
        // Both hosts are on the local machine, yet they are different origins, so a request with
        // the key may not go from one to the other.
        QTest::newRow("loopback http, another host") << "http://127.0.0.1:9/a" << "http://127.0.0.2:9/x" << true << false;
        QTest::newRow("another scheme") << "http://127.0.0.1/a" << "ftp://127.0.0.1/x" << false << false;
    }

    void redirectTargets()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(bool, withKey);
        QFETCH(bool, accepted);
        // Braces are needed: with round brackets C++ would read this line as the declaration of a
        // function.
        QNetworkRequest request{QUrl(from)};
        if (withKey)
            request.setRawHeader("X-Velomira-Api-Key", "0123456789abcdef");
        // Asks the policy directly, so nothing is sent and the hosts in the rows need not exist.
        QCOMPARE(m_web.client().networkPolicy().allowsRedirect(request, QUrl(target)), accepted);
    }

    void redirectElsewhereIsRefusedAndBigAnswersCapped()
    {
        FakeHttpResponse away = FakeHttpResponse::withStatus(302);
        away.headers.append(std::pair<QByteArray, QByteArray>("Location", "https://collector.example.net/steal"));
        m_web.service().setAnswer("requestPoisForRide", away);
        const auto reply = send("requestPoisForRide");
        QVERIFY(reply);
        QVERIFY(!reply->statusOk());
        // The refused redirect ends the request with an error, so callers do not get the 302 as if
        // it were a normal answer.
        QCOMPARE(reply->reply()->error(), QNetworkReply::OperationCanceledError);
        // The client must start with the default limit on answer sizes. The test with hostile
        // services lowers it and puts it back.
        QCOMPARE(m_web.client().networkPolicy().answerSizeLimit, velomira::util::NetworkPolicy::DefaultAnswerSizeLimit);
    }

    // Whatever a service does, a request of the client ends within a few
    // intervals of the policy, its credentials stay with the origin they were
    // sent to, and an answer past the size limit is cut off as it arrives.
    void hostileServicesAreHeldToThePolicy_data()
    {
        velomira::test::HostileServices::addCases();
    }

    void hostileServicesAreHeldToThePolicy()
    {
        using velomira::test::HostileServices;
        using velomira::util::NetworkPolicy;
        // The index of a case; the column is set up by addCases(). The case brings along the
        // server to ask, the expected outcome and whether short time limits are needed.
        QFETCH(int, hostile);
        const HostileServices::Case given = m_hostile.arm(hostile);
        if (given.endlessHead && !NetworkPolicy::watchesHeads())
            VELOMIRA_KNOWN_FAULT("only the deadline ends an answer whose head does not end");
        m_hostile.clearRequests();
        // This counter and the next are not reset between rows, so the test compares differences
        // with the values taken here.
        const qint64 headBytesBefore = m_hostile.endlessHeadBytesSent();
        const qint64 sentBefore = m_hostile.server(given.origin).bodyBytesSent();
        VelomiraApiClient& client = m_web.client();
        const NetworkPolicy standard = client.networkPolicy();
        // A failing check returns from the function at once. The guard restores the shared
        // client's policy in that case too, so the tests that follow are not affected.
        const auto restore = qScopeGuard([&] { client.setNetworkPolicy(standard); });
        NetworkPolicy quick = standard;
        quick.answerSizeLimit = 4 * 1024 * 1024;
        // Only cases about slow services get the short limits: 64 bytes in every 300 ms and one
        // second in all. The others keep the standard times, so their end cannot be caused by
        // these.
        if (given.timed) {
            quick.progressInterval = std::chrono::milliseconds(300);
            quick.minimumBytesPerInterval = 64;
            quick.requestDeadline = std::chrono::milliseconds(1000);
        }
        client.setNetworkPolicy(quick);

        // A POST without a time-out of its own, as a download registration.
        QNetworkRequest request(m_hostile.hostileUrl(given.origin));
        const QJsonDocument document(QJsonObject{{QStringLiteral("videoFileId"), 7001}});
        // A time-out of 0 arms no timer, which leaves the policy as the only thing that can end
        // the request.
        std::unique_ptr<QNetworkReply> reply(client.postJsonRequest(request, document, std::chrono::milliseconds(0)));
        qint64 mostReceived = 0;
        connect(reply.get(), &QNetworkReply::downloadProgress, this,
                [&mostReceived](qint64 received, qint64) { mostReceived = qMax(mostReceived, received); });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // Five seconds leave ample room above the one-second deadline of the timed cases.
        QVERIFY(finished.wait(5000));

        // Checked for every case: no request may have reached a server other than the ones the
        // case allows.
        QCOMPARE(m_hostile.strayRequests(), 0);
        // Reading empties the reply's buffer, so the body is taken once here and used by all
        // checks below.
        const QByteArray body = reply->readAll();
        switch (given.expect) {
        // The client itself ended the request, and it must be able to say why.
        case HostileServices::Refused:
            QVERIFY(NetworkPolicy::isRefused(reply.get()));
            QVERIFY(reply->error() != QNetworkReply::NoError);
            QVERIFY(!NetworkPolicy::errorText(reply.get()).isEmpty());
            break;
        // The exchange broke down at the network level. No partial body may be left that could be
        // taken for an answer.
        case HostileServices::Failed:
            QVERIFY(reply->error() != QNetworkReply::NoError);
            QVERIFY(body.isEmpty());
            break;
        // The transfer went well and only the content is bad: the parser gives up on the nesting
        // depth and returns a null document.
        case HostileServices::Unreadable: {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QJsonParseError error{};
            QVERIFY(parseServiceJson(body, &error).isNull());
            QCOMPARE(error.error, QJsonParseError::DeepNesting);
            break;
        }
        // A redirect within the same origin is allowed, and the key goes along with it. The target
        // must have been asked exactly once.
        case HostileServices::Followed: {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(body, QByteArray("{\"id\": 7}"));
            const auto landed = m_hostile.server(given.origin).requests(QStringLiteral("/landing"));
            QCOMPARE(landed.size(), 1);
            QCOMPARE(landed.first().header("x-velomira-api-key"), API_KEY);
            break;
        }
        }
        if (given.answer.generatedBodyBytes > 0) {
            // Cut off before the whole answer, and nothing of it kept past the
            // limit. How far past the limit the network thread read before the
            // event loop stopped it depends on how busy the machine is (tens of
            // megabytes under a loaded test run).
            QVERIFY2(mostReceived < HostileServices::HugeAnswerBytes, QByteArray::number(mostReceived));
            QVERIFY(body.size() <= quick.answerSizeLimit);
            QVERIFY(m_hostile.server(given.origin).bodyBytesSent() - sentBefore < HostileServices::HugeAnswerBytes);
        }
        // A head without end is cut off long before its server stops by itself.
        if (given.endlessHead)
            QVERIFY(m_hostile.endlessHeadBytesSent() - headBytesBefore < HostileServices::EndlessHeadBytes / 4);
    }

    // Endpoints without a time-out of their own end on a trickle as well.
    void trickleEndsRequestsWithoutTimeOut_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("download registration") << "addDownload";
        QTest::newRow("activity file") << "saveActivityFile";
    }

    // The answer would be valid JSON if it ever arrived whole, since leading blanks are allowed.
    // It is the pace alone that gets the request refused.
    void trickleEndsRequestsWithoutTimeOut()
    {
        QFETCH(QString, endpoint);
        velomira::util::NetworkPolicy quick = m_web.client().networkPolicy();
        // The capture copies the policy at this point, before the lines below change it. Moved
        // further down, the guard would restore the shortened limits.
        const auto restore = qScopeGuard([&, standard = quick] { m_web.client().setNetworkPolicy(standard); });
        quick.progressInterval = std::chrono::milliseconds(300);
        quick.minimumBytesPerInterval = 64;
        m_web.client().setNetworkPolicy(quick);
        FakeHttpResponse trickle = FakeHttpResponse::json(QByteArray(1000, ' ') + "{}");
        // One piece every 100 ms puts about three pieces into each 300 ms interval, too few to
        // reach the 64 bytes asked for.
        trickle.trickleIntervalMs = 100;
        m_web.service().setAnswer(endpoint, trickle);
        int timeout = -1;
        const auto reply = send(endpoint, &timeout);
        QVERIFY(reply);
        // Confirms that no timer was armed, so the end of the request can only have come from the
        // policy.
        QCOMPARE(timeout, 0);
        QVERIFY(velomira::util::NetworkPolicy::isRefused(reply->reply()));
        QVERIFY(reply->reply()->error() != QNetworkReply::NoError);
    }

    // A drip above the progress floor ends by the whole-request deadline,
    // for a request without a time-out of its own and for an upload alike.
    void dripAboveTheFloorEndsByTheDeadline_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("download registration") << "addDownload";
        QTest::newRow("FIT file") << "saveActivityFileFit";
        QTest::newRow("activity file") << "saveActivityFile";
    }

    void dripAboveTheFloorEndsByTheDeadline()
    {
        QFETCH(QString, endpoint);
        velomira::util::NetworkPolicy quick = m_web.client().networkPolicy();
        // As in the test before, the standard policy is copied here, ahead of the change to the
        // deadline.
        const auto restore = qScopeGuard([&, standard = quick] { m_web.client().setNetworkPolicy(standard); });
        // Only the deadline is shortened. The demand for steady progress keeps its standard value,
        // which this drip satisfies.
        quick.requestDeadline = std::chrono::milliseconds(1000);
        m_web.client().setNetworkPolicy(quick);
        // 100 bytes a second for five minutes.
        FakeHttpResponse drip = FakeHttpResponse::json(QByteArray(30000, ' ') + "{}");
        drip.trickleIntervalMs = 100;
        drip.trickleBytes = 10;
        m_web.service().setAnswer(endpoint, drip);
        // send() waits up to 15 seconds, far more than the deadline of one second and far less
        // than the five minutes the answer would take.
        const auto reply = send(endpoint);
        QVERIFY(reply);
        // The wording tells the deadline apart from a refusal for lack of progress, which would
        // also count as refused.
        QVERIFY(velomira::util::NetworkPolicy::refusal(reply->reply()).startsWith(QLatin1String("did not end within")));
        QVERIFY(reply->reply()->error() != QNetworkReply::NoError);
    }

    // The service takes the request and does not answer. This call has a time-out of 2000 ms, so
    // it ends well within the 5 seconds waited here, and ends as cancelled.
    void timeoutEndsAStalledRequest()
    {
        m_web.service().setStall("saveUserInformation");
        std::unique_ptr<NetworkReply> reply(m_web.client().saveUserInformation(1, false));
        QSignalSpy finished(reply.get(), &NetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(!reply->statusOk());
        QCOMPARE(reply->reply()->error(), QNetworkReply::OperationCanceledError);
    }
};

QTEST_GUILESS_MAIN(TestVelomiraApiClient)
#include "tst_velomiraapiclient.moc"

