/*
 * Builds ride files byte by byte in a temporary folder and checks what the parsers make of them. A
 * ride needs three parts that fit together: a program giving slopes over distance, an RLV file
 * mapping video frames to distance, and a video whose name matches the stored one. The whole-ride
 * tests write these files first and then parse, while others call single steps such as scaling,
 * name matching or command line reading directly. Many cases feed damaged or contradictory input,
 * which has to end in an invalid ride or in a ride without the bad block.
 */
#include "importer/pgmffileparser.h"
#include "importer/rlvfileparser.h"

#include "ridefixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using velomira::model::DistanceMappingEntry;
using velomira::importer::PgmfFileParser;
using velomira::model::Profile;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoFileType;
using velomira::importer::RlvFileParser;
using velomira::model::VideoInformation;
namespace tacxfile = velomira::importer::tacxfile;

using namespace velomira;
using fixtures::BoxRecord;
using fixtures::CourseRecord;
using fixtures::MappingRecord;
using fixtures::Stretch;
// Lets a test table carry a program as a column. The macro has to stand at global scope, outside
// the namespace below.
Q_DECLARE_METATYPE(std::vector<fixtures::Stretch>)

namespace {

// Written as the format maker writes programs: the last stretch repeated.
const std::vector<Stretch> kProgram{{100, 2}, {200, -1}, {200, -1}};
// Each rate holds from its frame to the next entry. With 300 frames that gives 100 * 0.5 + 100 *
// 0.4 + 100 * 0.6 = 150 m, half the program's length, so the scale factor is a plain 2.
const std::vector<MappingRecord> kMapping{{0, 0.5f}, {100, 0.4f}, {200, 0.6f}};

// A ride folder: Alpe.rlv, Alpe.pgmf and the video alpe.mp4, with a provider
// that reports the video's frame rate and frame count.
class RideFolder
{
public:
    // The defaults leave 100 frames after the last mapping entry at frame 200, which the expected
    // distances below rely on.
    RideFolder(double frameRate = 25.0, qint64 frameCount = 300) : m_frameRate(frameRate), m_frameCount(frameCount)
    {
        // An empty file is enough, since frame rate and frame count come from the provider and not
        // from the video.
        fixtures::writeFile(path(QStringLiteral("alpe.mp4")), QByteArray());
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        // Some names contain subfolders, such as the one for the command list, and these must
        // exist before the file can be written.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QVERIFY(fixtures::writeFile(path(name), bytes));
    }

    RlvFileParser parser() const
    {
        // Copied into locals so that the provider holds plain values and does not depend on this
        // object staying alive.
        const double rate = m_frameRate;
        const qint64 frames = m_frameCount;
        return RlvFileParser({url(QStringLiteral("Alpe.pgmf"))}, {url(QStringLiteral("alpe.mp4"))},
                             [rate, frames](const QUrl& video) {
                                 return VideoInformation::createForLocalVideoExtended(video, rate, QStringLiteral("h264"),
                                                                                      frames, 1000);
                             });
    }

    // Reads the files as they are now, with a new parser on each call, so everything has to be
    // written before.
    RealLifeVideo parse() const { return parser().parseRlvFile(url(QStringLiteral("Alpe.rlv"))); }

private:
    QTemporaryDir m_dir;
    double m_frameRate;
    qint64 m_frameCount;
};

// Bare records without the block header; the caller passes their number to the parser itself.
tacxfile::ByteReader mappingRecords(const std::vector<MappingRecord>& records)
{
    fixtures::LittleEndian w;
    for (const MappingRecord& m : records)
        w.u32(m.frame).f32(m.metersPerFrame);
    return tacxfile::ByteReader(w.data());
}

} // namespace

class TestRlvFileParser : public QObject
{
    Q_OBJECT

private slots:
    // The complete path: program, mapping, boxes, courses and command list in one ride. The stored
    // video name differs from the file in folder, case and extension and must still match.
    void rideWithInformationBoxes()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        folder.write(QStringLiteral("Alpe.rlv"),
                     fixtures::rlv(QStringLiteral("C:\\Rides\\Alpe.AVI"), 25.0f, kMapping, {{50}, {150}, {250}},
                                   {{10, 200, QStringLiteral("Lower slopes")}}));
        // Lies in a subfolder with the ride's name. The remark and the SOUND line must not use up
        // a box: the second TEXT line belongs to the second box.
        folder.write(QStringLiteral("Alpe/EN/CmdList.txt"),
                     QByteArray("; information boxes\r\n"
                                "TEXT(\"Welcome to the climb\")\r\n"
                                "SOUND(\"bell.wav\")\r\n"
                                "TEXT(\"Bend 21: 2 km to go\")\r\n"));

        const RealLifeVideo ride = folder.parse();
        QVERIFY(ride.isValid());
        QCOMPARE(ride.name(), QStringLiteral("Alpe"));
        QCOMPARE(ride.controlFilename(), QStringLiteral("Alpe.rlv"));
        QCOMPARE(ride.fileType(), RealLifeVideoFileType::TACX);
        QVERIFY(ride.description().isEmpty());
        QCOMPARE(ride.videoInformationItems().size(), std::size_t(1));
        QCOMPARE(ride.videoInformationItems()[0].videoUrl(), folder.url(QStringLiteral("alpe.mp4")));
        QVERIFY(ride.positions().empty());

        QCOMPARE(ride.profile().entries().size(), std::size_t(3));
        QCOMPARE(ride.totalDistance(), 300.0);

        // The last frame (300) lands on the profile's end: factor 300 / 150.
        const auto& mappings = ride.distanceMappings();
        QCOMPARE(mappings.size(), std::size_t(3));
        // The raw distances 50 and 90 are doubled. Rates are stored as 32-bit floats and 0.4 has
        // no exact form there, hence the tolerances.
        QVERIFY(qAbs(mappings[1].distance() - 100.0) < 1e-4);
        QVERIFY(qAbs(mappings[2].distance() - 180.0) < 1e-4);
        QVERIFY(qAbs(mappings[1].metersPerFrame() - 0.8) < 1e-6);
        // The doubled rate of 1.2 over the last 100 frames adds 120 m to 180 m, which is exactly
        // the profile's length.
        QVERIFY(qAbs(mappings[2].distance() + 100 * mappings[2].metersPerFrame() - 300.0) < 1e-4);

        QCOMPARE(ride.courses().size(), std::size_t(1));
        QCOMPARE(ride.courses()[0].name(), QStringLiteral("Lower slopes"));
        QCOMPARE(ride.courses()[0].type(), model::Course::LOCAL);
        // Course limits are distances already and are not multiplied by the factor of 2.
        QCOMPARE(ride.courses()[0].start(), 10.0);
        QCOMPARE(ride.courses()[0].end(), 200.0);

        // Three boxes, two command lines: two points, for the first two boxes.
        const auto& points = ride.pointsOfInterest();
        QCOMPARE(points.size(), std::size_t(2));
        QCOMPARE(points[0].description(), QStringLiteral("Welcome to the climb"));
        // Box frames are turned into distance with the scaled mapping: frame 50 lies at 50 * 1.0 =
        // 50 m, frame 150 at 100 + 50 * 0.8 = 140 m.
        QVERIFY(qAbs(points[0].distance() - 50.0) < 1e-4);
        QCOMPARE(points[0].type(), model::PointOfInterest::UNKNOWN);
        QCOMPARE(points[0].displayDuration(), std::chrono::seconds(6));
        QVERIFY(points[0].name().isEmpty());
        QCOMPARE(points[1].description(), QStringLiteral("Bend 21: 2 km to go"));
        QVERIFY(qAbs(points[1].distance() - 140.0) < 1e-4);
    }

    // Checks the running sum alone: 100 frames at 0.5 give 50 m, the next 100 at 0.4 give 90 m.
    // The last entry's own rate does not affect its distance.
    void mappingDistancesBeforeScaling()
    {
        RideFolder folder;
        auto reader = mappingRecords(kMapping);
        const auto mappings = folder.parser().readFrameDistanceMapping(reader, 3);
        QCOMPARE(mappings.size(), std::size_t(3));
        QCOMPARE(mappings[0].distance(), 0.0);
        QCOMPARE(mappings[1].distance(), 50.0);
        QVERIFY(qAbs(mappings[2].distance() - 90.0) < 1e-4);
        QCOMPARE(mappings[2].frameNumber(), 200u);
    }

    void scaling_data()
    {
        QTest::addColumn<std::vector<DistanceMappingEntry>>("mappings");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<double>("expectedLastDistance");
        const std::vector<DistanceMappingEntry> three{{0, 0, 0.5}, {50, 100, 0.4}, {90, 200, 0.6}};
        // Too few entries to scale: the last distance stays 50, although the mapping does not
        // reach the profile's 300 m.
        QTest::newRow("two entries: unchanged") << std::vector<DistanceMappingEntry>{{0, 0, 0.5}, {50, 100, 0.4}}
                                                << qint64(300) << 50.0;
        QTest::newRow("three entries: scaled") << three << qint64(300) << 180.0;
        // Without a frame count the last entry itself is taken as the end, so 90 m is stretched to
        // 300 m. Using -1 as a frame number would give a negative length.
        QTest::newRow("unknown frame count") << three << qint64(-1) << 300.0;
        // The factor would be 300 / 0, so the entries have to come back as they were.
        QTest::newRow("mapped length 0: unchanged")
            << std::vector<DistanceMappingEntry>{{0, 0, 0}, {0, 100, 0}, {0, 200, 0}} << qint64(300) << 0.0;
    }
    void scaling()
    {
        QFETCH(std::vector<DistanceMappingEntry>, mappings);
        QFETCH(qint64, frames);
        QFETCH(double, expectedLastDistance);
        RideFolder folder;
        const auto scaled = folder.parser().correctDistanceMappings(mappings, 300.0, frames);
        QCOMPARE(scaled.size(), mappings.size());
        QCOMPARE(scaled.back().distance(), expectedLastDistance);
        // A last distance that looks right could still hide an infinite or undefined rate in an
        // entry.
        for (const DistanceMappingEntry& entry : scaled)
            QVERIFY(std::isfinite(entry.metersPerFrame()));
    }

    // Two stretches give three entries: the start of each one and the end point, which keeps the
    // slope of the last stretch. Altitude starts at 0 and follows from length times slope: 100 m
    // at 2 percent gives 2 m, then 200 m at -1 percent leads back to 0.
    void programProfile()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        QFile file(folder.path(QStringLiteral("Alpe.pgmf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Profile profile = PgmfFileParser().readProfile(file);
        QCOMPARE(profile.type(), ProfileType::SLOPE);
        const auto& entries = profile.entries();
        QCOMPARE(entries.size(), std::size_t(3));
        QCOMPARE(entries[0].distance(), 0.0);
        QCOMPARE(entries[0].slope(), 2.0);
        QCOMPARE(entries[0].altitude(), 0.0);
        QCOMPARE(entries[1].distance(), 100.0);
        QCOMPARE(entries[1].slope(), -1.0);
        QCOMPARE(entries[1].altitude(), 2.0);
        QCOMPARE(entries[2].distance(), 300.0);
        QCOMPARE(entries[2].slope(), -1.0);
        QCOMPARE(entries[2].altitude(), 0.0);
    }

    // The last record is dropped only if both length and slope equal those of the record before
    // it. The number of entries is the number of stretches kept plus one for the end.
    void lastProgramRecord_data()
    {
        QTest::addColumn<std::vector<Stretch>>("program");
        QTest::addColumn<int>("entries");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("endAltitude");
        QTest::newRow("repeated, as the maker writes it") << kProgram << 3 << 300.0 << 0.0;
        // 100 + 200 + 50 = 350 m, with altitudes 2, 0 and 2 at the ends of the stretches.
        QTest::newRow("a stretch of its own") << std::vector<Stretch>{{100, 2}, {200, -1}, {50, 4}} << 4 << 350.0 << 2.0;
        // Equal slope alone does not make it a repeat: 150 m at 2 percent climb 3 m.
        QTest::newRow("same slope, other length") << std::vector<Stretch>{{100, 2}, {50, 2}} << 3 << 150.0 << 3.0;
        // There is no record before it to compare with, so it must be kept.
        QTest::newRow("only one") << std::vector<Stretch>{{100, 3}} << 2 << 100.0 << 3.0;
    }

    void lastProgramRecord()
    {
        QFETCH(std::vector<Stretch>, program);
        QFETCH(int, entries);
        QFETCH(double, length);
        QFETCH(double, endAltitude);
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(program));
        QFile file(folder.path(QStringLiteral("Alpe.pgmf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Profile profile = PgmfFileParser().readProfile(file);
        QCOMPARE(int(profile.entries().size()), entries);
        QCOMPARE(profile.totalDistance(), length);
        QVERIFY(qAbs(profile.entries().back().altitude() - endAltitude) < 1e-5);
    }

    // Each row spoils one thing and leaves the rest good, so that a refusal can be traced to that
    // one cause.
    void rideIsRefused_data()
    {
        QTest::addColumn<QByteArray>("pgmf");
        QTest::addColumn<QByteArray>("rlv");
        QTest::addColumn<double>("frameRate");
        const QByteArray goodRlv = fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, kMapping);
        const QByteArray goodPgmf = fixtures::pgmf(kProgram);
        QTest::newRow("program type 0") << fixtures::pgmf(kProgram, 0) << goodRlv << 25.0;
        QTest::newRow("empty program") << fixtures::pgmf({}) << goodRlv << 25.0;
        QTest::newRow("not a program file") << QByteArray("\xe8\x03", 2) << goodRlv << 25.0;
        QTest::newRow("not an RLV file") << goodPgmf << QByteArray(20, '\x01') << 25.0;
        QTest::newRow("video not among the files")
            << goodPgmf << fixtures::rlv(QStringLiteral("Other.avi"), 25.0f, kMapping) << 25.0;
        // Program and RLV file are both good here; the 0 reaches the parser through the video
        // provider.
        QTest::newRow("video without frame rate") << goodPgmf << goodRlv << 0.0;
        QTest::newRow("no mapping") << goodPgmf << fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, {}) << 25.0;
        // Comparisons such as less or greater are false for NaN, so a range check alone can let it
        // pass.
        QTest::newRow("slope not a number")
            << fixtures::pgmf({{100, 2}, {100, std::numeric_limits<float>::quiet_NaN()}}) << goodRlv << 25.0;
        // The mapped length becomes infinite and the factor 300 / infinity = 0; multiplied by the
        // infinite rate that is NaN.
        QTest::newRow("mapping rate infinite")
            << goodPgmf
            << fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, {{0, 0.5f}, {100, std::numeric_limits<float>::infinity()}})
            << 25.0;
    }
    void rideIsRefused()
    {
        QFETCH(QByteArray, pgmf);
        QFETCH(QByteArray, rlv);
        QFETCH(double, frameRate);
        RideFolder folder(frameRate);
        folder.write(QStringLiteral("Alpe.pgmf"), pgmf);
        folder.write(QStringLiteral("Alpe.rlv"), rlv);
        QVERIFY(!folder.parse().isValid());
    }

    // The program's URL is still in the parser's list, but there is no file behind it. The second
    // check does the same for the RLV file itself.
    void withoutProgramFileThereIsNoRide()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.rlv"), fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, kMapping));
        QVERIFY(!folder.parse().isValid());
        QVERIFY(!folder.parser().parseRlvFile(folder.url(QStringLiteral("Missing.rlv"))).isValid());
    }

    void videoNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("video");
        QTest::addColumn<bool>("found");
        QTest::newRow("windows path, other case and extension") << "C:\\Rides\\Alpe.AVI" << "alpe.mp4" << true;
        QTest::newRow("no extension") << "Alpe" << "Alpe.mp4" << true;
        // Only a single extension is ignored when names are compared; with a further dot in the
        // name the two are expected not to match.
        QTest::newRow("dots inside the name") << "Alpe.2019.avi" << "Alpe.2019.mp4" << false;
        QTest::newRow("other name") << "Galibier.avi" << "alpe.mp4" << false;
    }
    void videoNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, video);
        QFETCH(bool, found);
        RideFolder folder;
        // No file is created under this path, so the match goes by name alone. A result other than
        // this URL counts as not found.
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/videos/") + video);
        QCOMPARE(folder.parser().findVideoFileInfo({url}, stored) == url, found);
    }

    void highFingerprintEndsTheBlocks()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        fixtures::LittleEndian w;
        // The last number in the header is how many blocks follow: general, mapping, the end mark
        // and the course block make 4.
        w.u16(2000).u16(1).i32(4);
        fixtures::generalBlock(w, QStringLiteral("Alpe.avi"), 25.0f);
        fixtures::mappingBlock(w, kMapping);
        // Stops the reading although the header promises one more block, so the course behind it
        // must not show up in the ride.
        w.u16(10001).u16(1).i32(0).i32(0);
        fixtures::courseBlock(w, {{0, 100, QStringLiteral("never read")}});
        folder.write(QStringLiteral("Alpe.rlv"), w.data());
        const RealLifeVideo ride = folder.parse();
        QVERIFY(ride.isValid());
        QVERIFY(ride.courses().empty());
    }

    // A block starts with its fingerprint and another 16-bit number, then the number of records
    // and the size of one record. An unknown block can be stepped over with these alone.
    void unknownBlocksAreSkipped()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        fixtures::LittleEndian w;
        w.u16(2000).u16(1).i32(4);
        // 3 records of 5 bytes, hence 15 bytes to skip. Placed first, so that a wrong step would
        // ruin the general block and with it the ride.
        w.u16(2050).u16(1).i32(3).i32(5).zeros(15);
        fixtures::generalBlock(w, QStringLiteral("Alpe.avi"), 25.0f);
        fixtures::mappingBlock(w, kMapping);
        fixtures::courseBlock(w, {{0, 100, QStringLiteral("Read")}});
        folder.write(QStringLiteral("Alpe.rlv"), w.data());
        const RealLifeVideo ride = folder.parse();
        QVERIFY(ride.isValid());
        QCOMPARE(ride.courses().size(), std::size_t(1));
    }

    // The file holds one course record of 596 bytes. A count of 2 would need 1192 bytes, the huge
    // one overflows 32 bits when multiplied by the record size, and the negative one gives a
    // negative length.
    void countsBeyondTheFile_data()
    {
        QTest::addColumn<qint32>("courseCount");
        QTest::newRow("huge") << qint32(0x7fffffff);
        QTest::newRow("one more than there is") << qint32(2);
        QTest::newRow("negative") << qint32(-5);
    }
    void countsBeyondTheFile()
    {
        QFETCH(qint32, courseCount);
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        fixtures::LittleEndian w;
        w.u16(2000).u16(1).i32(3);
        fixtures::generalBlock(w, QStringLiteral("Alpe.avi"), 25.0f);
        fixtures::mappingBlock(w, kMapping);
        w.u16(2040).u16(1).i32(courseCount).i32(596).zeros(596);
        folder.write(QStringLiteral("Alpe.rlv"), w.data());
        const RealLifeVideo ride = folder.parse();
        QVERIFY(ride.isValid()); // what came before the bad block is kept
        // Holds for the count of 2 as well: the one record that is there is not reported as a
        // course.
        QVERIFY(ride.courses().empty());
    }

    // Unlike courses, the mapping cannot be left out, so a bad count here costs the whole ride.
    // The count asks for about 17 GB while 8 bytes are present; it must be checked against the
    // file before memory is reserved for it.
    void hugeMappingCountGivesNoRide()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        fixtures::LittleEndian w;
        w.u16(2000).u16(1).i32(2);
        fixtures::generalBlock(w, QStringLiteral("Alpe.avi"), 25.0f);
        w.u16(2020).u16(1).i32(0x7fffffff).i32(8).u32(0).f32(0.5f);
        folder.write(QStringLiteral("Alpe.rlv"), w.data());
        QVERIFY(!folder.parse().isValid());
    }

    void fileCutInsideARecord()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        // Includes an information box, so that cuts also fall into a block after the mapping.
        const QByteArray whole = fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, kMapping, {{10}});
        // Silences the messages that broken files may cause, as there is one parse for each byte
        // of the file.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // Puts the old handler back on every way out of the function, so later tests report as
        // usual.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // From the empty file up to one byte short of the whole, so each header and record gets
        // cut at each position.
        for (int cut = 0; cut < whole.size(); ++cut) {
            folder.write(QStringLiteral("Alpe.rlv"), whole.left(cut));
            folder.parse(); // must come back, valid or not
        }
    }

    // Field sizes are in bytes, two for each of these characters. The first text fills all 522
    // bytes with 261 characters and leaves no room for a closing zero, so the size has to end the
    // reading.
    void utf16Fields()
    {
        fixtures::LittleEndian full;
        full.utf16(QString(261, QLatin1Char('x')), 522);
        QCOMPARE(tacxfile::fromUtf16(full.data().constData(), 522).size(), 261);
        fixtures::LittleEndian early;
        // A shorter text in the same field must come back as 4 characters, without the unused
        // rest.
        early.utf16(QStringLiteral("Alpe"), 522);
        QCOMPARE(tacxfile::fromUtf16(early.data().constData(), 522), QStringLiteral("Alpe"));
        fixtures::LittleEndian accents;
        accents.utf16(QStringLiteral("Col d'Izoard \u00e9t\u00e9"), 66);
        QCOMPARE(tacxfile::fromUtf16(accents.data().constData(), 66), QStringLiteral("Col d'Izoard \u00e9t\u00e9"));
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("withPictureFolder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::newRow("plain") << "TEXT(\"Welcome to the climb\")" << false << "Welcome to the climb" << "";
        // Without the closing quote and bracket the text runs to the end of the line.
        QTest::newRow("no ending") << "TEXT(\"runs to the end" << false << "runs to the end" << "";
        // The text ends at the closing quote and bracket together, not at the first quote, so
        // inner quotes are kept.
        QTest::newRow("quote inside") << "TEXT(\"say \"hi\" now\")" << false << "say \"hi\" now" << "";
        // Without an Img folder the tag is treated as ordinary text.
        QTest::newRow("picture without folder")
            << "TEXT(\"<img src=\"pic.png\">\")" << false << "<img src=\"pic.png\">" << "";
        // Of the stored path only the file name counts; it is looked up in the ride's own Img
        // folder. This holds for backslashes and slashes alike.
        QTest::newRow("picture") << "TEXT(\"<img src=\"C:\\Tacx\\pic.png\">\")" << true << "" << "pic.png";
        QTest::newRow("picture with slashes") << "TEXT(\"<img src=\"imgs/pic.png\">\")" << true << "" << "pic.png";
        // Has no usable file name, and joined to the folder it would lead to its parent. The
        // picture stays empty, and so does the text.
        QTest::newRow("stepping out") << "TEXT(\"<img src=\"..\">\")" << true << "" << "";
        QTest::newRow("missing picture") << "TEXT(\"<img src=\"none.png\">\")" << true << "" << "";
        // The name itself lies inside Img, but its target does not, so comparing the path as
        // written would not be enough.
        QTest::newRow("link out of the folder") << "TEXT(\"<img src=\"escape.png\">\")" << true << "" << "";
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, withPictureFolder);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        QTemporaryDir dir;
        if (withPictureFolder) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Img")));
            QVERIFY(fixtures::writeFile(dir.filePath(QStringLiteral("Img/pic.png")), QByteArray("png")));
            // Outside Img but inside the ride folder: the limit is Img, not the ride folder.
            QVERIFY(fixtures::writeFile(dir.filePath(QStringLiteral("secret.png")), QByteArray("secret")));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.png")), dir.filePath(QStringLiteral("Img/escape.png"))));
        }
        QVERIFY(tacxfile::isCommandLine(line));
        const tacxfile::Command command = tacxfile::extractCommandFromLine(line, QDir(dir.path()));
        QCOMPARE(command.text, text);
        QCOMPARE(QFileInfo(command.picturePath).fileName(), picture);
        // The canonical path has links resolved. The temporary folder may itself be reached
        // through a link, so the expected start is resolved too.
        if (!picture.isEmpty())
            QVERIFY(command.picturePath.startsWith(QDir(dir.filePath(QStringLiteral("Img"))).canonicalPath()));
    }

    // A command has to begin the line with TEXT in capitals, followed by the bracket and a quote.
    void otherLinesAreNotCommands_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("other command") << "SOUND(\"bell.wav\")";
        QTest::newRow("lower case") << "text(\"x\")";
        QTest::newRow("no quote") << "TEXT(x)";
        QTest::newRow("leading blank") << " TEXT(\"x\")";
    }
    void otherLinesAreNotCommands()
    {
        QFETCH(QString, line);
        QVERIFY(!tacxfile::isCommandLine(line));
    }

    // A picture box still yields a point, but its tag must not appear as the description. The
    // folders are spelled en and img here and EN and Img elsewhere, so both spellings have to be
    // found.
    void pictureBoxesShowNoText()
    {
        RideFolder folder;
        folder.write(QStringLiteral("Alpe.pgmf"), fixtures::pgmf(kProgram));
        folder.write(QStringLiteral("Alpe.rlv"), fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, kMapping, {{0}}));
        folder.write(QStringLiteral("Alpe/en/CmdList.txt"), QByteArray("TEXT(\"<img src=\"top.png\">\")\n"));
        folder.write(QStringLiteral("Alpe/img/top.png"), QByteArray("png"));
        const RealLifeVideo ride = folder.parse();
        QCOMPARE(ride.pointsOfInterest().size(), std::size_t(1));
        QVERIFY(ride.pointsOfInterest()[0].description().isEmpty());
    }
};


// No window system is needed, as videos are never opened and pictures are only handled as paths.
QTEST_GUILESS_MAIN(TestRlvFileParser)
#include "tst_rlvfileparser.moc"
