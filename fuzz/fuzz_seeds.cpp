// Writes the first corpus of every fuzz target, built from the tests'
// fixtures: fuzz_seeds <folder> fills <folder>/<target>/.
#include "importer/gpxfileparser.h"
#include "importer/reallifevideocache.h"
#include "importer/vmrtfileparser.h"
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/ridefilewriter.h"
#include "tests/importer/gpxfixtures.h"
#include "tests/importer/ridefixtures.h"
#include "tests/ride/ridetesthelpers.h"
#include "util/zip/zipwriter.h"
#include "video/cryptfileiodevice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

using velomira::model::ActivityFile;
using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::importer {}
using namespace velomira::importer;
using namespace velomira::ride;

namespace {

// Builds small inputs in memory, some well formed and some broken in one chosen way, and writes
// each as a file in the folder of the target that reads it. The functions called by main() make
// their bytes with the program's own writers, the test fixtures or literals and hand them to
// seed(). Where a target reads several kinds of input, a leading byte picks the kind; the sensor
// inputs are chains of small framed records. The functions share this flag: a failed seed sets it,
// the run goes on with the rest, and main() returns 1 at the end.
bool g_failed = false;

// Creates the target's folder if needed and replaces a file left by an earlier run. Empty bytes
// count as a failure, and because they are tested first, nothing is opened or truncated for them:
// a generator that produced nothing shows up as an error instead of an empty seed. A short write
// counts as a failure too.
void seed(const QString& root, const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString folder = QDir(root).filePath(target);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        fprintf(stderr, "fuzz_seeds: could not write %s/%s\n", qPrintable(target), qPrintable(name));
        g_failed = true;
    }
}

// Low byte first, as the ANT and GATT payloads below need it: 800 is 0x0320 and becomes 20 03.
// Each byte is built with an explicit length of one, so a zero byte is kept.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xff)) + QByteArray(1, char(value >> 8));
}

// Thirty points, one second and 1e-4 degrees of latitude apart. That is about 11 m a step with 1 m
// of climb, so a ride of roughly 40 km/h on a 9 % slope. rideSeeds() uses the text twice, as a GPX
// seed and as the source of the cached ride.
QString gpxText()
{
    std::vector<fixtures::GpxPoint> points;
    for (int i = 0; i < 30; ++i)
        points.push_back({45.0 + i * 1e-4, 6.0, 500.0 + i, i * 1000LL});
    return fixtures::gpx(points, {{QStringLiteral("start=\"0\" type=\"asphalt\"")}});
}

// One activity with two laps is exported as FIT and as TCX. The altered seeds are then patched
// into those finished exports, so that they differ from a good file in one place.
void activitySeeds(const QString& root)
{
    const ActivityFile activity = velomira::test::activityWithLaps({20, 10});
    QBuffer fit;
    fit.open(QIODevice::WriteOnly);
    FitFileWriter::writeFit(activity, &fit);
    seed(root, QStringLiteral("fuzz_fit"), QStringLiteral("laps.fit"), fit.data());
    QBuffer tcx;
    tcx.open(QIODevice::WriteOnly);
    RideFileWriter().writeTcx(activity, &tcx);
    seed(root, QStringLiteral("fuzz_tcx"), QStringLiteral("laps.tcx"), tcx.data());
    // An Id written at export, 18 days after the first lap's start.
    QByteArray exported = tcx.data();
    const qsizetype id = exported.indexOf("<Id>");
    const qsizetype idEnd = exported.indexOf("</Id>");
    // With a start found, this test also covers a missing end tag, since -1 is below any valid
    // start. Without it the replacement would be given a negative position or length.
    if (id < 0 || idEnd < id) {
        fprintf(stderr, "fuzz_seeds: no Id in the TCX file\n");
        g_failed = true;
    } else {
        // The replaced range runs from the opening tag up to the closing one, so the opening tag
        // is written again and the closing tag stays where it is.
        exported.replace(id, idEnd - id, "<Id>" + activity.startTime().addDays(18).toString(Qt::ISODate).toUtf8());
        seed(root, QStringLiteral("fuzz_tcx"), QStringLiteral("id-at-export.tcx"), exported);
    }

    // Two lap marks within one second: three laps share the records of that second.
    std::vector<ActivityFile::Lap> laps(3);
    // Counts samples across the laps, so distance, heart rate and altitude keep rising over the
    // lap marks. The samples at 2000, 2300 and 2600 ms belong to laps 0, 1 and 2 but share one
    // whole second, and lap 1 has no other sample.
    int n = 0;
    for (const auto& [lap, ms] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 1000}, {0, 2000}, {1, 2300}, {2, 2600}, {2, 3600}}) {
        // The altitudes run from -207.03 to -202.03 m, so this seed also carries heights below sea
        // level and with fractions.
        laps[std::size_t(lap)].samples.push_back(velomira::model::ActivitySample::builder(std::chrono::milliseconds(ms))
                                                     .distance(n * 3.0)
                                                     .heartRate(70 + n)
                                                     .altitude(-207.03 + n)
                                                     .build());
        ++n;
    }
    const ActivityFile marked =
        ActivityFile("ride", "course", velomira::test::startTime(), true).toBuilder().laps(laps).build();
    seed(root, QStringLiteral("fuzz_fit"), QStringLiteral("laps-within-a-second.fit"), FitFileWriter::encode(marked));

    // time_created a device's system time (0x1000, not a date) before records of 2024.
    QByteArray systemTime = FitFileWriter::encode(activity);
    // FIT counts its seconds from the end of 1989 and not from 1970, so the offset comes off
    // before the value can be looked for in the file.
    const quint32 created = quint32(activity.startTime().toSecsSinceEpoch() - 631065600);
    QByteArray createdBytes;
    for (int i = 0; i < 4; ++i)
        createdBytes += char((created >> (8 * i)) & 0xFF);
    // The search stays within the first 64 bytes, where the file's own creation time stands.
    // Further on, a record's timestamp could hold the same four bytes and would be patched by
    // mistake.
    const qsizetype at = systemTime.left(64).indexOf(createdBytes);
    if (at < 0) {
        fprintf(stderr, "fuzz_seeds: no time_created in the FIT file\n");
        g_failed = true;
    } else {
        // The length is given because the value starts with a zero byte, at which a plain string
        // would end. Four bytes replace four, so the sizes stated in the file still hold.
        systemTime.replace(at, 4, QByteArray("\x00\x10\x00\x00", 4));
        // The last two bytes are the checksum over all that precedes them. They have to go before
        // the new one is computed, or the old checksum would be counted in; the new one is then
        // added low byte first.
        systemTime.chop(2);
        const quint16 crc = FitFileWriter::crc(systemTime);
        systemTime += char(crc & 0xFF);
        systemTime += char(crc >> 8);
        seed(root, QStringLiteral("fuzz_fit"), QStringLiteral("system-time-created.fit"), systemTime);
    }
}

// GPX, PGMF, RLV and sealed control file bodies come straight from the fixtures. The cached ride
// takes the longer way through the GPX parser and the cache, so that its bytes are in the form the
// cache writes.
void rideSeeds(const QString& root)
{
    seed(root, QStringLiteral("fuzz_gpx"), QStringLiteral("track.gpx"), gpxText().toUtf8());
    // Every point stamped with one time of 1901, as a device without its clock writes them.
    std::vector<fixtures::GpxPoint> unclocked;
    // The fixture takes point times as milliseconds from its base time, so this offset is
    // negative. The date is the earliest one a signed 32-bit count of Unix seconds can hold.
    const qint64 in1901 = fixtures::gpxBaseTime().msecsTo(QDateTime(QDate(1901, 12, 13), QTime(20, 45, 52), Qt::UTC));
    for (int i = 0; i < 30; ++i)
        unclocked.push_back({45.0 + i * 1.35e-4, 6.0, 300.0 + i, in1901});
    seed(root, QStringLiteral("fuzz_gpx"), QStringLiteral("one-time.gpx"), fixtures::gpx(unclocked).toUtf8());
    // Plain comma-separated text, so an XML reader meets an error at the very first character.
    seed(root, QStringLiteral("fuzz_gpx"), QStringLiteral("not-xml.gpx"),
         "Date,Latitude,Longitude\n2024-05-01,45.0,6.0\n");
    seed(root, QStringLiteral("fuzz_pgmf"), QStringLiteral("program.pgmf"),
         fixtures::pgmf({{100.0f, 2.0f}, {200.0f, -1.0f}, {50.0f, 0.0f}}));
    seed(root, QStringLiteral("fuzz_rlv"), QStringLiteral("ride.rlv"),
         fixtures::rlv(QStringLiteral("ride.avi"), 25.0f, {{0, 0.5f}, {200, 0.6f}, {400, 0.4f}}, {{10}, {300}},
                       {{0.0f, 150.0f, QStringLiteral("Start")}}));
    const QByteArray body = fixtures::vmrtBody({{450000000, 60000000, 50000}, {450000100, 60000000, 50100},
                                                {450000200, 60000100, 50200}},
                                               {{0, 1, 40, 50}, {1000, 2, 60, 30}});
    // Stored unsealed, because the target encrypts its input itself before parsing it. A sealed
    // seed would be sealed twice on that path and its body would never be read as a ride.
    seed(root, QStringLiteral("fuzz_sealedcontrolfile"), QStringLiteral("body.vmrt"), body);

    // A cache file as the cache writes it, of the GPX ride above.
    QTemporaryDir cacheRoot;
    const QUrl video = QUrl::fromLocalFile(QStringLiteral("/fuzz/ride.mp4"));
    const VideoInformation information =
        VideoInformation::createForLocalVideoExtended(video, 25.0, QStringLiteral("h264"), 300, 1000);
    // The lookup copies the information, as it is a local of this function. It gives the same
    // answer for any address, so the parser gets its frame rate and length without a video file on
    // disk.
    const GpxFileParser parser({video}, [information](const QUrl&) { return information; });
    const RealLifeVideo ride = parser.parseXml(
        RealLifeVideoDetails(QStringLiteral("ride.gpx"), QStringLiteral("ride"), QString(), RealLifeVideoFileType::GPX),
        gpxText(), {information});
    const RealLifeVideoCache cache(cacheRoot.path(), QStringLiteral("fuzz"));
    const QUrl url(QStringLiteral("https://rides.invalid/7/control.vmrt"));
    cache.save(url, ride);
    // Asks the cache for the file name under the same address the ride was saved with, so nothing
    // here depends on how names are formed.
    QFile saved(cache.absoluteFilenameForRlv(url));
    // The result needs no test here: if the save or the open failed, readAll() gives nothing and
    // seed() reports it. The bytes are read before the function returns, since the temporary
    // folder is deleted then.
    saved.open(QIODevice::ReadOnly);
    seed(root, QStringLiteral("fuzz_ridecache"), QStringLiteral("ride.rlvdat"), saved.readAll());
}

// Three workout formats, written as literal text. The ZWO group mixes a complete workout with ones
// whose lengths, text offsets or ending are unusual.
void workoutSeeds(const QString& root)
{
    // Five kinds of element in one workout: 300 + 4 * (60 + 30) + 120 + 60 + 200 makes 1040 s.
    seed(root, QStringLiteral("fuzz_zwo"), QStringLiteral("intervals.zwo"),
         "<?xml version=\"1.0\"?><workout_file><name>Over-unders</name><description>d</description><workout>"
         "<Warmup Duration=\"300\" PowerLow=\"0.4\" PowerHigh=\"0.7\"/>"
         "<IntervalsT Repeat=\"4\" OnDuration=\"60\" OffDuration=\"30\" OnPower=\"1.1\" OffPower=\"0.5\" Cadence=\"95\"/>"
         "<SteadyState Duration=\"120\" Power=\"0.8\"><textevent timeoffset=\"10\" message=\"Hold\"/></SteadyState>"
         "<FreeRide Duration=\"60\"/><Cooldown Duration=\"200\" PowerLow=\"0.6\" PowerHigh=\"0.3\"/>"
         "</workout></workout_file>");
    // The on halves last 0 and -30 s. Counted as no time, they leave 300 + 3 * 60 + 2 * 20 = 520 s
    // before the last element, and its text comes at 530 s. If the negative half were added up,
    // the element would start at 460 s and the text would slip with it.
    seed(root, QStringLiteral("fuzz_zwo"), QStringLiteral("halves-of-no-time.zwo"),
         "<?xml version=\"1.0\"?><workout_file><name>Halves</name><workout>"
         "<SteadyState Duration=\"300\" Power=\"0.5\"/>"
         "<IntervalsT Repeat=\"3\" OnDuration=\"0\" OffDuration=\"60\" OnPower=\"1.2\" OffPower=\"0.5\"/>"
         "<IntervalsT Repeat=\"2\" OnDuration=\"-30\" OffDuration=\"20\" OnPower=\"1\" OffPower=\"0.5\">"
         "<textevent timeoffset=\"5\" message=\"In\"/></IntervalsT>"
         "<SteadyState Duration=\"300\" Power=\"0.5\"><textevent timeoffset=\"10\" message=\"After\"/></SteadyState>"
         "</workout></workout_file>");
    // Cut inside its second element: read up to the cut, it was a workout of 600 s of its 3,600.
    seed(root, QStringLiteral("fuzz_zwo"), QStringLiteral("cut.zwo"),
         "<?xml version=\"1.0\"?>\n<workout_file><name>Hour</name><workout>\n"
         "<Warmup Duration=\"600\" PowerLow=\"0.4\" PowerHigh=\"0.7\"/>\n<SteadyState Dura");
    // Texts of an IntervalsT of no length, before it and past it: shown at its start.
    seed(root, QStringLiteral("fuzz_zwo"), QStringLiteral("no-length-texts.zwo"),
         "<?xml version=\"1.0\"?><workout_file><name>Cues</name><workout>"
         "<SteadyState Duration=\"300\" Power=\"0.5\"/>"
         "<IntervalsT Repeat=\"3\" OnDuration=\"0\" OffDuration=\"0\" OnPower=\"1\" OffPower=\"0.5\">"
         "<textevent timeoffset=\"-52\" message=\"Early\"/><textevent timeoffset=\"560\" message=\"Late\"/>"
         "</IntervalsT><SteadyState Duration=\"600\" Power=\"0.5\"/></workout></workout_file>");
    // Two points at minute 5 make a jump, from 200 W at the end of the ramp to 150 W at the start
    // of the level part. The last point at 10.50 minutes ends the workout after 630 s.
    seed(root, QStringLiteral("fuzz_ergmrc"), QStringLiteral("watts.erg"),
         "[COURSE HEADER]\nVERSION = 2\nUNITS = ENGLISH\nDESCRIPTION = Ramps\nFILE NAME = ramps.erg\nFTP = 250\n"
         "MINUTES WATTS\n[END COURSE HEADER]\n[COURSE DATA]\n0.00\t100\n5.00\t200\n5.00\t150\n10.50\t150\n"
         "[END COURSE DATA]\n[COURSE TEXT]\n1\tGo\t10\n6.5\tHold\t5\n[END COURSE TEXT]\n");
    // The same jump by way of a repeated time, here at minute 2 from 50 to 100, but in percent and
    // with no FTP in the header.
    seed(root, QStringLiteral("fuzz_ergmrc"), QStringLiteral("percent.mrc"),
         "[COURSE HEADER]\nDESCRIPTION = Percent\nMINUTES PERCENT\n[END COURSE HEADER]\n[COURSE DATA]\n"
         "0\t50\n2\t50\n2\t100\n3\t100\n[END COURSE DATA]\n");
    // The raw strings are joined into one JSON object. Its steps take 300 + 120 + 5 * (60 + 30) +
    // 60 = 930 s and cover steady, ramp, interval and free ride, with a message on the first.
    seed(root, QStringLiteral("fuzz_workoutjson"), QStringLiteral("workout.json"),
         R"({"name":"W","description":"d","author":"a","tags":["x"],"workout":[)"
         R"({"type":"STEADY_STATE","onDuration":300,"startPowerRelative":0.5,"onCadence":90,)"
         R"("messages":[{"offset":5,"duration":10,"message":"Go"}]},)"
         R"({"type":"RAMP","onDuration":120,"startPowerRelative":0.5,"endPowerRelative":1.0},)"
         R"({"type":"INTERVAL","nrOfRepeats":5,"onDuration":60,"offDuration":30,"onPowerRelative":1.1,)"
         R"("offPowerRelative":0.5,"onCadence":100,"offCadence":80},)"
         R"({"type":"FREE_RIDE","onDuration":60,"slope":2.5}]})");
}

void sensorSeeds(const QString& root)
{
    // ANT records: profile, milliseconds since the previous one, eight content bytes.
    QByteArray ant;
    // A record is 1 + 2 + 8 = 11 bytes. Content is padded with zeros or cut to eight bytes,
    // because the records carry no length and one of another size would shift all those after it.
    const auto record = [&ant](int profile, int ms, const QByteArray& content) {
        ant += char(profile);
        ant += le16(quint16(ms));
        ant += content.leftJustified(8, '\0', true);
    };
    // Sensors report running totals, from which a rate comes as the difference between two
    // records. Repeating each page with growing counters gives a decoder those differences.
    for (int i = 0; i < 4; ++i) {
        record(0, 250, QByteArray("\x04\x00\x00\x00") + le16(quint16(i * 800)) + char(i) + char(120 + i));
        // The accumulated power grows by 200 with each event, in line with the 200 W given as the
        // current power.
        record(1, 250, QByteArray("\x10") + char(i) + char(0xff) + char(90) + le16(quint16(i * 200)) + le16(200));
        // Event times count in 1/1024 s, so 1024 more per round is one second, with two turns in
        // it. The four zero bytes are made by length, as a string literal would end at the first
        // of them.
        record(2, 250, QByteArray(4, '\0') + le16(quint16(i * 1024)) + le16(quint16(i * 2)));
        record(3, 250, QByteArray(4, '\0') + le16(quint16(i * 1024)) + le16(quint16(i)));
        // Two pairs of time and turns in one page: one turn a second in the first pair, which is
        // 60 a minute, and three a second in the second.
        record(4, 250, le16(quint16(i * 1024)) + le16(quint16(i)) + le16(quint16(i * 1024)) + le16(quint16(i * 3)));
        record(5, 250, QByteArray("\x19") + char(i) + char(85) + le16(quint16(i * 100)) + le16(200) + char(0x30));
        record(5, 250, QByteArray("\x10\x19") + char(i) + char(i * 10) + le16(1000) + char(0xff) + char(0x24));
    }
    seed(root, QStringLiteral("fuzz_antpages"), QStringLiteral("pages.bin"), ant);

    // GATT frames: kind, length, payload.
    QByteArray gatt;
    // The length is a single byte, so a payload must stay below 256 bytes. The payloads here are
    // far shorter.
    const auto frame = [&gatt](int kind, const QByteArray& payload) {
        gatt += char(kind);
        gatt += char(payload.size());
        gatt += payload;
    };
    for (int i = 0; i < 4; ++i) {
        // Flag 0x10 in a heart rate measurement announces a beat interval after the 8-bit rate;
        // 800 in units of 1/1024 s is about 781 ms.
        frame(8 * 1 + 0, QByteArray("\x10") + char(70 + i) + le16(800));
        frame(8 * 2 + 1, QByteArray("\x21\x00") + le16(quint16(200 + i)) + char(100) + le16(quint16(10 + i))
                             + le16(quint16(i * 1024)));
        // Both flag bits are set, so wheel and crank data follow each other. The wheel count has
        // 32 bits, which is why a zero upper half comes after its lower 16 bits.
        frame(8 * 2 + 2, QByteArray("\x03") + le16(quint16(i * 2)) + le16(0) + le16(quint16(i * 1024)) + le16(quint16(i))
                             + le16(quint16(i * 1024)));
        frame(8 + 3, QByteArray("\x44\x00") + le16(2500) + le16(180) + le16(200));
        frame(4, QByteArray("\x80\x05\x01"));
        frame(5, QByteArray("\x31\x00\x00\x00\x00\x00\x20\x4e"));
    }
    seed(root, QStringLiteral("fuzz_gattdecoders"), QStringLiteral("frames.bin"), gatt);
}

void networkSeeds(const QString& root)
{
    // The order of the messages matters. Sessions 4 and 5 are announced before others refer to
    // them, 5 moves from ride 1 to ride 2, and both are removed last. The distances fit together:
    // 800 cm for each 1000 ms of history is the 800 cm/s in the update, whose 2400 cm carries on
    // from 1600.
    seed(root, QStringLiteral("fuzz_livesession"), QStringLiteral("messages.json"),
         R"([{"type":"time-response","requestTimestamp":"2023-11-14T22:13:19.000Z","responseTimestamp":"2023-11-14T22:13:20.250Z"},)"
         R"({"type":"session","sessionId":3},)"
         R"({"type":"allSessions","sessions":[{"sid":4,"uid":9,"name":"Ann","rideId":1}]},)"
         R"({"type":"sessionAdded","sid":5,"uid":10,"name":"Bo","rideId":1},)"
         R"({"type":"competitorAdded","sessionId":4,"riderWeight":70,"historicalSamples":)"
         R"({"startTimestamp":"2023-11-14T22:10:00.000Z","offsets":[0,1000,2000],"dtrCm":[0,800,1600]}},)"
         R"({"type":"update","timestamp":"2023-11-14T22:13:21.000Z","samples":[{"sid":4,"off":-500,"dtrCm":2400,"spdCm":800,"pwr":210}]},)"
         R"({"type":"sessionUpdated","sid":5,"uid":10,"name":"Bo","rideId":2},)"
         R"({"type":"currentPositionsReply","rideId":1,"positions":[{"sid":4,"dtrCm":3000}]},)"
         R"({"type":"competitorRemoved","sessionId":4},{"type":"sessionRemoved","sid":5}])");
    // Holds a slash and also the text %2F. An escaping that leaves the percent sign alone would
    // turn both into the same characters and could not tell them apart again.
    seed(root, QStringLiteral("fuzz_settingskeys"), QStringLiteral("email.txt"), "rider/one%2F@example.invalid\\x");
    // The same trap for the underscore, whose percent form is %5F.
    seed(root, QStringLiteral("fuzz_settingskeys"), QStringLiteral("course.txt"), "Col_end%5F");
}

// Two groups of seeds: lists in which a key line is followed by its value line, and whole INI
// files with one fault each.
void settingsFileSeeds(const QString& root)
{
    // The first byte's bits (see fuzz_settingsfile.cpp): 1 a byte order mark, 2 the
    // last line cut, 4 a file as it stands, 8 keys at the root.
    const QString target = QStringLiteral("fuzz_settingsfile");
    const QByteArray keys = "V\xc3\xa9lo de route\n8.25\nnote\nRen\x7f\n\xc3\xa9t\xc3\xa9\n8.25\n";
    // A zero first byte sets none of the bits. It is built with a length of one, because the
    // literal "\0" taken as a string would be empty and the file would begin with the keys.
    seed(root, target, QStringLiteral("written.txt"), QByteArray(1, '\0') + keys);
    seed(root, target, QStringLiteral("byte-order-mark.txt"), "\x01" + keys);
    seed(root, target, QStringLiteral("accented-key-cut.txt"), "\x02" + keys);
    // 0x0a is 2 + 8: last line cut, keys at the root. The byte stands in a literal of its own
    // because the next character is an "a", which the hex escape would otherwise swallow. The
    // second key uses characters outside Latin-1.
    seed(root, target, QStringLiteral("wide-key-cut.txt"),
         "\x0a"
         "a\n1\n\xce\xa9 \xe2\x82\xac\n9.5\n");
    // The well-formed file the INI seeds start from. The seeds below change a copy, since
    // replace() works in place.
    const QByteArray sound = "[display]\npowerAveragingMilliseconds=3000\n\n[onboarding]\ncompleted=true\n"
                             "riderName=Rene\n\n[userProfiles]\ncurrent=rider@example.com\n"
                             "rider%40example.com\\bike.weight=8\nrider%40example.com\\user.weight=76\n";
    // The section header lacks its closing bracket. A complete section follows it, so there is
    // something left to read behind the fault.
    seed(root, target, QStringLiteral("unclosed-header.ini"),
         "\x04" + sound + "[broken\nrider2\\name=Bo\n[zSection]\nkept=1\n");
    // A lone 0xe9 at the end of the line is an accented letter in Latin-1 but not valid UTF-8.
    seed(root, target, QStringLiteral("latin-1-value.ini"),
         "\x04" + QByteArray(sound).replace("riderName=Rene", "riderName=Ren\xe9"));
    // The quote opened here is never closed, and the section after it stands in its way.
    seed(root, target, QStringLiteral("open-quote.ini"),
         "\x04" + QByteArray(sound).replace("[onboarding]\n", "[notes]\nlast=\"Ren\n[onboarding]\n"));
    // The mark is part of the file's own bytes here; the first byte stays 4, without the bit that
    // asks for one.
    seed(root, target, QStringLiteral("byte-order-mark.ini"), "\x04\xef\xbb\xbf" + sound);
}

// Adds a second file, so a reader has to find the wanted one by its name. The archive has to be
// closed before its bytes are taken, because a ZIP's directory comes after its entries.
QByteArray zipOf(const QString& name, const QByteArray& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    velomira::util::ZipWriter writer(&buffer);
    writer.addFile(name, content);
    writer.addFile(QStringLiteral("readme.txt"), "descriptions");
    writer.close();
    return buffer.data();
}

// What the encrypted segment file device writes for the content under the
// key, at the place (video and segment) the fuzz target reads it for.
QByteArray encryptedFile(const QByteArray& content, char keyByte, const QString& video)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("segment.cache"));
    {
        // The block ends the device's life before the path is opened again for reading, so the
        // file is complete by then.
        velomira::video::CryptFileIODevice device(path, QByteArray(velomira::video::CryptFileIODevice::kKeyBytes, keyByte),
                                                  {video, 0});
        if (!device.open(QIODevice::WriteOnly) || device.write(content) != content.size())
            return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the first format: no version and no tag, so no place.
QByteArray firstFormatFile(const QByteArray& content, char keyByte)
{
    // A fixed vector makes the file come out the same on each run.
    const QByteArray iv(16, 'v');
    QByteArray file;
    QDataStream stream(&file, QIODevice::WriteOnly);
    // QDataStream writes the number with its high byte first and puts a 32-bit length before each
    // byte array. The layout is therefore magic, length 16, vector, length, encrypted content.
    stream << qint32(velomira::video::CryptFileIODevice::kUnboundMagic) << iv
           << velomira::video::CryptFileIODevice::encrypt(
                  content, QByteArray(velomira::video::CryptFileIODevice::kKeyBytes, keyByte), iv);
    return file;
}

void serviceAnswerSeeds(const QString& root)
{
    // The first byte picks the reader (see fuzz_serviceanswers.cpp).
    const QByteArray search =
        R"([{"rideID":9,"name":"Col","rideLocation":{"country":"FR"},"releaseDate":"2021-06-30",)"
        R"("rideData":{"vmDifficulty":4,"estimatedRideTime":59.9},"favorite":1,"rating":4.7,)"
        R"("controlFileUrl":"x/col.rlv","videoFrameRate":29.97,"videoSaturation":110,)"
        R"("videoFiles":[{"fileID":90,"size":5,"resolution":1920,"formatName":"h265","effectiveBitRate":8000}]}])";
    const QByteArray user = R"({"userID":42,"userName":"Rider","jwt_token":"e30.eyJleHAiOjE4MDAwMDAwMDB9.c",)"
                            R"("enabled":true,"BID":0,"region":2,"FTP":245,"accessLevel":1,"fixed_power":1,)"
                            R"("activity_sharing":1})";
    // Each body is paired with the number of its reader. Readers 0 and 1 get the same search
    // answer, and the user object serves twice, wrapped in a list for 2 and bare for 3.
    const std::pair<int, QByteArray> answers[] = {
        {0, search},
        {1, search},
        {2, R"({"user":[)" + user + "]}"},
        {3, user},
        {4, "e30.eyJleHAiOjE4MDAwMDAwMDAsImlhdCI6MTc5OTk5NjQwMH0.c"},
        {6, R"({"aud":"client","iss":"https://accounts.google.com","exp":1800003600,"sub":"1",)"
            R"("email":"r@example.invalid","email_verified":true})"},
        {7, R"({"access_token":"a","refresh_token":"r","expires_in":3599,"token_type":"Bearer","id_token":"x.y.z"})"},
        {8, R"({"servers":[{"RegionID":1,"LocationName":"Amsterdam","LocationURL":"https://eu.video.invalid"}]})"},
        {9, R"({"ControlFiles":[{"LocationURL":"https://control.invalid/c","SASKey":"?sv=1&sig=a"}]})"},
        {10, R"({"poi":[{"type":"climb","meterMarker":1500.5,"name":"Wall","description":"Steep","duration":10}]})"},
        {11, R"({"Ride":[{"fullride":0,"EndDistance":4200}]})"},
        {12, R"({"downloadedRides":[{"downloadedRideID":501,"rideID":11,"rideName":"Loop","videoFileID":7001,)"
             R"("computerID":"c","shared":0}]})"},
        {13, R"({"ActivityID":512})"},
        {14, R"({"Activities":[{"ActivityID":901,"userName":"Rival","userID":77,"activityLocalTime":)"
             R"("2025-05-01T10:00:00Z","rideTimeSec":3600,"startDistance":4,"rideDistance":4996,"avgPwr":199.9,)"
             R"("weight":70}]})"},
        {15, R"({"time_Data":[0,1,2],"dist_Data":[0,8,20],"pwr_Data":[150.7,200,250]})"},
        {16, R"({"Customcourses":[{"customCourseID":31,"courseName":"b","startDistance":100,"endDistance":900,)"
             R"("private":1}]})"},
        {17, R"({"videoFile":[{"fileName":"https://video.invalid/7001.mp4","HashFileURL":"https://video.invalid/7001.sha1",)"
             R"("resolution":1920,"serverID":3,"LocationName":"Amsterdam","encryption_key":"00112233"}]})"},
    };
    // The file name comes from the reader's number, so a second entry for the same reader would
    // overwrite the first.
    for (const auto& [reader, body] : answers)
        seed(root, QStringLiteral("fuzz_serviceanswers"), QStringLiteral("answer%1.json").arg(reader),
             char(reader) + body);
}

void archiveSeeds(const QString& root)
{
    // One list in two places: packed as the archive's file, and embedded in the cache seed further
    // down.
    const QByteArray list = R"([{"rideID":9,"rideDescription":"A climb"},{"rideID":10,"rideDescription":"Flat"}])";
    const QByteArray archive = zipOf(QStringLiteral("desc_data.json"), list);
    seed(root, QStringLiteral("fuzz_zip"), QStringLiteral("descriptions.zip"), archive);
    // Refused whole, each with its reason: cut short, and one whose end
    // record points at a ZIP64 record.
    seed(root, QStringLiteral("fuzz_zip"), QStringLiteral("cut.zip"), archive.left(archive.size() - 30));
    QByteArray zip64 = archive;
    // Without a comment the end record is the last 22 bytes. Offset 8 in it holds the two 16-bit
    // entry counts, and 0xffff in these says that the real numbers are in a ZIP64 record.
    zip64.replace(zip64.size() - 22 + 8, 4, QByteArray("\xff\xff\xff\xff", 4));
    // The ZIP64 locator belongs directly before the end record. Its signature and 16 more bytes
    // make up its fixed 20; the end record moves back unchanged.
    zip64.insert(zip64.size() - 22, QByteArray("PK\x06\x07", 4) + QByteArray(16, '\0'));
    seed(root, QStringLiteral("fuzz_zip"), QStringLiteral("zip64.zip"), zip64);
    seed(root, QStringLiteral("fuzz_ridedescriptions"), QStringLiteral("archive.bin"), "\x01" + archive);
    seed(root, QStringLiteral("fuzz_ridedescriptions"), QStringLiteral("cache.bin"),
         QByteArray(1, '\0') + R"({"descriptions":)" + list + R"(,"etag":"\"e1\"","lastModified":"Mon, 01 Jan 2024 00:00:00 GMT"})");
    seed(root, QStringLiteral("fuzz_cataloguecache"), QStringLiteral("answer.bin"),
         "\x01" R"([{"rideID":9,"name":"Col","favorite":0,"completed":0,"videoFiles":[{"fileID":90,"size":5}]}])");
}

// The raw video has frames of 2 by 2 pixels in 4:2:0, so a frame is 4 brightness and 2 colour
// bytes, the 6 that follow each FRAME line.
void videoSeeds(const QString& root)
{
    seed(root, QStringLiteral("fuzz_videoinfo"), QStringLiteral("list.bin"),
         QByteArray(1, '\0') + R"({"version":1,"entries":{"/videos/broken.mp4":{"size":1234,"mtime":1700000000000}}})");
    // A two-frame raw video that the probe reads without a codec.
    seed(root, QStringLiteral("fuzz_videoinfo"), QStringLiteral("video.bin"),
         "\x01" "YUV4MPEG2 W2 H2 F25:1 Ip A1:1 C420jpeg\n" "FRAME\n" + QByteArray(6, '\x80') + "FRAME\n"
             + QByteArray(6, '\x10'));
    // The 16 characters repeated 64 times make 1024 bytes of content. Key byte and path have to
    // agree with those the target opens the file with, or the content cannot be decrypted.
    seed(root, QStringLiteral("fuzz_cryptfile"), QStringLiteral("segment.cache"),
         encryptedFile(QByteArray("segment content ").repeated(64), '\x5c', QStringLiteral("/rides/fuzz.mp4")));
    seed(root, QStringLiteral("fuzz_cryptfile"), QStringLiteral("first-format.cache"),
         firstFormatFile(QByteArray("segment content ").repeated(64), '\x5c'));
    // Another key byte and path than for fuzz_cryptfile, and a leading zero byte that is not part
    // of the encrypted file.
    seed(root, QStringLiteral("fuzz_segmentcache"), QStringLiteral("segment.bin"),
         QByteArray(1, '\0') + encryptedFile(QByteArray("segment content ").repeated(64), '\x33',
                                                QStringLiteral("/rides/7001.mp4")));
    // The size is one byte more than 1 MiB, so it takes a second segment, and there are two hashes
    // to match.
    seed(root, QStringLiteral("fuzz_segmentcache"), QStringLiteral("record.bin"),
         "\x01" R"({"hashes":["a9993e364706816aba3e25717850c26c9cd0d89d","84983e441c3bd26ebaae4aa1f95129e5e54670f1"],)"
         R"("size":1048577,"etag":"\"v1\""})");
    seed(root, QStringLiteral("fuzz_segmentcache"), QStringLiteral("address.bin"),
         "\x02" "https://video.invalid/rides/7001/climb.mp4?sig=abc");

    // A segment's answer: the probed size and the segment (see fuzz_segmentanswers.cpp),
    // its Content-Range, its body.
    const auto answer = [](qint64 probed, int segment, const QByteArray& range, qsizetype bodySize) {
        // Ten fixed bytes come first, eight for the probed size and two for the segment, both low
        // byte first. The newline ends the range text, and the rest is body.
        QByteArray bytes;
        for (int i = 0; i < 8; ++i)
            bytes += char((probed >> (8 * i)) & 0xFF);
        bytes += char(segment & 0xFF);
        bytes += char(segment >> 8);
        return bytes + range + '\n' + QByteArray(bodySize, '\x5a');
    };
    const QString target = QStringLiteral("fuzz_segmentanswers");
    // Segment 2 starts at 2 * 1048576 = 2097152. The range up to 2097851 is 700 bytes, which is
    // the body's size and ends the file exactly at the probed size.
    seed(root, target, QStringLiteral("last-whole.bin"), answer(2097852, 2, "bytes 2097152-2097851/2097852", 700));
    // The same answer against a larger probed size: at 4942880 bytes segment 2 would be a full
    // 1048576 bytes long, but the range names a file that ends after 700 of them.
    seed(root, target, QStringLiteral("short-naming-its-end.bin"),
         answer(4942880, 2, "bytes 2097152-2097851/2097852", 700));
    // The range describes a complete file of one byte, while the probe had found 4942880.
    seed(root, target, QStringLiteral("one-byte-file.bin"), answer(4942880, 0, "bytes 0-0/1", 1));
    seed(root, target, QStringLiteral("no-probe.bin"), answer(0, 0, "bytes 0-0/1", 1));
}

void linkSeeds(const QString& root)
{
    // ANT frames: kind, channel, code, length, the callback's buffer (see fuzz_antsdk.cpp).
    QByteArray ant;
    const auto frame = [&ant](int kind, int channel, int code, const QByteArray& bytes) {
        ant += char(kind);
        ant += char(channel);
        ant += char(code);
        ant += char(bytes.size());
        ant += bytes;
    };
    // Wraps a page as a received broadcast of 1 + 8 + 1 + 2 + 1 + 1 = 14 bytes. The content is
    // padded or cut to eight bytes so that the flag byte and the device's id stay in their places.
    const auto broadcast = [&](quint16 device, int type, const QByteArray& content) {
        // Channel, the eight content bytes, the flag byte, the extended id.
        frame(2, 0, 0xA3, QByteArray(1, '\0') + content.leftJustified(8, '\0', true) + char(0x80) + le16(device)
                               + char(type) + char(1));
    };
    // Written as hex because these bytes contain zeros, at which a string literal would end.
    frame(0, 0, 0x40, QByteArray::fromHex("004600"));
    frame(0, 0, 0x40, QByteArray::fromHex("004200"));
    frame(1, 0, 5, QByteArray(1, '\0'));
    // Five devices take turns, and their counters grow from round to round so that rates can be
    // worked out. Devices 12 and 15 have the same type, 11, but send different pages, 0x10 and
    // 0x20.
    for (int i = 0; i < 4; ++i) {
        broadcast(11, 120, QByteArray::fromHex("04000000") + le16(quint16(i * 800)) + char(i) + char(120 + i));
        broadcast(12, 11, QByteArray("\x10") + char(i) + char(0xff) + char(90) + le16(quint16(i * 200)) + le16(200));
        broadcast(13, 121, le16(quint16(i * 1024)) + le16(quint16(i)) + le16(quint16(i * 1024)) + le16(quint16(i * 3)));
        broadcast(14, 17, QByteArray("\x19") + char(i) + char(85) + le16(quint16(i * 100)) + le16(200) + char(0x30));
        broadcast(15, 11, QByteArray("\x20") + char(i) + char(0) + char(250) + char(i * 4) + char(0) + char(i) + char(0));
    }
    frame(3, 0, 0, le16(14) + char(40));
    seed(root, QStringLiteral("fuzz_antsdk"), QStringLiteral("frames.bin"), ant);

    // Steps: step byte, length, payload (see fuzz_blelinks.cpp).
    QByteArray ble;
    // Same framing as in the GATT seed: one byte each for kind and length, so a payload must stay
    // below 256 bytes.
    const auto step = [&ble](int kind, const QByteArray& payload) {
        ble += char(kind);
        ble += char(payload.size());
        ble += payload;
    };
    for (int i = 0; i < 4; ++i) {
        step(0, QByteArray("\x10") + char(70 + i) + le16(800));
        // The flags are 16 bits, low byte first, so 2000 in hex is 0x0020: crank data follows the
        // power. One more turn for each 1024 ticks of 1/1024 s is 60 a minute.
        step(1, QByteArray::fromHex("2000") + le16(quint16(200 + i)) + le16(quint16(10 + i)) + le16(quint16(i * 1024)));
        step(2, QByteArray("\x03") + le16(quint16(i * 2)) + le16(0) + le16(quint16(i * 1024)) + le16(quint16(i))
                    + le16(quint16(i * 1024)));
        // Flags 0x0044 of an indoor bike value add cadence and power to the speed: 2500 is 25 km/h
        // in hundredths, 180 is 90 turns a minute in halves, and 200 is watts.
        step(3, QByteArray::fromHex("4400") + le16(2500) + le16(180) + le16(200));
        step(5, QByteArray("\x80\x05\x01"));
        // A trainer page inside an ANT message: the length 9 counts the channel byte and the eight
        // page bytes from 0x19 to 0x30.
        step(6, QByteArray("\xa4\x09\x4e\x05\x19") + char(i) + char(85) + le16(quint16(i * 100)) + le16(200)
                    + char(0x30) + char(0));
        step(7, le16(100));
        step(8, le16(quint16(150 + i)));
        step(9, le16(quint16(300)));
    }
    // A step without payload still takes two bytes, its kind and a length of 0.
    step(11, QByteArray());
    step(7, le16(2000));
    seed(root, QStringLiteral("fuzz_blelinks"), QStringLiteral("steps.bin"), ble);
}

void clientAnswerSeeds(const QString& root)
{
    // The interval step nests its on and off parts as objects, unlike the other steps. In all it
    // runs 300 + 3 * (600 + 300) + 600 + 60 + 300 = 3960 s.
    seed(root, QStringLiteral("fuzz_trainingworkouts"), QStringLiteral("workout.json"),
         R"({"workoutID":12,"name":"Over-unders","typeName":"Threshold","tags":"ftp, vo2","summary":"3 x 10",)"
         R"("steps":[{"type":"warmup","durationSec":300,"powerLow":0.4,"powerHigh":0.7},)"
         R"({"type":"intervals","repeat":3,"on":{"durationSec":600,"power":1.05,"cadence":95},)"
         R"("off":{"durationSec":300,"power":0.5},"cues":[{"text":"Go","atSec":5,"durationSec":10}]},)"
         R"({"type":"steady","durationSec":600,"power":0.8},{"type":"freeride","durationSec":60,"slope":2},)"
         R"({"type":"cooldown","durationSec":300,"power":0.6,"powerHigh":0.3}]})");
    // The first byte picks the reader (see fuzz_uploadanswers.cpp).
    seed(root, QStringLiteral("fuzz_uploadanswers"), QStringLiteral("stats.json"),
         QByteArray(1, '\0')
             + R"({"rings":3,"ringsTier":"Big","level":{"index":2,"stars":2,"starsPerLevel":5,"rings":40,"toNextStar":2.5}})");
    // A waiting time can be given in seconds or as a date, so this reader gets both forms. The
    // first byte has its own literal because the digits after it would be taken into the hex
    // escape.
    seed(root, QStringLiteral("fuzz_uploadanswers"), QStringLiteral("retry-seconds.txt"), "\x01" "120");
    seed(root, QStringLiteral("fuzz_uploadanswers"), QStringLiteral("retry-date.txt"),
         "\x01" "Wed, 21 Oct 2015 07:28:00 GMT");
    seed(root, QStringLiteral("fuzz_uploadanswers"), QStringLiteral("log-urls.json"),
         "\x02" R"({"urls":[{"url":"https://storage.invalid/a?sig=1"},{"url":"https://storage.invalid/b?sig=2"}]})");
    // A full request, ended by an empty line. The code contains %20, so it has to be
    // percent-decoded, and a parameter follows the state.
    seed(root, QStringLiteral("fuzz_oauthlistener"), QStringLiteral("redirect.txt"),
         "GET /callback?code=abc%20d&state=s1&scope=read HTTP/1.1\r\nHost: 127.0.0.1:4711\r\n\r\n");
    // The refusal carries an error and its text in place of a code, on the bare path.
    seed(root, QStringLiteral("fuzz_oauthlistener"), QStringLiteral("refused.txt"),
         "GET /?error=access_denied&error_description=No&state=s1 HTTP/1.1\r\nHost: localhost\r\n\r\n");
    // The two items give their version in different ways: the first in elements of its own, the
    // second as an attribute of the enclosure.
    seed(root, QStringLiteral("fuzz_updatefeed"), QStringLiteral("appcast.xml"),
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
         "<item><title>Version 2.3</title><sparkle:version>2.3.0.120</sparkle:version>"
         "<sparkle:shortVersionString>2.3</sparkle:shortVersionString><link>https://example.invalid/2.3</link></item>"
         "<item><enclosure url=\"https://example.invalid/2.2.zip\" sparkle:version=\"2.2.0.100\"/></item>"
         "</channel></rss>\n");
    // Even first byte: the service's list; odd: an owners marker.
    seed(root, QStringLiteral("fuzz_predownloads"), QStringLiteral("list.json"),
         QByteArray(1, '\0')
             + R"({"downloadedRides":[{"downloadedRideID":5,"rideID":9,"rideName":"Col","videoFileID":90,)"
               R"("shared":1,"computerID":"c1"},{"downloadedRideID":6,"rideID":10,"videoFileID":-3}]})");
    // Two plain numbers, a negative one and a line that is no number. The first byte is kept in a
    // separate literal so that 42 does not become part of the escape.
    seed(root, QStringLiteral("fuzz_predownloads"), QStringLiteral("owners.txt"), "\x01" "42\n7\n-1\nx\n");
    // The first byte picks Home, Challenges or Training (see fuzz_screenanswers.cpp).
    seed(root, QStringLiteral("fuzz_screenanswers"), QStringLiteral("home.json"),
         QByteArray(1, '\0')
             + R"({"recentRides":[{"recordID":3,"rideID":7,"rideName":"Col","rideDate":"2026-03-01T10:00:00Z",)"
               R"("durationSeconds":3900,"distanceKm":24.3,"elevationM":1120,"avgPwr":210,"avgHR":150,"rings":3,)"
               R"("ringsColor":"#f59f00","ringsTier":"Big"}],"news":[{"type":"newRide","country":"Costa_Rica",)"
               R"("distanceKm":42.5,"climbM":800,"rideID":7,"date":"2026-03-02"}],)"
               R"("level":{"index":3,"stars":2,"starsPerLevel":5,"starPct":40,"toNextStar":3,"toNextLevel":5500,)"
               R"("nextIndex":4,"thisWeek":1240,"weekDeltaPct":-12.5,"etaWeeks":10.5},)"
               R"("completed":12,"available":2400,"pct":0.5,"currentWeek":2,"weeks":8,"done":5,"total":32})");
    // The target passes this one object to both the challenge row and the leaderboard row, so it
    // has the fields of both. One ride done of three gives the 33 percent.
    seed(root, QStringLiteral("fuzz_screenanswers"), QStringLiteral("challenge.json"),
         "\x01" R"({"challengeID":31,"name":"Alpine Week","startDate":"2026-12-10","lastDay":"2026-12-23",)"
         R"("status":"live","totalRides":3,"doneRides":1,"daysLeft":7,"rank":4,"timeSeconds":3725,)"
         R"("distanceKm":24.3,"elevationM":1120,"percentComplete":33,"rides":2})");
    // The target aborts if a numeric percentage is missing from the row or comes out below 0, so
    // 629.5 checks that a figure far above 100 gets through. There is no status, which reaches the
    // challenge row as an empty text.
    seed(root, QStringLiteral("fuzz_screenanswers"), QStringLiteral("challenge-beyond.json"),
         "\x01"
         R"({"challengeID":31,"rank":4,"timeSeconds":3725,"percentComplete":629.5,"rides":4})");
    // The object is read as a workout and again as a library entry whose figures are put on the
    // row. Its durationSec of 5400 differs from the 600 s of its single step, so the two sources
    // can be told apart.
    seed(root, QStringLiteral("fuzz_screenanswers"), QStringLiteral("training.json"),
         "\x02" R"({"workoutID":12,"name":"Over-unders","typeName":"Threshold","tssAt100":54.5,)"
         R"("intensityFactor":0.8,"durationSec":5400,"summary":"3 x 10",)"
         R"("steps":[{"type":"steady","durationSec":600,"power":0.8}]})");
}

} // namespace

// Returns 2 for a wrong call, 1 if a seed failed and 0 otherwise. The functions depend on nothing
// from one another, so their order is free.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Counted after the application object is built, as Qt takes argc by reference and may remove
    // arguments of its own.
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    activitySeeds(root);
    rideSeeds(root);
    workoutSeeds(root);
    sensorSeeds(root);
    networkSeeds(root);
    settingsFileSeeds(root);
    serviceAnswerSeeds(root);
    clientAnswerSeeds(root);
    archiveSeeds(root);
    videoSeeds(root);
    linkSeeds(root);
    return g_failed ? 1 : 0;
}
