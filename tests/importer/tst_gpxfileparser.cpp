/*
 * Checks how a GPX track recorded along a video becomes a ride: positions with distances, a slope
 * profile, road sections, and a mapping from distance to video frame. Some tests call single
 * stages of GpxFileParser with hand-made points, such as gap filling, pruning and smoothing.
 * Others send a whole document through parseXml(), or through parseLocalGpxFile(), which also has
 * to find the video beside the track. Documents come from the shared fixtures, and a stub in place
 * of a real video probe supplies the frame rate, so the video files can be empty. Expected lengths
 * rest on points one kStep of latitude apart, 11.12 m.
 */
#include "importer/gpxfileparser.h"

#include "gpxfixtures.h"
#include "ridefixtures.h"

#include "model/course.h"
#include "tests/support/setuprequirement.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using velomira::model::GeoPosition;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;
using fixtures::GpxPoint;

namespace {

constexpr double kStep = 0.0001; // about 11.1 m of latitude

// The time is given in milliseconds from the fixtures' base time and may be negative. No ground
// speed is set, so distances between such points come from their coordinates unless a test adds
// one.
QGeoPositionInfo point(double lat, double lon, double ele, qint64 ms)
{
    return QGeoPositionInfo(QGeoCoordinate(lat, lon, ele), fixtures::gpxBaseTime().addMSecs(ms));
}

// Stands in for reading the video: whatever URL is asked for, it answers with this rate. The rate
// is captured by value, so the function stays usable after this call has returned.
importer::VideoInformationProvider frameRate(double rate)
{
    return [rate](const QUrl& url) { return VideoInformation::createForLocalVideo(url, rate, 0); };
}

// parseXml() gets text instead of a file, so the file name has to be passed beside it. It is the
// "[ride.gpx]" in the expected warnings.
RealLifeVideoDetails gpxDetails()
{
    return RealLifeVideoDetails(QStringLiteral("ride.gpx"), QStringLiteral("ride"), QString(),
                                RealLifeVideoFileType::GPX);
}

// A straight track north, with each point 11.12 m further and 1 m higher than the one before. A
// step of 0 ms gives a track in one moment, and a negative step one whose clock runs back.
std::vector<GpxPoint> northwards(int count, qint64 stepMs = 1000)
{
    std::vector<GpxPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({45.0 + i * kStep, 6.0, 100.0 + i, i * stepMs});
    return points;
}

} // namespace

// The parser is built from a list of video URLs and a function that tells a video's frame rate.
// Tests that never look up a video pass an empty list, and the rate then reaches parseXml() in its
// video information.
class TestGpxFileParser : public QObject
{
    Q_OBJECT

private slots:
    void rideFromGpxBesideVideo()
    {
        QTemporaryDir dir;
        // The two sections differ on purpose: the first gives only a surface, so its coefficients
        // must come from the defaults, while the second states its own.
        const QString text = fixtures::gpx(
            northwards(5), {{QStringLiteral("start=\"0\" name=\"asphalt\"")},
                            {QStringLiteral("start=\"20\" name=\"GRAVEL\" crr=\"0.007\" max_speed=\"9.5\"")}});
        QVERIFY(fixtures::writeFile(dir.filePath("ride.gpx"), text.toUtf8()));
        // An empty file is enough, since the frame rate comes from the function passed in and not
        // from the video's content.
        QVERIFY(fixtures::writeFile(dir.filePath("ride.mp4"), QByteArray()));
        const QUrl videoUrl = QUrl::fromLocalFile(dir.filePath("ride.mp4"));

        QUrl askedFor;
        // "other.mp4" is first in the list, so the right video can be found only by its name. The
        // function notes the URL it was asked for, which shows that the matching video was the one
        // probed.
        importer::GpxFileParser parser({QUrl::fromLocalFile(dir.filePath("other.mp4")), videoUrl},
                                       [&askedFor](const QUrl& url) {
                                           askedFor = url;
                                           return VideoInformation::createForLocalVideo(url, 30.0, 1234);
                                       });
        const RealLifeVideo ride = parser.parseLocalGpxFile(QUrl::fromLocalFile(dir.filePath("ride.gpx")));

        QVERIFY(ride.isValid());
        QCOMPARE(askedFor, videoUrl);
        QCOMPARE(ride.name(), QStringLiteral("ride"));
        QCOMPARE(ride.controlFilename(), QStringLiteral("ride.gpx"));
        QCOMPARE(ride.fileType(), RealLifeVideoFileType::GPX);
        QVERIFY(ride.description().isEmpty());
        QCOMPARE(ride.videoInformationItems().size(), std::size_t(1));
        QCOMPARE(ride.videoInformationItems().front().videoUrl(), videoUrl);

        QCOMPARE(ride.positions().size(), std::size_t(5));
        QCOMPARE(ride.positions().front().distance(), 0.0);
        // Five points make four steps of 11.12 m, so the ride is 44.48 m long.
        QVERIFY(qAbs(ride.positions().back().distance() - 4 * 11.12) < 0.1);
        // A bearing of -1 is what the positions carry here; no direction is worked out from the
        // track.
        for (const GeoPosition& position : ride.positions())
            QCOMPARE(position.bearing(), -1.0);

        QCOMPARE(ride.roadSections().size(), std::size_t(2));
        // The surface was written as "GRAVEL" and the first one as "asphalt": surface names are
        // read in either case.
        const auto& gravel = ride.roadSections()[1];
        QCOMPARE(gravel.distance(), 20.0);
        QCOMPARE(gravel.roadSurface(), model::RoadSurface::GRAVEL);
        QCOMPARE(gravel.crr().value(), 0.007);
        QCOMPARE(gravel.maxSpeed().value(), 9.5);
        QCOMPARE(ride.roadSections()[0].crr().value(),
                 model::crrForRideAndRoadSurface(model::RideType::ROAD, model::RoadSurface::ASPHALT).value());

        // Four stretches and the closing entry; a steady 1 m per stretch.
        QCOMPARE(ride.profile().entries().size(), std::size_t(5));
        QCOMPARE(ride.profile().type(), ProfileType::SLOPE);
        QCOMPARE(ride.courses().size(), std::size_t(1));
        QCOMPARE(ride.courses().front().name(), QStringLiteral("Complete Distance"));
        QCOMPARE(ride.courses().front().type(), model::Course::COMPLETE_DISTANCE);
        // The one course made for the ride covers it whole, so its end has to be the profile's
        // length exactly.
        QCOMPARE(ride.courses().front().end(), ride.profile().totalDistance());

        const auto& mappings = ride.distanceMappings();
        QCOMPARE(mappings.size(), std::size_t(5));
        for (std::size_t i = 0; i < mappings.size(); ++i) {
            // The points are 1 s apart and the video runs at 30 frames a second, so point i is
            // shown at frame 30 * i.
            QCOMPARE(mappings[i].frameNumber(), unsigned(30 * i));
            QVERIFY(qAbs(mappings[i].distance() - ride.positions()[i].distance()) < 1e-6);
        }
        // One step of 11.12 m is spread over 30 frames, about 0.37 m each.
        QVERIFY(qAbs(mappings[0].metersPerFrame() - 11.12 / 30) < 0.01);
        // No stretch follows the last mapping from which a value could be taken, so it repeats the
        // one before. Frames past the last point then still advance at a sensible pace.
        QCOMPARE(mappings[4].metersPerFrame(), mappings[3].metersPerFrame());
    }

    // Holds the generated documents against the GPX schema. The other tests build on this fixture,
    // and would prove little about real files if it wrote something no GPX program would accept.
    void gpxFixtureIsValidGpx()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        const QString schema = QStringLiteral(VELOMIRA_SCHEMA_DIR "/gpx.xsd");
        VELOMIRA_REQUIRE_SETUP(!xmllint.isEmpty(), "xmllint is not installed");
        QVERIFY2(QFile::exists(schema), qPrintable(schema + " is missing from the checkout"));
        QTemporaryDir dir;
        std::vector<GpxPoint> points = northwards(3);
        // A point with a speed and a document with a road section bring the optional parts of the
        // fixture under the schema as well.
        points[1].speed = 4.0;
        QVERIFY(fixtures::writeFile(dir.filePath("t.gpx"),
                                    fixtures::gpx(points, {{QStringLiteral("start=\"0\" name=\"ice\"")}}).toUtf8()));
        QProcess process;
        process.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, dir.filePath("t.gpx")});
        QVERIFY(process.waitForFinished());
        // xmllint exits with 0 when the document is valid; otherwise its error output becomes the
        // failure text.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

    void videoLookup_data()
    {
        QTest::addColumn<QString>("gpxName");
        QTest::addColumn<QStringList>("videoNames");
        QTest::addColumn<QString>("expected");
        // Both names are cut at their first dot and compared with regard to case. That is why
        // "ride.final.mp4" belongs to "ride.gpx" while "ride.mp4" does not belong to "Ride.gpx".
        QTest::newRow("same base name") << "ride.gpx" << QStringList{"a.mp4", "ride.mp4"} << "ride.mp4";
        QTest::newRow("letter case counts") << "Ride.gpx" << QStringList{"ride.mp4"} << "";
        QTest::newRow("up to the first dot") << "ride.gpx" << QStringList{"ride.final.mp4"} << "ride.final.mp4";
        QTest::newRow("first in list wins") << "ride.gpx" << QStringList{"ride.avi", "ride.mp4"} << "ride.avi";
        QTest::newRow("none") << "ride.gpx" << QStringList{"other.mp4"} << "";
    }
    void videoLookup()
    {
        QFETCH(QString, gpxName);
        QFETCH(QStringList, videoNames);
        QFETCH(QString, expected);
        std::vector<QUrl> videos;
        for (const QString& name : videoNames)
            videos.push_back(QUrl::fromLocalFile(QStringLiteral("/videos/") + name));
        // None of these files exist. The lookup works on the listed URLs alone, and the folder
        // doesn't matter, since tracks and videos lie in different ones here.
        importer::GpxFileParser parser(videos, frameRate(30));
        const QUrl found = parser.videoFileForGpsFile(QUrl::fromLocalFile(QStringLiteral("/rides/") + gpxName));
        // When nothing matches, the URL is empty and so is its file name, which is what the empty
        // expectations compare with.
        QCOMPARE(found.fileName(), expected);
    }

    void missingVideoGivesNoRide()
    {
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFile(dir.filePath("ride.gpx"), fixtures::gpx(northwards(3)).toUtf8()));
        importer::GpxFileParser parser({}, frameRate(30));
        // Given as a plain string, the message has to match in full. It must be announced before
        // the call that logs it.
        QTest::ignoreMessage(QtWarningMsg, "No video file found for GPX file [ride.gpx]");
        QVERIFY(!parser.parseLocalGpxFile(QUrl::fromLocalFile(dir.filePath("ride.gpx"))).isValid());
    }

    void gapFilling_data()
    {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<int>("expectedPoints");
        // A point less than 10 ms after the one before, or earlier than it, is dropped. A gap up
        // to 60 s is filled at whole seconds: rounded to seconds, less one, is the number of
        // points added. So 1499 ms adds 0, 1500 ms adds 1, 2600 ms adds 2 and 60000 ms adds 59,
        // which with the two ends makes 61.
        QTest::newRow("5 ms: dropped") << qint64(5) << 1;
        QTest::newRow("9 ms: dropped") << qint64(9) << 1;
        QTest::newRow("10 ms: kept") << qint64(10) << 2;
        QTest::newRow("1499 ms: nothing added") << qint64(1499) << 2;
        QTest::newRow("1500 ms: one added") << qint64(1500) << 3;
        QTest::newRow("2600 ms: two added") << qint64(2600) << 4;
        QTest::newRow("backwards: dropped") << qint64(-1000) << 1;
        QTest::newRow("60 s: filled") << qint64(60000) << 61;
        // Past 60 s the gap counts as a break and both points stay as they are. Filling the jump
        // of a day in the next row would otherwise create more than 86000 points.
        QTest::newRow("beyond 60 s: a break") << qint64(60001) << 2;
        QTest::newRow("clock jump of a day: a break") << qint64(86400000) << 2;
    }
    void gapFilling()
    {
        QFETCH(qint64, gapMs);
        QFETCH(int, expectedPoints);
        importer::GpxFileParser parser({}, frameRate(30));
        const auto filled
            = parser.interpolateMissingTrackPoints({point(45.0, 6.0, 100.0, 0), point(45.001, 6.002, 110.0, gapMs)});
        QCOMPARE(int(filled.size()), expectedPoints);
    }

    void interpolatedPointsLieOnTheLine()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // Over 2.6 s the track moves 0.0026 degrees north, 0.0052 east and 26 m up. One second is
        // thus 0.001 degrees, 0.002 degrees and 10 m, which gives the values checked for the
        // points at 1 s and 2 s.
        const auto filled
            = parser.interpolateMissingTrackPoints({point(45.0, 6.0, 100.0, 0), point(45.0026, 6.0052, 126.0, 2600)});
        // The recorded end point at 2.6 s stays in place after the two added ones.
        QCOMPARE(filled.size(), std::size_t(4));
        QCOMPARE(filled[1].timestamp(), fixtures::gpxBaseTime().addMSecs(1000));
        QCOMPARE(filled[2].timestamp(), fixtures::gpxBaseTime().addMSecs(2000));
        QVERIFY(qAbs(filled[1].coordinate().latitude() - 45.001) < 1e-9);
        QVERIFY(qAbs(filled[1].coordinate().longitude() - 6.002) < 1e-9);
        QVERIFY(qAbs(filled[1].coordinate().altitude() - 110.0) < 1e-9);
        QVERIFY(qAbs(filled[2].coordinate().latitude() - 45.002) < 1e-9);
        QVERIFY(qAbs(filled[2].coordinate().altitude() - 120.0) < 1e-9);
        // The ends have no speed, so the added points must not claim one. A made-up speed would
        // replace the distance between coordinates.
        QVERIFY(!filled[1].hasAttribute(QGeoPositionInfo::GroundSpeed));
    }

    // Steps north in metres: a step under 0.1 m from the last kept point is left out of the
    // positions and adds nothing to the length, which stays the plain one from end to end.
    void veryShortSegmentsArePruned_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<int>("positions");
        // The first point is always kept. The second, at 0.05 m, is left out, and the third is
        // 10.05 m from the start and kept.
        QTest::newRow("0.05 m, then 10 m further") << QList<double>{0.05, 10.0} << 2;
        QTest::newRow("0.04 m apart, then a 10 m step") << QList<double>{0.04, 0.04, 10.0} << 2;
        // The distance is measured from the last kept point, not from the last one read. The
        // points at 0.04 and 0.08 m go, while the one at 0.12 m stays, as does the one 10 m
        // further.
        QTest::newRow("0.04 m apart, the third past 0.1 m") << QList<double>{0.04, 0.04, 0.04, 10.0} << 3;
        // The point at 0.12 m is kept and becomes the new reference, so the one at 0.18 m is only
        // 0.06 m away and is dropped. Two positions remain.
        QTest::newRow("small steps adding up past 0.1 m") << QList<double>{0.06, 0.06, 0.06} << 2;
        // The points reach 0.09 m at most, so nothing but the starting point is left.
        QTest::newRow("a rider standing nearly still") << QList<double>{0.03, 0.03, 0.03} << 1;
    }

    void veryShortSegmentsArePruned()
    {
        QFETCH(QList<double>, steps);
        QFETCH(int, positions);
        // Degrees of latitude per metre, as one kStep is 11.12 m.
        const double metre = kStep / 11.12;
        std::vector<QGeoPositionInfo> points{point(45.0, 6.0, 0, 0)};
        double north = 0.0;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // The steps add up from the start, while the table gives the distance from one point
            // to the next.
            north += steps[i];
            points.push_back(point(45.0 + north * metre, 6.0, 0, 1000 * (i + 1)));
        }
        const auto converted = importer::GpxFileParser::convertTrackPoints(points);
        QCOMPARE(int(converted.size()), positions);
        const QGeoCoordinate lastKept = converted.back().coordinate();
        // Measured to the last kept point, not to the end of the track, because points left out at
        // the very end add no length.
        const double plain = points.front().coordinate().distanceTo(lastKept);
        QVERIFY2(qAbs(converted.back().distance() - plain) < 1e-6,
                 qPrintable(
                     QStringLiteral("%1 m where the track is %2 m long").arg(converted.back().distance()).arg(plain)));
    }

    // A speed at the first of two points takes precedence over their coordinates: 3 m/s for 2 s is
    // 6 m, though the points lie 11.12 m apart. The second point needs no speed for this.
    void speedGivesDistance()
    {
        QGeoPositionInfo a = point(45.0, 6.0, 0, 0);
        const QGeoPositionInfo b = point(45.0 + kStep, 6.0, 0, 2000);
        QVERIFY(qAbs(importer::GpxFileParser::distanceBetweenPoints(a, b) - 11.12) < 0.01);
        a.setAttribute(QGeoPositionInfo::GroundSpeed, 3.0);
        QCOMPARE(importer::GpxFileParser::distanceBetweenPoints(a, b), 6.0);
    }

    void speedFromFile_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("expectedDistance");
        QTest::newRow("speed gives distance") << 3.0 << 3.0;
        // A speed of 0 must not make the stretch 0 m long, so the distance between the coordinates
        // is used.
        QTest::newRow("zero counts as absent") << 0.0 << 11.12;
    }
    void speedFromFile()
    {
        QFETCH(double, speed);
        QFETCH(double, expectedDistance);
        std::vector<GpxPoint> points = northwards(2);
        // Only the first point gets a speed, since the stretch is reckoned from the point where it
        // starts. The step lasts 1 s, so 3 m/s gives 3 m.
        points[0].speed = speed;
        importer::GpxFileParser parser({}, frameRate(30));
        const RealLifeVideo ride = parser.parseXml(gpxDetails(), fixtures::gpx(points),
                                                   {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QCOMPARE(ride.positions().size(), std::size_t(2));
        QVERIFY(qAbs(ride.positions().back().distance() - expectedDistance) < 0.01);
    }

    // A point without an elevation keeps the last one, and those before the first take that one,
    // so the ride neither starts at sea level nor drops to it. NaN stands for no elevation; each
    // altitude is held by five points, so that the altitude smoothing keeps the levels whole.
    void pointsWithoutAnElevation_data()
    {
        QTest::addColumn<QList<double>>("altitudes");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("gain");
        const double none = std::nan("");
        // The first five points take the 600 m of the sixth. If they stood at 0 instead, the gain
        // would be 610 m and not 10.
        QTest::newRow("none before the first") << QList<double>{none, 600, 610} << 600.0 << 10.0;
        QTest::newRow("none between two") << QList<double>{600, none, 610} << 600.0 << 10.0;
        // With no elevation anywhere there is nothing to carry over, so the whole ride lies at 0
        // and stays valid.
        QTest::newRow("none at all: flat at 0") << QList<double>{none, none} << 0.0 << 0.0;
    }

    void pointsWithoutAnElevation()
    {
        QFETCH(QList<double>, altitudes);
        QFETCH(double, minimum);
        QFETCH(double, gain);
        std::vector<GpxPoint> points = northwards(int(altitudes.size()) * 5);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Dividing the index by 5 gives each altitude of the row five points in a run. NaN
            // never compares equal to anything, itself included, so it has to be told by isnan.
            const double altitude = altitudes[qsizetype(i / 5)];
            points[i].ele = std::isnan(altitude) ? std::nullopt : std::optional<double>(altitude);
        }
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30))
                                       .parseXml(gpxDetails(), fixtures::gpx(points),
                                                 {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QVERIFY(ride.isValid());
        QVERIFY(qAbs(ride.profile().altitudeRange().low() - minimum) < 1e-6);
        // The gain shows a false drop or climb between levels that the minimum alone would miss.
        QVERIFY2(qAbs(ride.profile().elevationGain() - gain) < 1e-6,
                 qPrintable(QString::number(ride.profile().elevationGain())));
    }

    // The video's mapping is measured over the same points as the course, gaps filled and short
    // steps left out alike, so the film ends where the course does.
    void mappingEndsWhereTheCourseEnds_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<double>("speed"); // m/s on every point; 0: none
        QTest::addColumn<double>("length");
        // 4 m/s over 7 s is 28 m. The gap from 1 s to 6 s has to count with its 5 s at that speed,
        // so the points filled into it must carry the speed on.
        QTest::newRow("speed over a filled gap") << QList<qint64>{0, 1000, 6000, 7000} << 4.0 << 28.0;
        // Without speeds the filled points lie on the line between their neighbours, so the length
        // stays three steps of 11.12 m.
        QTest::newRow("no speed, a filled gap") << QList<qint64>{0, 1000, 6000, 7000} << 0.0 << 3 * 11.12;
        // The point at 5 ms is dropped, but the next distance is measured from the start, two
        // steps away. The length is therefore still that of three steps.
        QTest::newRow("no speed, a point 5 ms after another") << QList<qint64>{0, 5, 1000, 2000} << 0.0 << 3 * 11.12;
    }

    void mappingEndsWhereTheCourseEnds()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(double, speed);
        QFETCH(double, length);
        std::vector<GpxPoint> points = northwards(int(times.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i].ms = times[qsizetype(i)];
            if (speed > 0.0)
                points[i].speed = speed;
        }
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30))
                                       .parseXml(gpxDetails(), fixtures::gpx(points),
                                                 {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QVERIFY(ride.isValid());
        QVERIFY2(qAbs(ride.totalDistance() - length) < 0.05, qPrintable(QString::number(ride.totalDistance())));
        const auto& mappings = ride.distanceMappings();
        // Were the mapping measured over other points than the positions, the two lengths would
        // drift apart and the video would end before or after the course.
        QVERIFY2(
            qAbs(mappings.back().distance() - ride.totalDistance()) < 1e-6,
            qPrintable(
                QStringLiteral("mapping %1 m, course %2 m").arg(mappings.back().distance()).arg(ride.totalDistance())));
        // The last frame follows from the time of the last point: 7000 ms at 30 frames a second is
        // frame 210.
        QCOMPARE(mappings.back().frameNumber(), unsigned(times.back() * 30 / 1000));
        // The last frame of the film shows the end of the course.
        QVERIFY(qAbs(ride.frameForDistance(ride.totalDistance()) - mappings.back().frameNumber()) <= 1);
    }

    void threePositionsAreAveraged()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // With three positions, each takes the average of all of them: (10 + 20 + 60) / 3 = 30.
        const auto smoothed = parser.smoothAltitudes({GeoPosition(0, -1, QGeoCoordinate(45, 6, 10)),
                                                      GeoPosition(10, -1, QGeoCoordinate(45, 6, 20)),
                                                      GeoPosition(20, -1, QGeoCoordinate(45, 6, 60))});
        QCOMPARE(smoothed.size(), std::size_t(3));
        for (const GeoPosition& position : smoothed)
            QCOMPARE(position.altitude(), 30.0);
        const auto entries = parser.convertProfileEntries(smoothed);
        QCOMPARE(entries.size(), std::size_t(3));
        // Smoothing changes altitudes only. The distances pass through to the profile, whose
        // closing entry stands at the end of the track.
        QCOMPARE(entries[2].distance(), 20.0);
    }

    void profileEntriesDescribeStretches()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // An entry describes the stretch up to the next position: 5 m up over 100 m is 5 %, and 4
        // m down over 200 m is -2 %. The second position at 100 m gives no entry of its own, as a
        // slope over no length would be a division by zero.
        const auto entries = parser.convertProfileEntries({GeoPosition(0, -1, QGeoCoordinate(45, 6, 10)),
                                                           GeoPosition(100, -1, QGeoCoordinate(45, 6, 15)),
                                                           GeoPosition(100, -1, QGeoCoordinate(45, 6, 15)),
                                                           GeoPosition(300, -1, QGeoCoordinate(45, 6, 11))});
        QCOMPARE(entries.size(), std::size_t(3));
        QCOMPARE(entries[0].slope(), 5.0);
        QCOMPARE(entries[0].altitude(), 10.0);
        QCOMPARE(entries[1].distance(), 100.0);
        QCOMPARE(entries[1].slope(), -2.0);
        // The closing entry has no stretch ahead. It repeats the last slope and holds the final
        // altitude, so the profile knows where it ends.
        QCOMPARE(entries[2].distance(), 300.0);
        QCOMPARE(entries[2].slope(), -2.0);
        QCOMPARE(entries[2].altitude(), 11.0);
    }

    void slopesAreClampedThenWeightedByLength()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // 40 % over 10 m and -30 % over 30 m, then the closing entry, which has no length.
        const auto smoothed = parser.smoothSlopes(
            {ProfileEntry(0, 40, 100), ProfileEntry(10, -30, 104), ProfileEntry(40, -30, 95)});
        QCOMPARE(smoothed.size(), std::size_t(3));
        for (const ProfileEntry& entry : smoothed)
            QCOMPARE(entry.slope(), (25.0 * 10 - 15.0 * 30) / 40);
        // The altitudes are the track's own.
        QCOMPARE(smoothed[1].altitude(), 104.0);
        QCOMPARE(smoothed[2].altitude(), 95.0);
        // A single entry has no length to weigh by. It must come back with its limited slope, not
        // as the result of a division by zero.
        QCOMPARE(parser.smoothSlopes({ProfileEntry(0, 40, 100)}).front().slope(), 25.0);
    }

    void flatTrackWithUnevenSpacingStaysFlat()
    {
        // A recorder's altitude noise of 20 cm over points alternately 2 m and 20 m apart.
        std::vector<GpxPoint> points;
        // The latitude moves on after each point, so its increment is the distance to the next
        // one. A degree of latitude is taken as 111195 m.
        double latitude = 45.0;
        for (int i = 0; i < 60; ++i) {
            // Taken raw, the noise is a rise of 10 % over 2 m followed by a fall of 1 % over 20 m.
            // Averaged by count that would be a steady climb of 4.5 %, close to 29 m over the 640
            // m track; weighted by length the two cancel out.
            points.push_back({latitude, 6.0, i % 2 == 0 ? 100.0 : 100.2, i * 1000LL});
            latitude += (i % 2 == 0 ? 2.0 : 20.0) / 111195.0;
        }
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30)).parseXml(
            gpxDetails(), fixtures::gpx(points), {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        const std::vector<ProfileEntry>& entries = ride.profile().entries();
        // The points are at least 2 m apart, so none is near enough to be pruned. A much shorter
        // profile would make the checks below prove little.
        QVERIFY(entries.size() > 50);
        double climbed = 0.0;
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
            QVERIFY2(entries[i].altitude() > 99.9 && entries[i].altitude() < 100.3,
                     qPrintable(QString::number(entries[i].altitude())));
            // Slope times length, summed over all stretches, is the climb a rider would feel. The
            // closing entry has no stretch, so the loop stops before it.
            climbed += entries[i].slope() * 0.01 * (entries[i + 1].distance() - entries[i].distance());
        }
        QVERIFY2(qAbs(climbed) < 1.0, qPrintable(QString::number(climbed)));
    }

    // Times that fall on half a frame tell rounding from cutting. Frame 37.5 goes up to 38, while
    // the last position, 112.5, goes down to 112 and so never names a frame beyond the point's
    // time.
    void mappingRoundsAllButTheLast()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // 25 fps and points 1.5 s apart: frame positions 0, 37.5, 75, 112.5.
        std::vector<QGeoPositionInfo> points;
        for (int i = 0; i < 4; ++i)
            points.push_back(point(45.0 + i * kStep, 6.0, 0, i * 1500));
        const auto mappings = parser.convertDistanceMappings(25.0, points);
        QCOMPARE(mappings.size(), std::size_t(4));
        QCOMPARE(mappings[0].frameNumber(), 0u);
        QCOMPARE(mappings[1].frameNumber(), 38u); // 37.5 rounded away from zero
        QCOMPARE(mappings[2].frameNumber(), 75u);
        QCOMPARE(mappings[3].frameNumber(), 112u); // truncated
    }

    void sectionCoefficients_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<double>("expectedCrr");
        QTest::addColumn<double>("expectedMaxSpeed");
        // The defaults are taken from the model and not written out, so the rows stay right when
        // the model's figures change. Sections without a name get those of asphalt.
        const double asphaltCrr
            = model::crrForRideAndRoadSurface(model::RideType::ROAD, model::RoadSurface::ASPHALT).value();
        const double asphaltMax = model::maxSpeedForRideAndRoadSurface(model::RoadSurface::ASPHALT).value();
        // Here 0 is a value in its own right, unlike a speed of 0 on a track point, which counts
        // as absent.
        QTest::newRow("crr of 0 stays 0") << "start=\"5\" crr=\"0\"" << 0.0 << asphaltMax;
        QTest::newRow("missing crr: default") << "start=\"5\"" << asphaltCrr << asphaltMax;
        // Text that is no number is treated like a missing attribute: the section is kept and only
        // its coefficient falls back to the default.
        QTest::newRow("unreadable crr: default") << "start=\"5\" crr=\"x\"" << asphaltCrr << asphaltMax;
        QTest::newRow("attribute case ignored") << "START=\"5\" CRR=\"0.01\" Max_Speed=\"3\"" << 0.01 << 3.0;
    }
    void sectionCoefficients()
    {
        QFETCH(QString, attributes);
        QFETCH(double, expectedCrr);
        QFETCH(double, expectedMaxSpeed);
        importer::GpxFileParser parser({}, frameRate(30));
        // The track is about 22 m long, so a section starting at 5 m lies within it.
        const RealLifeVideo ride = parser.parseXml(gpxDetails(), fixtures::gpx(northwards(3), {{attributes}}),
                                                   {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QCOMPARE(ride.roadSections().size(), std::size_t(1));
        QCOMPARE(ride.roadSections()[0].distance(), 5.0);
        QCOMPARE(ride.roadSections()[0].crr().value(), expectedCrr);
        QCOMPARE(ride.roadSections()[0].maxSpeed().value(), expectedMaxSpeed);
    }

    void withoutSectionsThereAreNone()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        const RealLifeVideo ride = parser.parseXml(gpxDetails(), fixtures::gpx(northwards(3)),
                                                   {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QVERIFY(ride.isValid());
        // The ride rolls on the default section.
        QCOMPARE(ride.roadSections().size(), std::size_t(1));
        QVERIFY(!(ride.roadSections()[0] != model::RoadSectionLookup::defaultSection()));
    }

    void laterSectionListReplacesEarlier()
    {
        // The second list comes after the track and has its element name in capitals. It is still
        // found, and it replaces the sections at 1 m and 2 m instead of adding to them, so the one
        // at 3 m is left alone.
        const QString text = QStringLiteral(
            "<gpx><vmra><surface start=\"1\"/><surface start=\"2\"/></vmra>"
            "<trk><trkseg><trkpt lat=\"45\" lon=\"6\"><time>2024-05-01T08:00:00Z</time></trkpt>"
            "<trkpt lat=\"45.0001\" lon=\"6\"><time>2024-05-01T08:00:01Z</time></trkpt></trkseg></trk>"
            "<VMRA><surface start=\"3\"/></VMRA></gpx>");
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30)).parseXml(
            gpxDetails(), text, {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QCOMPARE(ride.roadSections().size(), std::size_t(1));
        QCOMPARE(ride.roadSections()[0].distance(), 3.0);
    }

    void noTrackPointsGiveNoRide()
    {
        importer::GpxFileParser parser({}, frameRate(30));
        // Two warnings are expected: one from building the ride, which found nothing to work with,
        // and one that gives the reason for refusing the file.
        QTest::ignoreMessage(QtWarningMsg, "buildRealLifeVideo: No trackpoints found for [ride.gpx]");
        QTest::ignoreMessage(QtWarningMsg, "GPX file [ride.gpx] refused: it holds no track point (trkpt), so there is "
                                           "no ride along the video");
        QVERIFY(!parser.parseXml(gpxDetails(), QStringLiteral("<gpx><trk/></gpx>"),
                                 {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)})
                     .isValid());
    }

    void unusableFrameRateGivesNoRide_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -25.0;
        // NaN needs a row of its own: both rate <= 0 and rate > 0 are false for it, so a check
        // written the wrong way round would let it through.
        QTest::newRow("not a number") << std::nan("");
    }
    void unusableFrameRateGivesNoRide()
    {
        QFETCH(double, rate);
        importer::GpxFileParser parser({}, frameRate(rate));
        // Frame numbers are time multiplied by the rate, so without a usable rate there is no
        // mapping. The track itself is sound here, which leaves the rate as the only cause.
        const RealLifeVideo ride = parser.parseXml(gpxDetails(), fixtures::gpx(northwards(4)),
                                                   {VideoInformation::createForLocalVideo(QUrl(), rate, 0)});
        QVERIFY(ride.distanceMappings().empty());
        QVERIFY(!ride.isValid());
    }

    // One or two points without a time at either end are left out; one between timed points, more
    // at an end, or no time at all refuse the file with a warning that says which.
    void untimedTrackPoints_data()
    {
        QTest::addColumn<QList<int>>("untimed"); // indexes among eight points
        QTest::addColumn<QString>("refusal"); // empty: read
        QTest::addColumn<int>("positions");
        const QString inside = QStringLiteral("GPX file [ride.gpx] refused: %1 of its 8 track points have no time "
                                              "stamp, and the video can follow the ride only by the time of every "
                                              "point");
        // The three figures are the total, those before the first timed point and those after the
        // last.
        const QString ends = QStringLiteral("GPX file [ride.gpx] refused: %1 of its 8 track points have no time "
                                            "stamp, %2 before the first timed one and %3 after the last, too many to "
                                            "leave out, and the video can follow the ride only by the time of every "
                                            "point");
        QTest::newRow("untimed last point") << QList<int>{7} << QString() << 7;
        QTest::newRow("untimed first point") << QList<int>{0} << QString() << 7;
        // Two at an end is the most that may be left out, and each end is counted by itself: of
        // eight points, four remain.
        QTest::newRow("two at the start, two at the end") << QList<int>{0, 1, 6, 7} << QString() << 4;
        QTest::newRow("one inside") << QList<int>{3} << inside.arg(1) << 0;
        // Point 1 lies between the timed points 0 and 2 and so counts as inside. Point 7 could be
        // left out and doesn't appear in the figure, which is 1 and not 2.
        QTest::newRow("one inside and one at the end") << QList<int>{1, 7} << inside.arg(1) << 0;
        // Without a timed point there is no first or last to count from, so all eight are reported
        // in the wording used for points inside.
        QTest::newRow("no time at all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << inside.arg(8) << 0;
        QTest::newRow("three at the start") << QList<int>{0, 1, 2} << ends.arg(3).arg(3).arg(0) << 0;
        // One at the start would be fine; the three at the end refuse the file. The total in the
        // message still covers both ends, 1 + 3 = 4.
        QTest::newRow("three at the end") << QList<int>{0, 5, 6, 7} << ends.arg(4).arg(1).arg(3) << 0;
        QTest::newRow("mostly untimed") << QList<int>{0, 1, 2, 3, 4, 5} << ends.arg(6).arg(6).arg(0) << 0;
    }

    void untimedTrackPoints()
    {
        QFETCH(QList<int>, untimed);
        QFETCH(QString, refusal);
        QFETCH(int, positions);
        std::vector<GpxPoint> points = northwards(8);
        for (const int i : untimed)
            points[std::size_t(i)].ms.reset();
        // An announced message covers one occurrence. The same file is read twice in this test, so
        // the warning is announced again before the second reading.
        if (!refusal.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30)).parseXml(
            gpxDetails(), fixtures::gpx(points), {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QCOMPARE(ride.isValid(), refusal.isEmpty());
        QCOMPARE(int(ride.positions().size()), positions);
        if (positions > 0) {
            // The ride starts at the first timed point, and its video at that point's time.
            std::size_t first = 0;
            // Finds the first index not in the list, which is where the ride has to begin once the
            // untimed points are gone.
            while (untimed.contains(int(first)))
                ++first;
            QVERIFY(qAbs(ride.positions().front().coordinate().latitude() - points[first].lat) < 1e-9);
            // Frames are counted from the first timed point, so leaving points out at the start
            // doesn't push the video's beginning back.
            QCOMPARE(ride.distanceMappings().front().frameNumber(), 0u);
            QVERIFY(qAbs(ride.positions().back().distance() - (positions - 1) * 11.12) < 0.05);
        }

        // Read from the rider's folder, the reason comes back for the import to show, as the log says it.
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFile(dir.filePath("ride.gpx"), fixtures::gpx(points).toUtf8()));
        QVERIFY(fixtures::writeFile(dir.filePath("ride.mp4"), QByteArray()));
        if (!refusal.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
        // A text that no refusal would produce: if it is still there after a successful read, the
        // parser left the caller's string alone.
        QString reason = QStringLiteral("left as it was");
        const RealLifeVideo local =
            importer::GpxFileParser({QUrl::fromLocalFile(dir.filePath("ride.mp4"))}, frameRate(30))
                .parseLocalGpxFile(QUrl::fromLocalFile(dir.filePath("ride.gpx")), &reason);
        QCOMPARE(local.isValid(), refusal.isEmpty());
        // The reason is the log line without its "GPX file [...] refused: " opening, cut just
        // after the first colon and blank.
        QCOMPARE(reason, refusal.isEmpty() ? QStringLiteral("left as it was")
                                           : refusal.mid(refusal.indexOf(QLatin1String(": ")) + 2));
    }

    // Files as other programs write them, read from the rider's folder as the import reads them:
    // the older GPX 1.0, a declared ISO-8859-1 encoding, empty elevation elements, waypoints beside
    // the track. Six points at 600 m each.
    void filesOfOtherPrograms_data()
    {
        QTest::addColumn<QByteArray>("document");
        std::vector<GpxPoint> points = northwards(6);
        for (GpxPoint& point : points)
            point.ele = 600.0;
        const QString text = fixtures::gpx(points);
        // Replacing changes a string in place, so each row works on a copy and the shared text
        // stays as it was for the next one.
        QTest::newRow("GPX 1.0") << QString(text)
                                        .replace(QLatin1String("GPX/1/1"), QLatin1String("GPX/1/0"))
                                        .replace(QLatin1String("version=\"1.1\""), QLatin1String("version=\"1.0\""))
                                        .toUtf8();
        // In ISO-8859-1 an accented letter is a single byte, which is not valid UTF-8 where it
        // stands. The name comes before the track, so a reader that ignored the declared encoding
        // would stumble before the first point.
        QTest::newRow("declared ISO-8859-1")
            << QString(text)
                   .replace(QLatin1String("encoding=\"UTF-8\""), QLatin1String("encoding=\"ISO-8859-1\""))
                   .replace(QLatin1String("<name>t</name>"), QStringLiteral("<name>Caf\u00e9 \u00dcberland</name>"))
                   .toLatin1();
        std::vector<GpxPoint> someEmpty = points;
        someEmpty[2].ele.reset();
        someEmpty[3].ele.reset();
        // The pattern matches where the time directly follows the opening tag, which is the case
        // for a point written without an elevation. Such points then hold an empty element in
        // place of none.
        QTest::newRow("empty elevation elements")
            << fixtures::gpx(someEmpty).replace(QLatin1String("\"><time>"), QLatin1String("\"><ele/><time>")).toUtf8();
        QTest::newRow("waypoints beside the track")
            << QString(text)
                   .replace(QLatin1String("<trk>"),
                            QLatin1String("<wpt lat=\"45.1\" lon=\"6.1\"><name>View</name></wpt>"
                                          "<trk>"))
                   .toUtf8();
    }

    void filesOfOtherPrograms()
    {
        QFETCH(QByteArray, document);
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFile(dir.filePath("ride.gpx"), document));
        QVERIFY(fixtures::writeFile(dir.filePath("ride.mp4"), QByteArray()));
        const RealLifeVideo ride =
            importer::GpxFileParser({QUrl::fromLocalFile(dir.filePath("ride.mp4"))}, frameRate(30))
                .parseLocalGpxFile(QUrl::fromLocalFile(dir.filePath("ride.gpx")));
        QVERIFY(ride.isValid());
        // A waypoint taken for a track point would make seven positions.
        QCOMPARE(ride.positions().size(), std::size_t(6));
        // An empty elevation read as 0 would pull the lower end of the range below 600.
        QVERIFY(qAbs(ride.profile().altitudeRange().low() - 600.0) < 1e-6);
        QVERIFY(qAbs(ride.profile().altitudeRange().high() - 600.0) < 1e-6);
    }

    // Files that give no ride the video could follow are refused, each with a reason the
    // rider is shown, as the log says it.
    void filesWithoutARideAreRefusedWithAReason_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("noTrackPoint"); // the builder says so in the log too
        QTest::newRow("no track point") << fixtures::gpx({})
                                        << "it holds no track point (trkpt), so there is no ride along the video"
                                        << true;
        QTest::newRow("one point") << fixtures::gpx(northwards(1))
                                   << "it holds one track point, so the ride has no length" << false;
        // Latitude is the only coordinate that changes in this track, so levelling it leaves
        // points that differ in time and elevation alone.
        std::vector<GpxPoint> standing = northwards(5);
        for (GpxPoint& point : standing)
            point.lat = standing.front().lat;
        QTest::newRow("a track that stands at one place")
            << fixtures::gpx(standing)
            << "its 5 track points stand at one place (within 0.1 m of each other), so the ride has no length" << false;
        std::vector<GpxPoint> sameTime = northwards(4, 0);
        QTest::newRow("a track in one moment")
            << fixtures::gpx(sameTime)
            << "its 4 track points all carry one time (2024-05-01T08:00:00Z), so nothing tells where the video is "
               "at each moment"
            << false;
        // A device without its clock stamps a whole ride with one time of long ago.
        const qint64 in1901 =
            fixtures::gpxBaseTime().msecsTo(QDateTime(QDate(1901, 12, 13), QTime(20, 45, 52), Qt::UTC));
        std::vector<GpxPoint> unclocked;
        // Each step of 0.000135 degrees is about 15 m, and 183 of them make the 2.7 km. Distance
        // is plentiful here, so the single time is what refuses the file.
        for (int i = 0; i < 184; ++i)
            unclocked.push_back({45.0 + i * 0.000135, 6.0, 300.0 + i * 0.5, in1901});
        QTest::newRow("a ride of 2.7 km all at one time of 1901")
            << fixtures::gpx(unclocked)
            << "its 184 track points all carry one time (1901-12-13T20:45:52Z), so nothing tells where the video "
               "is at each moment"
            << false;
        std::vector<GpxPoint> backwards = northwards(4, -1000);
        // The first point has the latest time, so no later point can be placed in the video after
        // it.
        QTest::newRow("a track whose times run back")
            << fixtures::gpx(backwards)
            << "none of its 4 track points carries a time later than the first one's (2024-05-01T08:00:00Z), so "
               "nothing tells where the video is at each moment"
            << false;
        // The part in brackets is the message of Qt's XML reader, so a change of its wording shows
        // up here and in the next row.
        QTest::newRow("not XML") << QStringLiteral("Date,Latitude,Longitude\n2024-05-01,45.0,6.0\n")
                                 << "it is not a GPX document: its text is no XML (Start tag expected., line 1)"
                                 << false;
        // Damage before the first track point leaves nothing to build on. Once whole points have
        // been read, a damaged file can still give a ride, as malformedXmlKeepsWhatWasRead()
        // checks.
        QTest::newRow("damaged before its first point")
            << QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n<trk><trkseg><trkpt lat=\"45\" <")
            << "it is damaged at line 3 (Expected '>' or '/', but got '<'.), before its first track point (trkpt)"
            << false;
        // Waypoints carry coordinates but are not part of a track, so the builder finds no points
        // and logs that too. The reason is then the more telling one about waypoints.
        QTest::newRow("waypoints only")
            << QStringLiteral("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                              "<wpt lat=\"45.0\" lon=\"6.0\"><name>Start</name></wpt>"
                              "<wpt lat=\"45.01\" lon=\"6.0\"><name>View</name></wpt></gpx>")
            << "it holds waypoints (wpt) only, not a track (trk) recorded along the video, so nothing tells where "
               "the video is at each moment"
            << true;
    }

    void filesWithoutARideAreRefusedWithAReason()
    {
        QFETCH(QString, document);
        QFETCH(QString, reason);
        QFETCH(bool, noTrackPoint);
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFile(dir.filePath("ride.gpx"), document.toUtf8()));
        QVERIFY(fixtures::writeFile(dir.filePath("ride.mp4"), QByteArray()));
        if (noTrackPoint)
            QTest::ignoreMessage(QtWarningMsg, "buildRealLifeVideo: No trackpoints found for [ride.gpx]");
        // The log line is the fixed opening plus the very reason handed to the caller, so log and
        // import can't say different things.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("GPX file [ride.gpx] refused: ") + reason));
        QString refusal;
        const RealLifeVideo ride =
            importer::GpxFileParser({QUrl::fromLocalFile(dir.filePath("ride.mp4"))}, frameRate(30))
                .parseLocalGpxFile(QUrl::fromLocalFile(dir.filePath("ride.gpx")), &refusal);
        QVERIFY(!ride.isValid());
        QCOMPARE(refusal, reason);
    }

    void routeOfACourseIsRefused()
    {
        // The route points have coordinates and elevations, enough for a course, but no times.
        // Without those, nothing ties them to the video.
        const QString text = QStringLiteral(
            "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>"
            "<rtept lat=\"45.0\" lon=\"6.0\"><ele>100</ele></rtept>"
            "<rtept lat=\"45.001\" lon=\"6.0\"><ele>101</ele></rtept></rte></gpx>");
        QTest::ignoreMessage(QtWarningMsg,
                             "GPX file [ride.gpx] refused: it holds a route (rte) of a course, not a track (trk) "
                             "recorded along the video, so nothing tells where the video is at each moment");
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30)).parseXml(
            gpxDetails(), text, {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        QVERIFY(!ride.isValid());
    }

    void malformedXmlKeepsWhatWasRead()
    {
        QString text = fixtures::gpx(northwards(4));
        // Cut inside the third point: the two before it make a ride.
        qsizetype cut = -1;
        // Starting at -1 makes the first search begin at 0, and each later one just past the
        // previous hit. After three rounds cut is at the third point's opening tag.
        for (int point = 0; point < 3; ++point)
            cut = text.indexOf(QStringLiteral("<trkpt"), cut + 1);
        // Twenty characters further is still inside that tag, among its attributes, and the stray
        // brackets then make the text malformed at this spot.
        text.truncate(cut + 20);
        text += QStringLiteral("<<<");
        const RealLifeVideo ride = importer::GpxFileParser({}, frameRate(30)).parseXml(
            gpxDetails(), text, {VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)});
        // The bounds are loose: something from before the damage must have survived, and the
        // fourth point, which was cut away, can't be there.
        QVERIFY(ride.positions().size() >= 1);
        QVERIFY(ride.positions().size() < 4);
    }
};

// A core application is enough, as nothing here opens a window. The include below brings in the
// moc output for the test class, without which the program wouldn't link.
QTEST_GUILESS_MAIN(TestGpxFileParser)
#include "tst_gpxfileparser.moc"
