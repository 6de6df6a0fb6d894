/*
 * Checks the FIT writer by encoding small made-up activities and comparing what comes out with
 * figures worked out by hand. Most tests write a file into a temporary folder, have the FIT SDK
 * for JavaScript decode it to JSON, and look at the messages; some also read the file back with
 * this program's own reader, and a few look at the raw bytes or at failing output. The expected
 * numbers are raw FIT field values, such as milliseconds, centimetres and millimetres per second.
 * The SDK has to be installed before the decoding tests can run, so that is checked first.
 */
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/fitridereader.h"
#include "tests/ride/ridetesthelpers.h"

#include <QBuffer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using velomira::model::ActivityFile;

using namespace velomira::test;
using velomira::model::ActivitySample;
using velomira::ride::FitFileWriter;

namespace {

// Accepts only part of what it is given, like a full disk.
class ShortWriteDevice : public QIODevice
{
protected:
    // The device is only written to; -1 tells a reader that nothing can be had.
    qint64 readData(char*, qint64) override { return -1; }
    // Reports half the length and no error: 100 bytes offered count as 50 written. A writer that
    // looks only for -1 would take this for success, so it has to compare the count with the size
    // it handed over.
    qint64 writeData(const char*, qint64 length) override { return length / 2; }
};

// Sets the time alone. Tests add the figures they care about through toBuilder(), so the other
// fields keep the builder's defaults.
ActivitySample sampleAt(int second)
{
    return ActivitySample::builder(std::chrono::milliseconds(second * 1000)).build();
}

} // namespace

// Each private slot is a test of its own. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestFitFileWriter : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and takes its files with it when it goes. Opening a name
    // again replaces the file, so rows of one test can share a name.
    QTemporaryDir m_dir;

    // Gives the path of the written file, or an empty string when opening or writing failed. The
    // QFile closes as the function returns, so the bytes are flushed before a decoder opens the
    // path.
    QString writeToFile(const ActivityFile& activity, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !FitFileWriter::writeFit(activity, &file))
            return QString();
        return path;
    }

    // A failed write or decode gives an empty object. Keys missing from it turn into empty arrays
    // and zeros, so a test notices the failure only through a non-zero expectation or a check that
    // the object is not empty.
    QJsonObject decodeWithSdk(const ActivityFile& activity, const QString& name)
    {
        const QString path = writeToFile(activity, name);
        if (path.isEmpty())
            return {};
        const FitCheckResult result = runFitCheck(path);
        // The decoder's own messages go to the test log, since the caller sees just an empty
        // object.
        if (result.exitCode != 0)
            qWarning().noquote() << "FIT SDK:" << result.errors;
        return result.exitCode == 0 ? result.messages : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        // When this check fails Qt Test skips the other tests, so a missing SDK shows as one clear
        // message instead of a row of empty decodes.
        QVERIFY2(QFile::exists(testToolsFolder() + "/node_modules/@garmin/fitsdk/src/index.js"),
                 qPrintable("FIT SDK for JavaScript missing in " + testToolsFolder()
                            + " (set VELOMIRA_TEST_TOOLS or run scripts/test-tools.sh)"));
    }

    void officialDecoderReadsAWholeActivity()
    {
        ActivityFile activity = activityWithLaps({5, 4, 3});
        // Seven intervals do not fit one hrv message, which holds five, so a second one is needed.
        for (int rr : {800, 810, 790, 805, 820, 815, 799})
            activity.addRrInterval(rr);
        const QJsonObject messages = decodeWithSdk(activity, "whole.fit");
        QVERIFY(!messages.isEmpty());

        QCOMPARE(messages["fileIdMesgs"].toArray().size(), 1);
        // One start and one stop: the three laps follow each other without a pause, so the timer
        // is not stopped between them.
        QCOMPARE(messages["eventMesgs"].toArray().size(), 2);
        QCOMPARE(messages["recordMesgs"].toArray().size(), 12);
        QCOMPARE(messages["lapMesgs"].toArray().size(), 3);
        QCOMPARE(messages["activityMesgs"].toArray().size(), 1);

        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["numLaps"].toInt(), 3);
        // Twelve samples one second apart span eleven seconds, here in milliseconds.
        QCOMPARE(session["totalElapsedTime"].toInt(), 11000);
        QCOMPARE(session["totalDistance"].toInt(), 11000); // 110 m in centimetres
        // Left 48 % gives the right share 52.00 % flagged as right, in the session's own field.
        QCOMPARE(session["leftRightBalance"].toInt(), 0x8000 | 5200);

        const QJsonObject firstRecord = messages["recordMesgs"].toArray().at(0).toObject();
        // A record has one byte for the balance: the right share in whole percent with the top bit
        // as the flag for right. Left 48 gives 100 - 48 = 52, and 0x80 | 52 is 0xB4. The session
        // field above has two bytes and hundredths of a percent.
        QCOMPARE(firstRecord["leftRightBalance"].toInt(), 0xB4);
        // FIT times count seconds from an epoch of their own, 631065600 seconds after the Unix
        // one.
        QCOMPARE(firstRecord["timestamp"].toInteger(), startTime().toSecsSinceEpoch() - 631065600);

        const QJsonArray hrv = messages["hrvMesgs"].toArray();
        QCOMPARE(hrv.size(), 2);
        QCOMPARE(hrv.at(0).toObject()["time"].toArray().at(0).toInt(), 800);
    }

    // Each sample pushes fields past one end of their range. The largest value of an unsigned FIT
    // type means "invalid", so a figure that is too high is held one below it: 254 for a byte,
    // 65534 for two bytes.
    void recordFieldsAreScaledAndClamped()
    {
        const std::vector<ActivitySample> samples = {
            sampleAt(0).toBuilder().altitude(-600).heartRate(0).cadence(0).power(70000).pedalBalance(-1).build(),
            sampleAt(1).toBuilder().altitude(13000).heartRate(300).cadence(300).power(-1).pedalBalance(48).build(),
            sampleAt(2).toBuilder().altitude(0).heartRate(120).cadence(90).power(250).build(),
        };
        ActivityFile::Lap lap;
        lap.samples = samples;
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps({lap}).build();
        // Encoding in memory is checked apart from the file, so a failure here is not one of
        // opening or writing.
        const QByteArray bytes = FitFileWriter::encode(activity);
        QVERIFY(!bytes.isEmpty());

        const QJsonObject messages = decodeWithSdk(activity, "clamped.fit");
        const QJsonArray records = messages["recordMesgs"].toArray();
        QCOMPARE(records.size(), 3);
        const QJsonObject first = records.at(0).toObject();
        // Altitude is stored as (metres + 500) * 5. For -600 m that is -500, held at 0.
        QCOMPARE(first["altitude"].toInt(), 0);
        QVERIFY(!first.contains("heartRate")); // 0xFF
        // Cadence 0 is a real value, a rider not pedalling, and is written, unlike heart rate 0.
        QCOMPARE(first["cadence"].toInt(), 0);
        QCOMPARE(first["power"].toInt(), 65534);
        QVERIFY(!first.contains("leftRightBalance"));
        QVERIFY(!first.contains("positionLat")); // 0x7FFFFFFF without a position
        QVERIFY(!first.contains("positionLong"));
        const QJsonObject second = records.at(1).toObject();
        // (13000 + 500) * 5 is 67500, beyond two bytes, so it is held at 65534.
        QCOMPARE(second["altitude"].toInt(), 65534);
        QCOMPARE(second["heartRate"].toInt(), 254);
        QCOMPARE(second["cadence"].toInt(), 254);
        QVERIFY(!second.contains("power")); // 0xFFFF for a negative power
        QCOMPARE(second["leftRightBalance"].toInt(), 0xB4);
        // Sea level: (0 + 500) * 5.
        QCOMPARE(records.at(2).toObject()["altitude"].toInt(), 2500);

        // Heart rate 0 stays out of the average; power -1 counts as 0 and cadence 0 counts.
        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        // (300 + 120) / 2. The average takes the recorded 300, not the 254 its record was held at;
        // the maximum below is held.
        QCOMPARE(session["avgHeartRate"].toInt(), 210);
        QCOMPARE(session["maxHeartRate"].toInt(), 254);
        // (70000 + 0 + 250) / 3 is 23416.67, rounded to the nearest. With 65534 in place of 70000
        // it would come out lower.
        QCOMPARE(session["avgPower"].toInt(), 23417);
        // (0 + 300 + 90) / 3, with the 0 counted as a sample.
        QCOMPARE(session["avgCadence"].toInt(), 130);
        QCOMPARE(session["maxPower"].toInt(), 65534);
    }

    // The file's averages are the ones the end view and Home show, read from
    // the same recording: rounded one way, heart rate only where there is one.
    void sessionAveragesAreTheRecordingsOwn_data()
    {
        QTest::addColumn<QList<int>>("powers");
        QTest::addColumn<QList<int>>("heartRates");
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("heartRate");
        // Powers add up to 2074 and heart rates to 1037 over 13 samples. Both averages lie above
        // the half, so cutting off the fraction would give 159 and 79 instead of 160 and 80.
        QTest::newRow("159.54 W, 79.77 bpm")
            << QList<int>{159, 160, 160, 159, 160, 159, 160, 160, 159, 160, 159, 160, 159}
            << QList<int>{80, 80, 79, 80, 80, 80, 79, 80, 80, 80, 79, 80, 80} << 160 << 80;
        // Only 150 and 151 count for the heart rate: 150.5 rounds up to 151, while counting the
        // zeros would give 75. Power is 801 / 4 = 200.25, rounded down.
        QTest::newRow("heart rate lost for a while")
            << QList<int>{200, 201, 200, 200} << QList<int>{0, 0, 150, 151} << 200 << 151;
    }

    void sessionAveragesAreTheRecordingsOwn()
    {
        QFETCH(QList<int>, powers);
        QFETCH(QList<int>, heartRates);
        QFETCH(int, power);
        QFETCH(int, heartRate);
        ActivityFile::Lap lap;
        for (int i = 0; i < powers.size(); ++i)
            lap.samples.push_back(
                sampleAt(i).toBuilder().power(powers[i]).heartRate(heartRates[i]).cadence(90).build());
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps({lap}).build();
        // The recording and the decoded session are held against the same expected numbers, so
        // neither can change its rounding without the other.
        QCOMPARE(activity.averagePower(), power);
        QCOMPARE(activity.averageHeartRate(), heartRate);

        const QJsonObject messages = decodeWithSdk(activity, QStringLiteral("averages.fit"));
        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["avgPower"].toInt(), power);
        QCOMPARE(session["avgHeartRate"].toInt(), heartRate);
    }

    // Figures a damaged ride brings along reach no conversion undefined for
    // them: one that is not a number is written as the field's invalid
    // value, one beyond any ride is held at the field's end; the official
    // decoder and this program's reader read what was written.
    void damagedFiguresAreLeftOutOrHeld_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("distance");
        QTest::addColumn<qint64>("timeMs");
        // The second record's fields as written; -1 for the invalid value.
        QTest::addColumn<qint64>("speedField");
        QTest::addColumn<qint64>("distanceField");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("readSpeed");
        QTest::addColumn<double>("readDistance");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        // The limit is in milliseconds; records count whole seconds.
        const qint64 longest = ActivitySample::kLongestRideTime.count() / 1000;
        // The speed field is left out and reads back as 0, while the distance of 10 m still
        // arrives as 1000 cm.
        QTest::newRow("speed not a number")
            << nan << 10.0 << qint64(1000) << qint64(-1) << qint64(1000) << qint64(1) << 0.0 << 10.0;
        // Speed is stored in mm/s in two bytes, so the highest that can be written is 65534, read
        // back as 65.534 m/s.
        QTest::newRow("speed of 1e300") << 1e300 << 10.0 << qint64(1000) << qint64(65534) << qint64(1000) << qint64(1)
                                        << 65.534 << 10.0;
        // Distance has four bytes in centimetres. It is held at 4294967294, one below the invalid
        // value, which reads back as 42949672.94 m.
        QTest::newRow("speed infinite, distance of 1e300") << infinity << 1e300 << qint64(1000) << qint64(65534)
                                                           << qint64(4294967294) << qint64(1) << 65.534 << 42949672.94;
        QTest::newRow("distance not a number")
            << 8.25 << nan << qint64(1000) << qint64(8250) << qint64(-1) << qint64(1) << 8.25 << 0.0;
        // A long but possible ride: nothing is held, and the distance survives to the centimetre.
        QTest::newRow("distance at 300 km")
            << 8.25 << 299995.61 << qint64(1000) << qint64(8250) << qint64(29999561) << qint64(1) << 8.25 << 299995.61;
        // The time is held at the longest ride time, and the speed and distance of the same sample
        // are kept as they are.
        QTest::newRow("a leap far ahead") << 8.25 << 10.0 << std::numeric_limits<qint64>::max() / 2 << qint64(8250)
                                          << qint64(1000) << longest << 8.25 << 10.0;
    }

    void damagedFiguresAreLeftOutOrHeld()
    {
        QFETCH(double, speed);
        QFETCH(double, distance);
        QFETCH(qint64, timeMs);
        QFETCH(qint64, speedField);
        QFETCH(qint64, distanceField);
        QFETCH(qint64, seconds);
        QFETCH(double, readSpeed);
        QFETCH(double, readDistance);
        ActivityFile::Lap lap;
        // The first sample is sound and gives the second something to be measured from. The second
        // also has an altitude that is not a number in every row.
        lap.samples = {sampleAt(0).toBuilder().speed(5).build(),
                       ActivitySample::builder(std::chrono::milliseconds(timeMs))
                           .speed(speed)
                           .distance(distance)
                           .altitude(std::numeric_limits<double>::quiet_NaN())
                           .build()};
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps({lap}).build();
        const QJsonObject messages = decodeWithSdk(activity, "damaged.fit");
        const QJsonArray records = messages["recordMesgs"].toArray();
        QCOMPARE(records.size(), 2);
        const QJsonObject second = records.at(1).toObject();
        // The fields are unsigned, so -1 cannot be a written value and can stand for one left out.
        // A plain toInteger() would turn a missing field into 0.
        QCOMPARE(second.contains("speed") ? second["speed"].toInteger() : -1, speedField);
        QCOMPARE(second.contains("distance") ? second["distance"].toInteger() : -1, distanceField);
        QVERIFY(!second.contains("altitude"));
        QCOMPARE(second["timestamp"].toInteger() - records.at(0).toObject()["timestamp"].toInteger(), seconds);
        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["totalElapsedTime"].toInteger(), seconds * 1000);
        // The session's maximum is taken over the same damaged speeds and must stay inside its two
        // bytes too.
        QVERIFY(session["maxSpeed"].toInteger() <= 65534);

        const QString path = writeToFile(activity, "damaged-read.fit");
        const ActivityFile read = velomira::ride::FitRideReader().readFitFile(path, 0, "r", "c");
        const std::vector<ActivitySample> back = read.samples();
        QCOMPARE(back.size(), std::size_t(2));
        QCOMPARE(back[1].speed(), readSpeed);
        QCOMPARE(back[1].distance(), readDistance);
        QCOMPARE(back[1].time().count(), seconds * 1000);
        // The altitude left out comes back as that of the sample before, so the damaged point
        // makes no step in the height.
        QCOMPARE(back[1].altitude(), back[0].altitude());
    }

    // Two samples in one second (a lap the rider marks adds one at once):
    // FIT times are whole seconds, and both records are kept, in their laps,
    // each lap with its own first point, by the official decoder and by this
    // program's reader.
    void twoSamplesInOneSecond_data()
    {
        // Each lap's sample times in milliseconds.
        QTest::addColumn<QList<QList<int>>>("laps");
        // 1000 and 1400 both fall in second 1.
        QTest::newRow("within a lap") << QList<QList<int>>{{0, 1000, 1400, 2000, 3000}};
        QTest::newRow("where a lap ends and the next begins")
            << QList<QList<int>>{{0, 1000, 2000, 3200}, {3700, 4700, 5700}};
        // 2100, 2500 and 2900 all fall in second 2, the first in one lap and the other two in the
        // next, so the time alone cannot tell which lap a record belongs to.
        QTest::newRow("three in the second where laps meet")
            << QList<QList<int>>{{0, 1000, 2100}, {2500, 2900, 3500}, {4500, 5500}};
        // The plain case: 2000 and 3000 lie in different seconds, so the laps have no second in
        // common.
        QTest::newRow("laps a second apart") << QList<QList<int>>{{0, 1000, 2000}, {3000, 4000}};
    }

    void twoSamplesInOneSecond()
    {
        QFETCH(QList<QList<int>>, laps);
        std::vector<ActivityFile::Lap> written;
        // Goes up by one with each sample across all laps, so the power identifies a sample after
        // reading even where times are equal.
        int power = 100;
        for (const QList<int>& times : laps) {
            ActivityFile::Lap lap;
            for (const int ms : times)
                lap.samples.push_back(
                    ActivitySample::builder(std::chrono::milliseconds(ms)).power(power++).distance(ms / 100.0).build());
            written.push_back(lap);
        }
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps(written).build();
        const QJsonObject messages = decodeWithSdk(activity, "one-second.fit");
        // Records with the same timestamp must not be merged into one.
        QCOMPARE(std::size_t(messages["recordMesgs"].toArray().size()), activity.samples().size());
        QCOMPARE(messages["lapMesgs"].toArray().size(), laps.size());

        const QString path = writeToFile(activity, "one-second-read.fit");
        const ActivityFile read = velomira::ride::FitRideReader().readFitFile(path, 0, "r", "c");
        QCOMPARE(read.nrOfLaps(), int(laps.size()));
        for (int lap = 0; lap < read.nrOfLaps(); ++lap) {
            QList<int> wrote;
            QList<int> got;
            for (const ActivitySample& sample : written[std::size_t(lap)].samples)
                wrote.append(sample.power());
            for (const ActivitySample& sample : read.lap(lap).samples)
                got.append(sample.power());
            // A lap a whole second after the last shares no record with it.
            QCOMPARE(got, wrote);
            // Times must rise strictly within a lap after reading, though two records in the file
            // may carry the same second.
            for (std::size_t i = 1; i < read.lap(lap).samples.size(); ++i)
                QVERIFY(read.lap(lap).samples[i].time() > read.lap(lap).samples[i - 1].time());
        }
    }

    // With one sample, start and end are the same and the timer time is 0. The average speed must
    // then be 0 and not come from a division by zero, while the maximum still takes the sample's 5
    // m/s as 5000.
    void oneSampleGivesOneLapOfNoTime()
    {
        ActivityFile::Lap lap;
        lap.samples = {sampleAt(0).toBuilder().speed(5).distance(3).build()};
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps({lap}).build();
        const QJsonObject messages = decodeWithSdk(activity, "one.fit");
        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["numLaps"].toInt(), 1);
        QCOMPARE(session["totalElapsedTime"].toInt(), 0);
        QCOMPARE(session["avgSpeed"].toInt(), 0);
        QCOMPARE(session["maxSpeed"].toInt(), 5000);
        QCOMPARE(session["startTime"].toInteger(), session["timestamp"].toInteger());
    }

    void pauseIsLeftOutOfTheTimerTimes()
    {
        // Two laps of five seconds with a pause of 55 s inside the second and 11 s between them.
        ActivityFile::Lap first;
        ActivityFile::Lap second;
        for (int s : {0, 1, 2, 3, 4})
            first.samples.push_back(sampleAt(s));
        for (int s : {15, 16, 17, 72, 73})
            second.samples.push_back(sampleAt(s));
        const ActivityFile activity =
            ActivityFile("r", "c", startTime(), true).toBuilder().laps({first, second}).build();
        const QJsonObject messages = decodeWithSdk(activity, "pause.fit");
        QVERIFY(!messages.isEmpty());

        // The session's start in FIT time, so that the events below can be listed in seconds of
        // the ride.
        const qint64 t0 = startTime().toSecsSinceEpoch() - 631065600;
        QList<std::pair<qint64, int>> events;
        for (const QJsonValue& event : messages["eventMesgs"].toArray())
            events.append({event["timestamp"].toInteger() - t0, event["eventType"].toInt()});
        // Type 0 starts the timer and 4 stops it. Each stop bears the time of the last sample
        // before the gap and each start that of the first after it. The list is compared in file
        // order.
        const QList<std::pair<qint64, int>> expected{{0, 0}, {4, 4}, {15, 0}, {17, 4}, {72, 0}, {73, 4}};
        QCOMPARE(events, expected);

        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["totalElapsedTime"].toInt(), 73000);
        // 7000 ms remain: four seconds in the first lap, two before and one after the pause in the
        // second.
        QCOMPARE(session["totalTimerTime"].toInt(), 73000 - 11000 - 55000);
        const QJsonArray laps = messages["lapMesgs"].toArray();
        QCOMPARE(laps.at(0).toObject()["totalTimerTime"].toInt(), 4000);
        // From second 15 to 73. The 11 s between the laps belong to neither, so the laps' elapsed
        // times add up to 62 s and not to the session's 73 s.
        QCOMPARE(laps.at(1).toObject()["totalElapsedTime"].toInt(), 58000);
        QCOMPARE(laps.at(1).toObject()["totalTimerTime"].toInt(), 3000);
        QCOMPARE(messages["activityMesgs"].toArray().at(0).toObject()["totalTimerTime"].toInt(), 7000);
    }

    // The average speed is the distance over the timer time, which leaves the
    // pauses out: a stop at the roadside does not lower it.
    void averageSpeedIsOverTheTimerTime_data()
    {
        QTest::addColumn<QList<QList<int>>>("lapSeconds");
        QTest::newRow("no pause") << QList<QList<int>>{{0, 1, 2, 3, 4, 5, 6, 7, 8}};
        QTest::newRow("pause of 270 s inside a lap") << QList<QList<int>>{{0, 1, 2, 3, 4, 274, 275, 276, 277, 278}};
        QTest::newRow("pause of 270 s between laps") << QList<QList<int>>{{0, 1, 2, 3, 4}, {274, 275, 276, 277, 278}};
        // Steps of 2 s and 3 s still count as riding: all 8 s are timer time, and 8 * 8.5 = 68 m
        // are covered in them.
        QTest::newRow("late ticks are no pause") << QList<QList<int>>{{0, 1, 3, 4, 7, 8}};
    }

    void averageSpeedIsOverTheTimerTime()
    {
        QFETCH(QList<QList<int>>, lapSeconds);
        // 8.5 m/s while moving; a step over 3 s is a stop, where the rider covers nothing.
        constexpr double kSpeed = 8.5;
        std::vector<ActivityFile::Lap> laps;
        // Starts above zero, so the average has to use the distance gained. Dividing the last
        // reading by the time would give too much.
        double distance = 100;
        // No sample yet. The value carries over from lap to lap, so a gap between laps is treated
        // like one inside a lap.
        int previous = -1;
        for (const QList<int>& seconds : lapSeconds) {
            ActivityFile::Lap lap;
            for (const int second : seconds) {
                // With the pause inside the lap, 34 m are covered before it and 34 m after: 68 m
                // in 8 s of timer time is 8.5 m/s. Over the full 278 s it would be about 0.24.
                if (previous >= 0 && second - previous <= 3)
                    distance += kSpeed * (second - previous);
                previous = second;
                lap.samples.push_back(sampleAt(second).toBuilder().distance(distance).speed(kSpeed).build());
            }
            laps.push_back(lap);
        }
        const ActivityFile activity = ActivityFile("r", "c", startTime(), true).toBuilder().laps(laps).build();
        const QJsonObject messages = decodeWithSdk(activity, "speed.fit");
        QVERIFY(!messages.isEmpty());

        const QJsonObject session = messages["sessionMesgs"].toArray().at(0).toObject();
        QCOMPARE(session["avgSpeed"].toInt(), 8500);
        const QJsonArray lapMessages = messages["lapMesgs"].toArray();
        QCOMPARE(lapMessages.size(), lapSeconds.size());
        // Each lap must give the same speed from its own distance and timer time. With the pause
        // between laps, each has 34 m in 4 s.
        for (const QJsonValue& lap : lapMessages)
            QCOMPARE(lap["avgSpeed"].toInt(), 8500);
    }

    // The middle lap has no samples. Both the lap messages and the session's count must leave it
    // out, or they would disagree.
    void emptyLapsAreNotWrittenNorCounted()
    {
        const ActivityFile activity = activityWithLaps({3, 0, 2});
        const QJsonObject messages = decodeWithSdk(activity, "gap.fit");
        QCOMPARE(messages["lapMesgs"].toArray().size(), 2);
        QCOMPARE(messages["sessionMesgs"].toArray().at(0).toObject()["numLaps"].toInt(), 2);
    }

    void sevenRrIntervalsFillTwoGroups()
    {
        ActivityFile activity = activityWithLaps({2});
        for (int i = 0; i < 7; ++i)
            activity.addRrInterval(700 + i);
        const QByteArray bytes = FitFileWriter::encode(activity);
        // hrv definition: local 6, global 78, one field "time" of five uint16 values.
        const QByteArray hrvDefinition = QByteArray::fromHex("4600004e0001000a84");
        // The definition comes after the file header, so its position is above 0; -1 for not found
        // fails as well. In the pattern 0x46 is the definition flag 0x40 with local number 6, 4e00
        // is 78 with the low byte first, and 0a is the field's size of ten bytes.
        const qsizetype position = bytes.indexOf(hrvDefinition);
        QVERIFY(position > 0);
        // A data message takes 11 bytes, one for its header and five times two for the values. The
        // full first group follows the definition and is skipped.
        const QByteArray secondGroup = bytes.mid(position + hrvDefinition.size() + 11, 11);
        // After header 06 come 0x02C1 = 705 and 0x02C2 = 706, low byte first. The three places
        // without an interval hold the invalid value 0xFFFF.
        QCOMPARE(secondGroup, QByteArray::fromHex("06"
                                                  "c102"
                                                  "c202"
                                                  "ffff"
                                                  "ffff"
                                                  "ffff"));
    }

    // The failure has to be found before the first byte goes out, so the device is left with no
    // partial file.
    void activityWithoutSamplesWritesNothing()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!FitFileWriter::writeFit(ActivityFile(), &buffer));
        QVERIFY(buffer.data().isEmpty());
    }

    void shortWriteIsAFailure()
    {
        ShortWriteDevice device;
        device.open(QIODevice::WriteOnly);
        QVERIFY(!FitFileWriter::writeFit(activityWithLaps({3}), &device));
    }

    void headerAndCrcAreThoseOfTheProtocol()
    {
        const QByteArray bytes = FitFileWriter::encode(activityWithLaps({2}));
        QCOMPARE(quint8(bytes.at(0)), quint8(14));
        QCOMPARE(quint8(bytes.at(1)), quint8(0x20));
        QCOMPARE(bytes.mid(2, 2), QByteArray::fromHex("5c08"));
        QCOMPARE(bytes.mid(8, 4), QByteArray(".FIT"));
        // The size is stored low byte first. The top byte is made unsigned before the shift, as a
        // value from 0x80 up would not fit a signed int.
        const quint32 dataSize =
            quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 | quint32(quint8(bytes[7])) << 24;
        // The size counts neither the 14 header bytes nor the 2 bytes of the CRC at the end.
        QCOMPARE(qsizetype(dataSize), bytes.size() - 16);
        // The CRC over everything including the CRC itself is 0.
        QCOMPARE(FitFileWriter::crc(bytes), quint16(0));
        // The header ends with a CRC of its own over its first 12 bytes, so the same rule holds
        // for these 14.
        QCOMPARE(FitFileWriter::crc(bytes.left(14)), quint16(0));
    }
};

// Runs without a graphical application, so no display is needed. The moc file has to be included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFitFileWriter)
#include "tst_fitfilewriter.moc"
