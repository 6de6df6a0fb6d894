/*
 * Feeds JSON workout steps to TrainingWorkoutConverter and checks the intervals, warnings and
 * workouts that come out. Test rows hold the steps as text; a helper parses them, and another
 * turns the resulting intervals into one string that can be compared at a glance. Two kinds of
 * refusal are kept apart: a bad step is skipped with a warning while the others stay, but a
 * workout past the limits on total time or number of intervals is refused whole. The last tests
 * cover cues, which become messages on an interval, and the fields around the steps.
 */
#include "importer/trainingworkoutconverter.h"

#include <QJsonDocument>
#include <QtTest>

using velomira::model::Interval;
using velomira::model::Workout;
using velomira::util::TrainingWorkoutConverter;

namespace {

// The brackets are added here so that a row can hold one step or several separated by commas. Text
// that isn't valid JSON yields an empty array, not an error.
QJsonArray steps(const QByteArray& json)
{
    return QJsonDocument::fromJson("[" + json + "]").array();
}

// Writes each interval as seconds:start power:end power:cadence, with a space between them, such
// as "40:1.2:1.2:100 20:0.5:0.5:0". No intervals give an empty string, which is what the rows for
// skipped steps expect.
QString describeIntervals(const std::vector<Interval>& intervals)
{
    QStringList parts;
    for (const Interval& interval : intervals) {
        parts << QStringLiteral("%1:%2:%3:%4")
                     .arg(interval.duration().count())
                     .arg(interval.startPower())
                     .arg(interval.endPower())
                     .arg(interval.targetCadence());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestTrainingWorkoutConverter : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("intervals");
        QTest::addColumn<QStringList>("warnings");

        // Six hours, 21600 s, is the longest a step may last; the next row is one second over.
        QTest::newRow("steady at the limit") << QByteArray(R"({"type":"steady","durationSec":21600,"power":0.7})")
                                             << "21600:0.7:0.7:0" << QStringList();
        QTest::newRow("steady too long") << QByteArray(R"({"type":"steady","durationSec":21601})") << ""
                                         << QStringList{"step 1 (steady): bad duration -- skipped"};
        QTest::newRow("steady zero") << QByteArray(R"({"type":"steady","durationSec":0})") << ""
                                     << QStringList{"step 1 (steady): bad duration -- skipped"};
        // A fractional duration is refused, neither rounded nor cut to 30.
        QTest::newRow("fractional duration") << QByteArray(R"({"type":"steady","durationSec":30.5})") << ""
                                             << QStringList{"step 1 (steady): bad duration -- skipped"};
        QTest::newRow("capital type") << QByteArray(R"({"type":"Steady","durationSec":60})") << ""
                                      << QStringList{"step 1: unknown type \"Steady\" -- skipped"};
        // The duration is checked before the type: the same misspelled type gives the "unknown
        // type" warning above, but here the bad duration is reported first.
        QTest::newRow("capital type, bad duration") << QByteArray(R"({"type":"Steady","durationSec":0})") << ""
                                                    << QStringList{"step 1 (Steady): bad duration -- skipped"};
        // Repeats are written out as alternating on and off intervals, so 2 repeats give 4. A
        // cadence that isn't given becomes 0.
        QTest::newRow("intervals")
            << QByteArray(R"({"type":"intervals","repeat":2,"on":{"durationSec":40,"power":1.2,"cadence":100},)"
                          R"("off":{"durationSec":20,"power":0.5}})")
            << "40:1.2:1.2:100 20:0.5:0.5:0 40:1.2:1.2:100 20:0.5:0.5:0" << QStringList();
        // 50 repeats are accepted in the budget rows below, so 51 is the first count refused.
        QTest::newRow("intervals repeat 51")
            << QByteArray(R"({"type":"intervals","repeat":51,"on":{"durationSec":40},"off":{"durationSec":20}})") << ""
            << QStringList{"step 1 (intervals): bad repeat or durations -- skipped"};
        // With only "power" given, a ramp starts and ends at that value.
        QTest::newRow("ramp with power") << QByteArray(R"({"type":"ramp","durationSec":60,"power":0.6})")
                                         << "60:0.6:0.6:0" << QStringList();
        // powerLow takes precedence over power and, as powerHigh is missing, sets the end too, so
        // the 0.9 has no effect.
        QTest::newRow("ramp with low") << QByteArray(R"({"type":"warmup","durationSec":60,"power":0.9,"powerLow":0.5})")
                                       << "60:0.5:0.5:0" << QStringList();
        // Here power fills in for the missing powerLow, and powerHigh gives the end power.
        QTest::newRow("ramp with high") << QByteArray(R"({"type":"cooldown","durationSec":60,"power":0.6,"powerHigh":0.9})")
                                        << "60:0.6:0.9:0" << QStringList();
        // Step numbers start at 1 and count good steps too. The bare string isn't an object, so it
        // has neither type nor duration and is reported with empty brackets. The cadence of 0.5
        // comes out as 0.
        QTest::newRow("freeride and a failing step")
            << QByteArray(R"({"type":"freeride","durationSec":60,"slope":2,"cadence":0.5},"text",{"type":"x","durationSec":5})")
            << "60:0:0:0"
            << QStringList{"step 2 (): bad duration -- skipped", "step 3: unknown type \"x\" -- skipped"};
    }

    void steps()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, intervals);
        QFETCH(QStringList, warnings);
        QList<QString> collected;
        // The leading :: is needed because inside the class the name steps means the test slot,
        // not the helper.
        QCOMPARE(describeIntervals(TrainingWorkoutConverter::intervalsFromSteps(::steps(json), &collected)), intervals);
        QCOMPARE(QStringList(collected), warnings);
        // Without a list the warnings are dropped.
        QCOMPARE(describeIntervals(TrainingWorkoutConverter::intervalsFromSteps(::steps(json), nullptr)), intervals);
    }

    // The whole workout keeps to the limits of every workout reader: past
    // them it is refused, not cut short.
    void budget_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("intervals");

        // The pieces end in a comma so they can be repeated, and chopped(1) takes the comma off
        // the last one. Four steps of 21600 s make 86400 s, exactly one day.
        const QByteArray day = R"({"type":"steady","durationSec":21600},)";
        // 50 repeats of on and off give 100 intervals lasting 100 s. A hundred of these reach
        // 10000 intervals after only 10000 s, so these rows test the count and not the time.
        const QByteArray hundred = R"({"type":"intervals","repeat":50,"on":{"durationSec":1},"off":{"durationSec":1}},)";
        const QByteArray second = R"({"type":"ramp","durationSec":1})";
        QTest::newRow("a day") << day.repeated(3) + day.chopped(1) << 4;
        QTest::newRow("a day and a second") << day.repeated(4) + second << 0;
        QTest::newRow("as many intervals as allowed") << hundred.repeated(99) + hundred.chopped(1) << 10000;
        QTest::newRow("one interval more") << hundred.repeated(100) + second << 0;
        // 50 x 43200 s is 2160000 s, or 25 days. With just 100 intervals, it is the time limit
        // that refuses it.
        QTest::newRow("25 days in one step")
            << QByteArray(R"({"type":"intervals","repeat":50,"on":{"durationSec":21600},"off":{"durationSec":21600}})")
            << 0;
        // 4.2 MB of steps that once expanded to 4.8 million intervals.
        QTest::newRow("millions of intervals") << hundred.repeated(48000) + second << 0;
    }

    void budget()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, intervals);
        QList<QString> warnings;
        QCOMPARE(int(TrainingWorkoutConverter::intervalsFromSteps(::steps(json), &warnings).size()), intervals);
        // An accepted workout must leave no warnings, and a refused one exactly this single
        // message.
        QCOMPARE(QStringList(warnings),
                 intervals ? QStringList() : QStringList{"workout passes 10000 intervals or 86400 s -- refused"});
    }

    void longWorkoutAnswerIsRefused()
    {
        // The whole answer of 114 bytes that once gave a workout of 25 days.
        const QByteArray answer = R"({"name":"Sweet","steps":[{"type":"intervals","repeat":50,)"
                                  R"("on":{"durationSec":21600},"off":{"durationSec":21600}}]})";
        // Ties the text to the size named above; if the answer is edited, this number has to
        // follow.
        QCOMPARE(answer.size(), 114);
        QVERIFY(TrainingWorkoutConverter::workoutFromJson(QJsonDocument::fromJson(answer).object(), nullptr).isEmpty());
    }

    void cues()
    {
        const auto intervals = TrainingWorkoutConverter::intervalsFromSteps(
            ::steps(R"({"type":"steady","durationSec":60,"cues":[{"text":"late","atSec":30},{"text":" early ","atSec":10},)"
                  R"({"text":"neg","atSec":-5,"durationSec":0},{"text":"   "}]})"),
            nullptr);
        // Cues are put in order of time and their text is trimmed. The time of -5 is raised to 0
        // and the duration of 0 becomes 10 s. The cue with only blanks is dropped, so four cues
        // leave three messages.
        QCOMPARE(intervals.size(), std::size_t(1));
        const auto& messages = intervals[0].messages();
        QCOMPARE(messages.size(), std::size_t(3));
        QCOMPARE(messages[0].text(), QStringLiteral("neg"));
        QCOMPARE(messages[0].showTime(), std::chrono::seconds(0));
        QCOMPARE(messages[0].duration(), std::chrono::seconds(10));
        QCOMPARE(messages[1].text(), QStringLiteral("early"));
        QCOMPARE(messages[2].showTime(), std::chrono::seconds(30));
    }

    void intervalCuesGoToTheFirstOnInterval()
    {
        const auto intervals = TrainingWorkoutConverter::intervalsFromSteps(
            ::steps(R"({"type":"intervals","repeat":2,"on":{"durationSec":40},"off":{"durationSec":20},)"
                  R"("cues":[{"text":"go"}]})"),
            nullptr);
        QCOMPARE(intervals.size(), std::size_t(4));
        // The cue belongs to the step and is not repeated with each round: of the four intervals
        // only the first gets it.
        QCOMPARE(intervals[0].messages().size(), std::size_t(1));
        for (std::size_t i = 1; i < intervals.size(); ++i)
            QVERIFY(intervals[i].messages().empty());
    }

    void workout()
    {
        const QJsonObject object = QJsonDocument::fromJson(
            R"({"name":"Threshold 2x20","description":"","summary":"A **bold** and __plain__ day",)"
            R"("typeName":"Threshold","tags":"Sweet Spot, threshold,, FTP",)"
            R"("steps":[{"type":"steady","durationSec":1200,"power":0.95}]})").object();
        const Workout workout = TrainingWorkoutConverter::workoutFromJson(object, nullptr);
        QCOMPARE(workout.name(), QStringLiteral("Threshold 2x20"));
        // An empty description falls back to the summary, with the ** and __ marks taken out.
        QCOMPARE(workout.description(), QStringLiteral("A bold and plain day"));
        QCOMPARE(workout.author(), QStringLiteral("Velomira"));
        // The tag text is split at commas, trimmed and put in lower case, and the empty part
        // between the two commas is dropped. Comparing sets leaves the order out of it.
        QCOMPARE(workout.tags(), (std::set<QString>{"threshold", "sweet spot", "ftp"}));
        QVERIFY(workout.webWorkout());
        QCOMPARE(workout.duration(), std::chrono::seconds(1200));
    }

    void workoutWithoutUsableSteps()
    {
        QList<QString> warnings;
        const QJsonObject object = QJsonDocument::fromJson(
            R"({"name":"x","steps":[{"type":"steady","durationSec":0},{"type":"nope","durationSec":5}]})").object();
        // With all its steps skipped the workout is empty even though it has a name, and each
        // skipped step still leaves its warning.
        QVERIFY(TrainingWorkoutConverter::workoutFromJson(object, &warnings).isEmpty());
        QCOMPARE(warnings.size(), 2);
        QVERIFY(TrainingWorkoutConverter::workoutFromJson(QJsonObject(), nullptr).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrainingWorkoutConverter)
#include "tst_trainingworkoutconverter.moc"
