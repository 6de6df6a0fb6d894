/*
 * Feeds workout documents from memory to ZwoFileParser and compares the outcome with compact text.
 * A row's document goes through parseWorkoutText, and describeWorkout or describeMessages turns
 * the resulting Workout into one string, so a mismatch shows the whole list at once. The tests
 * cover how elements become intervals, where text events land on the workout's timeline, and which
 * documents give an empty workout together with a reason. Slots ending in _data supply the rows,
 * and QtTest runs the slot of the same name once for each row.
 */
#include "importer/zwofileparser.h"

#include <QBuffer>
#include <QtTest>

using velomira::model::Interval;
using velomira::model::Workout;
using velomira::util::ZwoFileParser;

namespace {

// Parses from a read-only buffer over a local copy, which outlives the parse because the buffer
// only points at it. Tests that don't look at the reason leave refusal null.
Workout parseWorkoutText(const QByteArray& text, QString* refusal = nullptr)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ZwoFileParser().parseZwo(&buffer, refusal);
}

// Puts the metadata before the workout element, where the parser reads it. The wrapper adds no
// line breaks, so line numbers in refusal reasons depend only on breaks in the arguments.
QByteArray zwo(const QByteArray& intervals, const QByteArray& meta = "<name>W</name>")
{
    return "<?xml version=\"1.0\"?><workout_file>" + meta + "<workout>" + intervals + "</workout></workout_file>";
}

// "duration:start:end:kind:cadence" per interval; kind s, r or f.
QString describeWorkout(const Workout& workout)
{
    QStringList parts;
    for (const Interval& interval : workout.intervals()) {
        // A type that is neither steady nor ramp prints as f, so the free ride and max effort rows
        // both expect that letter.
        const char kind = interval.type() == Interval::STEADY_STATE ? 's' : interval.type() == Interval::RAMP ? 'r' : 'f';
        parts << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(interval.duration().count())
                     .arg(interval.startPower())
                     .arg(interval.endPower())
                     .arg(QLatin1Char(kind))
                     .arg(interval.targetCadence());
    }
    return parts.join(QLatin1Char(' '));
}

// "show time:duration:text" per workout message, the lines of a text joined by "/".
QString describeMessages(const Workout& workout)
{
    QStringList parts;
    // The text is filled in last, so a percent sign followed by a digit inside a message can't be
    // taken for a placeholder.
    for (const auto& message : workout.messages())
        parts << QStringLiteral("%1:%2:%3")
                     .arg(message.showTime().count())
                     .arg(message.duration().count())
                     .arg(message.text().replace(QLatin1Char('\n'), QLatin1Char('/')));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestZwoFileParser : public QObject
{
    Q_OBJECT

private slots:
    void intervals_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");

        QTest::newRow("steady") << zwo("<SteadyState Duration=\"300\" Power=\"0.75\"/>") << "300:0.75:0.75:s:0";
        // Two different powers turn a steady element into a ramp: 0.5 and 0.8 give kind r.
        QTest::newRow("steady with low and high") << zwo("<SteadyState Duration=\"300\" PowerLow=\"0.5\" PowerHigh=\"0.8\"/>")
                                                  << "300:0.5:0.8:r:0";
        // A single bound serves as both ends, so 0.6 alone stays steady at 0.6:0.6.
        QTest::newRow("steady with high only") << zwo("<SteadyState Duration=\"300\" PowerHigh=\"0.6\"/>")
                                               << "300:0.6:0.6:s:0";
        QTest::newRow("cooldown") << zwo("<Cooldown Duration=\"60\" PowerLow=\"0.75\" PowerHigh=\"0.25\"/>")
                                  << "60:0.75:0.25:r:0";
        QTest::newRow("ramp with power") << zwo("<Ramp Duration=\"60\" Power=\"0.6\"/>") << "60:0.6:0.6:r:0";
        // Unlike a steady element, a ramp doesn't copy its one bound to the other end: the missing
        // PowerHigh reads as 0.
        QTest::newRow("ramp with low only") << zwo("<Ramp Duration=\"60\" PowerLow=\"0.6\"/>") << "60:0.6:0:r:0";
        // Fractions of a second are cut off, not rounded: 90.9 gives 90.
        QTest::newRow("truncated duration") << zwo("<SteadyState Duration=\"90.9\" Power=\"1\"/>") << "90:1:1:s:0";
        QTest::newRow("zero duration dropped") << zwo("<SteadyState Duration=\"0\" Power=\"1\"/>") << "";
        QTest::newRow("cadence") << zwo("<SteadyState Duration=\"10\" Power=\"1\" Cadence=\"92\"/>") << "10:1:1:s:92";
        // The cadence must be a whole number; 92.5 isn't cut to 92 but counts as no cadence, 0.
        QTest::newRow("fractional cadence") << zwo("<SteadyState Duration=\"10\" Power=\"1\" Cadence=\"92.5\"/>")
                                            << "10:1:1:s:0";
        QTest::newRow("free ride") << zwo("<FreeRide Duration=\"120\" Cadence=\"85\"/>") << "120:0:0:f:85";
        QTest::newRow("attribute case") << zwo("<steadystate duration=\"10\" POWER=\"0.5\"/>") << "10:0.5:0.5:s:0";
        // Each repeat gives an on half and then an off half, so 3 repeats make 6 intervals.
        // Cadence belongs to the on halves and CadenceResting to the off halves.
        QTest::newRow("intervals") << zwo("<IntervalsT Repeat=\"3\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1.2\" "
                                          "OffPower=\"0.5\" Cadence=\"100\" CadenceResting=\"80\"/>")
                                   << "30:1.2:1.2:s:100 30:0.5:0.5:s:80 30:1.2:1.2:s:100 30:0.5:0.5:s:80 "
                                      "30:1.2:1.2:s:100 30:0.5:0.5:s:80";
        // Each half picks its kind by itself: 1.1 to 1.3 makes the on half a ramp, while 0.5 to
        // 0.5 leaves the off half steady.
        QTest::newRow("intervals with low and high powers")
            << zwo("<IntervalsT Repeat=\"2\" OnDuration=\"40\" OffDuration=\"20\" PowerOnLow=\"1.1\" "
                   "PowerOnHigh=\"1.3\" PowerOffLow=\"0.5\" PowerOffHigh=\"0.5\"/>")
            << "40:1.1:1.3:r:0 20:0.5:0.5:s:0 40:1.1:1.3:r:0 20:0.5:0.5:s:0";
        QTest::newRow("intervals with one of low and high")
            << zwo("<IntervalsT Repeat=\"1\" OnDuration=\"40\" OffDuration=\"20\" PowerOnHigh=\"1.2\" "
                   "PowerOffLow=\"0.6\"/>")
            << "40:1.2:1.2:s:0 20:0.6:0.6:s:0";
        // OnPower=1 hides the 1.1 and 1.3 beside it, so the on half is steady at 1 and not a ramp.
        QTest::newRow("intervals: one power wins over low and high")
            << zwo("<IntervalsT Repeat=\"1\" OnDuration=\"40\" OffDuration=\"20\" OnPower=\"1\" "
                   "PowerOnLow=\"1.1\" PowerOnHigh=\"1.3\" OffPower=\"0.5\"/>")
            << "40:1:1:s:0 20:0.5:0.5:s:0";
        // A half of less than no time is left out; one of 0 s stays in the list.
        QTest::newRow("intervals with on halves of 0 s")
            << zwo("<IntervalsT Repeat=\"2\" OnDuration=\"0\" OffDuration=\"60\" OnPower=\"1.2\" OffPower=\"0.5\"/>")
            << "0:1.2:1.2:s:0 60:0.5:0.5:s:0 0:1.2:1.2:s:0 60:0.5:0.5:s:0";
        // Only the halves of -30 s disappear; the two on halves of 20 s then follow each other
        // directly.
        QTest::newRow("intervals with off halves below 0 s")
            << zwo("<SteadyState Duration=\"300\" Power=\"0.5\"/><IntervalsT Repeat=\"2\" OnDuration=\"20\" "
                   "OffDuration=\"-30\" OnPower=\"1.2\" OffPower=\"0.5\"/><SteadyState Duration=\"300\" "
                   "Power=\"0.5\"/>")
            << "300:0.5:0.5:s:0 20:1.2:1.2:s:0 20:1.2:1.2:s:0 300:0.5:0.5:s:0";
        QTest::newRow("intervals of no time at all") << zwo(
            "<SteadyState Duration=\"300\" Power=\"0.5\"/><IntervalsT Repeat=\"5\" OnDuration=\"0\" "
            "OffDuration=\"-30\" OnPower=\"1.2\" OffPower=\"0.5\"/><SteadyState Duration=\"300\" Power=\"0.5\"/>")
                                                     << "300:0.5:0.5:s:0 0:1.2:1.2:s:0 0:1.2:1.2:s:0 0:1.2:1.2:s:0 "
                                                        "0:1.2:1.2:s:0 0:1.2:1.2:s:0 300:0.5:0.5:s:0";
        // Truncation comes first: 0.6 s becomes 0 s, and the half then stays in the list like one
        // written as 0.
        QTest::newRow("intervals with halves under a second")
            << zwo("<IntervalsT Repeat=\"2\" OnDuration=\"0.6\" OffDuration=\"30\" OnPower=\"1.2\" OffPower=\"0.5\"/>")
            << "0:1.2:1.2:s:0 30:0.5:0.5:s:0 0:1.2:1.2:s:0 30:0.5:0.5:s:0";
        // The second MaxEffort has no length and is dropped, as a steady element of 0 s is; only
        // halves of an intervals block stay at 0 s.
        QTest::newRow("max effort rides free")
            << zwo("<SteadyState Duration=\"10\" Power=\"1\"/><MaxEffort Duration=\"20\"/>"
                   "<MaxEffort Duration=\"0\"/>")
            << "10:1:1:s:0 20:0:0:f:0";
        // The body is repeated as a sequence, steady then ramp, twice over, and the element after
        // the closing tag is added once.
        QTest::newRow("repeat") << zwo("<Repeat repetitions=\"2\"><SteadyState Duration=\"10\" Power=\"1\"/>"
                                       "<Ramp Duration=\"20\" PowerLow=\"0.5\" PowerHigh=\"0.7\"/></Repeat>"
                                       "<FreeRide Duration=\"5\"/>")
                                << "10:1:1:s:0 20:0.5:0.7:r:0 10:1:1:s:0 20:0.5:0.7:r:0 5:0:0:f:0";
        QTest::newRow("repeat zero") << zwo("<Repeat repetitions=\"0\"><SteadyState Duration=\"10\" Power=\"1\"/></Repeat>")
                                     << "";
        // An unknown element doesn't hide its children: the parser goes on into Group and reads
        // the interval there.
        QTest::newRow("inside unknown element") << zwo("<Group><SteadyState Duration=\"10\" Power=\"1\"/></Group>")
                                                << "10:1:1:s:0";
        // What follows the document's end is no part of it.
        QTest::newRow("text after the document's end")
            << zwo("<SteadyState Duration=\"10\" Power=\"1\"/>") + "\n<WORKOUT_FILE><Ramp <"
            << "10:1:1:s:0";
    }

    void intervals()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        // The text set beforehand shows whether the parser touches the reason: it must stay
        // unchanged when a workout is read and be replaced when none is.
        QString refusal = QStringLiteral("left as it was");
        QCOMPARE(describeWorkout(parseWorkoutText(document, &refusal)), expected);
        QCOMPARE(refusal, expected.isEmpty() ? QStringLiteral("it holds no interval of a second or more")
                                             : QStringLiteral("left as it was"));
    }

    void metadata()
    {
        // The upper-case root checks that its name matches in any case. The tags form a set, so
        // the two FTP entries become one and the tag without a name adds an empty string. The
        // second name comes after the workout and must not replace the first.
        const Workout workout = parseWorkoutText(
            "<WORKOUT_FILE><name>Over-unders</name><description>Hard</description><author>Coach</author>"
            "<tags><tag name=\"FTP\"/><tag/><tag name=\"FTP\"/></tags>"
            "<workout><SteadyState Duration=\"10\" Power=\"1\"/></workout><name>Too late</name></WORKOUT_FILE>");
        QCOMPARE(workout.name(), QStringLiteral("Over-unders"));
        QCOMPARE(workout.description(), QStringLiteral("Hard"));
        QCOMPARE(workout.author(), QStringLiteral("Coach"));
        QCOMPARE(workout.tags(), (std::set<QString>{QString(), QStringLiteral("FTP")}));
        QVERIFY(!workout.webWorkout());

        // A name after the workout is ignored even when none came before it, so the position
        // counts and not merely which name is first.
        QCOMPARE(parseWorkoutText("<workout_file><workout><SteadyState Duration=\"10\" Power=\"1\"/></workout>"
                                  "<name>After</name></workout_file>")
                     .name(),
                 QString());
    }

    void messages()
    {
        // Offsets count from the start of the element that holds the event. The intervals block
        // starts at 60 s and counts as one element over all its repeats, so offsets 5 and 70 give
        // 65 and 130. The event in the element of 0 s goes away with that element, which leaves
        // three messages.
        const Workout workout = parseWorkoutText(zwo(
            "<SteadyState Duration=\"60\" Power=\"1\"><textevent timeoffset=\"12.9\" message=\"Hi\"/></SteadyState>"
            "<IntervalsT Repeat=\"2\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1\" OffPower=\"0.5\">"
            "<textevent timeoffset=\"5\" message=\"On\"/><textevent timeoffset=\"70\" message=\"Again\"/></IntervalsT>"
            "<SteadyState Duration=\"0\" Power=\"1\"><textevent timeoffset=\"1\" message=\"Dropped\"/></SteadyState>"));
        QCOMPARE(workout.messages().size(), std::size_t(3));
        QCOMPARE(workout.messages()[0].showTime(), std::chrono::seconds(12));
        // The event names no duration, so it gets 10 s.
        QCOMPARE(workout.messages()[0].duration(), std::chrono::seconds(10));
        QCOMPARE(workout.messages()[1].showTime(), std::chrono::seconds(65));
        QCOMPARE(workout.messages()[1].text(), QStringLiteral("On"));
        QCOMPARE(workout.messages()[2].showTime(), std::chrono::seconds(130));
    }

    // Test workouts write a long instruction as two text events at one offset, and place some
    // events past the end of their element or out of order: every message is still shown, for a
    // time of its own, while its element is ridden.
    void messagesEachShown_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");
        // Events at one offset become a single message with their texts on separate lines; shown
        // one by one, the first would have no time before the second replaced it.
        QTest::newRow("two events at one offset")
            << zwo("<Warmup Duration=\"300\" PowerLow=\"0.3\" PowerHigh=\"0.7\">"
                   "<textevent timeoffset=\"20\" message=\"Welcome\"/>"
                   "<textevent timeoffset=\"35\" message=\"Warm up and\"/>"
                   "<textevent timeoffset=\"35\" message=\"spin at 95 rpm\" y=\"270\"/></Warmup>")
            << "20:10:Welcome 35:10:Warm up and/spin at 95 rpm";
        // An event past its element moves back so that its 10 s end with the element: 360 - 10 =
        // 350. The duration of 19 in the document doesn't change the 10 s shown. The next element
        // starts at 360, so its offset 10 gives 370.
        QTest::newRow("an event past its element")
            << zwo("<SteadyState Duration=\"360.00003\" Power=\"0.55\">"
                   "<textevent timeoffset=\"10\" message=\"Six minutes to go\"/>"
                   "<textevent timeoffset=\"580\" message=\"Get ready\" duration=\"19\"/></SteadyState>"
                   "<FreeRide Duration=\"1200\"><textevent timeoffset=\"10\" message=\"Go\"/></FreeRide>")
            << "10:10:Six minutes to go 350:10:Get ready 370:10:Go";
        // An offset equal to the element's length already counts as past it, so "End" moves to 50
        // and leaves 60 free for the next element's message.
        QTest::newRow("an event at its element's end")
            << zwo("<SteadyState Duration=\"60\" Power=\"1\"><textevent timeoffset=\"60\" message=\"End\"/>"
                   "</SteadyState><SteadyState Duration=\"60\" Power=\"1\">"
                   "<textevent timeoffset=\"0\" message=\"Next\"/></SteadyState>")
            << "50:10:End 60:10:Next";
        // Messages are sorted by time, and one that would run into the next is shortened: 300
        // keeps only the 5 s until 305.
        QTest::newRow("events out of order")
            << zwo("<FreeRide Duration=\"1200\"><textevent timeoffset=\"600\" message=\"Half way\"/>"
                   "<textevent timeoffset=\"300\" message=\"How is it?\"/>"
                   "<textevent timeoffset=\"305\" message=\"Keep going\"/></FreeRide>")
            << "300:5:How is it? 305:10:Keep going 600:10:Half way";
        // A negative offset is raised to the start of its own element, 60, instead of reaching
        // back into the one before.
        QTest::newRow("an event before its element")
            << zwo("<SteadyState Duration=\"60\" Power=\"1\"/><SteadyState Duration=\"60\" Power=\"1\">"
                   "<textevent timeoffset=\"-30\" message=\"Early\"/></SteadyState>")
            << "60:10:Early";
        // An element of 4 s has no room for 10 s, so the message starts with the element and lasts
        // just as long as it does.
        QTest::newRow("an element shorter than its event")
            << zwo("<SteadyState Duration=\"4\" Power=\"1\"><textevent timeoffset=\"9\" message=\"Short\"/>"
                   "</SteadyState>")
            << "0:4:Short";
        // The limit is the end of the whole block, 2 * (30 + 30) = 120, not that of one repeat: 70
        // stays where it is and 200 moves to 110.
        QTest::newRow("intervals: an event past the whole block")
            << zwo("<IntervalsT Repeat=\"2\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1\" OffPower=\"0.5\">"
                   "<textevent timeoffset=\"70\" message=\"Second\"/>"
                   "<textevent timeoffset=\"200\" message=\"Last\"/></IntervalsT>")
            << "70:10:Second 110:10:Last";
        // Halves of less than no time would pull the messages after them earlier.
        QTest::newRow("intervals with halves below 0 s, then an element")
            << zwo("<SteadyState Duration=\"300\" Power=\"0.5\"/>"
                   "<IntervalsT Repeat=\"2\" OnDuration=\"-30\" OffDuration=\"20\" OnPower=\"1\" OffPower=\"0.5\">"
                   "<textevent timeoffset=\"5\" message=\"In\"/><textevent timeoffset=\"60\" message=\"Late\"/>"
                   "</IntervalsT><SteadyState Duration=\"300\" Power=\"0.5\"><textevent timeoffset=\"10\" "
                   "message=\"After\"/></SteadyState>")
            << "305:10:In 330:10:Late 350:10:After";
        // A block of no length keeps its texts at its start, not before it or in the next element.
        QTest::newRow("intervals of no length, between elements")
            << zwo("<SteadyState Duration=\"300\" Power=\"0.5\"/>"
                   "<IntervalsT Repeat=\"3\" OnDuration=\"0\" OffDuration=\"0\" OnPower=\"1\" OffPower=\"0.5\">"
                   "<textevent timeoffset=\"-52\" message=\"Early\"/><textevent timeoffset=\"560\" message=\"Late\"/>"
                   "</IntervalsT><SteadyState Duration=\"600\" Power=\"0.5\"><textevent timeoffset=\"100\" "
                   "message=\"After\"/></SteadyState>")
            << "300:10:Early/Late 400:10:After";
        // On halves of 0 s add nothing to the block's length, so it lasts 2 * 30 = 60 s: offset 40
        // fits as written and the free ride starts at 60.
        QTest::newRow("intervals with on halves of 0 s, then an element")
            << zwo("<IntervalsT Repeat=\"2\" OnDuration=\"0\" OffDuration=\"30\" OnPower=\"1\" OffPower=\"0.5\">"
                   "<textevent timeoffset=\"40\" message=\"Second\"/></IntervalsT>"
                   "<FreeRide Duration=\"60\"><textevent timeoffset=\"0\" message=\"Free\"/></FreeRide>")
            << "40:10:Second 60:10:Free";
    }

    void messagesEachShown()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        const Workout workout = parseWorkoutText(document);
        QCOMPARE(describeMessages(workout), expected);
        for (const auto& message : workout.messages()) {
            // These two hold for each row whatever its expected text: a message has some time on
            // screen, and none runs on after the workout is over.
            QVERIFY(message.duration().count() > 0);
            QVERIFY(message.endTime() <= workout.duration());
        }
    }

    // A document that holds no whole workout gives none, and the reason names what is wrong with
    // it: read up to where it breaks, a cut or damaged file would be a shorter workout.
    void documentsWithoutWorkoutAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("reason");
        const QByteArray hour = zwo("<Warmup Duration=\"600\" PowerLow=\"0.4\" PowerHigh=\"0.7\"/>\n"
                                    "<SteadyState Duration=\"3000\" Power=\"0.8\"/>\n");
        QTest::newRow("empty") << QByteArray() << "the file is empty";
        // The words in brackets are QXmlStreamReader's own error text, so this row also depends on
        // Qt's wording.
        QTest::newRow("not XML") << QByteArray("[COURSE HEADER]\nMINUTES WATTS\n")
                                 << "it is not a workout document: its text is no XML (Start tag expected., line 1)";
        QTest::newRow("no workout_file") << QByteArray("<other><workout/></other>")
                                         << "it holds no workout (workout_file)";
        // A missing workout element gives the same reason as a workout without usable intervals;
        // only a wrong root element has a reason of its own.
        QTest::newRow("no workout element")
            << QByteArray("<workout_file><name>W</name></workout_file>") << "it holds no interval of a second or more";
        QTest::newRow("intervals with repeat 0")
            << zwo("<IntervalsT Repeat=\"0\" OnDuration=\"30\" OffDuration=\"30\"><textevent timeoffset=\"1\" "
                   "message=\"x\"/></IntervalsT>")
            << "it holds no interval of a second or more";
        QTest::newRow("cut inside its second element") << hour.left(hour.indexOf("Duration=\"3000\""))
                                                       << "it is cut short: it ends at line 2, before its workout does";
        // The workout element is already closed and both intervals are complete here, yet the
        // document is refused because its root never closes.
        QTest::newRow("cut after its workout") << hour.left(hour.indexOf("</workout_file>"))
                                               << "it is cut short: it ends at line 3, before its workout does";
        // Damage is told apart from a cut: the text goes on after the error, so the reason gives
        // the line and Qt's message instead of "cut short".
        QTest::newRow("damaged inside its workout")
            << QByteArray("<workout_file><workout><SteadyState Duration=\"10\" Power=\"1\"/><Ramp <</workout>")
            << "it is damaged at line 1 (Expected '>' or '/', but got '<'.)";
        QTest::newRow("huge repeat count")
            << zwo("<Repeat repetitions=\"2147483647\"><SteadyState Duration=\"1\" Power=\"1\"/></Repeat>")
            << "it expands to more than 10000 intervals or 24 hours";
    }

    void documentsWithoutWorkoutAreRefused()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, reason);
        // Of these refusals only the one for size logs a warning. It has to be announced before
        // the parse, and QtTest fails the row if the warning then doesn't appear.
        if (reason.startsWith(QLatin1String("it expands")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refusing workout")));
        QString refusal;
        QVERIFY(parseWorkoutText(document, &refusal).isEmpty());
        QCOMPARE(refusal, reason);
    }

    // The same document whole is read: only the cut is refused.
    void wholeDocumentOfTheCutOnesIsRead()
    {
        QString refusal;
        const Workout workout = parseWorkoutText(zwo("<Warmup Duration=\"600\" PowerLow=\"0.4\" PowerHigh=\"0.7\"/>\n"
                                                     "<SteadyState Duration=\"3000\" Power=\"0.8\"/>\n"),
                                                 &refusal);
        // 600 + 3000 = 3600 s, so both elements arrived in full.
        QCOMPARE(workout.duration(), std::chrono::seconds(3600));
        QVERIFY(refusal.isEmpty());
    }

    void absurdRepeatsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("refused");
        QTest::newRow("huge repeat count")
            << zwo("<Repeat repetitions=\"2147483647\"><SteadyState Duration=\"1\" Power=\"1\"/></Repeat>") << true;
        // Each level alone is modest, but together they make 1000 * 1000 * 1000 intervals, so the
        // limit has to hold for the product.
        QTest::newRow("nested repeats")
            << zwo("<Repeat repetitions=\"1000\"><Repeat repetitions=\"1000\"><Repeat repetitions=\"1000\">"
                   "<SteadyState Duration=\"1\" Power=\"1\"/></Repeat></Repeat></Repeat>")
            << true;
        // Two halves per repeat make 4000000000 intervals, more than a signed 32-bit integer can
        // hold, so the count must not wrap round before it is compared.
        QTest::newRow("huge intervals")
            << zwo("<IntervalsT Repeat=\"2000000000\" OnDuration=\"1\" OffDuration=\"1\"/>") << true;
        // 25 * 3600 = 90000 s is over the 86400 s of a day with only 25 intervals, so the time
        // limit works apart from the count.
        QTest::newRow("over 24 hours")
            << zwo("<Repeat repetitions=\"25\"><SteadyState Duration=\"3600\" Power=\"1\"/></Repeat>") << true;
        // The time limit is inclusive: 24 * 3600 = 86400 s is still accepted.
        QTest::newRow("exactly 24 hours")
            << zwo("<Repeat repetitions=\"24\"><SteadyState Duration=\"3600\" Power=\"1\"/></Repeat>") << false;
        // The count limit is inclusive as well: 5000 * 2 = 10000 intervals pass, and their 10000 s
        // stay far below a day.
        QTest::newRow("10000 intervals")
            << zwo("<Repeat repetitions=\"5000\"><SteadyState Duration=\"1\" Power=\"1\"/>"
                   "<SteadyState Duration=\"1\" Power=\"0.5\"/></Repeat>")
            << false;
    }

    void absurdRepeatsAreRefused()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, refused);
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refusing workout")));
        // A refused workout comes back empty as a whole, not shortened to the part that fits the
        // limits.
        QCOMPARE(parseWorkoutText(document).isEmpty(), refused);
    }
};

// The parser needs only a core application, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZwoFileParser)
#include "tst_zwofileparser.moc"
