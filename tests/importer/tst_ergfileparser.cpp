/*
 * Feeds small ERG/MRC course texts through ErgFileParser and checks the workout, or the refusal,
 * that comes back. ergFile() builds the sections, parse() hands them to the parser through an
 * in-memory buffer, and describe() flattens the intervals to one string a table row can state in
 * full. Most tests are data driven: a _data() slot fills the table and the slot of the same name
 * runs once per row. The tests share no state, so they can run alone or in any order.
 */
#include "importer/ergfileparser.h"

#include <QBuffer>
#include <QtTest>

using velomira::model::Interval;
using velomira::model::Workout;
using velomira::util::ErgFileParser;

namespace {

// QBuffer needs a pointer to a byte array it may change, so the const text is copied first. The
// copy is declared before the buffer and so outlives it. A null refusal, the default, is for tests
// that don't look at the reason.
Workout parse(const QByteArray& text, QString* refusal = nullptr)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ErgFileParser().parse(&buffer, refusal);
}

// Header and data get their line ends here, so callers leave out the last newline. The course text
// section is written only when there is text, which keeps the plain files free of an empty
// section.
QByteArray ergFile(const QByteArray& header, const QByteArray& data, const QByteArray& text = {})
{
    QByteArray file = "[COURSE HEADER]\n" + header + "\n[END COURSE HEADER]\n[COURSE DATA]\n" + data
                      + "\n[END COURSE DATA]\n";
    if (!text.isEmpty())
        file += "[COURSE TEXT]\n" + text + "\n[END COURSE TEXT]\n";
    return file;
}

// "s:duration:start:end:type" per interval, type a for absolute, r for relative.
QString describe(const Workout& workout)
{
    // A workout without intervals gives an empty string, so an empty expectation in a table means
    // that nothing was read.
    QStringList parts;
    for (const Interval& interval : workout.intervals()) {
        parts << QStringLiteral("%1:%2:%3:%4")
                     .arg(interval.duration().count())
                     .arg(interval.startPower())
                     .arg(interval.endPower())
                     .arg(interval.powerType() == Interval::ABSOLUTE ? QLatin1Char('a') : QLatin1Char('r'));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test calls a slot ending in _data first and then the slot without that ending, once for each
// row added. The column names in addColumn and QFETCH must agree in name and type, or the test
// aborts at run time.
class TestErgFileParser : public QObject
{
    Q_OBJECT

private slots:
    void intervals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");

        // With an FTP in the header, watts become shares of it: 125 / 250 = 0.5. The two points at
        // 10 minutes mark a jump in power; the stretch between them has no length and gives no
        // interval.
        QTest::newRow("watts with FTP") << ergFile("FTP = 250\nMINUTES WATTS", "0 125\n10 125\n10 250\n20 250")
                                        << "600:0.5:0.5:r 600:1:1:r";
        QTest::newRow("watts without FTP") << ergFile("MINUTES WATTS", "0 125\n10 125\n10 250\n20 250")
                                           << "600:125:125:a 600:250:250:a";
        // Percent needs no FTP line: 50 becomes 0.5. From 60 to 80 within one interval is a ramp,
        // so start and end power differ.
        QTest::newRow("percent with ramp") << ergFile("MINUTES PERCENT", "0 50\n5 50\n5 60\n10 80")
                                           << "300:0.5:0.5:r 300:0.6:0.8:r";
        // Written as a chain: every point ends one interval and starts the next.
        QTest::newRow("chain of points") << ergFile("MINUTES WATTS", "0 100\n5 100\n10 200")
                                         << "300:100:100:a 300:100:200:a";
        // 0.99 minutes is 59.4 s, which comes out as 59 whole seconds.
        QTest::newRow("59.4 s truncated") << ergFile("MINUTES WATTS", "0 100\n0.99 100") << "59:100:100:a";
        // The points lie at 19.8, 39.6 and 59.4 s, so the intervals end at 19, 39 and 59 s and
        // last 19, 20 and 20 s. Cutting each length of 19.8 s by itself would give three times 19
        // and lose two seconds over the file.
        QTest::newRow("fractions go on to the next interval")
            << ergFile("MINUTES WATTS", "0 100\n0.33 100\n0.33 200\n0.66 200\n0.66 300\n0.99 300")
            << "19:100:100:a 20:200:200:a 20:300:300:a";
        // 13.83 minutes is 829.8 s: the workout ends at 830 s, as the file's own interval data says.
        QTest::newRow("the last interval ends at the file's end")
            << ergFile("MINUTES\tFTP\r", "0\t50\r\n3\t50\r\n3\t55\r\n13.83\t55\r") << "180:0.5:0.5:r 650:0.55:0.55:r";
        QTest::newRow("MINUTES PERCENTAGE")
            << ergFile("MINUTES PERCENTAGE", "0.00\t80.00\n5.00\t80.00") << "300:0.8:0.8:r";
        // Columns may be parted by any run of tabs and spaces, and the carriage return left at the
        // end of a line must spoil neither the column line nor a number.
        QTest::newRow("CRLF, tabs and spaces mixed")
            << ergFile("MINUTES  WATTS\r", "0.0     160\r\n10.0    260\r\n10.0    260\r\n20.0\t340\r")
            << "600:160:260:a 600:260:340:a";
        // 1.18 minutes is 70.8 s, taken as 71 for the end of the workout, and 71 - 30 leaves 41 s
        // for the ramp.
        QTest::newRow("a ramp last, most of a second over")
            << ergFile("MINUTES WATTS", "0 100\n0.5 100\n0.5 100\n1.18 200") << "30:100:100:a 41:100:200:a";
        // The FTP lines of this row and the next three don't count: the key is matched by case,
        // and the value has to be a whole number above 0. The file is then read as if it had no
        // FTP, and its watts stay absolute.
        QTest::newRow("lower-case FTP key") << ergFile("ftp = 250\nMINUTES WATTS", "0 125\n1 125") << "60:125:125:a";
        QTest::newRow("FTP with a fraction") << ergFile("FTP = 250.5\nMINUTES WATTS", "0 125\n1 125")
                                             << "60:125:125:a";
        QTest::newRow("FTP of 0") << ergFile("FTP = 0\nMINUTES WATTS", "0 125\n1 125") << "60:125:125:a";
        QTest::newRow("negative FTP") << ergFile("FTP = -200\nMINUTES WATTS", "0 125\n1 125") << "60:125:125:a";
        // The step from 5 back to 3 minutes gives no interval. Reading goes on from the earlier
        // point, so 3 to 4 minutes still yields its 60 s.
        QTest::newRow("time going back") << ergFile("MINUTES WATTS", "0 100\n5 100\n3 150\n4 150")
                                         << "300:100:100:a 60:150:150:a";
        QTest::newRow("no column line") << ergFile("FTP = 250", "0 125\n10 125") << "";
        QTest::newRow("lower-case column line") << ergFile("minutes watts", "0 125\n10 125") << "";
        // Lines that don't start with two numbers are passed over inside the data, and a third
        // field after the two is ignored. What remains are the points at 0 and 2 minutes.
        QTest::newRow("comments and headings skipped")
            << ergFile("MINUTES WATTS", "MINUTES WATTS\n; warm up\n0 100 extra\n\n2 100") << "120:100:100:a";
        // The points come before the line that names their unit, so they can't be turned into
        // intervals until the whole file is read. The second data section would otherwise add nine
        // minutes at 300 W.
        QTest::newRow("sections in any order, second data ignored")
            << QByteArray("[COURSE TEXT]\n[END COURSE TEXT]\n[COURSE DATA]\n0 100\n1 100\n[END COURSE DATA]\n"
                          "[COURSE HEADER]\nMINUTES WATTS\n[END COURSE HEADER]\n"
                          "[COURSE DATA]\n0 300\n9 300\n[END COURSE DATA]\n")
            << "60:100:100:a";
        // Blanks around a section line are trimmed. This file also lacks the closing line of its
        // data section, and the points up to the end of the file count all the same.
        QTest::newRow("padded section line counts")
            << QByteArray("  [COURSE HEADER]  \nMINUTES WATTS\n[END COURSE HEADER]\n[COURSE DATA]\n0 1\n1 1\n")
            << "60:1:1:a";
        QTest::newRow("section line in other case")
            << QByteArray("[course header]\nMINUTES WATTS\n[END COURSE HEADER]\n[COURSE DATA]\n0 1\n1 1\n") << "";
    }

    void intervals()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QString refusal;
        const Workout workout = parse(file, &refusal);
        QCOMPARE(describe(workout), expected);
        QVERIFY(!workout.webWorkout());
        // Either there is a workout or there is a reason, never both and never neither.
        QCOMPARE(refusal.isEmpty(), !expected.isEmpty());
    }

    // A file that gives no workout says why, for the rider who finds it missing from the list.
    void refusedFilesSayWhy_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "the file is empty";
        // This text lacks both a header and points. The reason names the header, so the column
        // line is checked before the points are counted.
        QTest::newRow("not an ERG file") << QByteArray("<workout_file><workout/></workout_file>")
                                         << "its [COURSE HEADER] has no MINUTES line to say whether its figures are "
                                            "watts or percent of FTP";
        QTest::newRow("no column line") << ergFile("FTP = 250", "0 125\n10 125")
                                        << "its [COURSE HEADER] has no MINUTES line to say whether its figures are "
                                           "watts or percent of FTP";
        QTest::newRow("one point") << ergFile("MINUTES WATTS", "0 125")
                                   << "its [COURSE DATA] holds fewer than two points of minutes and power";
        QTest::newRow("no data section") << QByteArray("[COURSE HEADER]\nMINUTES WATTS\n[END COURSE HEADER]\n")
                                         << "its [COURSE DATA] holds fewer than two points of minutes and power";
        // 0.01 minutes is 0.6 s, less than a whole second, and the two points at 0.01 have no time
        // between them, so no interval is left.
        QTest::newRow("steps under a second")
            << ergFile("MINUTES WATTS", "0 125\n0.01 125\n0.01 200") << "it holds no interval of a second or more";
        QTest::newRow("over a day") << ergFile("MINUTES WATTS", "0 100\n1441 100")
                                    << "it expands to more than 10000 intervals or 24 hours";
    }

    void refusedFilesSayWhy()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // The warning must be announced before the parser runs. A message announced but not logged
        // fails the test, so this is done only for the reason that is known to be logged.
        if (reason.startsWith(QLatin1String("it expands")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing ERG/MRC workout"));
        QString refusal;
        QVERIFY(parse(file, &refusal).isEmpty());
        QCOMPARE(refusal, reason);
    }

    void workoutBudget_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("intervalCount"); // -1: refused

        // Makes points - 1 intervals in a row. At 0.02 minutes they are 1.2 s apart, so each
        // interval keeps at least one whole second, and 10000 of them last 12000 s, far less than
        // a day: only the count can reach its limit.
        const auto chain = [](int points, double minutesApart) {
            QByteArray data;
            for (int i = 0; i < points; ++i)
                data += QByteArray::number(i * minutesApart, 'f', 2) + " 100\n";
            return data;
        };
        // 1440 minutes is the limit itself and still passes. In the next row both intervals are
        // shorter than a day, 720 and 721 minutes, so it is their sum that is refused.
        QTest::newRow("exactly a day") << QByteArray("0 100\n1440 100") << 1;
        QTest::newRow("a day and a minute in two intervals") << QByteArray("0 100\n720 100\n1441 100") << -1;
        // Read as whole seconds this would not fit 64 bits.
        QTest::newRow("1e300 minutes") << QByteArray("0 100\n1e300 100") << -1;
        QTest::newRow("as many intervals as a workout holds") << chain(10001, 0.02) << 10000;
        QTest::newRow("one interval more") << chain(10002, 0.02) << -1;
    }

    void workoutBudget()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, intervalCount);
        if (intervalCount < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing ERG/MRC workout"));
        const Workout workout = parse(ergFile("MINUTES WATTS", data));
        // A refused file gives an empty workout, not one cut off at the limit, so -1 stands for a
        // size of 0.
        QCOMPARE(int(workout.intervals().size()), std::max(intervalCount, 0));
        QVERIFY(workout.duration() <= velomira::model::MAX_WORKOUT_DURATION);
    }

    void names_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");

        // The name is the last part of the path up to its first dot, so "Sweet.Spot.erg" gives
        // "Sweet".
        QTest::newRow("path") << QByteArray("FILE NAME = C:/Workouts/Sweet.Spot.erg\nDESCRIPTION = Tempo")
                              << "Sweet" << "Tempo";
        // Without a usable file name the description serves as the name too. The row with two
        // equals signs ends up here as well, because its FILE NAME line is dropped.
        QTest::newRow("no file name") << QByteArray("DESCRIPTION = Tempo") << "Tempo" << "Tempo";
        QTest::newRow("later key wins") << QByteArray("FILE NAME = a.erg\nFILE NAME = b.erg") << "b" << "";
        QTest::newRow("two equals signs ignored") << QByteArray("FILE NAME = a=b.erg\nDESCRIPTION = x") << "x" << "x";
    }

    void names()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, name);
        QFETCH(QString, description);
        const Workout workout = parse(ergFile(header + "\nMINUTES WATTS", "0 100\n1 100"));
        QCOMPARE(workout.name(), name);
        QCOMPARE(workout.description(), description);
    }

    void messages()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Skipping ERG/MRC course text \"far\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Skipping ERG/MRC course text \"long\""));
        // Course text lines are show time in seconds, text and duration, parted by tabs. The line
        // with spaces and the one with "x" as its duration are dropped; "far" and "long" hold
        // numbers too large for a workout and are dropped with the warnings announced above.
        const Workout workout = parse(ergFile("MINUTES WATTS", "0 100\n5 100",
                                              "90.5\tGo hard\t10\n2 spaces only 5\n3\tbad\tx\n1e300\tfar\t5\n"
                                              "210\tlong\t1e12\n240\tLater\t20"));
        QCOMPARE(workout.messages().size(), std::size_t(2));
        // 90.5 s is cut to whole seconds.
        QCOMPARE(workout.messages()[0].showTime(), std::chrono::seconds(90));
        QCOMPARE(workout.messages()[0].duration(), std::chrono::seconds(10));
        QCOMPARE(workout.messages()[0].text(), QStringLiteral("Go hard"));
        QCOMPARE(workout.messages()[1].showTime(), std::chrono::seconds(240));
    }

    void courseTextsFallInsideTheWorkout()
    {
        // A ten-minute workout with its texts at the start, halfway and just before the end, in seconds.
        const Workout workout = parse(ergFile("MINUTES PERCENT", "0 50\n10 50",
                                              "0\tWarm up\t10\n300\tHalfway\t15\n595\tLast push\t5"));
        QCOMPARE(workout.duration(), std::chrono::seconds(600));
        QCOMPARE(workout.messages().size(), std::size_t(3));
        QCOMPARE(workout.messages()[1].showTime(), std::chrono::seconds(300));
        // The last text runs from 595 for 5 s and ends exactly with the workout, so the end itself
        // is allowed.
        for (const auto& message : workout.messages())
            QVERIFY(message.endTime() <= workout.duration());
    }

    void overlongLinesAreSplit()
    {
        // A 2000-character header line is read as pieces; the data still counts.
        const QByteArray longLine(2000, 'x');
        const Workout workout = parse(ergFile(longLine + "\nMINUTES WATTS", "0 100\n1 100"));
        QCOMPARE(describe(workout), QStringLiteral("60:100:100:a"));
    }
};

// Supplies a main() with a core application only, as no window is needed. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestErgFileParser)
#include "tst_ergfileparser.moc"
