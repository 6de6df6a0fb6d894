/*
 * Checks that FIT bytes become the right activity: samples, laps, start time, and refusal of
 * damaged files. Input comes either from FitFileWriter, for round trips, or from FitBytes, which
 * assembles a file message by message. With FitBytes a definition must precede the data messages
 * that use its local number, and file() then adds header and checksums. The bytes go straight to
 * decode() or through a file in the shared temporary directory when a path-based entry point is
 * under test. Slots ending in _data supply the rows for the slot of the same name.
 */
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/fitridereader.h"
#include "tests/ride/ridetesthelpers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;

using namespace velomira::test;
using velomira::model::ActivitySample;
using velomira::ride::FitFileWriter;
using velomira::ride::FitRideReader;
using velomira::ride::RideFileTrack;

namespace {

// Hand-made FIT bytes for the cases the writer never produces.
class FitBytes
{
public:
    // One field of a definition: the FIT field number and its width in bytes. The base type is not
    // stored, because definition() derives it from the width.
    struct Field
    {
        quint8 number;
        quint8 size;
    };

    // Writes a definition message and remembers its layout, which data() needs to encode values.
    // Defining the same local number again replaces the layout for the messages that follow. The
    // local number must stay below 16, as it shares its byte with the flag bits.
    void definition(quint8 local, quint16 global, const std::vector<Field>& fields, bool bigEndian = false)
    {
        // Bit 6 marks a definition, so local number 1 gives 0x41. A plain data message has only
        // the local number here.
        m_messages.append(char(0x40 | local));
        m_messages.append(char(0));
        m_messages.append(char(bigEndian ? 1 : 0));
        // The global message number is already in the byte order announced by the byte before it.
        appendValue(global, 2, bigEndian);
        m_messages.append(char(fields.size()));
        for (const Field& field : fields) {
            m_messages.append(char(field.number));
            m_messages.append(char(field.size));
            // One byte is declared as uint8, two as uint16, and any other width as uint32.
            // Positions therefore go out as unsigned too, although their values are signed in FIT.
            m_messages.append(char(field.size == 1 ? 0x02 : field.size == 2 ? 0x84 : 0x86));
        }
        m_bigEndian[local] = bigEndian;
        m_fields[local] = fields;
    }

    // One value per field of the definition, each written in its declared size.
    void data(quint8 local, const std::vector<quint32>& values)
    {
        // The values are matched to the fields by position, so there must be no more of them than
        // the definition has fields. A local number that was never defined has no fields at all,
        // and indexing it would run out of bounds.
        m_messages.append(char(local));
        for (std::size_t i = 0; i < values.size(); ++i)
            appendValue(values[i], m_fields[local][i].size, m_bigEndian[local]);
    }

    // Appends bytes untouched, for messages that definition() and data() cannot express, such as
    // compressed headers or truncated messages. They still count in the data size and the file CRC
    // that file() computes.
    void raw(const QByteArray& bytes) { m_messages.append(bytes); }

    // A whole file with both CRCs; a header size other than 12 or 14 is
    // written into a 12-byte header.
    QByteArray file(quint8 headerSize = 14, qint64 dataSizeOverride = -1) const
    {
        QByteArray header(headerSize == 12 || headerSize == 14 ? headerSize : 12, '\0');
        // The claimed size goes in as given, so a header size of 13 sits in a header that is
        // really 12 bytes long.
        header[0] = char(headerSize);
        header[1] = char(0x20);
        // The default of -1 stands for the true size of the messages; any other non-negative value
        // is written as the claim, whether it fits or not.
        const quint32 dataSize = dataSizeOverride >= 0 ? quint32(dataSizeOverride) : quint32(m_messages.size());
        // Header numbers are little-endian whatever byte order the messages use.
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((dataSize >> (8 * i)) & 0xFF);
        header.replace(8, 4, ".FIT");
        if (header.size() == 14) {
            // The header CRC covers the 12 bytes before it, so size and signature must be in place
            // by now. A 12-byte header has no room for it.
            const quint16 headerCrc = FitFileWriter::crc(header.left(12));
            header[12] = char(headerCrc & 0xFF);
            header[13] = char(headerCrc >> 8);
        }
        QByteArray whole = header + m_messages;
        // The file CRC covers the header, including its own CRC, and the messages. It has to be
        // computed before its two bytes are appended.
        const quint16 fileCrc = FitFileWriter::crc(whole);
        whole.append(char(fileCrc & 0xFF));
        whole.append(char(fileCrc >> 8));
        return whole;
    }

private:
    // Writes the low bytes of the value in the given order: 0x1234 in two bytes becomes 34 12
    // little-endian and 12 34 big-endian. Bits beyond the width are dropped silently.
    void appendValue(quint32 value, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
            m_messages.append(char((value >> shift) & 0xFF));
        }
    }

    QByteArray m_messages;
    // Byte order and layout are kept per local number, so definitions of different byte order or
    // shape can be in use side by side.
    std::map<quint8, bool> m_bigEndian;
    std::map<quint8, std::vector<Field>> m_fields;
};

constexpr quint32 kBase = 1000000000; // a FIT time in 2021
// A device's system time (an hour after it was switched on) and the first FIT date, after kBase.
constexpr qint64 kSystemTime = 0x1000 - qint64(kBase);
// Both constants are negative offsets, because startTime() adds kBase to whatever a row holds:
// kSystemTime ends up as 4096 in the file and kFirstDate as 0x10000000.
constexpr qint64 kFirstDate = 0x10000000 - qint64(kBase);

// The order must match the values returned by record(), since data() pairs them by position. The
// widths add up to 24 bytes, or 25 with the message header.
const std::vector<FitBytes::Field> kRecordFields = {{253, 4}, {0, 4}, {1, 4}, {2, 2}, {3, 1},
                                                    {4, 1},   {5, 4}, {6, 2}, {7, 2}};

// Values are in FIT's raw units: altitude 3000 is 3000 / 5 - 500 = 100 m, speed 8000 is 8 m/s, and
// the distance is in centimetres. The default position 0x7FFFFFFF is FIT's mark for an invalid
// one, so records have no position unless a test passes one.
std::vector<quint32> record(quint32 time, quint32 distanceCm = 0, quint32 lat = 0x7FFFFFFF, quint32 lon = 0x7FFFFFFF)
{
    return {time, lat, lon, 3000, 140, 90, distanceCm, 8000, 210};
}

// Decodes from memory with fixed names. The course start is what the reader adds to the ridden
// distance to get the distance on the track.
ActivityFile decode(const QByteArray& bytes, double courseStart = 0.0)
{
    return FitRideReader().decode(bytes, courseStart, "ride", "course");
}

} // namespace

class TestFitRideReader : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests in the run and deleted with its contents at the end. Tests that reuse a
    // file name must overwrite the whole file.
    QTemporaryDir m_dir;

private slots:
    void readsBackWhatTheWriterWrote()
    {
        const ActivityFile written = activityWithLaps({5, 4, 3}, 200.0);
        const QString path = m_dir.filePath("ride.fit");
        {
            // The inner scope closes the file, which flushes it to disk before the reader opens
            // the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(FitFileWriter::writeFit(written, &file));
        }
        const ActivityFile read = FitRideReader().readFitFile(path, 200.0, "Col", "Full");
        QCOMPARE(read.startTime(), written.startTime());
        QCOMPARE(read.rideName(), QString("Col"));
        QCOMPARE(read.nrOfLaps(), 3);
        QCOMPARE(read.lap(0).samples.size(), std::size_t(5));
        QCOMPARE(read.lap(2).samples.size(), std::size_t(3));
        const std::vector<ActivitySample> in = written.samples();
        const std::vector<ActivitySample> out = read.samples();
        QCOMPARE(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            QCOMPARE(out[i].time(), in[i].time());
            QCOMPARE(out[i].type(), ActivitySample::RIDE);
            QCOMPARE(out[i].power(), in[i].power());
            QCOMPARE(out[i].cadence(), in[i].cadence());
            QCOMPARE(out[i].heartRate(), in[i].heartRate());
            QCOMPARE(out[i].pedalBalance(), 48);
            QCOMPARE(out[i].distance(), in[i].distance());
            QCOMPARE(out[i].distanceOnTrack(), 200.0 + in[i].distance());
            QCOMPARE(out[i].speed(), in[i].speed());
            // Rounding to a step is off by at most half of it, here 0.1 m; the extra 1e-9 absorbs
            // floating-point error.
            QVERIFY(qAbs(out[i].altitude() - in[i].altitude()) <= 0.1 + 1e-9); // 0.2 m steps
            // Positions are stored as 32-bit semicircles of 180 / 2^31 degrees, about 8.4e-8, so a
            // round trip stays well within this tolerance.
            QVERIFY(qAbs(out[i].geoPosition().coordinate().latitude() - in[i].geoPosition().coordinate().latitude())
                    < 1e-6);
            QVERIFY(qAbs(out[i].geoPosition().coordinate().longitude() - in[i].geoPosition().coordinate().longitude())
                    < 1e-6);
        }
        QCOMPARE(read.lap(1).triggerMethod, ActivityFile::Lap::LOCATION);

        // The second entry point reads the same file into a plain track and must agree on start
        // and sample count.
        const RideFileTrack track = FitRideReader().readRideFromFit(path, 0.0);
        QCOMPARE(track.startTime, written.startTime());
        QCOMPARE(track.samples.size(), in.size());
    }

    void headerSizeAndDataSizeAreHonoured_data()
    {
        QTest::addColumn<int>("headerSize");
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<int>("samples");
        // A data size of -1 lets file() write the true one.
        QTest::newRow("12-byte header") << 12 << qint64(-1) << 3;
        QTest::newRow("14-byte header") << 14 << qint64(-1) << 3;
        // The header does not describe the file: refused as a whole.
        QTest::newRow("header size 13") << 13 << qint64(-1) << 0;
        QTest::newRow("header size 16") << 16 << qint64(-1) << 0;
        // The three records and their definition take 108 bytes, while the header claims 1048576.
        QTest::newRow("data size past the end") << 14 << qint64(1 << 20) << 0;
    }

    // A refused file shows as an activity without samples, not as an error, so the sample count
    // tells both outcomes apart.
    void headerSizeAndDataSizeAreHonoured()
    {
        QFETCH(int, headerSize);
        QFETCH(qint64, dataSize);
        QFETCH(int, samples);
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        for (quint32 i = 0; i < 3; ++i)
            fit.data(0, record(kBase + i));
        QCOMPARE(int(decode(fit.file(quint8(headerSize), dataSize)).samples().size()), samples);
    }

    // Encodes the same rides in both byte orders and compares the results. The literal values
    // further down make sure that the two are not merely wrong in the same way.
    void bigEndianReadsTheSameValues()
    {
        FitBytes little;
        FitBytes big;
        little.definition(0, 20, kRecordFields, false);
        big.definition(0, 20, kRecordFields, true);
        for (quint32 i = 0; i < 3; ++i) {
            // 536870912 semicircles are 2^29, an eighth of the circle and so 45 degrees; 71582788
            // is about 6 degrees.
            little.data(0, record(kBase + i, 1234 * i, 536870912, 71582788));
            big.data(0, record(kBase + i, 1234 * i, 536870912, 71582788));
        }
        const std::vector<ActivitySample> a = decode(little.file()).samples();
        const std::vector<ActivitySample> b = decode(big.file()).samples();
        QCOMPARE(b.size(), std::size_t(3));
        for (std::size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].distance(), a[i].distance());
            QCOMPARE(b[i].power(), 210);
            QCOMPARE(b[i].altitude(), 100.0);
            QCOMPARE(b[i].speed(), 8.0);
            QCOMPARE(b[i].geoPosition().coordinate(), a[i].geoPosition().coordinate());
        }
        QVERIFY(qAbs(b[0].geoPosition().coordinate().latitude() - 45.0) < 1e-6);
    }

    // A record without a time is dropped; one that repeats the second of the
    // one before (two samples in one second) is kept after it.
    void recordsWithoutTimeAreDroppedAndRepeatedTimesKept()
    {
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        // Two layouts of the same global message 20 under different local numbers. This one lacks
        // field 253, the timestamp.
        fit.definition(1, 20, {{0, 4}, {1, 4}, {7, 2}});
        fit.data(0, record(kBase));
        fit.data(1, {0x7FFFFFFF, 0x7FFFFFFF, 999}); // no timestamp
        fit.data(0, record(kBase + 1));
        fit.data(0, record(kBase + 1, 150)); // the same second again
        fit.data(0, record(kBase + 2));
        const ActivityFile activity = decode(fit.file());
        const std::vector<velomira::model::ActivitySample> samples = activity.samples();
        // Five records were written and the one without a timestamp is gone.
        QCOMPARE(samples.size(), std::size_t(4));
        QCOMPARE(samples[1].time(), std::chrono::milliseconds(1000));
        // The repeated second is spread out: its first record stays at 1000 ms and the second
        // moves half a second on, before the next record at 2000 ms. The distance of 150 cm
        // identifies it as the later one.
        QCOMPARE(samples[2].time(), std::chrono::milliseconds(1500));
        QCOMPARE(samples[2].distance(), 1.5);
        QCOMPARE(samples[3].time(), std::chrono::milliseconds(2000));
        // Without a file_id, the first record's time is the start.
        QCOMPARE(activity.startTime().toSecsSinceEpoch(), qint64(kBase) + 631065600);
    }

    // Many head units write time_created when they close the file: the ride starts when its
    // recording did. Times are seconds after kBase; -1 leaves the message out.
    void startTime_data()
    {
        // The expected start in each row is the earliest of time_created, the session starts and
        // the first record, leaving out values that are not dates. With 9843, {2717, 11740} and 0,
        // the first record wins and gives 0; with 2853, no session and 5, the result is 5.
        QTest::addColumn<qint64>("created");
        QTest::addColumn<QList<qint64>>("sessionStarts");
        QTest::addColumn<qint64>("firstRecord");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("summaryFirst"); // the session messages before the records
        QTest::newRow("time_created at the start") << qint64(0) << QList<qint64>{0} << qint64(0) << qint64(0) << false;
        QTest::newRow("time_created an hour after")
            << qint64(3600) << QList<qint64>{0} << qint64(0) << qint64(0) << false;
        QTest::newRow("time_created six days after")
            << qint64(531035) << QList<qint64>{0} << qint64(1) << qint64(0) << false;
        QTest::newRow("time_created absent") << qint64(-1) << QList<qint64>{0} << qint64(0) << qint64(0) << false;
        QTest::newRow("session before its first record")
            << qint64(8485) << QList<qint64>{0} << qint64(45) << qint64(0) << false;
        QTest::newRow("no session: the first record")
            << qint64(2853) << QList<qint64>{} << qint64(5) << qint64(5) << false;
        QTest::newRow("records before the first session")
            << qint64(9843) << QList<qint64>{2717, 11740} << qint64(0) << qint64(0) << false;
        QTest::newRow("the earliest of several sessions")
            << qint64(-1) << QList<qint64>{676, 0, 834} << qint64(0) << qint64(0) << false;
        // As this program writes its rides: the start, then the first record a second later.
        QTest::newRow("time_created before the recording stays")
            << qint64(0) << QList<qint64>{1} << qint64(1) << qint64(0) << false;
        QTest::newRow("the earliest of several sessions, summary first")
            << qint64(-1) << QList<qint64>{676, 0, 834} << qint64(0) << qint64(0) << true;
        QTest::newRow("neither time_created nor session")
            << qint64(-1) << QList<qint64>{} << qint64(7) << qint64(7) << false;
        // Below 0x10000000 a FIT time is a device's system time, not a date.
        QTest::newRow("time_created a device's system time")
            << kSystemTime << QList<qint64>{0} << qint64(0) << qint64(0) << false;
        QTest::newRow("time_created a system time, no session")
            << kSystemTime << QList<qint64>{} << qint64(5) << qint64(5) << false;
        QTest::newRow("a session's start a system time")
            << qint64(-1) << QList<qint64>{kSystemTime + 100} << qint64(5) << qint64(5) << false;
        // The system time is the smaller number and would win if it were compared; leaving it out
        // makes 3 the earliest, ahead of the first record at 5.
        QTest::newRow("a session's start a system time beside a dated one")
            << qint64(-1) << QList<qint64>{kSystemTime, 3} << qint64(5) << qint64(3) << true;
        // The limit itself counts as a date. It lies long before the session and the record, so it
        // becomes the start.
        QTest::newRow("time_created at the first date")
            << kFirstDate << QList<qint64>{0} << qint64(0) << kFirstDate << false;
    }

    void startTime()
    {
        QFETCH(qint64, created);
        QFETCH(QList<qint64>, sessionStarts);
        QFETCH(qint64, firstRecord);
        QFETCH(qint64, expected);
        QFETCH(bool, summaryFirst);
        FitBytes fit;
        // The file_id message, global number 0, with file type 4 for an activity and time_created.
        // At -1 the whole message is left out, not just its time.
        if (created != -1) {
            fit.definition(0, 0, {{0, 1}, {4, 4}});
            // The sum is formed in 64 bits before the cast, so the negative offsets of the
            // system-time rows come out as small positive values.
            fit.data(0, {4, quint32(kBase + created)});
        }
        // Session messages as head units write them, mostly after the records: timestamp,
        // start_time, elapsed time.
        const auto sessions = [&] {
            // With no session starts in the row the definition is still written, but no session
            // message follows it. The elapsed time is in milliseconds, so 60000 matches the
            // timestamp 60 seconds after the start.
            fit.definition(2, 18, {{253, 4}, {2, 4}, {7, 4}});
            for (const qint64 start : sessionStarts)
                fit.data(2, {quint32(kBase + start + 60), quint32(kBase + start), 60000});
        };
        if (summaryFirst)
            sessions();
        fit.definition(1, 20, kRecordFields);
        for (quint32 i = 0; i < 3; ++i)
            fit.data(1, record(quint32(kBase + firstRecord) + i, 100 * i));
        if (!summaryFirst)
            sessions();
        const QString path = m_dir.filePath(QStringLiteral("start-%1.fit").arg(QTest::currentDataTag()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(fit.file()) > 0);
        }
        const QDateTime start = QDateTime::fromSecsSinceEpoch(qint64(kBase) + expected + 631065600, Qt::UTC);
        const ActivityFile activity = FitRideReader().readFitFile(path, 0.0, "ride", "course");
        QCOMPARE(activity.startTime(), start);
        QCOMPARE(activity.samples().size(), std::size_t(3));
        // Sample times count from the first record, not from the start of the ride. With the
        // session at 0 and the first record at 45, the first sample is still at 0 ms.
        QCOMPARE(activity.samples().front().time(), std::chrono::milliseconds(0));
        // A competitor's ride is read the same way, and keeps its date.
        QCOMPARE(FitRideReader().readRideFromFit(path, 0.0).startTime, start);
    }

    // Five records and two laps, seconds 0 to 2 and 2 to 4. The record at second 2 ends one lap
    // and begins the next, and both keep it, so the laps hold six samples between them.
    void lapsShareTheirBoundaryRecord()
    {
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        for (quint32 i = 0; i < 5; ++i)
            fit.data(0, record(kBase + i, 100 * i));
        // Global message 19 is a lap: field 253 is its end and field 2 its start. There is no
        // elapsed time here, so the end comes from the timestamp alone.
        fit.definition(1, 19, {{253, 4}, {2, 4}});
        fit.data(1, {kBase + 2, kBase});
        fit.data(1, {kBase + 4, kBase + 2});
        const ActivityFile activity = decode(fit.file());
        QCOMPARE(activity.nrOfLaps(), 2);
        QCOMPARE(activity.lap(0).samples.size(), std::size_t(3));
        QCOMPARE(activity.lap(1).samples.size(), std::size_t(3));
        QCOMPARE(activity.lap(1).samples.front().time(), std::chrono::milliseconds(2000));
    }

    // Laps as a ride marks them, each sample's ride time in milliseconds and -1 between laps: two
    // lap marks in one second write three laps whose records share that second.
    void lapsOfUnderASecondKeepTheirSamples_data()
    {
        // The interesting samples share second 2 of the ride. In the first row 2000, 2300 and 2600
        // fall in it but belong to three different laps of 3, 1 and 3 samples; in the last row
        // four samples from four laps do.
        QTest::addColumn<QList<int>>("times");
        QTest::newRow("a lap of one sample inside a second")
            << QList<int>{0, 1000, 2000, -1, 2300, -1, 2600, 3600, 4600};
        QTest::newRow("a lap of one sample beginning a second") << QList<int>{0, 1000, 1900, -1, 2100, -1, 2700, 3700};
        QTest::newRow("a lap of one sample ending a second") << QList<int>{0, 1000, 2000, -1, 2400, -1, 3400, 4400};
        QTest::newRow("a lap's last and the next one's first in a second") << QList<int>{0, 1000, 2000, -1, 2500, 3500};
        QTest::newRow("two laps of one sample in a second")
            << QList<int>{0, 1000, 2000, -1, 2200, -1, 2500, -1, 2800, 3800};
    }

    void lapsOfUnderASecondKeepTheirSamples()
    {
        QFETCH(QList<int>, times);
        // Begins with one open lap; each -1 opens another, so the number of laps is one more than
        // the number of separators.
        std::vector<ActivityFile::Lap> laps(1);
        // Counts samples across the laps without restarting, so no two samples share a figure. The
        // fourth sample of a row has heart rate 73 whichever lap it falls in.
        int n = 0;
        for (const int ms : times) {
            if (ms < 0) {
                laps.emplace_back();
                continue;
            }
            // Each figure of its own, so that a sample lost, repeated or moved shows.
            laps.back().samples.push_back(ActivitySample::builder(std::chrono::milliseconds(ms))
                                              .distance(n * 3.0)
                                              .speed(5.0)
                                              .power(200 + n)
                                              .heartRate(70 + n)
                                              .cadence(80 + n)
                                              .altitude(-207.03 + n)
                                              .build());
            ++n;
        }
        // The helper needs its full name because the test slot startTime() hides it inside this
        // class.
        const ActivityFile written =
            ActivityFile("ride", "course", velomira::test::startTime(), true).toBuilder().laps(laps).build();
        const ActivityFile read = decode(FitFileWriter::encode(written));
        QCOMPARE(read.nrOfLaps(), written.nrOfLaps());
        for (int lap = 0; lap < written.nrOfLaps(); ++lap) {
            const std::vector<ActivitySample>& in = written.lap(lap).samples;
            const std::vector<ActivitySample>& out = read.lap(lap).samples;
            QCOMPARE(out.size(), in.size());
            for (std::size_t i = 0; i < in.size(); ++i) {
                QCOMPARE(out[i].heartRate(), in[i].heartRate());
                QCOMPARE(out[i].power(), in[i].power());
                QCOMPARE(out[i].distance(), in[i].distance());
                // The altitudes are off the 0.2 m grid on purpose of the tolerance: -207.03 m
                // becomes (-207.03 + 500) * 5 = 1464.85, which to the nearest step is 1465 and
                // reads back as -207.0.
                QVERIFY(qAbs(out[i].altitude() - in[i].altitude()) <= 0.1 + 1e-9);
                // FIT keeps whole seconds.
                QCOMPARE(out[i].time().count() / 1000, in[i].time().count() / 1000);
            }
        }
    }

    // Ten records a second apart; each lap is (end, start, elapsed ms) relative to the first record,
    // -1 for a field that is not written.
    void everyRecordLandsInALap_data()
    {
        QTest::addColumn<QList<int>>("laps");
        QTest::addColumn<QList<int>>("lapSizes");
        // Some watches write a lap's end time stamp equal to its start.
        QTest::newRow("end equals start, elapsed time gives the end")
            << QList<int>{0, 0, 4000, 5, 5, 4000} << QList<int>{5, 5};
        // Here the time stamps reach further than start plus elapsed time, and the laps run to the
        // time stamps. Taking the later of the two ends satisfies this row and the one before.
        QTest::newRow("elapsed time shorter than the time stamps")
            << QList<int>{4, 0, 1000, 9, 5, 1000} << QList<int>{5, 5};
        // The laps cover 0 to 2 and 7 to 9. Records 3 and 4 are closer to the first one's end, 5
        // and 6 to the second one's start, which makes five each.
        QTest::newRow("a gap between laps goes to the nearer lap")
            << QList<int>{2, 0, 2000, 9, 7, 2000} << QList<int>{5, 5};
        QTest::newRow("records before and after the only lap") << QList<int>{5, 3, -1} << QList<int>{10};
        // Both laps shrink to single points at 0 and 5. Records 1 and 2 are nearer to 0 and join
        // the first lap; from 3 on they are nearer to 5.
        QTest::newRow("end equals start without elapsed time") << QList<int>{0, 0, -1, 5, 5, -1} << QList<int>{3, 7};
    }

    void everyRecordLandsInALap()
    {
        QFETCH(QList<int>, laps);
        QFETCH(QList<int>, lapSizes);
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        for (quint32 i = 0; i < 10; ++i)
            fit.data(0, record(kBase + i, 100 * i));
        fit.definition(1, 19, {{253, 4}, {2, 4}, {7, 4}});
        // 0xFFFFFFFF is FIT's invalid value for a 32-bit field, so the field is present in the
        // message but carries nothing. Elapsed time is a duration and takes 0 as its base, not
        // kBase.
        auto field = [](int value, quint32 base) { return value < 0 ? 0xFFFFFFFF : base + quint32(value); };
        for (qsizetype i = 0; i + 2 < laps.size(); i += 3)
            fit.data(1, {field(laps[i], kBase), field(laps[i + 1], kBase), field(laps[i + 2], 0)});
        const ActivityFile activity = decode(fit.file());
        QList<int> sizes;
        for (const ActivityFile::Lap& lap : activity.laps())
            sizes.append(int(lap.samples.size()));
        QCOMPARE(sizes, lapSizes);
        // The last record carries 900 cm, so this shows that it was kept and still comes last.
        QCOMPARE(activity.samples().back().distance(), 9.0);
    }

    void enhancedAltitudeAndSpeedAreRead()
    {
        // A device that writes only the wider fields, and one that writes both.
        FitBytes fit;
        // Fields 78 and 73 are the enhanced altitude and speed, with the same scales as the narrow
        // ones: (1234 + 500) * 5 reads back as 1234 m and 12345 as 12.345 m/s.
        fit.definition(0, 20, {{253, 4}, {78, 4}, {73, 4}});
        fit.data(0, {kBase, (1234 + 500) * 5, 12345});
        fit.definition(1, 20, {{253, 4}, {2, 2}, {6, 2}, {78, 4}, {73, 4}});
        // Narrow and wide fields carry equal values, so this record does not settle which of them
        // takes precedence.
        fit.data(1, {kBase + 1, (1235 + 500) * 5, 12346, (1235 + 500) * 5, 12346});
        const std::vector<ActivitySample> samples = decode(fit.file()).samples();
        QCOMPARE(samples.size(), std::size_t(2));
        QCOMPARE(samples[0].altitude(), 1234.0);
        QCOMPARE(samples[0].speed(), 12.345);
        QCOMPARE(samples[1].altitude(), 1235.0);
        QCOMPARE(samples[1].speed(), 12.346);
    }

    // Head units leave the altitude out of some records: such a record keeps the last altitude
    // (the first one for records before it), so the ride's climbing and lowest point are those of
    // the altitudes read. NaN stands for a record without an altitude.
    void recordsWithoutAltitude_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<QList<double>>("altitudes");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("minimum");
        const double none = std::nan("");
        QTest::newRow("missing between two") << false << QList<double>{100, none, 110} << 10.0 << 100.0;
        // The leading gap takes the 100 m that follows it. Read as 0 m it would add a climb of 100
        // m and become the lowest point.
        QTest::newRow("missing at the start") << false << QList<double>{none, 100, 120} << 20.0 << 100.0;
        QTest::newRow("missing at the end") << false << QList<double>{100, 120, none, none} << 20.0 << 100.0;
        // The climbs are 2030 to 2040 and 2035 to 2050, together 25 m; the descent in between does
        // not count.
        QTest::newRow("every other one missing")
            << false << QList<double>{2030, none, 2040, none, 2035, none, 2050} << 25.0 << 2030.0;
        QTest::newRow("enhanced field only") << true << QList<double>{100, none, 110} << 10.0 << 100.0;
        QTest::newRow("none at all") << false << QList<double>{none, none} << 0.0 << 0.0;
    }

    void recordsWithoutAltitude()
    {
        QFETCH(bool, enhanced);
        QFETCH(QList<double>, altitudes);
        QFETCH(double, gain);
        QFETCH(double, minimum);
        FitBytes fit;
        // The row decides which altitude field is written, narrow field 2 in two bytes or enhanced
        // field 78 in four. The power field gives each record something valid besides its time.
        fit.definition(0, 20, {{253, 4}, {quint8(enhanced ? 78 : 2), quint8(enhanced ? 4 : 2)}, {7, 2}});
        for (qsizetype i = 0; i < altitudes.size(); ++i) {
            // The invalid value must have all bits of the field's width set. 0xFFFF in the
            // four-byte field would pass as a valid 65535 / 5 - 500 = 12607 m.
            const quint32 invalid = enhanced ? 0xFFFFFFFF : 0xFFFF;
            // NaN has to be caught before the conversion, since casting it to an integer is
            // undefined.
            const quint32 altitude = std::isnan(altitudes[i]) ? invalid : quint32((altitudes[i] + 500.0) * 5.0);
            fit.data(0, {kBase + quint32(i), altitude, 150});
        }
        const ActivityFile activity = decode(fit.file());
        const std::vector<ActivitySample> samples = activity.samples();
        QCOMPARE(int(samples.size()), int(altitudes.size()));
        QCOMPARE(activity.elevationGain(), gain);
        const auto lowest = std::min_element(samples.begin(), samples.end(),
                                             [](const auto& a, const auto& b) { return a.altitude() < b.altitude(); });
        // Dereferencing is fine because each row has at least two altitudes and the sample count
        // was compared above, so the search cannot have returned end().
        QCOMPARE(lowest->altitude(), minimum);
    }

    // A record without a distance keeps the last one, so the ride never goes back to its start
    // (0 m before the first). NaN stands for a record without a distance.
    void recordsWithoutDistance_data()
    {
        QTest::addColumn<QList<double>>("distances");
        QTest::addColumn<QList<double>>("read");
        const double none = std::nan("");
        QTest::newRow("missing between two") << QList<double>{10, none, 30} << QList<double>{10, 10, 30};
        // Unlike an altitude, a leading gap does not take the following value: nothing has been
        // ridden yet, so it reads 0 m.
        QTest::newRow("missing at the start") << QList<double>{none, 10, 30} << QList<double>{0, 10, 30};
        QTest::newRow("missing at the end") << QList<double>{10, 30, none, none} << QList<double>{10, 30, 30, 30};
    }

    void recordsWithoutDistance()
    {
        QFETCH(QList<double>, distances);
        QFETCH(QList<double>, read);
        FitBytes fit;
        fit.definition(0, 20, {{253, 4}, {5, 4}});
        for (qsizetype i = 0; i < distances.size(); ++i)
            fit.data(0, {kBase + quint32(i), std::isnan(distances[i]) ? 0xFFFFFFFF : quint32(distances[i] * 100)});
        // The non-zero course start separates the two distances: a record without a distance after
        // 10 m must give 1010 m on the track, not fall back to 1000.
        const std::vector<ActivitySample> samples = decode(fit.file(), 1000.0).samples();
        QCOMPARE(int(samples.size()), int(read.size()));
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(samples[std::size_t(i)].distance(), read[i]);
            QCOMPARE(samples[std::size_t(i)].distanceOnTrack(), 1000.0 + read[i]);
        }
    }

    void compressedTimestampRecordsAreSkipped()
    {
        FitBytes fit;
        fit.definition(0, 20, {{253, 4}, {7, 2}});
        fit.data(0, {kBase, 100});
        // The skipped message still needs this definition, because its layout tells how many bytes
        // to step over: one field of two bytes.
        fit.definition(1, 20, {{7, 2}});
        // Compressed header: bit 7, local 1 in bits 5-6, time offset 3.
        fit.raw(QByteArray::fromHex("a3"
                                    "2c01"));
        // This record is only found if the one before was skipped by its exact length; a byte off,
        // and decoding would go on in the middle of a message.
        fit.data(0, {kBase + 1, 120});
        QCOMPARE(decode(fit.file()).samples().size(), std::size_t(2));
    }

    // What makes a lap warm-up or cool-down here is that its position does not change, together
    // with its place before or after the lap that moves.
    void phasesAreInferredOnlyFromStandingStill()
    {
        // Three laps: standing at one valid position, riding, standing again.
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        for (quint32 i = 0; i < 3; ++i)
            fit.data(0, record(kBase + i, 0, 536870912, 71582788));
        // Each step moves the latitude by 1000 semicircles, roughly 9 m, while the distance grows
        // by 10 m.
        for (quint32 i = 3; i < 6; ++i)
            fit.data(0, record(kBase + i, 1000 * i, 536870912 + 1000 * i, 71582788));
        for (quint32 i = 6; i < 9; ++i)
            fit.data(0, record(kBase + i, 9000, 536870912 + 9000, 71582788));
        fit.definition(1, 19, {{253, 4}, {2, 4}});
        fit.data(1, {kBase + 2, kBase});
        fit.data(1, {kBase + 5, kBase + 3});
        fit.data(1, {kBase + 8, kBase + 6});
        const ActivityFile activity = decode(fit.file());
        QCOMPARE(activity.nrOfLaps(), 3);
        QCOMPARE(activity.lap(0).samples.front().type(), ActivitySample::WARM_UP);
        QCOMPARE(activity.lap(1).samples.front().type(), ActivitySample::RIDE);
        QCOMPARE(activity.lap(2).samples.back().type(), ActivitySample::COOL_DOWN);
    }

    // The invalid position is identical in each record, which must not be mistaken for standing
    // still at one place.
    void lapsWithoutPositionsAreRiding()
    {
        // A file without positions (a trainer ride recorded elsewhere) is all riding.
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        for (quint32 i = 0; i < 6; ++i)
            fit.data(0, record(kBase + i, 500 * i));
        fit.definition(1, 19, {{253, 4}, {2, 4}});
        fit.data(1, {kBase + 2, kBase});
        fit.data(1, {kBase + 5, kBase + 3});
        const ActivityFile activity = decode(fit.file());
        QCOMPARE(activity.nrOfLaps(), 2);
        for (const ActivitySample& sample : activity.samples())
            QCOMPARE(sample.type(), ActivitySample::RIDE);
    }

    void fieldsOfAnotherSizeAreNotRead()
    {
        // Latitude declared as two bytes at the end of the message: reading four would run past it.
        FitBytes fit;
        // Heart rate, field 3, is also declared wider than its usual single byte. Both odd fields
        // must be stepped over by their declared size, or the power between them would be read
        // from the wrong place.
        fit.definition(0, 20, {{253, 4}, {3, 2}, {7, 2}, {0, 2}});
        fit.data(0, {kBase, 140, 250, 0x1234});
        fit.data(0, {kBase + 1, 141, 251, 0x1234});
        const std::vector<ActivitySample> samples = decode(fit.file()).samples();
        QCOMPARE(samples.size(), std::size_t(2));
        QCOMPARE(samples[0].power(), 250);
        // A field of unexpected width counts as absent, so the 140 that was written is not taken.
        QCOMPARE(samples[0].heartRate(), 0);
        QVERIFY(!samples[0].geoPosition().isValid());
    }

    void damageEndsDecodingAndKeepsWhatCameBefore_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("samples");
        // 0x41 opens a definition for local number 1 that announces ten fields (0a) and supplies a
        // single one.
        QTest::newRow("definition cut short") << QByteArray::fromHex("4100001400"
                                                                     "0a"
                                                                     "fd0486")
                                              << 2;
        // Nothing defined local number 5, so the length of this message is unknown and decoding
        // cannot step past it.
        QTest::newRow("data without definition") << QByteArray::fromHex("05"
                                                                        "00112233")
                                                 << 2;
        // Local number 0 needs 24 bytes of values, and only two are there. The partial record
        // yields no sample.
        QTest::newRow("data cut short") << QByteArray::fromHex("00"
                                                               "0102")
                                        << 2;
        // Bit 5 in 0x61 announces developer fields after the normal ones: five are promised and
        // one three-byte entry follows.
        QTest::newRow("developer fields cut short") << QByteArray::fromHex("6100001400"
                                                                           "01"
                                                                           "fd0486"
                                                                           "05"
                                                                           "000101")
                                                    << 2;
    }

    void damageEndsDecodingAndKeepsWhatCameBefore()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, samples);
        FitBytes fit;
        fit.definition(0, 20, kRecordFields);
        fit.data(0, record(kBase));
        fit.data(0, record(kBase + 1));
        // file() includes the tail in the data size and the CRC, so the file passes as a whole and
        // the decoder really reaches the broken message.
        fit.raw(tail);
        QCOMPARE(int(decode(fit.file()).samples().size()), samples);
    }

    // What a full disk or an interrupted copy leaves behind is no ride at
    // all, never a shorter one.
    void cutOrDamagedFileIsRefused_data()
    {
        // A positive cut is the number of bytes kept, -2 keeps half, and -3 drops the last two. At
        // 0 nothing is cut and one byte is changed instead: the one at flipAt, or the last one
        // when flipAt is -1.
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("flipAt");
        QTest::addColumn<QString>("reason");
        QTest::newRow("first 16 KiB") << 16 * 1024 << -1 << "bytes where the header announces";
        QTest::newRow("half") << -2 << -1 << "bytes where the header announces";
        // Only the file CRC is missing here; every message is complete, and the file is still
        // refused.
        QTest::newRow("length - 2") << -3 << -1 << "bytes where the header announces";
        QTest::newRow("flipped file CRC") << 0 << -1 << "file CRC does not match";
        QTest::newRow("flipped record byte") << 0 << 200 << "file CRC does not match";
        // Byte 12 is the low byte of the header CRC. The file CRC covers it as well, so the
        // expected reason also fixes that the header is checked first.
        QTest::newRow("flipped header CRC") << 0 << 12 << "header CRC does not match";
    }

    void cutOrDamagedFileIsRefused()
    {
        QFETCH(int, cut);
        QFETCH(int, flipAt);
        QFETCH(QString, reason);
        // About an hour's ride: well past the 16 KiB of the first row.
        const QByteArray whole = FitFileWriter::encode(activityWithLaps({1200, 1200, 1200}));
        // Guards the rows themselves: at more than 32 KiB, the cut to 16 KiB really shortens the
        // file and differs from cutting it in half.
        QVERIFY(whole.size() > 2 * 16 * 1024);
        QByteArray bytes = whole;
        // The special values are tested before the positive cut, and a cut of 0 falls through to
        // the byte changes. XOR with a non-zero constant guarantees that the byte differs
        // afterwards.
        if (cut == -2)
            bytes.truncate(whole.size() / 2);
        else if (cut == -3)
            bytes.chop(2);
        else if (cut > 0)
            bytes.truncate(cut);
        else if (flipAt < 0)
            bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x5A);
        else
            bytes[flipAt] = char(bytes.at(flipAt) ^ 0x01);
        // damage() returns a reason, and an empty string means that nothing was found.
        QVERIFY(!FitRideReader::damage(bytes).isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("cut.fit"));
        QFile file(path);
        // The rows share one file name, so truncating keeps the remains of a longer file out of a
        // shorter one.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the bytes; otherwise the reader could see a shorter file than intended.
        file.close();
        // Besides silencing the warning, this makes the test fail if it never appears. The path is
        // escaped because it contains characters with a meaning in regular expressions, such as
        // the dot.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("FIT file \\[%1\\] is damaged or incomplete \\(.*%2.*\\)")
                                                 .arg(QRegularExpression::escape(path), reason)));
        QVERIFY(FitRideReader().readFitFile(path, 0, "ride", "course").samples().empty());
        QVERIFY(FitRideReader().readRideFromFit(path, 0).samples.empty());
    }

    void soundFileWithMoreBehindItIsRead()
    {
        // A file may carry a second FIT file after its own CRC.
        QByteArray bytes = FitFileWriter::encode(activityWithLaps({5}));
        QVERIFY(FitRideReader::damage(bytes).isEmpty());
        bytes += FitFileWriter::encode(activityWithLaps({3}));
        // Five samples, not eight: the size in the first header marks where the ride ends, not the
        // end of the bytes.
        QCOMPARE(decode(bytes).samples().size(), std::size_t(5));
    }

    void refusesFilesThatAreNotFit()
    {
        QVERIFY(decode(QByteArray("short")).samples().empty());
        QByteArray noSignature = FitBytes().file();
        noSignature.replace(8, 4, "NOPE");
        QVERIFY(decode(noSignature).samples().empty());
        // A path that does not exist gives the same empty activity as unreadable content.
        QVERIFY(FitRideReader().readFitFile(m_dir.filePath("missing.fit"), 0, "", "").samples().empty());
    }

    void readsTheFitFileBesideAStoredTcxPath()
    {
        const QString fitPath = m_dir.filePath("Velomira-Ride-2024.fit");
        {
            QFile file(fitPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(FitFileWriter::writeFit(activityWithLaps({4}), &file));
        }
        // The summary stores a path ending in .TCX, while only the .fit file of the same base name
        // exists. Start distance and names come from the summary too.
        const ActivitySummary summary = ActivitySummary::builder()
                                            .rideFilePath(m_dir.filePath("Velomira-Ride-2024.TCX"))
                                            .startDistance(50)
                                            .rlvName("Ride")
                                            .courseName("Course")
                                            .build();
        const ActivityFile activity = FitRideReader().readActivityFromFit(summary);
        QCOMPARE(activity.samples().size(), std::size_t(4));
        QCOMPARE(activity.courseName(), QString("Course"));
        // The last of the four samples is 30 m into the ride, on top of the start distance of 50
        // m.
        QCOMPARE(activity.samples().back().distanceOnTrack(), 50.0 + 30.0);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFitRideReader)
#include "tst_fitridereader.moc"
