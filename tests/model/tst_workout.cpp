/*
 * Checks how workouts are built from intervals, messages and JSON, and what power they ask for at
 * a given time. Small helpers build intervals, workouts and JSON documents, so that each test
 * spells out only the part it is about. The construction tests follow messages from interval time
 * to workout time, the effort tests follow time and FTP to a power or slope, and the JSON tests
 * cover block types, limits and odd input. Expected power values are FTP times the relative power,
 * or the absolute power as given.
 */
#include "model/workout.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::model::WorkoutMessage;

// Lets a list of messages be the type of a test data column in messagesInTimeOrder_data().
Q_DECLARE_METATYPE(std::vector<velomira::model::WorkoutMessage>)

namespace {

// The 0 means no target cadence and the empty list means no messages, so only duration, power and
// power type vary between callers.
Interval steady(std::chrono::seconds duration, double power, Interval::PowerType type = Interval::ABSOLUTE)
{
    return Interval::createSteadyStateInterval(duration, power, type, 0, {});
}

// Passes an empty list as the workout's own messages, which makes construction gather them from
// the intervals instead.
Workout workoutOf(const std::vector<Interval>& intervals)
{
    return Workout::createLocalWorkout("w", "", "", {}, intervals, {});
}

// "show time:duration:text" per message, the lines of a text joined by "/".
QString describeMessages(const Workout& workout)
{
    // Times are printed in whole counts as the message returns them. The text is filled in last,
    // so a percent sign in it cannot be taken for a placeholder of the other two.
    QStringList parts;
    for (const WorkoutMessage& message : workout.messages())
        parts << QStringLiteral("%1:%2:%3")
                     .arg(message.showTime().count())
                     .arg(message.duration().count())
                     .arg(message.text().replace(QLatin1Char('\n'), QLatin1Char('/')));
    return parts.join(QLatin1Char(' '));
}

// Wraps the blocks in the root fields that fromJson() reads, so a caller supplies only the
// "workout" array.
QJsonDocument document(const QJsonArray& blocks)
{
    return QJsonDocument(QJsonObject{{"name", "Doc"}, {"description", "D"}, {"author", "A"}, {"workout", blocks}});
}

// One block stands for repeats times two intervals, an "on" and an "off" one. With the default
// durations a repeat lasts 90 s, which matters to callers that come near the length limit of a
// day.
QJsonObject repeatedBlock(int repeats, int on = 60, int off = 30)
{
    return QJsonObject{{"type", "INTERVAL"},
                       {"nrOfRepeats", repeats},
                       {"onDuration", on},
                       {"offDuration", off},
                       {"onPowerRelative", 1.1},
                       {"offPowerRelative", 0.5},
                       {"onCadence", 95},
                       {"offCadence", 80},
                       {"messages", QJsonArray{QJsonObject{{"offset", 5}, {"duration", 10}, {"message", "Go"}}}}};
}

} // namespace

class TestWorkout : public QObject {
    Q_OBJECT

private slots:
    void constructionGathersMessagesFromIntervals();
    void givenMessagesKeepDurationFromIntervals();
    void overlappingMessagesAreShortened();
    void messagesInTimeOrder_data();
    void messagesInTimeOrder();
    void tagsBecomeSortedUniqueSet();
    void effortAtDuration_data();
    void effortAtDuration();
    void zeroLengthRampIsAtItsEnd();
    void powerForTime_data();
    void powerForTime();
    void maxPower_data();
    void maxPower();
    void equalityIgnoresCadenceMessagesAndTags();
    void copiesWithChanges();
    void emptyWorkout();
    void fromJsonReadsEveryBlockType();
    void fromJsonRepeatedBlock_data();
    void fromJsonRepeatedBlock();
    void fromJsonSkipsHugeRepeatedBlock_data();
    void fromJsonSkipsHugeRepeatedBlock();
    void fromJsonBudgetCoversTheWholeWorkout_data();
    void fromJsonBudgetCoversTheWholeWorkout();
    void fromJsonMessageFilter();
    void fromJsonUnknownTypeIsSkipped();
    void fromJsonOddNumbersReadZero_data();
    void fromJsonOddNumbersReadZero();
    void fromJsonNotAnObject();
    void travelsAsMetaType();
};

// Message times are given relative to their interval and moved by its start. The free ride starts
// at 60 s, so its messages at 0 s and 20 s show at 60 s and 80 s, and the last one ends at 85 s.
void TestWorkout::constructionGathersMessagesFromIntervals()
{
    const Workout workout = workoutOf({Interval::createSteadyStateInterval(60s, 100, Interval::ABSOLUTE, 0,
                                                                           {WorkoutMessage(10s, 5s, "a")}),
                                       Interval::createFreeRide(30s, 2.0, 0, {WorkoutMessage(0s, 5s, "b"),
                                                                              WorkoutMessage(20s, 5s, "c")})});
    QCOMPARE(workout.duration(), 90s);
    QCOMPARE(workout.messages().size(), 3u);
    QCOMPARE(workout.messages()[0].showTime(), 10s);
    QCOMPARE(workout.messages()[1].showTime(), 60s);
    QCOMPARE(workout.messages()[1].text(), QStringLiteral("b"));
    QCOMPARE(workout.messages()[2].showTime(), 80s);
    QCOMPARE(workout.messages()[2].endTime(), 85s);
}

// Messages passed to the workout replace those of the intervals completely, so "ignored" must not
// appear. The duration is still the sum of the intervals, 60 + 120 = 180 s.
void TestWorkout::givenMessagesKeepDurationFromIntervals()
{
    const Workout workout = Workout::createLocalWorkout(
        "w", "", "", {},
        {Interval::createSteadyStateInterval(60s, 100, Interval::ABSOLUTE, 0, {WorkoutMessage(1s, 1s, "ignored")}),
         steady(120s, 150)},
        {WorkoutMessage(5s, 3s, "given")});
    QCOMPARE(workout.duration(), 180s);
    QCOMPARE(workout.messages().size(), 1u);
    QCOMPARE(workout.messages()[0].text(), QStringLiteral("given"));
}

// A message is cut off where the next one starts: the first would run to 60 s but ends at 30 s.
// The last one has no follower and keeps its 10 s.
void TestWorkout::overlappingMessagesAreShortened()
{
    const Workout workout = Workout::createLocalWorkout("w", "", "", {}, {steady(120s, 100)},
                                                        {WorkoutMessage(0s, 60s, "first"), WorkoutMessage(30s, 10s, "last")});
    QCOMPARE(workout.messages()[0].duration(), 30s);
    QCOMPARE(workout.messages()[1].duration(), 10s);
}

// However the messages come, each is shown for a time: in time order, those of one time together.
void TestWorkout::messagesInTimeOrder_data()
{
    QTest::addColumn<std::vector<WorkoutMessage>>("messages");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two at one time") << std::vector<WorkoutMessage>{WorkoutMessage(35s, 10s, "Warm up and"),
                                                                    WorkoutMessage(35s, 10s, "spin fast")}
                                     << "35:10:Warm up and/spin fast";
    // Sorting has to come before shortening: only once "b" at 50 s is followed by "c" at 55 s can
    // it be cut from 10 s to 5 s.
    QTest::newRow("out of order") << std::vector<WorkoutMessage>{WorkoutMessage(50s, 10s, "b"),
                                                                 WorkoutMessage(10s, 10s, "a"),
                                                                 WorkoutMessage(55s, 10s, "c")}
                                  << "10:10:a 50:5:b 55:10:c";
    // The three messages at 20 s become one, their texts in the order given and lasting the
    // longest of 5, 8 and 3 s. They are merged although another message stood between them in the
    // input.
    QTest::newRow("one time out of order, the longer duration")
        << std::vector<WorkoutMessage>{WorkoutMessage(20s, 5s, "x"), WorkoutMessage(0s, 10s, "first"),
                                       WorkoutMessage(20s, 8s, "y"), WorkoutMessage(20s, 3s, "z")}
        << "0:10:first 20:8:x/y/z";
    // The empty text must not leave a blank first line when the two messages are merged.
    QTest::newRow("an empty text adds no line")
        << std::vector<WorkoutMessage>{WorkoutMessage(5s, 10s, ""), WorkoutMessage(5s, 10s, "Go")} << "5:10:Go";
}

void TestWorkout::messagesInTimeOrder()
{
    QFETCH(std::vector<WorkoutMessage>, messages);
    QFETCH(QString, expected);
    const Workout given = Workout::createLocalWorkout("w", "", "", {}, {steady(120s, 100)}, messages);
    QCOMPARE(describeMessages(given), expected);
    // Gathered from an interval, as the readers hand them over.
    const Workout gathered =
        Workout::createLocalWorkout("w", "", "", {}, {steady(60s, 100), steady(120s, 100).withMessages(messages)}, {});
    // The sizes are compared first because QCOMPARE leaves the test on failure, which keeps the
    // loop below within both lists.
    QCOMPARE(gathered.messages().size(), given.messages().size());
    for (std::size_t i = 0; i < given.messages().size(); ++i) {
        // The gathered messages belong to the second interval, which starts after 60 s, so each
        // one is shown exactly that much later.
        QCOMPARE(gathered.messages()[i].showTime(), given.messages()[i].showTime() + 60s);
        QCOMPARE(gathered.messages()[i].text(), given.messages()[i].text());
    }
}

void TestWorkout::tagsBecomeSortedUniqueSet()
{
    const Workout workout = Workout::createLocalWorkout("w", "", "", {"b", "A", "b", "a"}, {}, {});
    // Order is case-sensitive, with "A" before "a" before "b", and the second "b" is gone. The two
    // iterators come from separate calls of tags(), so both calls must refer to the same set.
    QCOMPARE(std::vector<QString>(workout.tags().begin(), workout.tags().end()), (std::vector<QString>{"A", "a", "b"}));
}

void TestWorkout::effortAtDuration_data()
{
    QTest::addColumn<Interval>("interval");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("ftp");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");

    const Interval ramp = Interval::createRampInterval(60s, 100, 200, Interval::ABSOLUTE, 0, {});
    QTest::newRow("ramp start") << ramp << qint64(0) << 250 << int(Interval::Effort::POWER) << 100.0;
    QTest::newRow("ramp middle") << ramp << qint64(30000) << 250 << int(Interval::Effort::POWER) << 150.0;
    QTest::newRow("ramp held at end") << ramp << qint64(90000) << 250 << int(Interval::Effort::POWER) << 200.0;
    // Only the end of a ramp is bounded. At -6 s of 60 s the fraction is -0.1, giving 100 - 0.1 *
    // 100 = 90, below the start power.
    QTest::newRow("ramp before start not bounded")
        << ramp << qint64(-6000) << 250 << int(Interval::Effort::POWER) << 90.0;
    // 0.75 * 250 = 187.5, which becomes 188: relative power is rounded to a whole number.
    QTest::newRow("relative rounds half away from zero")
        << steady(60s, 0.75, Interval::RELATIVE) << qint64(1000) << 250 << int(Interval::Effort::POWER) << 188.0;
    // Half way between 0.5 and 1.0 is 0.75, and 0.75 * 200 = 150.
    QTest::newRow("relative ramp")
        << Interval::createRampInterval(100s, 0.5, 1.0, Interval::RELATIVE, 0, {}) << qint64(50000) << 200
        << int(Interval::Effort::POWER) << 150.0;
    // A free ride answers with its slope and not with a power, so callers must look at the kind
    // before using the value.
    QTest::newRow("free ride gives slope")
        << Interval::createFreeRide(60s, 2.5, 0, {}) << qint64(1000) << 251 << int(Interval::Effort::SLOPE) << 2.5;
}

void TestWorkout::effortAtDuration()
{
    QFETCH(Interval, interval);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, ftp);
    QFETCH(int, kind);
    QFETCH(double, value);
    const Interval::Effort effort = interval.effortAtDuration(std::chrono::milliseconds(elapsedMs), ftp);
    QCOMPARE(int(effort.kind), kind);
    QCOMPARE(effort.value, value);
}

// With no length, elapsed time over duration would be 0 / 0 and give NaN. The ramp must count as
// finished instead and give its end power, through the interval as well as through the workout.
void TestWorkout::zeroLengthRampIsAtItsEnd()
{
    const Interval ramp = Interval::createRampInterval(0s, 100, 200, Interval::ABSOLUTE, 0, {});
    const Interval::Effort effort = ramp.effortAtDuration(0us, 250);
    QVERIFY(!std::isnan(effort.value));
    QCOMPARE(effort.value, 200.0);
    const Workout workout = workoutOf({steady(60s, 100), ramp});
    // 60 s is at once the end of the first interval, the start and end of the ramp and the end of
    // the workout. The answer has to come from the ramp.
    QCOMPARE(workout.powerForTime(60000ms, 250), 200.0);
    QCOMPARE(workout.maxPower(250), 200.0);

    // A missing duration in a service document reads as 0.
    const Workout fromService = Workout::fromJson(document(
        QJsonArray{QJsonObject{{"type", "RAMP"}, {"startPowerRelative", 0.5}, {"endPowerRelative", 1.0}}}));
    // The block has no "onDuration", so the ramp is kept with length 0 and gives 1.0 * 200 = 200.
    QCOMPARE(fromService.intervals().at(0).effortAtDuration(0us, 200).value, 200.0);
}

void TestWorkout::powerForTime_data()
{
    QTest::addColumn<Workout>("workout");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<int>("ftp");
    QTest::addColumn<double>("power");

    const Workout twoSteps = workoutOf({steady(60s, 100), steady(120s, 200)});
    // An interval covers its start but not its end: 59999 ms still belongs to the first step and
    // 60000 ms already to the second.
    QTest::newRow("end of first") << twoSteps << qint64(59999) << 250 << 100.0;
    QTest::newRow("start of second") << twoSteps << qint64(60000) << 250 << 200.0;
    // Past the end the last interval stays in force, so the power does not drop to 0.
    QTest::newRow("beyond the end is last") << twoSteps << qint64(500000) << 250 << 200.0;
    const Workout ramp = workoutOf({Interval::createRampInterval(60s, 100, 200, Interval::ABSOLUTE, 0, {})});
    QTest::newRow("ramp middle") << ramp << qint64(30000) << 250 << 150.0;
    QTest::newRow("ramp end") << ramp << qint64(60000) << 250 << 200.0;
    QTest::newRow("ramp after end") << ramp << qint64(90000) << 250 << 200.0;
    QTest::newRow("relative") << workoutOf({steady(60s, 0.75, Interval::RELATIVE)}) << qint64(0) << 250 << 188.0;
    // A free ride has no power of its own, so 0.8 times FTP stands in. It is not rounded, unlike
    // relative power: with an FTP of 251 the result is 200.8, and an FTP of 250 would not show the
    // difference.
    QTest::newRow("free ride unrounded")
        << workoutOf({Interval::createFreeRide(60s, 3.0, 0, {})}) << qint64(0) << 251 << 0.8 * 251;
    QTest::newRow("empty") << Workout::createEmptyWorkout() << qint64(1000) << 250 << 0.0;
}

void TestWorkout::powerForTime()
{
    QFETCH(Workout, workout);
    QFETCH(qint64, timeMs);
    QFETCH(int, ftp);
    QFETCH(double, power);
    QCOMPARE(workout.powerForTime(std::chrono::milliseconds(timeMs), ftp), power);
}

// The expected values assume the FTP of 250 that maxPower() passes.
void TestWorkout::maxPower_data()
{
    QTest::addColumn<Workout>("workout");
    QTest::addColumn<double>("power");
    QTest::newRow("empty") << Workout::createEmptyWorkout() << 0.0;
    // Free rides do not count towards the maximum, although powerForTime() gives them 0.8 times
    // FTP.
    QTest::newRow("free rides only") << workoutOf({Interval::createFreeRide(60s, 8.0, 0, {})}) << 0.0;
    // The ramp reaches 1.2 * 250 = 300 at its end, above its start and above the steady interval.
    QTest::newRow("ramp end counts")
        << workoutOf({steady(60s, 0.75, Interval::RELATIVE),
                      Interval::createRampInterval(60s, 0.5, 1.2, Interval::RELATIVE, 0, {}),
                      Interval::createFreeRide(60s, 8.0, 0, {})})
        << 300.0;
    // A falling ramp is highest at its start, 1.3 * 250 = 325, so both ends have to be looked at.
    QTest::newRow("falling ramp start counts")
        << workoutOf({Interval::createRampInterval(60s, 1.3, 0.5, Interval::RELATIVE, 0, {})}) << 325.0;
}

void TestWorkout::maxPower()
{
    QFETCH(Workout, workout);
    QFETCH(double, power);
    QCOMPARE(workout.maxPower(250), power);
}

void TestWorkout::equalityIgnoresCadenceMessagesAndTags()
{
    const Interval a = Interval::createSteadyStateInterval(60s, 100, Interval::ABSOLUTE, 90, {});
    const Interval b = Interval::createSteadyStateInterval(60s, 100, Interval::ABSOLUTE, 0, {WorkoutMessage(0s, 1s, "x")});
    QVERIFY(a == b);
    QVERIFY(!(a == steady(60s, 100, Interval::RELATIVE)));
    QVERIFY(!(a == steady(61s, 100)));
    // Power is compared without a tolerance: even a difference of 1e-13 makes two intervals
    // unequal.
    QVERIFY(!(steady(60s, 0.0) == steady(60s, 1e-13)));
    // A ramp from 100 to 100 asks for the same power throughout as the steady interval, but the
    // interval type takes part in the comparison.
    QVERIFY(!(a == Interval::createRampInterval(60s, 100, 100, Interval::ABSOLUTE, 0, {})));

    const Workout first = Workout::createLocalWorkout("n", "d", "a", {"x"}, {a}, {});
    // Differs from the first workout in its tags, in the cadence and messages of its interval and
    // in being a web workout, and must still compare equal.
    const Workout second = Workout::createVelomiraWebWorkout("n", "d", "a", {"y"}, {b}, {});
    QVERIFY(first == second);
    QVERIFY(first != first.withName("other"));
    // Same name, description and author, but one interval more.
    QVERIFY(first != Workout::createLocalWorkout("n", "d", "a", {"x"}, {a, a}, {}));
}

// toWebWorkout(), withName() and withMessages() hand back changed values. The last two checks fix
// the meaning of cadence 0: no target.
void TestWorkout::copiesWithChanges()
{
    const Workout local = Workout::createLocalWorkout("n", "d", "a", {}, {steady(60s, 100)}, {});
    QVERIFY(!local.webWorkout());
    QVERIFY(local.toWebWorkout().webWorkout());
    QCOMPARE(local.withName("m").name(), QStringLiteral("m"));
    const Interval withMessage = steady(60s, 100).withMessages({WorkoutMessage(1s, 2s, "t")});
    QCOMPARE(withMessage.messages().size(), 1u);
    QVERIFY(Interval::createSteadyStateInterval(60s, 1, Interval::ABSOLUTE, 1, {}).hasTargetCadence());
    QVERIFY(!Interval::createSteadyStateInterval(60s, 1, Interval::ABSOLUTE, 0, {}).hasTargetCadence());
}

void TestWorkout::emptyWorkout()
{
    const Workout empty = Workout::createEmptyWorkout();
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.name().isEmpty());
    QCOMPARE(empty.duration(), 0s);
    QVERIFY(!empty.webWorkout());
    QVERIFY(empty.tags().empty());
}

void TestWorkout::fromJsonReadsEveryBlockType()
{
    // The tag list holds a number on purpose: 3 is not text and is left out, which leaves "a" and
    // "z" in sorted order.
    QJsonObject root{{"name", "Sweet spot"},
                     {"description", "Desc"},
                     {"author", "Coach"},
                     {"tags", QJsonArray{"z", 3, "a"}},
                     {"workout",
                      QJsonArray{QJsonObject{{"type", "STEADY_STATE"},
                                             {"onDuration", 300},
                                             {"startPowerRelative", 0.6},
                                             {"onCadence", 90},
                                             {"messages", QJsonArray{QJsonObject{
                                                              {"offset", 10}, {"duration", 20}, {"message", "Warm"}}}}},
                                 QJsonObject{{"type", "RAMP"},
                                             {"onDuration", 120},
                                             {"startPowerRelative", 0.6},
                                             {"endPowerRelative", 0.9}},
                                 QJsonObject{{"type", "FREE_RIDE"},
                                             {"onDuration", 60},
                                             {"slope", 3.5},
                                             {"messages", QJsonArray{QJsonObject{
                                                              {"offset", 0}, {"duration", 5}, {"message", "Free"}}}}}}}};
    const Workout workout = Workout::fromJson(QJsonDocument(root));
    QCOMPARE(workout.name(), QStringLiteral("Sweet spot"));
    QCOMPARE(workout.description(), QStringLiteral("Desc"));
    QCOMPARE(workout.author(), QStringLiteral("Coach"));
    QVERIFY(workout.webWorkout());
    QCOMPARE(std::vector<QString>(workout.tags().begin(), workout.tags().end()), (std::vector<QString>{"a", "z"}));
    QCOMPARE(workout.duration(), 480s);
    QCOMPARE(workout.intervals().size(), 3u);
    // Equality ignores cadence and messages, so the cadence is checked on its own in the next line
    // and the messages further down.
    QVERIFY(workout.intervals()[0] == steady(300s, 0.6, Interval::RELATIVE));
    QCOMPARE(workout.intervals()[0].targetCadence(), 90);
    QVERIFY(workout.intervals()[1] == Interval::createRampInterval(120s, 0.6, 0.9, Interval::RELATIVE, 0, {}));
    QVERIFY(workout.intervals()[2] == Interval::createFreeRide(60s, 3.5, 0, {}));
    QCOMPARE(workout.messages().size(), 2u);
    QCOMPARE(workout.messages()[0].showTime(), 10s);
    // The free ride starts after 300 + 120 = 420 s and its message has offset 0.
    QCOMPARE(workout.messages()[1].showTime(), 420s);
    QCOMPARE(workout.messages()[1].text(), QStringLiteral("Free"));
}

void TestWorkout::fromJsonRepeatedBlock_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("intervalCount");
    QTest::newRow("three") << 3 << 6;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -2 << 0;
    // 1000 repeats is the largest count accepted, as the row with 1001 in
    // fromJsonSkipsHugeRepeatedBlock_data() shows. Zero and negative counts give no intervals.
    QTest::newRow("at the repeat limit") << 1000 << 2000;
}

void TestWorkout::fromJsonRepeatedBlock()
{
    QFETCH(int, repeats);
    QFETCH(int, intervalCount);
    // The shorter durations keep the limit row within a day: 1000 * (30 + 20) = 50000 s. The
    // defaults of 60 and 30 would give 90000 s, above the 86400 s of a day, and the block would be
    // skipped.
    const Workout workout = Workout::fromJson(document(QJsonArray{repeatedBlock(repeats, 30, 20)}));
    QCOMPARE(int(workout.intervals().size()), intervalCount);
    for (int i = 0; i < intervalCount; ++i) {
        const Interval& interval = workout.intervals()[i];
        QCOMPARE(interval.type(), Interval::STEADY_STATE);
        QCOMPARE(interval.powerType(), Interval::RELATIVE);
        // Even positions are the "on" intervals and odd ones the "off" intervals, for power here
        // and for cadence below.
        QCOMPARE(interval.startPower(), i % 2 == 0 ? 1.1 : 0.5);
        QCOMPARE(interval.targetCadence(), i % 2 == 0 ? 95 : 80);
        QCOMPARE(interval.messages().size(), i == 0 ? 1u : 0u);
    }
    // Only the first "on" interval carries the block's messages.
    QCOMPARE(workout.messages().size(), intervalCount > 0 ? 1u : 0u);
}

void TestWorkout::fromJsonSkipsHugeRepeatedBlock_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("onDuration");
    // Each row breaks a limit by itself or in an extreme way. 1001 repeats of 1 s are short but
    // too many, and 100 * 900 = 90000 s is a permitted count but longer than a day. With the
    // largest count, repeats times duration no longer fits in 32 bits.
    QTest::newRow("repeat count") << 1001 << 1;
    QTest::newRow("largest count") << 2147483647 << 60;
    QTest::newRow("beyond a day") << 100 << 900;
}

void TestWorkout::fromJsonSkipsHugeRepeatedBlock()
{
    QFETCH(int, repeats);
    QFETCH(int, onDuration);
    // Has to be set up before the call that logs. It also makes the warning compulsory: the test
    // fails if no such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Skipping repeated interval block"));
    const Workout workout = Workout::fromJson(
        document(QJsonArray{QJsonObject{{"type", "STEADY_STATE"}, {"onDuration", 60}, {"startPowerRelative", 0.5}},
                            repeatedBlock(repeats, onDuration, 0),
                            QJsonObject{{"type", "FREE_RIDE"}, {"onDuration", 60}}}));
    // The whole repeated block is dropped, not shortened, and the blocks on either side of it are
    // kept: 60 + 60 = 120 s.
    QCOMPARE(workout.intervals().size(), 2u);
    QCOMPARE(workout.duration(), 120s);
}

// The limits apply to the sum over all blocks. Each row uses blocks that would mostly be accepted
// alone and states how many intervals and seconds are left once the sum is held to the limits.
void TestWorkout::fromJsonBudgetCoversTheWholeWorkout_data()
{
    QTest::addColumn<QJsonArray>("blocks");
    QTest::addColumn<int>("intervalCount");
    QTest::addColumn<int>("durationSeconds");
    const QJsonObject tenHours{{"type", "STEADY_STATE"}, {"onDuration", 36000}, {"startPowerRelative", 0.5}};
    QJsonArray manyBlocks;
    for (int i = 0; i < 800; ++i)
        manyBlocks.append(repeatedBlock(1000, 1, 0));
    // A block adds 2000 intervals lasting 1000 s. The expected 5000 s therefore stand for five
    // accepted blocks, and the interval limit stops the remaining ones.
    QTest::newRow("800 blocks of 1000 repeats") << manyBlocks << int(velomira::model::MAX_WORKOUT_INTERVALS) << 5000;
    // Two blocks make 72000 s. A third would reach 108000 s, beyond the 86400 s of a day.
    QTest::newRow("three blocks of ten hours") << QJsonArray{tenHours, tenHours, tenHours} << 2 << 72000;
    // The overlong ramp is dropped without using up any of the budget, so the ten-hour block after
    // it still fits.
    QTest::newRow("a single interval of 68 years")
        << QJsonArray{QJsonObject{{"type", "RAMP"}, {"onDuration", 2147483647}}, tenHours} << 1 << 36000;
    // After 36000 s the 500 repeats of 120 s would bring the total to 96000 s, so that block is
    // skipped. The next adds 10 * 120 = 1200 s and fits, giving 1 + 20 intervals and 37200 s.
    QTest::newRow("repeats filling the day after a long interval")
        << QJsonArray{tenHours, repeatedBlock(500, 60, 60), repeatedBlock(10, 60, 60)} << 21 << 37200;
}

void TestWorkout::fromJsonBudgetCoversTheWholeWorkout()
{
    QFETCH(QJsonArray, blocks);
    QFETCH(int, intervalCount);
    QFETCH(int, durationSeconds);
    const Workout workout = Workout::fromJson(document(blocks));
    QCOMPARE(int(workout.intervals().size()), intervalCount);
    QCOMPARE(workout.duration(), std::chrono::seconds(durationSeconds));
}

void TestWorkout::fromJsonMessageFilter()
{
    // The first four entries are dropped for a negative offset, a negative duration, an empty text
    // and a missing text. A duration of 0 is allowed, and a missing offset counts as 0.
    const QJsonArray messages{QJsonObject{{"offset", -1}, {"duration", 5}, {"message", "negative offset"}},
                              QJsonObject{{"offset", 1}, {"duration", -5}, {"message", "negative duration"}},
                              QJsonObject{{"offset", 2}, {"duration", 5}, {"message", ""}},
                              QJsonObject{{"offset", 3}, {"duration", 5}},
                              QJsonObject{{"offset", 4}, {"duration", 0}, {"message", "kept"}},
                              QJsonObject{{"duration", 5}, {"message", "missing offset reads 0"}}};
    const Workout workout = Workout::fromJson(document(
        QJsonArray{QJsonObject{{"type", "STEADY_STATE"}, {"onDuration", 60}, {"messages", messages}}}));
    // In time order: the one without an offset shows first.
    QCOMPARE(workout.messages().size(), 2u);
    QCOMPARE(workout.messages()[0].text(), QStringLiteral("missing offset reads 0"));
    QCOMPARE(workout.messages()[0].showTime(), 0s);
    QCOMPARE(workout.messages()[1].text(), QStringLiteral("kept"));
}

void TestWorkout::fromJsonUnknownTypeIsSkipped()
{
    // Type names are case-sensitive, so the lower case spelling is unknown. A block without a type
    // is reported with empty brackets. Both warnings must appear or the test fails.
    QTest::ignoreMessage(QtWarningMsg, "Unknown interval type [steady_state]");
    QTest::ignoreMessage(QtWarningMsg, "Unknown interval type []");
    const Workout workout = Workout::fromJson(
        document(QJsonArray{QJsonObject{{"type", "steady_state"}, {"onDuration", 60}}, QJsonObject{},
                            QJsonObject{{"type", "FREE_RIDE"}, {"onDuration", 60}}}));
    QCOMPARE(workout.intervals().size(), 1u);
    QCOMPARE(workout.intervals()[0].type(), Interval::FREE_RIDE);
}

// Only a whole number within 32 bits is taken as a duration. A fraction is not truncated to 45 and
// the text "45" is not parsed: both read as 0.
void TestWorkout::fromJsonOddNumbersReadZero_data()
{
    QTest::addColumn<QJsonValue>("duration");
    QTest::addColumn<int>("seconds");
    QTest::newRow("whole") << QJsonValue(45) << 45;
    QTest::newRow("fraction") << QJsonValue(45.5) << 0;
    QTest::newRow("text") << QJsonValue("45") << 0;
    QTest::newRow("beyond 32 bits") << QJsonValue(4294967296.0) << 0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
}

void TestWorkout::fromJsonOddNumbersReadZero()
{
    QFETCH(QJsonValue, duration);
    QFETCH(int, seconds);
    // The power is given as text on purpose, so it reads as 0.0 in the same way as the odd
    // durations do.
    QJsonObject block{{"type", "STEADY_STATE"}, {"startPowerRelative", "0.5"}};
    // An undefined value means the key is left out altogether, which is the "missing" row.
    if (!duration.isUndefined()) {
        block.insert("onDuration", duration);
    }
    const Workout workout = Workout::fromJson(document(QJsonArray{block}));
    // The block is kept even when its duration reads as 0, so the list holds one interval in each
    // row.
    QCOMPARE(workout.intervals().at(0).duration(), std::chrono::seconds(seconds));
    QCOMPARE(workout.intervals().at(0).startPower(), 0.0);
}

// An array at the root and a document with no content both give an empty workout, and for the
// array it is also checked that the result is not marked as a web workout.
void TestWorkout::fromJsonNotAnObject()
{
    const Workout workout = Workout::fromJson(QJsonDocument(QJsonArray{1, 2}));
    QVERIFY(workout.isEmpty());
    QVERIFY(!workout.webWorkout());
    QVERIFY(Workout::fromJson(QJsonDocument()).isEmpty());
}

void TestWorkout::travelsAsMetaType()
{
    const Workout workout = workoutOf({steady(60s, 100)});
    QVERIFY(QMetaType::fromType<Workout>().isEqualityComparable());
    // The two workouts are built separately, so the variants are equal only if the comparison goes
    // through the equality operator of Workout.
    QCOMPARE(QVariant::fromValue(workout), QVariant::fromValue(workoutOf({steady(60s, 100)})));
}

QTEST_GUILESS_MAIN(TestWorkout)
#include "tst_workout.moc"
