/*
 * Checks how points of interest are loaded, given climb markers and announced as the rider passes
 * them. Points take one of two ways in: a local ride carries its own, while a web ride's are
 * requested from a fake HTTP service and arrive later through the event loop. The rides share one
 * profile with a single even climb, so marker positions and texts can be worked out by hand. Units
 * come from a cached setting, which has to be renewed around each test.
 */
#include "ride/session/poiapiclient.h"
#include "ride/session/pointofinterestmanager.h"

#include "model/unitconverter.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::UnitConverter;

using namespace std::chrono_literals;
using velomira::model::PointOfInterest;
using velomira::ride::ApiPoiClient;
using velomira::ride::PointOfInterestManager;
using velomira::ride::PoiReply;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

namespace {

constexpr int RIDE_ID = 42;

// Flat at 100 m, a 5 % climb from 10 000 m to 13 400 m, then flat at 270 m;
// an entry every 100 m.
Profile climbProfile()
{
    std::vector<ProfileEntry> entries;
    for (int d = 0; d <= 20000; d += 100) {
        // An entry's slope holds from its distance up to the next entry, so 13400 is flat again
        // although it has the top altitude: 100 + 0.05 * 3400 = 270 m.
        const bool climbing = d >= 10000 && d < 13400;
        const double altitude = 100.0 + 0.05 * std::clamp(d - 10000, 0, 3400);
        entries.emplace_back(d, climbing ? 5.0 : 0.0, altitude);
    }
    return Profile(ProfileType::SLOPE, entries);
}

RealLifeVideo webRide()
{
    const RealLifeVideoDetails details(RIDE_ID, "control.vmrt", "Pass", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    // The ride itself has no points, so whatever the manager ends up with came from the service.
    return RealLifeVideo(details, {}, {}, {}, climbProfile(), {}, {}, {});
}

RealLifeVideo localRide(const std::vector<PointOfInterest>& points)
{
    const RealLifeVideoDetails details("local.gpx", "Local", "", RealLifeVideoFileType::GPX);
    return RealLifeVideo(details, {}, {}, {}, climbProfile(), points, {}, {});
}

PointOfInterest point(PointOfInterest::Type type, double distance, const QString& name)
{
    // The "about" text and the 8 seconds differ from what the manager generates, which shows
    // whether a point was left alone or rewritten.
    return PointOfInterest(type, distance, name, QStringLiteral("about ") + name, 8s);
}

QByteArray poiJson()
{
    // The order is deliberately not by distance, and the empty object must be skipped: three
    // usable points remain.
    return R"({"poi":[
        {"type":"climb_top","meterMarker":13400,"name":"Summit","description":"","duration":8},
        {"type":"geographical","meterMarker":500,"name":"Village","description":"Church","duration":6},
        {},
        {"type":"climb_bot","meterMarker":10000,"name":"Col","description":"","duration":8}
    ]})";
}

void setUnits(const QString& units)
{
    QSettings().setValue(QStringLiteral("units"), units);
    // The converter remembers the unit system, so without this it would go on using the one read
    // earlier.
    UnitConverter::invalidateSystemCache();
}

QStringList names(const QSignalSpy& spy)
{
    QStringList result;
    for (const auto& arguments : spy)
        result.append(arguments.at(0).value<PointOfInterest>().name());
    // Reads the first signal argument of each emission, in the order they were shown.
    return result;
}

} // namespace

class TestPointOfInterestManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    velomira::test::WebClientFixture m_web;

private slots:
    // One service is started for the whole run; init() puts its answers back and clears its
    // request log between tests.
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        // The environment has to exist before setUnits() writes to the settings.
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        setUnits(QStringLiteral("Metric"));
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
        m_web.makeClient();
    }

    void cleanup()
    {
        m_environment.reset();
        // Drops the cached unit system along with the environment, so that it cannot reach the
        // next test.
        UnitConverter::invalidateSystemCache();
    }

    void markersCountDownToTheTopOfAClimb()
    {
        PointOfInterestManager manager(webRide());
        const auto markers = manager.createMarkersForClimb(point(PointOfInterest::CLIMB_BOTTOM, 10000, "Col"),
                                                           point(PointOfInterest::CLIMB_TOP, 13400, "Summit"));
        // Markers stand at whole kilometres before the top: 12400, 11400 and 10400. The next would
        // be 9400, which lies before the bottom at 10000. The list starts with the marker nearest
        // the top.
        QCOMPARE(markers.size(), 3);
        QCOMPARE(markers.at(0).distance(), 12400.0);
        // One kilometre at 5 % is 50 m of climbing, and the marker at 10400 has three of them
        // left, hence 150 m.
        QCOMPARE(markers.at(0).description(), QStringLiteral("1km to go, 50m to climb, next km 5.0%"));
        QCOMPARE(markers.at(2).distance(), 10400.0);
        QCOMPARE(markers.at(2).description(), QStringLiteral("3km to go, 150m to climb, next km 5.0%"));
        for (const auto& marker : markers) {
            QCOMPARE(marker.type(), PointOfInterest::CLIMB);
            QCOMPARE(marker.name(), QStringLiteral("Col"));
            QCOMPARE(marker.displayDuration(), 10s);
        }
        // The whole climb is described with its exact length: 3400 m and 170 m up, so 170 / 3400 =
        // 5 %. The leading space is part of the text.
        QCOMPARE(manager.descriptionForCompleteClimb(point(PointOfInterest::CLIMB_BOTTOM, 10000, "Col"),
                                                     point(PointOfInterest::CLIMB_TOP, 13400, "Summit")),
                 QStringLiteral(" 3.40km to go, 170m to climb, average grade 5.0%"));
    }

    void shortClimbGetsNoMarker()
    {
        // The climb is 900 m long, and a marker 1 km before the top would lie at 12400, ahead of
        // the bottom at 12500.
        PointOfInterestManager manager(webRide());
        QVERIFY(manager
                    .createMarkersForClimb(point(PointOfInterest::CLIMB_BOTTOM, 12500, "Col"),
                                           point(PointOfInterest::CLIMB_TOP, 13400, "Summit"))
                    .isEmpty());
    }

    void imperialMarkers()
    {
        setUnits(QStringLiteral("Imperial"));
        PointOfInterestManager manager(webRide());
        const auto markers = manager.createMarkersForClimb(point(PointOfInterest::CLIMB_BOTTOM, 10000, "Col"),
                                                           point(PointOfInterest::CLIMB_TOP, 13400, "Summit"));
        // The climb holds two whole miles, 3218.688 m of its 3400 m, so there are two markers and
        // not three.
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers.at(0).distance(), 13400 - 1609.344);
        QCOMPARE(markers.at(1).distance(), 13400 - 2 * 1609.344);
        QVERIFY2(markers.at(1).description().startsWith(QStringLiteral("2mi to go, ")),
                 qPrintable(markers.at(1).description()));
        QVERIFY(markers.at(1).description().contains(QStringLiteral("ft to climb, next mi ")));
    }

    void climbPairing()
    {
        PointOfInterestManager manager(webRide());
        // The points are given out of order and come back sorted by distance. The bottom at 10000
        // is paired with the top at 13400 and brings three markers; the others stay single, which
        // makes 5 + 3 = 8.
        const auto points = manager.generatePoisWithClimbMarkers({
            point(PointOfInterest::CLIMB_TOP, 13400, "Summit"),
            point(PointOfInterest::CLIMB_BOTTOM, 11000, "Second bottom"),
            point(PointOfInterest::CLIMB_BOTTOM, 10000, "Col"),
            point(PointOfInterest::CLIMB_TOP, 500, "Lonely top"),
            point(PointOfInterest::CLIMB_BOTTOM, 15000, "No top"),
        });
        QStringList seen;
        for (const auto& p : points)
            seen.append(QStringLiteral("%1 %2").arg(p.distance()).arg(p.name()));
        QCOMPARE(seen, QStringList({"500 Lonely top", "10000 Col", "10400 Col", "11000 Second bottom", "11400 Col",
                                    "12400 Col", "13400 Summit", "15000 No top"}));
        QCOMPARE(points.at(1).description(), QStringLiteral(" 3.40km to go, 170m to climb, average grade 5.0%"));
        // A second bottom before the top starts no climb of its own, so it keeps its text and adds
        // no markers. The same goes for a bottom with no top after it.
        QCOMPARE(points.at(3).description(), QStringLiteral("about Second bottom"));
        QCOMPARE(points.at(7).description(), QStringLiteral("about No top"));
    }

    void pointsAreAnnouncedOnceJustAfterPassing()
    {
        PointOfInterestManager manager(localRide({point(PointOfInterest::GEOGRAPHICAL, 1000, "Bridge"),
                                                  point(PointOfInterest::GEOGRAPHICAL, 1030, "Mill")}));
        QSignalSpy shown(&manager, &PointOfInterestManager::showPoiMessage);
        ApiPoiClient client(m_web.client());
        manager.loadPoi(client);

        // At 990 the bridge is still ahead, and at 1010 it has just been passed and is shown. The
        // next two calls must not show it again.
        manager.setDistance(990);
        manager.setDistance(1010);
        manager.setDistance(1010.5);
        manager.setDistance(1020);
        QCOMPARE(names(shown), QStringList({"Bridge"}));
        // Between 1020 and 1040 the rider passes the mill at 1030.
        manager.setDistance(1040);
        QCOMPARE(names(shown), QStringList({"Bridge", "Mill"}));
        manager.setDistance(1085);
        manager.setDistance(1090);
        QCOMPARE(shown.count(), 2);

        // A new lap starts near 0: nothing is evaluated below the largest distance so far.
        manager.setDistance(1010);
        manager.setDistance(1040);
        QCOMPARE(shown.count(), 2);
    }

    void smallStepsAreNotEvaluated()
    {
        PointOfInterestManager manager(localRide({point(PointOfInterest::GEOGRAPHICAL, 1000.5, "Bridge")}));
        QSignalSpy shown(&manager, &PointOfInterestManager::showPoiMessage);
        ApiPoiClient client(m_web.client());
        manager.loadPoi(client);
        // The step counts from the last distance that was evaluated. 1000.9 is past the bridge but
        // only 0.9 m on, so nothing happens; 1001.1 is 1.1 m from 1000 and is evaluated.
        manager.setDistance(1000);
        manager.setDistance(1000.9);
        QCOMPARE(shown.count(), 0);
        manager.setDistance(1001.1);
        QCOMPARE(shown.count(), 1);
    }

    void localRidePointsAreTakenAsTheyAre()
    {
        // The top is listed before the bottom, so the comparison would show any sorting as well as
        // any added marker.
        const std::vector<PointOfInterest> points = {point(PointOfInterest::CLIMB_TOP, 13400, "Summit"),
                                                     point(PointOfInterest::CLIMB_BOTTOM, 10000, "Col")};
        PointOfInterestManager manager(localRide(points));
        ApiPoiClient client(m_web.client());
        manager.loadPoi(client);
        QCOMPARE(manager.pointsOfInterest(), QList<PointOfInterest>(points.begin(), points.end()));
    }

    void webRidePointsComeFromTheService()
    {
        m_web.service().setBody("requestPoisForRide", poiJson());
        ApiPoiClient client(m_web.client());
        PointOfInterestManager manager(webRide());
        QSignalSpy shown(&manager, &PointOfInterestManager::showPoiMessage);

        manager.loadPoi(client);
        // The answer comes through the event loop, so the size is polled. Three points from the
        // service and three climb markers make six.
        QTRY_COMPARE(manager.pointsOfInterest().size(), 6);
        QCOMPARE(m_web.service().requests("requestPoisForRide").size(), 1);
        QCOMPARE(m_web.service().requests("requestPoisForRide").first().path,
                 QStringLiteral("/api/ride/%1/poi").arg(RIDE_ID));
        QCOMPARE(manager.pointsOfInterest().at(0).name(), QStringLiteral("Village"));
        QCOMPARE(manager.pointsOfInterest().at(0).description(), QStringLiteral("Church"));
        QCOMPARE(manager.pointsOfInterest().at(0).type(), PointOfInterest::GEOGRAPHICAL);
        QCOMPARE(manager.pointsOfInterest().at(1).type(), PointOfInterest::CLIMB_BOTTOM);
        // After the village and the bottom of the climb comes the marker with 3 km to go: 13400 -
        // 3000.
        QCOMPARE(manager.pointsOfInterest().at(2).distance(), 10400.0);

        // The first distance reported is already past the village and the bottom as well, yet only
        // the marker 10 m back is shown; points left far behind are not caught up on.
        manager.setDistance(10410);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(0).value<PointOfInterest>().description(),
                 QStringLiteral("3km to go, 150m to climb, next km 5.0%"));
    }

    void failedRequestsGiveNoPoints_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is valid here, so this row shows that the status alone is enough to reject an
        // answer.
        QTest::newRow("server error") << 500 << poiJson();
        QTest::newRow("not found") << 404 << QByteArray();
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        // Valid JSON, but an array where an object is expected.
        QTest::newRow("array") << 200 << QByteArray("[1,2]");
    }

    void failedRequestsGiveNoPoints()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_web.service().setBody("requestPoisForRide", body, status);
        ApiPoiClient client(m_web.client());
        // The test owns the reply and deletes it at the end of the scope.
        std::unique_ptr<PoiReply> reply(client.requestPoisForRide(webRide()));
        QSignalSpy finished(reply.get(), &PoiReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->statusCode(), status);
        QVERIFY(reply->pointsOfInterest().empty());
    }

    void droppedConnectionGivesNoPoints()
    {
        m_web.service().setReset("requestPoisForRide");
        ApiPoiClient client(m_web.client());
        std::unique_ptr<PoiReply> reply(client.requestPoisForRide(webRide()));
        QSignalSpy finished(reply.get(), &PoiReply::finished);
        QVERIFY(finished.wait(5000));
        // The connection broke before a status line arrived, so there is no HTTP status to report
        // and 0 stands for that.
        QCOMPARE(reply->statusCode(), 0);
        QVERIFY(reply->pointsOfInterest().empty());
    }

    void managerGoneBeforeTheAnswer()
    {
        m_web.service().setStall("requestPoisForRide");
        ApiPoiClient client(m_web.client());
        auto manager = std::make_unique<PointOfInterestManager>(webRide());
        QSignalSpy received(&m_web.service().server(), &FakeHttpServer::requestReceived);
        manager->loadPoi(client);
        // Waits until the service has the request, so that the manager is destroyed while the
        // answer is still outstanding.
        QVERIFY(received.wait(5000));
        manager.reset();
        // Delivers what is still queued. There is nothing to compare: the test passes if no
        // pending event touches the destroyed manager in a way that crashes.
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestPointOfInterestManager)
#include "tst_pointofinterestmanager.moc"
