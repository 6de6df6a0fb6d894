/*
 * Checks that rides are written as TCX and read back. Writer tests build an ActivityFile from laps
 * of samples, send it through RideFileWriter to a buffer, a file or a failing device, and look at
 * the text, the schema check or the returned flag. Reader tests feed TcxRideReader with XML put
 * together by document() and trackPoint(), or with a file written just before. Many expected
 * values rest on startTime() being 2024-03-05 07:08:09 UTC, the moment document() also puts in the
 * Id. A file must be closed or committed before anything reads it by its path.
 */
#include "config/velomirasettings.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/tcxridereader.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>

using velomira::config::VelomiraSettings;
using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::GeoPosition;

using namespace velomira::test;
using velomira::model::ActivitySample;
using velomira::ride::RideFileTrack;
using velomira::ride::RideFileWriter;
using velomira::ride::TcxRideReader;

namespace {

// Takes the first write whole and refuses every later one.
class FailingAfterFirstWrite : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The counter is compared before it is raised: the first call sees 0 and reports the whole
    // length as written, and each later call sees 1 or more and returns -1, which is how a
    // QIODevice reports an error.
    qint64 writeData(const char*, qint64 length) override { return m_written++ == 0 ? length : -1; }

private:
    int m_written = 0;
};

// Writes into memory, for tests that only look at the text. The writer's result isn't passed on,
// so a test sees a failed write only through the text it misses.
QString tcxOf(const ActivityFile& activity)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RideFileWriter().writeTcx(activity, &buffer);
    return QString::fromUtf8(buffer.data());
}

// Wraps the given laps in one activity. Two tests replace the Id element by its exact text, so a
// change to it here has to be made there too; otherwise their replace() finds nothing and the old
// Id stays.
QString document(const QString& laps)
{
    return QStringLiteral("<?xml version=\"1.0\"?><TrainingCenterDatabase "
                          "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Activities>"
                          "<Activity Sport=\"Biking\"><Id>2024-03-05T07:08:09Z</Id>%1</Activity></Activities>"
                          "</TrainingCenterDatabase>")
        .arg(laps);
}

QString trackPoint(const QString& time, const QString& extra = QString())
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the time is not
    // taken for a place marker.
    return QStringLiteral("<Trackpoint><Time>%1</Time>%2</Trackpoint>").arg(time, extra);
}

// A figure with as many decimals as a FIT file keeps, without trailing zeros.
QString decimals(double value, int places)
{
    QString text = QString::number(value, 'f', places);
    // The test for a point keeps whole numbers intact: "10.00" loses its zeros, then the point,
    // and stops at "10" instead of going on to "1". "0.50" becomes "0.5".
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text;
}

// The track as QXmlStreamWriter lays it out inside a lap, for comparing the writer's own layout.
QString trackByXmlWriter(const ActivityFile& activity, const ActivityFile::Lap& lap)
{
    namespace tcx = velomira::ride::tcx;
    QString text;
    QXmlStreamWriter writer(&text);
    // Auto-formatting indents by four blanks a level. The track lies inside four elements, which
    // gives the sixteen blanks that firstTrack() looks for.
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("TrainingCenterDatabase"));
    writer.writeDefaultNamespace(tcx::kTrainingCenterNamespace);
    // Declares the xsi prefix at the root, so the type attribute further down is written as
    // xsi:type. Without it QXmlStreamWriter would make up a prefix and declare it on the spot.
    writer.writeNamespace(tcx::kSchemaInstanceNamespace, QStringLiteral("xsi"));
    for (const char* name : {"Activities", "Activity", "Lap"})
        writer.writeStartElement(QString::fromLatin1(name));
    writer.writeTextElement(QStringLiteral("TriggerMethod"), QStringLiteral("Location"));
    writer.writeStartElement(QStringLiteral("Track"));
    for (const ActivitySample& sample : lap.samples) {
        writer.writeStartElement(QStringLiteral("Trackpoint"));
        // The time text comes from RideFileWriter itself, so the comparison covers where it stands
        // and not how its digits are made.
        writer.writeTextElement(
            QStringLiteral("Time"),
            RideFileWriter().dateTimeString(activity.startTime().addMSecs(sample.time().count()), true));
        // A sample without a valid position gets no Position element at all. The figures below
        // follow the same idea: what is not finite is left out, not written as 0.
        if (sample.geoPosition().isValid()) {
            writer.writeStartElement(QStringLiteral("Position"));
            writer.writeTextElement(QStringLiteral("LatitudeDegrees"),
                                    QString::number(sample.geoPosition().coordinate().latitude(), 'f', 6));
            writer.writeTextElement(QStringLiteral("LongitudeDegrees"),
                                    QString::number(sample.geoPosition().coordinate().longitude(), 'f', 6));
            writer.writeEndElement();
        }
        if (std::isfinite(sample.altitude()))
            writer.writeTextElement(QStringLiteral("AltitudeMeters"), decimals(sample.altitude(), 2));
        if (std::isfinite(sample.distance()))
            writer.writeTextElement(QStringLiteral("DistanceMeters"), decimals(sample.distance(), 2));
        // A heart rate of 0 counts as no reading and leaves the element out. Higher values stop at
        // 255, so 301 is written as 255.
        if (sample.heartRate() > 0) {
            writer.writeStartElement(QStringLiteral("HeartRateBpm"));
            writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("type"),
                                  QStringLiteral("HeartRateInBeatsPerMinute_t"));
            writer.writeTextElement(QStringLiteral("Value"), QString::number(std::min(sample.heartRate(), 255)));
            writer.writeEndElement();
        }
        // Cadence is written for each sample, held between 0 and 254: 300 becomes 254 and -2
        // becomes 0.
        writer.writeTextElement(QStringLiteral("Cadence"), QString::number(std::clamp(sample.cadence(), 0, 254)));
        writer.writeStartElement(QStringLiteral("Extensions"));
        writer.writeStartElement(QStringLiteral("TPX"));
        // Written after TPX has been opened, so the xmlns lands on TPX and covers Speed and Watts.
        // One line earlier it would land on Extensions and the bytes would differ.
        writer.writeDefaultNamespace(tcx::kActivityExtensionNamespace);
        if (std::isfinite(sample.speed()))
            writer.writeTextElement(QStringLiteral("Speed"), decimals(sample.speed(), 3));
        // Written as it is. The samples compared this way stay within the range of the element;
        // valuesAreWrittenInsideTheSchemaRanges covers the limits.
        writer.writeTextElement(QStringLiteral("Watts"), QString::number(sample.power()));
        writer.writeEndElement();
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement(); // Track
    writer.writeEndElement(); // Lap
    // Closes the elements that are still open: Activity, Activities and the root.
    writer.writeEndDocument();
    return text;
}

// From the first "<Track>" to the "</Lap>" after it.
QString firstTrack(const QString& text)
{
    // The search includes the line break and the sixteen blanks before the tag, so the indentation
    // of the first line is compared too. The cut ends before "</Lap>" and so takes in the
    // indentation of that line. If either end isn't found the result is empty, which the caller
    // has to rule out before comparing.
    const qsizetype start = text.indexOf(QStringLiteral("\n                <Track>"));
    const qsizetype end = text.indexOf(QStringLiteral("</Lap>"), start);
    return start < 0 || end < 0 ? QString() : text.mid(start, end - start);
}

} // namespace

class TestTcx : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_environment;

private slots:
    // Qt Test takes the rows from the function with the _data ending and runs the test of the same
    // name once for each.
    void filePathIsMadeFromNameAndUtcStart_data()
    {
        QTest::addColumn<QString>("rideName");
        QTest::addColumn<QString>("fileName");
        // Blanks at both ends disappear, and a run of blanks inside the name becomes a single
        // underscore.
        QTest::newRow("blanks") << "  Col  de la  Croix "
                                << "Velomira-Col_de_la_Croix-2024_03_05_07_08_09.tcx";
        // Both kinds of slash become underscores while the dots stay, so ".." is only part of a
        // file name and no longer a step up.
        QTest::newRow("separators stay inside the folder") << "../up/and\\away"
                                                           << "Velomira-.._up_and_away-2024_03_05_07_08_09.tcx";
        QTest::newRow("control and reserved characters") << "a\x01"
                                                            "b:c*d?e\"f<g>h|i\u200Ej"
                                                         << "Velomira-a_b_c_d_e_f_g_h_i_j-2024_03_05_07_08_09.tcx";
        // Only the ride name is cut, to 60 characters; the prefix and the time follow in full.
        QTest::newRow("long names are cut") << QString(70, QLatin1Char('n'))
                                            << "Velomira-" + QString(60, QLatin1Char('n')) + "-2024_03_05_07_08_09.tcx";
        // The cyclist lies outside the 16-bit range and takes two QChars, numbers 60 and 61 of the
        // name. A plain cut at 60 would keep the first half alone, so the whole character goes and
        // 59 are left.
        QTest::newRow("no half character at the cut")
            << QString(59, QLatin1Char('n')) + QString::fromUcs4(U"\U0001F6B4")
            << "Velomira-" + QString(59, QLatin1Char('n')) + "-2024_03_05_07_08_09.tcx";
    }

    void filePathIsMadeFromNameAndUtcStart()
    {
        QFETCH(QString, rideName);
        QFETCH(QString, fileName);
        const QString folder = m_environment.filePath("rides/nested");
        // The folder reaches the writer through the settings and not as an argument, so it has to
        // be set before determineFilePath is called.
        VelomiraSettings().setTcxFolder(folder);
        const QString path = RideFileWriter().determineFilePath(rideName, startTime());
        QCOMPARE(QFileInfo(path).fileName(), fileName);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        // The test never creates the folder itself, yet it must exist once a path in it has been
        // asked for.
        QVERIFY(QDir(folder).exists());
    }

    void documentCarriesTimesDurationsAndTriggers()
    {
        ActivityFile::Lap first;
        first.triggerMethod = ActivityFile::Lap::MANUAL;
        // 3725450 ms is 1 h 2 min 5.45 s and must appear as 3725.450 seconds. The distance has
        // eight digits, which QString::number with its default settings would turn into
        // 1.23457e+06.
        first.samples = {rideSample(0, 0, false), ActivitySample::builder(std::chrono::milliseconds(3725450))
                                                      .distance(1234567.8)
                                                      .heartRate(150)
                                                      .cadence(88)
                                                      .build()};
        // A lap without samples is not written: three laps go in and two Lap elements come out.
        ActivityFile::Lap empty;
        ActivityFile::Lap last;
        // This lap sets no trigger, so it is written with the default, Location. The first lap is
        // Manual, and comparing the two places in the text shows that the laps keep their order.
        last.samples = {rideSample(4000)};
        const ActivityFile activity =
            ActivityFile("r", "c", startTime(), true).toBuilder().laps({first, empty, last}).build();
        const QString xml = tcxOf(activity);

        QVERIFY(xml.contains("<Id>2024-03-05T07:08:09Z</Id>"));
        QVERIFY(xml.contains("<Time>2024-03-05T07:08:09.000Z</Time>"));
        QVERIFY(xml.contains("<TotalTimeSeconds>3725.450</TotalTimeSeconds>"));
        QVERIFY(xml.contains("<DistanceMeters>1234567.8</DistanceMeters>"));
        QCOMPARE(xml.count("<Lap "), 2);
        QVERIFY(xml.indexOf("<TriggerMethod>Manual</TriggerMethod>")
                < xml.indexOf("<TriggerMethod>Location</TriggerMethod>"));
        // section() counts the text before the first separator as number 0, so number 1 is the
        // first track point and number 2 the second. The laps are counted the same way.
        QVERIFY(!xml.section("<Trackpoint>", 1, 1).contains("<Position>")); // the first sample has none
        QVERIFY(xml.section("<Lap ", 2, 2).contains("<LatitudeDegrees>45.400000</LatitudeDegrees>"));
        // Heart rate before cadence, as the schema orders them.
        const QString second = xml.section("<Trackpoint>", 2, 2);
        QVERIFY(second.indexOf("<HeartRateBpm") < second.indexOf("<Cadence>"));
        QVERIFY(xml.contains("<ProductID>42</ProductID>"));
    }

    void lapDurationIsNeverNegative_data()
    {
        QTest::addColumn<qint64>("firstMs");
        QTest::addColumn<qint64>("lastMs");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("forwards") << qint64(500) << qint64(4000) << "3.500";
        // The last sample lies 3.5 s before the first. The difference of -3500 ms is held at 0,
        // where the other row gives 3500 ms as 3.500.
        QTest::newRow("backwards") << qint64(4000) << qint64(500) << "0.000";
    }

    void lapDurationIsNeverNegative()
    {
        QFETCH(qint64, firstMs);
        QFETCH(qint64, lastMs);
        QFETCH(QString, seconds);
        ActivityFile::Lap lap;
        lap.samples = {ActivitySample::builder(std::chrono::milliseconds(firstMs)).build(),
                       ActivitySample::builder(std::chrono::milliseconds(lastMs)).build()};
        const QString xml = tcxOf(ActivityFile("r", "c", startTime(), true).toBuilder().laps({lap}).build());
        QVERIFY2(xml.contains("<TotalTimeSeconds>" + seconds + "</TotalTimeSeconds>"), qPrintable(xml));
    }

    void documentFollowsTheSchema()
    {
        ActivityFile activity = activityWithLaps({30, 20});
        // A sample without heart rate and with an out-of-range cadence.
        ActivityFile::Lap odd;
        odd.samples = {ActivitySample::builder(std::chrono::milliseconds(60000)).cadence(300).distance(600).build(),
                       ActivitySample::builder(std::chrono::milliseconds(61000))
                           .power(70000)
                           .geoPosition(GeoPosition(0, -1, QGeoCoordinate(-16.8, 180.0)))
                           .build()};
        // The laps are copied, extended and put into a new activity through the builder.
        std::vector<ActivityFile::Lap> laps = activity.laps();
        laps.push_back(odd);
        activity = activity.toBuilder().laps(laps).build();
        const QString path = m_environment.filePath("schema.tcx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(RideFileWriter().writeTcx(activity, &file));
        // QFile buffers what is written. Closing it brings the last bytes to disk before the
        // schema check opens the same path.
        file.close();
        const SchemaCheckResult result = validateTcx(path);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    // Tracks are laid out by hand for speed; their bytes must stay those of the XML writer.
    void trackIsLaidOutAsTheXmlWriterDoes()
    {
        ActivityFile::Lap lap;
        // The first sample fills the fields with values that need rounding or a limit: the speed
        // becomes 8.123, the latitude -45.123457, the cadence 254 and the heart rate 255. The
        // second covers what is left out or held at the bottom: no position, a speed that is not a
        // number and a cadence of -2. Its distance of 12345678.9 must come out in plain digits.
        lap.samples = {ActivitySample::builder(std::chrono::milliseconds(0))
                           .distance(0.5)
                           .altitude(-3.25)
                           .speed(8.123456789)
                           .power(250)
                           .cadence(300)
                           .heartRate(301)
                           .geoPosition(GeoPosition(0, 90, QGeoCoordinate(-45.1234567, 170.5)))
                           .build(),
                       ActivitySample::builder(std::chrono::milliseconds(1500))
                           .distance(12345678.9)
                           .speed(std::numeric_limits<double>::quiet_NaN())
                           .cadence(-2)
                           .build()};
        const ActivityFile activity = ActivityFile("Ride", "Course", startTime(), true).toBuilder().laps({lap}).build();
        const QString expected = firstTrack(trackByXmlWriter(activity, lap));
        // firstTrack() gives an empty string when it finds nothing, and two empty strings would
        // compare as equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(firstTrack(tcxOf(activity)), expected);
    }

    void writerReportsAFailingDevice()
    {
        QBuffer buffer;
        // A buffer open only for reading refuses each write, so here the very first one fails.
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(!RideFileWriter().writeTcx(activityWithLaps({3}), &buffer));
    }

    void longRideGoesThroughASaveFileAndReadsBack()
    {
        // An hour is many chunks of the writer; the device that fails after the first one is a full disk.
        const ActivityFile written = activityWithLaps({1800, 1800});
        const QString path = m_environment.filePath("hour.tcx");
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(RideFileWriter().writeTcx(written, &file));
        // QSaveFile writes to a temporary file and puts it at the path only on commit, so reading
        // back has to come after this line.
        QVERIFY(file.commit());
        const RideFileTrack track = TcxRideReader().readRideFromTcx(path, 0);
        QCOMPARE(track.samples.size(), std::size_t(3600));
        QCOMPARE(track.samples.back().time(), std::chrono::milliseconds(3599000));
        QCOMPARE(track.samples.back().distance(), 35990.0);

        // Accepting the first write moves the failure into the middle of the document. The writer
        // reports false only if it also looks at the results of later writes.
        FailingAfterFirstWrite full;
        full.open(QIODevice::WriteOnly);
        QVERIFY(!RideFileWriter().writeTcx(written, &full));
    }

    void pointsWithOnlyATimeStayWhereTheRiderWas()
    {
        // The two middle points have nothing but a time. They take over distance and altitude from
        // the point before them: 100 m and 50 m.
        const QString laps = "<Lap>"
                             + trackPoint("2024-03-05T07:08:09Z",
                                          "<AltitudeMeters>50</AltitudeMeters><DistanceMeters>100</DistanceMeters>")
                             + trackPoint("2024-03-05T07:08:10Z") + trackPoint("2024-03-05T07:08:11Z")
                             + trackPoint("2024-03-05T07:08:12Z",
                                          "<AltitudeMeters>51</AltitudeMeters><DistanceMeters>120</DistanceMeters>")
                             + "</Lap>";
        // The start distance is added for distanceOnTrack() alone: distance() stays at 100 and
        // distanceOnTrack() gives 1000 + 100 = 1100.
        const ActivityFile activity = TcxRideReader().parseXml(document(laps), 1000.0);
        const std::vector<ActivitySample> samples = activity.samples();
        QCOMPARE(samples.size(), std::size_t(4));
        QCOMPARE(samples[1].distance(), 100.0);
        QCOMPARE(samples[2].distanceOnTrack(), 1100.0);
        QCOMPARE(samples[2].altitude(), 50.0);
        // From 50 m to 51 m is a gain of 1. Had the missing altitudes been read as 0, there would
        // be a loss of 50 m and a gain of 51 m.
        QCOMPARE(activity.elevationGain(), 1.0);
        QCOMPARE(activity.elevationLoss(), 0.0);
    }

    // A point's altitude, or none ("-"); "|" starts a new lap.
    void pointsWithoutAnAltitude_data()
    {
        QTest::addColumn<QStringList>("altitudes");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("gain");
        // Points before the first known altitude take that altitude. With 0 in its place the
        // minimum would be 0 and the gain 610 instead of 10.
        QTest::newRow("none before the first") << QStringList{"-", "600", "610"} << 600.0 << 10.0;
        QTest::newRow("none between two") << QStringList{"600", "-", "610"} << 600.0 << 10.0;
        // Filling goes across laps: both points of the first lap have no altitude and get the 600
        // that first appears in the second lap.
        QTest::newRow("a lap before the first") << QStringList{"-", "-", "|", "-", "600", "-", "610"} << 600.0 << 10.0;
        QTest::newRow("none at all: flat at 0") << QStringList{"-", "-", "-"} << 0.0 << 0.0;
    }

    void pointsWithoutAnAltitude()
    {
        QFETCH(QStringList, altitudes);
        QFETCH(double, minimum);
        QFETCH(double, gain);
        QString laps = "<Lap>";
        // Counts only points, as a "|" is skipped before it is raised. It spaces the points one
        // second apart and at the end is the number of samples expected.
        int second = 0;
        for (const QString& altitude : altitudes) {
            if (altitude == "|") {
                laps += "</Lap><Lap>";
                continue;
            }
            const QString time =
                QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC).addSecs(second++).toString(Qt::ISODate);
            laps += trackPoint(time, altitude == "-" ? QString() : "<AltitudeMeters>" + altitude + "</AltitudeMeters>");
        }
        laps += "</Lap>";
        const ActivityFile activity = TcxRideReader().parseXml(document(laps), 0);
        const std::vector<ActivitySample> samples = activity.samples();
        QCOMPARE(int(samples.size()), second);
        // The lowest altitude over all laps shows at once if a point was left at 0.
        const auto lowest = std::min_element(samples.begin(), samples.end(),
                                             [](const auto& a, const auto& b) { return a.altitude() < b.altitude(); });
        QCOMPARE(lowest->altitude(), minimum);
        QCOMPARE(activity.elevationGain(), gain);
        QCOMPARE(activity.elevationLoss(), 0.0);
    }

    void valuesAreWrittenInsideTheSchemaRanges_data()
    {
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("longitudeText");
        QTest::addColumn<QString>("wattsText");
        // 180 and -180 degrees are the same meridian, and it is written in its negative form.
        QTest::newRow("antimeridian") << 180.0 << 250 << "-180.000000"
                                      << "250";
        // Six decimals turn 179.9999996 into 180.000000, so the change to -180 has to look at the
        // rounded value and not at the one stored. The next row has exactly six decimals and must
        // stay as it is.
        QTest::newRow("rounds to the antimeridian") << 179.9999996 << 250 << "-180.000000"
                                                    << "250";
        QTest::newRow("just west of it") << 179.999999 << 250 << "179.999999"
                                         << "250";
        QTest::newRow("west end") << -180.0 << 250 << "-180.000000"
                                  << "250";
        // Watts are held between 0 and 65535, the largest unsigned 16-bit number. The next row
        // covers the lower end.
        QTest::newRow("watts above 16 bits") << 6.0 << 70000 << "6.000000"
                                             << "65535";
        QTest::newRow("negative watts") << 6.0 << -5 << "6.000000"
                                        << "0";
    }

    void valuesAreWrittenInsideTheSchemaRanges()
    {
        QFETCH(double, longitude);
        QFETCH(int, power);
        QFETCH(QString, longitudeText);
        QFETCH(QString, wattsText);
        ActivityFile::Lap lap;
        lap.samples = {ActivitySample::builder(std::chrono::milliseconds(0))
                           .power(power)
                           .geoPosition(GeoPosition(0, -1, QGeoCoordinate(10.0, longitude)))
                           .build()};
        const QString xml = tcxOf(ActivityFile("Ride", "Course", startTime(), true).toBuilder().laps({lap}).build());
        QVERIFY2(xml.contains("<LongitudeDegrees>" + longitudeText + "</LongitudeDegrees>"), qPrintable(xml));
        QVERIFY(xml.contains("<Watts>" + wattsText + "</Watts>"));
    }

    // Figures a damaged ride brings along: one that is not a number is left
    // out, one beyond any ride is held at what the FIT file can hold too, and
    // a distance keeps its centimetres. The file follows the schema and reads
    // back as written.
    void damagedFiguresAreLeftOutOrHeld_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("altitude");
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<QString>("written");
        QTest::addColumn<double>("readSpeed");
        QTest::addColumn<double>("readDistance");
        QTest::addColumn<qint64>("readTimeMs");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const qint64 longest = ActivitySample::kLongestRideTime.count();
        // The speed element is missing from the file, and the reader then gives 0.
        QTest::newRow("speed not a number") << nan << 10.0 << 100.0 << qint64(1000)
                                            << "<DistanceMeters>10</DistanceMeters>" << 0.0 << 10.0 << qint64(1000);
        QTest::newRow("speed of 1e300") << 1e300 << 10.0 << 100.0 << qint64(1000) << "<Speed>65.534</Speed>" << 65.534
                                        << 10.0 << qint64(1000);
        // Six significant digits would make 299996 of this distance and lose the centimetres.
        QTest::newRow("distance at 300 km")
            << 8.25 << 299995.61 << 100.0 << qint64(1000) << "<DistanceMeters>299995.61</DistanceMeters>" << 8.25
            << 299995.61 << qint64(1000);
        // The first sample sets no distance, so there is no earlier figure to carry on and the
        // point reads back as 0.
        QTest::newRow("distance not a number")
            << 8.25 << nan << 100.0 << qint64(1000) << "<Speed>8.25</Speed>" << 8.25 << 0.0 << qint64(1000);
        // The limit is 4294967295 hundredths, the largest unsigned 32-bit number.
        QTest::newRow("distance of 1e300")
            << 8.25 << 1e300 << 100.0 << qint64(1000) << "<DistanceMeters>42949672.95</DistanceMeters>" << 8.25
            << 42949672.95 << qint64(1000);
        QTest::newRow("altitude not a number")
            << 8.25 << 10.0 << nan << qint64(1000) << "<Speed>8.25</Speed>" << 8.25 << 10.0 << qint64(1000);
        // Half of the largest value leaves room to add the start time without overflow. The
        // expected text appends ".000" to a whole division by 1000, so this row needs
        // kLongestRideTime to be in full seconds.
        QTest::newRow("a leap far ahead")
            << 8.25 << 10.0 << 100.0 << std::numeric_limits<qint64>::max() / 2
            << QString("<TotalTimeSeconds>%1.000</TotalTimeSeconds>").arg(longest / 1000) << 8.25 << 10.0 << longest;
    }

    void damagedFiguresAreLeftOutOrHeld()
    {
        QFETCH(double, speed);
        QFETCH(double, distance);
        QFETCH(double, altitude);
        QFETCH(qint64, timeMs);
        QFETCH(QString, written);
        QFETCH(double, readSpeed);
        QFETCH(double, readDistance);
        QFETCH(qint64, readTimeMs);
        ActivityFile::Lap lap;
        lap.samples = {
            ActivitySample::builder(std::chrono::milliseconds(0)).speed(5).altitude(100).build(),
            ActivitySample::builder(std::chrono::milliseconds(timeMs))
                .speed(speed)
                .distance(distance)
                .altitude(altitude)
                .build(),
        };
        const ActivityFile activity = ActivityFile("Ride", "Course", startTime(), true).toBuilder().laps({lap}).build();
        const QString path = m_environment.filePath("damaged.tcx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(RideFileWriter().writeTcx(activity, &file));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY2(xml.contains(written), qPrintable(xml));
        // Looks only at text between a ">" and the next "<", so element and attribute names that
        // contain such letters don't count. "e\+" catches numbers written with an exponent.
        QVERIFY2(!xml.contains(QRegularExpression(">[^<]*(nan|inf|e\\+)[^<]*<")), qPrintable(xml));
        const SchemaCheckResult result = validateTcx(path);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));

        const ActivityFile read =
            TcxRideReader().readActivityFromTcx(ActivitySummary::builder().rideFilePath(path).build());
        const std::vector<ActivitySample> back = read.samples();
        QCOMPARE(back.size(), std::size_t(2));
        QCOMPARE(back[1].speed(), readSpeed);
        QCOMPARE(back[1].distance(), readDistance);
        QCOMPARE(back[1].time().count(), readTimeMs);
        // Holds for each row: the altitude is either written as 100 or left out and taken from the
        // point before.
        QCOMPARE(back[1].altitude(), 100.0);
        QCOMPARE(read.startTime(), startTime());
    }

    void readsBackWhatTheWriterWrote()
    {
        ActivityFile written = activityWithLaps({4, 3}, 0.0);
        std::vector<ActivityFile::Lap> laps = written.laps();
        // The two laps now have different triggers, so a reader that gave all laps the same one
        // would fail below.
        laps[1].triggerMethod = ActivityFile::Lap::MANUAL;
        written = written.toBuilder().laps(laps).build();
        const QString path = m_environment.filePath("roundtrip.tcx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(RideFileWriter().writeTcx(written, &file));
        file.close();

        // The reader takes the ride name and the start distance from the summary and not from the
        // file.
        const ActivitySummary summary =
            ActivitySummary::builder().rideFilePath(path).startDistance(100).rlvName("R").courseName("C").build();
        const ActivityFile read = TcxRideReader().readActivityFromTcx(summary);
        QCOMPARE(read.startTime(), written.startTime());
        QCOMPARE(read.rideName(), QString("R"));
        QCOMPARE(read.nrOfLaps(), 2);
        QCOMPARE(read.lap(0).triggerMethod, ActivityFile::Lap::LOCATION);
        QCOMPARE(read.lap(1).triggerMethod, ActivityFile::Lap::MANUAL);
        const std::vector<velomira::model::ActivitySample> in = written.samples();
        const std::vector<velomira::model::ActivitySample> out = read.samples();
        QCOMPARE(out.size(), in.size());
        // The sizes were compared just before, so the index is valid in both lists.
        for (std::size_t i = 0; i < in.size(); ++i) {
            QCOMPARE(out[i].time(), in[i].time());
            QCOMPARE(out[i].power(), in[i].power());
            QCOMPARE(out[i].cadence(), in[i].cadence());
            QCOMPARE(out[i].heartRate(), in[i].heartRate());
            QCOMPARE(out[i].speed(), in[i].speed());
            // The file holds distances from the start of the ride; the 100 m from the summary come
            // on top when it is read.
            QCOMPARE(out[i].distanceOnTrack(), 100.0 + in[i].distance());
            QCOMPARE(out[i].type(), ActivitySample::RIDE);
        }

        // The second way to read a file, without a summary, has to find the same number of points.
        const RideFileTrack track = TcxRideReader().readRideFromTcx(path, 0);
        QCOMPARE(track.samples.size(), in.size());
    }

    void trackPointTimes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<qint64>("rideTimeMs");
        QTest::newRow("with and without milliseconds") << "2024-03-05T07:08:09.000Z"
                                                       << "2024-03-05T07:08:10Z" << qint64(1000);
        // 09:08:19 at +02:00 is 07:08:19 UTC, ten seconds after the first point.
        QTest::newRow("offsets are converted to UTC") << "2024-03-05T07:08:09Z"
                                                      << "2024-03-05T09:08:19+02:00" << qint64(10000);
        // A negative offset is added back: 02:08:12 at -05:00 is 07:08:12 UTC, three seconds after
        // the first point.
        QTest::newRow("negative offset") << "2024-03-05T07:08:09Z"
                                         << "2024-03-05T02:08:12-05:00" << qint64(3000);
        // Fractions may have any number of digits: .1234567 counts as 123 ms and .5 as 500 ms, not
        // 5. The difference is 1500 - 123 = 1377.
        QTest::newRow("long fractions") << "2024-03-05T07:08:09.1234567Z"
                                        << "2024-03-05T07:08:10.5Z" << qint64(1377);
        // A time without a zone must not be read in the local zone of the machine, or the result
        // would depend on where the test runs.
        QTest::newRow("no zone is UTC") << "2024-03-05T07:08:09"
                                        << "2024-03-05T07:08:11Z" << qint64(2000);
    }

    void trackPointTimes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(qint64, rideTimeMs);
        const ActivityFile activity =
            TcxRideReader().parseXml(document("<Lap>" + trackPoint(first) + trackPoint(second) + "</Lap>"), 0);
        const std::vector<velomira::model::ActivitySample> samples = activity.samples();
        QCOMPARE(samples.size(), std::size_t(2));
        QCOMPARE(samples[1].time().count(), rideTimeMs);
    }

    void textsThatAreNoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("month 13") << "2024-13-05T07:08:09Z";
        // 2024 is a leap year, but its February ends on the 29th.
        QTest::newRow("30 February") << "2024-02-30T07:08:09Z";
        // The hours of an offset need two digits.
        QTest::newRow("short offset") << "2024-03-05T07:08:09+2:00";
        QTest::newRow("empty fraction") << "2024-03-05T07:08:09.Z";
        QTest::newRow("trailing text") << "2024-03-05T07:08:09Z tomorrow";
        QTest::newRow("date only") << "2024-03-05";
    }

    void textsThatAreNoDateTime()
    {
        QFETCH(QString, text);
        QVERIFY(!velomira::ride::parseXsdDateTime(text).isValid());
    }

    void idTimeWithOffsetIsUtc()
    {
        // 09:08:09.250 at +02:00 is 07:08:09.250 UTC. That is before the only point, at 07:08:10,
        // so the Id is kept as the start.
        const QString xml = document("<Lap>" + trackPoint("2024-03-05T07:08:10Z") + "</Lap>")
                                .replace("<Id>2024-03-05T07:08:09Z</Id>", "<Id>2024-03-05T09:08:09.250+02:00</Id>");
        const ActivityFile activity = TcxRideReader().parseXml(xml, 0);
        QCOMPARE(activity.startTime(), startTime().addMSecs(250));
        // Comparing two QDateTime values looks at the moment and not at the zone, so the zone
        // needs a check of its own.
        QCOMPARE(activity.startTime().timeSpec(), Qt::UTC);
    }

    // Some writers fill the Id with the moment of export, hours or days after the ride: an Id later
    // than the recording's start (the first lap's start, or the first point when that is earlier
    // or the lap names none) dates the ride by the recording. One at or before it, as this
    // program writes it, is the start.
    void idLaterThanTheRecordingIsItsExport_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("lapStart"); // empty: the lap names no StartTime
        QTest::addColumn<QString>("start");
        // 1465123518 and 1466714916: the first lap's start and an Id 18 days later.
        QTest::newRow("Id 18 days after the first lap") << "2016-06-23T20:48:36Z"
                                                        << "2016-06-05T10:45:18Z"
                                                        << "2016-06-05T10:45:18Z";
        // 13:45:18 at +02:00 is 11:45:18 UTC. The Id has to be converted before it is compared
        // with the lap's start.
        QTest::newRow("Id an hour after, in another zone") << "2016-06-05T13:45:18+02:00"
                                                           << "2016-06-05T10:45:18Z"
                                                           << "2016-06-05T10:45:18Z";
        QTest::newRow("Id at the first lap's start") << "2016-06-05T10:45:18Z"
                                                     << "2016-06-05T10:45:18Z"
                                                     << "2016-06-05T10:45:18Z";
        // The Id is 600 ms earlier than the lap and stays the start, with its fraction.
        QTest::newRow("Id before the first lap") << "2016-06-05T10:45:17.400Z"
                                                 << "2016-06-05T10:45:18Z"
                                                 << "2016-06-05T10:45:17.400Z";
        // With no StartTime to go by, the first point at 10:45:20 dates the ride.
        QTest::newRow("Id after a lap without a start") << "2016-06-05T18:21:00Z"
                                                        << ""
                                                        << "2016-06-05T10:45:20Z";
        // The lap claims to start ten seconds after its own first point, so the point wins.
        QTest::newRow("first point before its lap's start") << "2016-06-05T18:21:00Z"
                                                            << "2016-06-05T10:45:30Z"
                                                            << "2016-06-05T10:45:20Z";
        QTest::newRow("no Id") << ""
                               << "2016-06-05T10:45:18Z"
                               << "2016-06-05T10:45:18Z";
    }

    void idLaterThanTheRecordingIsItsExport()
    {
        QFETCH(QString, id);
        QFETCH(QString, lapStart);
        QFETCH(QString, start);
        // The second lap names 09:00:00, earlier than everything else. No row expects it, which
        // shows that only the first lap's start counts.
        const QString lap =
            (lapStart.isEmpty() ? QStringLiteral("<Lap>") : QStringLiteral("<Lap StartTime=\"%1\">").arg(lapStart))
            + trackPoint("2016-06-05T10:45:20Z") + trackPoint("2016-06-05T10:45:21Z") + "</Lap>"
            + "<Lap StartTime=\"2016-06-05T09:00:00Z\">" + trackPoint("2016-06-05T10:46:00Z") + "</Lap>";
        // An empty id removes the whole Id element instead of leaving an empty one.
        const QString xml =
            document(lap).replace("<Id>2024-03-05T07:08:09Z</Id>", id.isEmpty() ? QString() : "<Id>" + id + "</Id>");
        const ActivityFile activity = TcxRideReader().parseXml(xml, 0);
        QCOMPARE(activity.startTime(), velomira::ride::parseXsdDateTime(start));
        // The track keeps its times from its first point.
        QCOMPARE(activity.samples().size(), std::size_t(3));
        // From the first point at 10:45:20 to 10:46:00 is 40 s. It stays 40 s where the ride is
        // dated by the lap's start at 10:45:18, so the start time and the times of the samples
        // have different origins.
        QCOMPARE(activity.samples().back().time().count(), qint64(40000));

        // A competitor's track, read from a file, is dated the same.
        const QString path = m_environment.filePath("exported.tcx");
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        QVERIFY(file.commit());
        QCOMPARE(TcxRideReader().readRideFromTcx(path, 0).startTime, velomira::ride::parseXsdDateTime(start));
    }

    void namesAndDuplicatesInTheTrack()
    {
        // Trackpoint is accepted in lower case and the trigger in capitals, but a lower-case time
        // element is not read. The second lap has a duration and no points, so it gives no lap.
        const QString laps =
            "<Lap><TriggerMethod>MANUAL</TriggerMethod>"
            "<trackpoint><Time>2024-03-05T07:08:09Z</Time><Cadence>80</Cadence></trackpoint>"
            "<Trackpoint><time>2024-03-05T07:08:10Z</time><Cadence>81</Cadence></Trackpoint>" // its time is skipped
            + trackPoint("2024-03-05T07:08:11Z", "<Cadence>82</Cadence>")
            + trackPoint("2024-03-05T07:08:11Z", "<Cadence>83</Cadence>")
            + trackPoint("2024-03-05T07:08:12Z", "<Position><LatitudeDegrees>45.5</LatitudeDegrees></Position>")
            + "</Lap><Lap><TotalTimeSeconds>3</TotalTimeSeconds><TriggerMethod>Distance</TriggerMethod></Lap>";
        const ActivityFile activity = TcxRideReader().parseXml(document(laps), 0);
        QCOMPARE(activity.nrOfLaps(), 1);
        QCOMPARE(activity.lap(0).triggerMethod, ActivityFile::Lap::MANUAL);
        const std::vector<velomira::model::ActivitySample> samples = activity.samples();
        // The lower-case time left its point at ride time 0, so it was dropped; so was the repeated second.
        QCOMPARE(samples.size(), std::size_t(3));
        QCOMPARE(samples[0].cadence(), 80);
        // Two points share 07:08:11. The first, with cadence 82, is kept and the one with 83 is
        // dropped.
        QCOMPARE(samples[1].cadence(), 82);
        QCOMPARE(samples[2].geoPosition().coordinate().latitude(), 45.5);
        // A position with only a latitude is still used; the missing longitude reads as 0.
        QCOMPARE(samples[2].geoPosition().coordinate().longitude(), 0.0);
    }

    void documentWithoutDataGivesNoLaps()
    {
        // Has to be announced before the call that logs it. The test also fails if the message
        // never comes, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, "Activity file for activity 2024-03-05T07:08:09Z does not contain any data");
        const ActivityFile activity =
            TcxRideReader().parseXml(document("<Lap><TotalTimeSeconds>3</TotalTimeSeconds></Lap>"), 0);
        QCOMPARE(activity.nrOfLaps(), 0);

        QTest::ignoreMessage(QtWarningMsg, "Could not find Activity in xml file.");
        // A document without an activity gives an empty result after the warning.
        QCOMPARE(TcxRideReader().parseXml("<TrainingCenterDatabase/>", 0).samples().size(), std::size_t(0));
    }

    void phasesNeedValidPositionsStandingStill()
    {
        // A rider standing still: the same position and a distance of 0 at each second.
        auto still = [](int second) {
            return trackPoint(QDateTime(QDate(2024, 3, 5), QTime(7, 8, second), Qt::UTC).toString(Qt::ISODate),
                              "<Position><LatitudeDegrees>45</LatitudeDegrees><LongitudeDegrees>6</LongitudeDegrees>"
                              "</Position><DistanceMeters>0</DistanceMeters>");
        };
        // A moving rider without positions: the distance is ten times the second, so blind(2) is
        // at 20 m.
        auto blind = [](int second) {
            return trackPoint(QDateTime(QDate(2024, 3, 5), QTime(7, 8, second), Qt::UTC).toString(Qt::ISODate),
                              QStringLiteral("<DistanceMeters>%1</DistanceMeters>").arg(second * 10));
        };
        const ActivityFile withPositions = TcxRideReader().parseXml(
            document("<Lap>" + still(0) + still(1) + "</Lap><Lap>" + blind(2) + blind(3) + "</Lap>"), 0);
        // The first lap has valid positions and covers no distance, which makes it the warm-up;
        // the lap that moves is the ride.
        QCOMPARE(withPositions.lap(0).samples.front().type(), ActivitySample::WARM_UP);
        QCOMPARE(withPositions.lap(1).samples.front().type(), ActivitySample::RIDE);

        // Without any position in the file no phases are told apart, and all samples count as
        // ride.
        const ActivityFile withoutPositions = TcxRideReader().parseXml(
            document("<Lap>" + blind(0) + blind(1) + "</Lap><Lap>" + blind(2) + blind(3) + "</Lap>"), 0);
        for (const ActivitySample& sample : withoutPositions.samples())
            QCOMPARE(sample.type(), ActivitySample::RIDE);
    }

    void missingFileGivesNoSamples()
    {
        const QString path = m_environment.filePath("missing.tcx");
        // The whole message is compared, with the path in brackets, so the path has to be the very
        // string given to the reader.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("TCX file [%1] does not exist.").arg(path)));
        const RideFileTrack track = TcxRideReader().readRideFromTcx(path, 0);
        QVERIFY(track.samples.empty());
        // An invalid start time tells the caller that nothing was read, beside the empty list of
        // samples.
        QVERIFY(!track.startTime.isValid());
    }
};

QTEST_GUILESS_MAIN(TestTcx)
#include "tst_tcx.moc"
