/*
 * Checks how VmrtFileParser turns sealed control-file bytes into a ride, and what comes back when
 * that cannot be done. A test builds a plain body with vmrtBody, seals it with the parser's own
 * encryptBytes and hands the bytes to parseRemoteVmrtFile, which yields a RealLifeVideo, or to
 * parsePositionsAndSections, which yields a pair that may be absent. Refusal shows as an invalid
 * ride or an absent pair, in many cases with a warning. Expected warnings are announced with
 * ignoreMessage before the call that logs them.
 */
#include "importer/vmrtfileparser.h"

#include "ridefixtures.h"

#include "util/errorreport.h"

#include <QtTest>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;
using fixtures::VmrtPoint;
using fixtures::VmrtSection;

namespace {

// Sealing and opening have to use the same key pieces, so the tests that need a working key build
// their parser from these constant ones.
importer::ControlFileKeyPieces vmrtTestPieces()
{
    return importer::ControlFileKeyPieces(QByteArray(32, '\x5a'), QByteArray(32, '\x17'), QByteArray(32, '\x80'));
}

// The id and name of the parsed ride come from these details, not from the control file, and the
// log lines quote "Alpe.vmrt" from here. The ride type matters where a section leaves its rolling
// resistance open.
RealLifeVideoDetails webDetails(model::RideType rideType = model::RideType::ROAD)
{
    return RealLifeVideoDetails(42, QStringLiteral("Alpe.vmrt"), QStringLiteral("Alpe"), QString(), QStringLiteral("FR"),
                                QDate(2024, 1, 1), QUrl(), 3, 3600, false, 10, 4.5f, false, false,
                                RealLifeVideoFileType::WEB, QUrl(), false, rideType, 20.0);
}

// The frame rate is what turns seconds of riding into frame numbers, so it can be set to 0.0 to
// make that mapping impossible.
std::vector<VideoInformation> webVideo(double frameRate = 30.0)
{
    return {VideoInformation::createForWebVideo(7, 1080, QStringLiteral("h264"), frameRate, 4000000, 1000000, 100)};
}

// Points one second apart, heading north by about 11.1 m each.
std::vector<VmrtPoint> northwards(int count)
{
    // Coordinates are whole numbers in units of 1e-7 degree: 450000000 is 45.0, and a step of 1000
    // is 0.0001 degree of latitude.
    std::vector<VmrtPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({450000000 + i * 1000, 60000000, 10000 + i * 100});
    return points;
}

} // namespace

class TestVmrtFileParser : public QObject
{
    Q_OBJECT

private slots:
    void controlFileGivesWebRide()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        QVERIFY(parser.isReady());
        // The second section is 12345 hundredths of a metre along, has surface code 7 and carries
        // its own rolling resistance and top speed. The first leaves both at zero.
        const QByteArray sealed = parser.encryptBytes(
            fixtures::vmrtBody(northwards(4), {{0, 0, 0, 0}, {12345, 7, 400, 178}}));
        const RealLifeVideo ride = parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo());

        QVERIFY(ride.isValid());
        QCOMPARE(ride.id(), 42);
        QCOMPARE(ride.name(), QStringLiteral("Alpe"));
        QCOMPARE(ride.fileType(), RealLifeVideoFileType::WEB);
        QCOMPARE(ride.positions().size(), std::size_t(4));
        QVERIFY(qAbs(ride.positions()[1].distance() - 11.12) < 0.01);
        QVERIFY(ride.pointsOfInterest().empty());
        // The body names no course, so the parser supplies one over the whole ride.
        QCOMPARE(ride.courses().size(), std::size_t(1));
        QCOMPARE(ride.courses().front().name(), QStringLiteral("Complete Distance"));

        // One point per second of video: point k at frame k x 30.
        QCOMPARE(ride.distanceMappings().size(), std::size_t(4));
        for (std::size_t k = 0; k < 4; ++k)
            QCOMPARE(ride.distanceMappings()[k].frameNumber(), unsigned(30 * k));

        QCOMPARE(ride.roadSections().size(), std::size_t(2));
        const auto& defaults = ride.roadSections()[0];
        // A stored zero means "not given": the value is then looked up from the ride type and
        // surface instead of being used as 0.
        QCOMPARE(defaults.crr().value(),
                 model::crrForRideAndRoadSurface(model::RideType::ROAD, model::RoadSurface::ASPHALT).value());
        QCOMPARE(defaults.maxSpeed().value(), model::maxSpeedForRideAndRoadSurface(model::RoadSurface::ASPHALT).value());
        // Stored values are scaled integers: 12345 / 100 = 123.45, 400 / 100000 = 0.004 and 178 /
        // 10 = 17.8.
        const auto& gravel = ride.roadSections()[1];
        QCOMPARE(gravel.distance(), 123.45);
        QCOMPARE(gravel.roadSurface(), model::RoadSurface::GRAVEL);
        QCOMPARE(gravel.crr().value(), 0.004);
        QCOMPARE(gravel.maxSpeed().value(), 17.8);
    }

    // Same zero coefficient as in the test above, but on gravel and with a mountain bike, so a
    // lookup that ignored the ride type handed in with the details would show here.
    void defaultCoefficientFollowsRideType()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody(northwards(2), {{0, 7, 0, 0}}));
        const auto result = parser.parsePositionsAndSections(sealed, webDetails(model::RideType::MOUNTAIN_BIKE));
        QVERIFY(result);
        QCOMPARE(result->second.front().crr().value(),
                 model::crrForRideAndRoadSurface(model::RideType::MOUNTAIN_BIKE, model::RoadSurface::GRAVEL).value());
    }

    // Coordinates, heights and section distances are signed 32-bit values. Read as unsigned, the
    // section's -100 would become 4294967196, that is 42949671.96 instead of -1.0.
    void negativeValuesReadAsNegative()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const QByteArray sealed = parser.encryptBytes(
            fixtures::vmrtBody({{-338688000, -1512093000, -550}, {-338687000, -1512093000, -540}}, {{-100, 0, 0, 0}}));
        const RealLifeVideo ride = parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo());
        QVERIFY(ride.isValid());
        const QGeoCoordinate first = ride.positions().front().coordinate();
        QCOMPARE(first.latitude(), -33.8688);
        QCOMPARE(first.longitude(), -151.2093);
        QCOMPARE(ride.roadSections().front().distance(), -1.0);
    }

    // Each row is a plain body that decrypts well but must be refused for its content. An empty
    // message means that the refusal has to be silent.
    void badBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A 20-byte header, two points and one section of 12 bytes each: 20 + 2 * 12 + 12 = 56
        // bytes. The body must have exactly this size, so one byte more or less is refused.
        const QByteArray good = fixtures::vmrtBody(northwards(2), {{0, 0, 0, 0}});
        QTest::newRow("one byte too many")
            << good + QByteArray(1, '\0')
            << "vmrt: body size mismatch -- got 57 bytes, need 56 (points=2, sections=1)";
        QTest::newRow("one byte short")
            << good.left(good.size() - 1) << "vmrt: body size mismatch -- got 55 bytes, need 56 (points=2, sections=1)";
        QByteArray huge = good;
        // The point count is the little-endian 32-bit value at offset 8. The needed size is 20 +
        // 4294967295 * 12 + 12 = 51539607572, which must be computed in 64 bits: in 32 bits it
        // would wrap round to 20, and the check would no longer see how large the count is.
        qToLittleEndian<quint32>(0xFFFFFFFFu, huge.data() + 8);
        QTest::newRow("count far beyond the body")
            << huge << "vmrt: body size mismatch -- got 56 bytes, need 51539607572 (points=4294967295, sections=1)";
        QByteArray magic = good;
        // The magic is read as a little-endian number, so the first letter is its lowest byte: 'V'
        // (0x56) replaced by 'X' (0x58) changes the end of the hex value.
        magic[0] = 'X';
        QTest::newRow("bad magic") << magic << "vmrt: bad magic 0x54524d58 (expected 0x54524d56)";
        QTest::newRow("version 2") << fixtures::vmrtBody(northwards(2), {}, 2)
                                   << "vmrt: unsupported version 2 (this build understands 1)";
        // Five bytes cannot hold the header, so there is no count or version to report and no
        // message is expected.
        QTest::newRow("under 20 bytes") << QByteArray("VMRT\x01", 5) << QString();
    }
    void badBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const QByteArray sealed = parser.encryptBytes(body);
        if (!message.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        // Turns a warning that was not announced into a failure. This is what proves the silence
        // of the row without a message, and it also catches a second warning in the other rows.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo()).isValid());
        // An announced message is used up by one match, so the second entry point needs its own
        // announcement for the same body.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        QVERIFY(!parser.parsePositionsAndSections(sealed, webDetails()));
    }

    // Here the sizes add up, so the body check passes. It is the lack of points that refuses the
    // ride, since there is nothing to place a section on.
    void sectionsWithoutPointsGiveNoRide()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody({}, {{0, 1, 0, 0}}));
        QTest::ignoreMessage(QtWarningMsg, "vmrt: no trackpoints in [Alpe.vmrt]");
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo()).isValid());
        QVERIFY(!parser.parsePositionsAndSections(sealed, webDetails()));
    }

    // Covers both entry points and both ways for opening to fail: a changed byte and too few
    // bytes. Each failed opening writes two log lines but makes one error report.
    void tamperedFileOpensToNothingAndIsReported()
    {
        QList<QJsonObject> reports;
        // The reporter is shared by the whole process, so earlier state is cleared before the
        // count starts.
        util::testing::resetErrorReports();
        util::registerErrorReporter([&reports](const QJsonObject& report) { reports.append(report); });

        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody(northwards(3), {}));
        // Flips a single bit of the sealed bytes. A secretbox is authenticated, so one changed bit
        // makes the whole opening fail rather than giving slightly wrong data.
        sealed[sealed.size() - 3] = static_cast<char>(sealed[sealed.size() - 3] ^ 0x10);
        QTest::ignoreMessage(QtWarningMsg, "vmrt: crypto_secretbox_open_easy failed -- key mismatch or file tampered");
        QTest::ignoreMessage(QtWarningMsg, "vmrt: decrypt failed for [Alpe.vmrt]");
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo()).isValid());

        // The minimum of 40 bytes is the secretbox nonce of 24 plus its authentication tag of 16,
        // before any content.
        QTest::ignoreMessage(QtWarningMsg, "vmrt: cipher too short (12 bytes, need >= 40)");
        QTest::ignoreMessage(QtWarningMsg, "vmrt: rehydration decrypt failed for [Alpe.vmrt]");
        QVERIFY(!parser.parsePositionsAndSections(QByteArray(12, 'v'), webDetails()));

        QCOMPARE(reports.size(), 2);
        // The registered lambda holds a reference to the local list, so it has to be dropped
        // before this function returns.
        util::testing::resetErrorReports();
    }

    // Zero bytes of content seal without trouble, but an empty result is also how decryptBytes
    // tells of a failure, so the two end the same way.
    void emptyPlainTextCountsAsFailedOpening()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        QTest::ignoreMessage(QtWarningMsg, "vmrt: decrypt failed for [Alpe.vmrt]");
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), parser.encryptBytes(QByteArray()), webVideo()).isValid());
    }

    // A parser without key pieces can still be built and called. It warns once, in the
    // constructor, and then answers each call with an empty result.
    void withoutKeyNothingOpens()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             "VmrtFileParser: control-file key is not configured -- .vmrt files will not load");
        importer::VmrtFileParser parser({}, {}, importer::ControlFileKeyPieces());
        QVERIFY(!parser.isReady());
        // Set only after the constructor has given its warning: from here on the calls must stay
        // quiet, so loading many rides without a key does not fill the log.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(parser.encryptBytes(QByteArray("x")).isEmpty());
        // 64 bytes is above the 40-byte minimum, so it is the missing key and not the length that
        // stops the opening.
        QVERIFY(parser.decryptBytes(QByteArray(64, 'x')).isEmpty());
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), QByteArray(64, 'x'), webVideo()).isValid());
        QVERIFY(!parser.parsePositionsAndSections(QByteArray(64, 'x'), webDetails()));
    }

    // The control file itself is sound in both calls. Without a frame rate, or without a video,
    // points cannot be tied to frames, so no ride is given.
    void videoWithoutFrameRateGivesNoRide()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody(northwards(3), {}));
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), sealed, webVideo(0.0)).isValid());
        QVERIFY(!parser.parseRemoteVmrtFile(webDetails(), sealed, {}).isValid());
    }

    // A position's bearing points at the next position. The last one has no next and takes over
    // the bearing before it.
    void positionsCarryBearings()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        // North, then east: bearings about 0 and 90, the last repeating 90.
        const QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody(
            {{450000000, 60000000, 0}, {450010000, 60000000, 0}, {450010000, 60014000, 0}}, {{0, 9, 0, 0}}));
        const auto result = parser.parsePositionsAndSections(sealed, webDetails());
        QVERIFY(result);
        const auto& positions = result->first;
        QCOMPARE(positions.size(), std::size_t(3));
        QVERIFY(qAbs(positions[0].bearing()) < 0.01);
        QVERIFY(qAbs(positions[1].bearing() - 90.0) < 0.1);
        QCOMPARE(positions[2].bearing(), positions[1].bearing());
        QVERIFY(positions[1].distance() > 100.0);
        QCOMPARE(result->second.size(), std::size_t(1));
        QCOMPARE(result->second[0].roadSurface(), model::RoadSurface::WOODEN_BOARDS);
    }

    // With neither a next nor a previous position there is no direction to take, so the bearing
    // must be a plain 0 rather than an undefined number. A body without sections is still
    // accepted.
    void singlePositionHasBearingZero()
    {
        importer::VmrtFileParser parser({}, {}, vmrtTestPieces());
        const auto result = parser.parsePositionsAndSections(
            parser.encryptBytes(fixtures::vmrtBody(northwards(1), {})), webDetails());
        QVERIFY(result);
        QCOMPARE(result->first.size(), std::size_t(1));
        QCOMPARE(result->first[0].bearing(), 0.0);
        QVERIFY(result->second.empty());
    }
};

// The parser needs no window system, so a core application is enough. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVmrtFileParser)
#include "tst_vmrtfileparser.moc"
