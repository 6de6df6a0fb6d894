/*
 * Checks the map that workoutRow() builds from a workout and the changes applyLibraryEntry() then
 * makes to it in place from a JSON object. One test covers the power profile, one the row's values
 * without a library entry, and one which members of an entry may replace them. The tests share no
 * state: a data row brings its input and the values expected in the map. The rows with broken
 * input matter most, as they fix what is ignored and what is turned into zero.
 */
#include "ridudegui/controls/workoutrows.h"

#include <QJsonDocument>
#include <QTest>

using velomira::model::Interval;
using velomira::model::Workout;

// Lets the vector travel through a test data column and QFETCH. It has to stand outside any
// namespace and before the first use of the column.
Q_DECLARE_METATYPE(std::vector<Interval>)

namespace {

// Targets in absolute watts, so the FTP of a data row has no bearing on the points expected from
// it.
Interval steady(int seconds, double watts)
{
    return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), watts, Interval::ABSOLUTE, 0, {});
}

// Writes the profile as "seconds:watts" pairs, such as "0:200,600:200" for ten minutes at 200 W. A
// row without samples gives an empty text.
QString pointsOf(const QVariantMap& row)
{
    QStringList points;
    for (const QVariant& sample : row.value("samples").toList())
        points << QString("%1:%2").arg(sample.toMap().value("t").toLongLong()).arg(sample.toMap().value("p").toInt());
    return points.join(',');
}

// The base for the library entries. Where an entry leaves a value alone, the row must still show
// this workout's "Own words" and 3600 s.
Workout oneHour()
{
    return Workout::createLocalWorkout("Over-unders", "Own words", "Ann", {"Threshold"}, {steady(3600, 200)}, {});
}

} // namespace

class TestWorkoutRows : public QObject
{
    Q_OBJECT

private slots:
    void powerProfile_data()
    {
        QTest::addColumn<std::vector<Interval>>("intervals");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("maxPower");
        QTest::addColumn<int>("graphSeconds");
        // An interval gives two samples, one at its start and one at its end. Where two intervals
        // meet, the same time therefore appears twice.
        QTest::newRow("one steady interval")
            << std::vector<Interval>{steady(600, 200)} << 250 << "0:200,600:200" << 200 << 600;
        QTest::newRow("ramp ends at its last millisecond") << std::vector<Interval>{Interval::createRampInterval(
            std::chrono::seconds(60), 100, 300, Interval::ABSOLUTE, 0, {})}
                                                           << 250 << "0:100,60:300" << 300 << 60;
        QTest::newRow("free ride cut to whole watts")
            << std::vector<Interval>{Interval::createFreeRide(std::chrono::seconds(60), 0, 0, {})} << 251
            << "0:200,60:200" << 200 << 60;
        // The 400 W of the empty interval must show neither in the points nor in the peak, which
        // stays at 250.
        QTest::newRow("an interval of no length leaves no trace")
            << std::vector<Interval>{steady(300, 150), steady(0, 400), steady(300, 250)} << 250
            << "0:150,300:150,300:250,600:250" << 250 << 600;
        // The points are at 0 W but the peak is given as 1, so that a scale can divide by it. The
        // last row does the same for the length: no samples, yet graphSeconds is 1.
        QTest::newRow("one second, no power") << std::vector<Interval>{steady(1, 0)} << 250 << "0:0,1:0" << 1 << 1;
        // 0.9 of an FTP of 0 is 0 W. The samples are still there, since the interval has a length.
        QTest::newRow("relative targets at FTP 0") << std::vector<Interval>{Interval::createSteadyStateInterval(
            std::chrono::seconds(120), 0.9, Interval::RELATIVE, 0, {})}
                                                   << 0 << "0:0,120:0" << 1 << 120;
        QTest::newRow("no length at all") << std::vector<Interval>{steady(0, 300)} << 250 << "" << 1 << 1;
    }

    void powerProfile()
    {
        QFETCH(std::vector<Interval>, intervals);
        QFETCH(int, ftp);
        QFETCH(QString, points);
        QFETCH(int, maxPower);
        QFETCH(int, graphSeconds);
        const Workout workout = Workout::createLocalWorkout("W", "", "", {}, intervals, {});
        const QVariantMap row = velomira::ridudegui::workoutRow(workout, "c:0", "mine", ftp);
        QCOMPARE(pointsOf(row), points);
        QCOMPARE(row.value("maxPower").toInt(), maxPower);
        QCOMPARE(row.value("graphSeconds").toInt(), graphSeconds);
    }

    void rowWithoutLibraryEntryKeepsTheWorkoutsOwnValues()
    {
        // Four tags come down to two: the blank one is dropped, and the first two are the same
        // once trimmed and compared without case.
        const Workout workout =
            Workout::createLocalWorkout("Tempo", "Steady work", "Coach Ann",
                                        {" Endurance", "endurance", "  ", "Sweet Spot "}, {steady(600, 200)}, {});
        const QVariantMap row = velomira::ridudegui::workoutRow(workout, "c:4", "mine", 250);
        const QVariantMap expected{{"key", "c:4"},
                                   {"source", "mine"},
                                   {"name", "Tempo"},
                                   {"author", "Coach Ann"},
                                   {"description", "Steady work"},
                                   {"summary", ""},
                                   {"typeName", ""},
                                   {"durationSec", 600},
                                   {"durationText", "10 min"},
                                   {"tss", 0.0},
                                   {"ifText", ""}};
        // Both sides are compared as texts, so one loop serves numbers and strings alike.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
        // Stored in ascending order: " Endurance" first, so its spelling wins.
        QCOMPARE(row.value("tags").toStringList(), QStringList({"endurance", "sweet spot"}));
        // These keys must be absent altogether. An empty value under either of them would fail as
        // well.
        QVERIFY(!row.contains("tssText") && !row.contains("workoutID"));
    }

    void libraryEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<double>("tss");
        QTest::addColumn<QString>("ifText");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("durationSec");
        QTest::addColumn<QString>("durationText");
        // The names differ between entry and row: tssAt100 ends up in tss, and intensityFactor
        // becomes ifText with two decimals, so 0.8 reads "0.80". The 5400 s also replace the
        // workout's own 3600 and give "1 h 30 min".
        QTest::newRow("every member a number or text")
            << R"({"typeName":"Threshold","summary":"3 x 10","tssAt100":54.5,"intensityFactor":0.8,
                   "description":"Hard","durationSec":5400})"
            << "Threshold"
            << "3 x 10" << 54.5 << "0.80"
            << "Hard" << 5400 << "1 h 30 min";
        QTest::newRow("two decimals, rounded") << R"({"intensityFactor":0.876})"
                                               << ""
                                               << "" << 0.0 << "0.88"
                                               << "Own words" << 3600 << "1 h";
        // A member of the wrong type counts as missing, in both directions: the text "600" doesn't
        // touch the 3600 s, and the number 7 doesn't become a type name.
        QTest::newRow("numbers written as texts leave the values")
            << R"({"tssAt100":"54","intensityFactor":"0.8","durationSec":"600","typeName":7})"
            << ""
            << "" << 0.0 << ""
            << "Own words" << 3600 << "1 h";
        QTest::newRow("null members leave the values")
            << R"({"tssAt100":null,"intensityFactor":null,"durationSec":null,"description":null})"
            << ""
            << "" << 0.0 << ""
            << "Own words" << 3600 << "1 h";
        // Only the empty description is passed over. The summary in the same entry is still taken.
        QTest::newRow("an empty description keeps the workout's own") << R"({"description":"","summary":"Short"})"
                                                                      << ""
                                                                      << "Short" << 0.0 << ""
                                                                      << "Own words" << 3600 << "1 h";
        // Unlike a text or null, a number that can't be a length does replace the workout's own:
        // the row shows 0 and "0 min" instead of 3600. The next two rows hold to the same rule.
        QTest::newRow("a fractional length is no length") << R"({"durationSec":3600.5})"
                                                          << ""
                                                          << "" << 0.0 << ""
                                                          << "Own words" << 0 << "0 min";
        QTest::newRow("a length beyond the integers is no length") << R"({"durationSec":1e12})"
                                                                   << ""
                                                                   << "" << 0.0 << ""
                                                                   << "Own words" << 0 << "0 min";
        // A day has 86400 s, so this is one second past it.
        QTest::newRow("a length past a day is no length") << R"({"durationSec":86401})"
                                                          << ""
                                                          << "" << 0.0 << ""
                                                          << "Own words" << 0 << "0 min";
        // Shown as "–" by the page, never as a wrapped number.
        QTest::newRow("figures past any workout's are none") << R"({"tssAt100":1e300,"intensityFactor":1e300})"
                                                             << ""
                                                             << "" << 0.0 << ""
                                                             << "Own words" << 3600 << "1 h";
        // 3e9 is far smaller than the 1e300 above but still beyond 2147483647, the largest 32-bit
        // int, so it tests that bound more closely.
        QTest::newRow("training stress past an int is none") << R"({"tssAt100":3e9})"
                                                             << ""
                                                             << "" << 0.0 << ""
                                                             << "Own words" << 3600 << "1 h";
        QTest::newRow("negative figures are none") << R"({"tssAt100":-5,"intensityFactor":-0.5})"
                                                   << ""
                                                   << "" << 0.0 << ""
                                                   << "Own words" << 3600 << "1 h";
    }

    void libraryEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typeName);
        QFETCH(QString, summary);
        QFETCH(double, tss);
        QFETCH(QString, ifText);
        QFETCH(QString, description);
        QFETCH(int, durationSec);
        QFETCH(QString, durationText);
        const QJsonObject object = QJsonDocument::fromJson(entry.toUtf8()).object();
        // Text that doesn't parse gives an empty object, which would look like an entry that
        // leaves all values alone. This catches a slip in the data row.
        QVERIFY(!object.isEmpty());
        // The row has to be complete before the entry is applied, because what the entry doesn't
        // replace is meant to remain from here.
        QVariantMap row = velomira::ridudegui::workoutRow(oneHour(), "c:0", "velomira", 250);
        velomira::ridudegui::applyLibraryEntry(row, object);
        QCOMPARE(row.value("typeName").toString(), typeName);
        QCOMPARE(row.value("summary").toString(), summary);
        QCOMPARE(row.value("tss").toDouble(), tss);
        QCOMPARE(row.value("ifText").toString(), ifText);
        QCOMPARE(row.value("description").toString(), description);
        QCOMPARE(row.value("durationSec").toInt(), durationSec);
        QCOMPARE(row.value("durationText").toString(), durationText);
        // Holds even where the entry set durationSec to 5400 or 0, because the samples still span
        // the workout's 3600 s.
        QCOMPARE(row.value("graphSeconds").toInt(), 3600); // the profile keeps its own length
    }
};

// Needs no window system: the tests handle plain values and run with a QCoreApplication.
QTEST_GUILESS_MAIN(TestWorkoutRows)
#include "tst_workoutrows.moc"
