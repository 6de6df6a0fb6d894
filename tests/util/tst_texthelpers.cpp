/*
 * Checks the text helpers against tables of input and expected text: clock-style durations and
 * their parsing, time stamps, signed differences, rounded durations, and the slugs and paths made
 * from ride names. A slot ending in _data fills the rows, and Qt Test runs the slot of the same
 * name once for each. Durations are kept as plain integers in the rows and become chrono values
 * only at the call, so the unit is the one in the column name.
 */
#include "util/texthelpers.h"

#include <QtTest>

using namespace std::chrono;
using namespace velomira::util;

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void durationToString_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << " 0:00";
        // Under an hour the minutes are padded with a blank to two places: 303 s is 5 min 3 s, so
        // " 5:03". From an hour on, the hours are unpadded and do not wrap at 24: 90062 s gives
        // "25:01:02".
        QTest::newRow("5m03s") << qint64(303000000) << " 5:03";
        QTest::newRow("59m59s") << qint64(3599000000) << "59:59";
        QTest::newRow("one hour") << qint64(3600000000) << "1:00:00";
        QTest::newRow("25h01m02s") << qint64(90062000000) << "25:01:02";
        QTest::newRow("minus 90s") << qint64(-90000000) << "-1:-30";
        QTest::newRow("minus one hour") << qint64(-3600000000) << "-1:00:00";
    }
    void durationToString()
    {
        QFETCH(qint64, us);
        QFETCH(QString, text);
        QCOMPARE(time::durationToString(microseconds(us)), text);
    }

    void stringToDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // Three fields are hours, minutes and seconds (3600 + 120 + 3 = 3723), two are minutes and
        // seconds (720 + 34 = 754). Text that cannot be read gives 0, and so does 24:00:00, so a
        // caller cannot tell these from a real zero.
        QTest::newRow("hms") << "01:02:03" << qint64(3723);
        QTest::newRow("ms") << "12:34" << qint64(754);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("malformed") << "abc" << qint64(0);
        QTest::newRow("24h") << "24:00:00" << qint64(0);
    }
    void stringToDuration()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(time::stringToDurationS(text).count(), seconds);
    }

    void timestamps()
    {
        // The text keeps milliseconds only: the last 456 microseconds are cut off, so reading it
        // back gives a value ending in 123000.
        const system_clock::time_point t{microseconds(1709312645123456LL)};
        QCOMPARE(time::timestampToString(t), QStringLiteral("2024-03-01T17:04:05.123Z"));
        QCOMPARE(time::stringToTimestamp(QStringLiteral("2024-03-01T17:04:05.123Z")).time_since_epoch(),
                 system_clock::duration(microseconds(1709312645123000LL)));
        // 18:04:05 at an offset of one hour is the same instant as 17:04:05 UTC.
        QCOMPARE(time::stringToTimestamp(QStringLiteral("2024-03-01T18:04:05.123+01:00")).time_since_epoch(),
                 system_clock::duration(microseconds(1709312645123000LL)));
        // Unreadable text gives the epoch, not an error.
        QCOMPARE(time::stringToTimestamp(QStringLiteral("not a time")), system_clock::time_point{});
    }

    void difference_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("text");
        // The sign is chosen after the cut to whole seconds, so anything under one second either
        // way counts as zero and gets a blank instead of a sign.
        QTest::newRow("under a second") << qint64(999999) << " 0m00s";
        QTest::newRow("under a second negative") << qint64(-999999) << " 0m00s";
        QTest::newRow("minus one second") << qint64(-1000000) << "- 0m01s";
        QTest::newRow("plus 125s") << qint64(125000000) << "+ 2m05s";
        QTest::newRow("hours") << qint64(3723000000) << "+ 1h02m03s";
        QTest::newRow("minus hours") << qint64(-7384000000) << "- 2h03m04s";
    }
    void difference()
    {
        QFETCH(qint64, us);
        QFETCH(QString, text);
        QCOMPARE(time::durationToDifferenceString(microseconds(us)), text);
    }

    // The readable text rounds to the nearest minute, while the clock text keeps the seconds.
    // Rounding comes before the split into hours: 3570 s is 59.5 min, becomes 60 and reads "1 h",
    // never "60 min". A zero minute part is left out, and negative input counts as zero in both.
    void readableDurations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clock");
        QTest::newRow("nothing") << qint64(0) << "0 min"
                                 << "0:00";
        QTest::newRow("under half a minute") << qint64(29) << "0 min"
                                             << "0:29";
        QTest::newRow("59 s") << qint64(59) << "1 min"
                              << "0:59";
        QTest::newRow("10 min") << qint64(600) << "10 min"
                                << "10:00";
        QTest::newRow("41 min") << qint64(41 * 60) << "41 min"
                                << "41:00";
        QTest::newRow("just under an hour") << qint64(3569) << "59 min"
                                            << "59:29";
        QTest::newRow("rounds up to an hour") << qint64(3570) << "1 h"
                                              << "59:30";
        QTest::newRow("1 h") << qint64(3600) << "1 h"
                             << "1:00:00";
        QTest::newRow("1 h 5 min") << qint64(3900) << "1 h 5 min"
                                   << "1:05:00";
        QTest::newRow("1 h 30 min") << qint64(5400) << "1 h 30 min"
                                    << "1:30:00";
        QTest::newRow("1 h 59 min 40 s") << qint64(7180) << "2 h"
                                         << "1:59:40";
        QTest::newRow("25 h") << qint64(25 * 3600) << "25 h"
                              << "25:00:00";
        QTest::newRow("negative") << qint64(-90) << "0 min"
                                  << "0:00";
    }
    void readableDurations()
    {
        QFETCH(qint64, seconds);
        // QTEST compares with the named column of the current row, so the expected texts need no
        // fetch.
        QTEST(time::durationText(std::chrono::seconds(seconds)), "text");
        QTEST(time::clockText(std::chrono::seconds(seconds)), "clock");
    }

    void slug_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        // Country and name are joined by an underscore, and runs of blanks, hyphens and
        // underscores shrink to one. Accents fall back to the base letter, and a "Part 2," label
        // disappears. Other punctuation is dropped without a separator, hence "Foobar". An empty
        // side adds no underscore.
        QTest::newRow("plain") << "Italy" << "Passo Giau" << "Italy_Passo_Giau";
        QTest::newRow("accents") << "France" << "Col de l'Iséran" << "France_Col_de_lIseran";
        QTest::newRow("part label") << "Spain" << "Teide Part 2, descent" << "Spain_Teide_descent";
        QTest::newRow("hyphens and blanks") << "" << "  Mont - Ventoux  " << "Mont_Ventoux";
        QTest::newRow("underscore merges") << "" << "a _ b" << "a_b";
        QTest::newRow("comma joins") << "" << "Foo,bar" << "Foobar";
        QTest::newRow("country only") << "Norway" << "" << "Norway";
        QTest::newRow("punctuation only") << "!!" << "?" << "";
        QTest::newRow("empty") << "" << "" << "";
        // The character is put in by its code because it would look like an ordinary blank in the
        // source.
        QTest::newRow("no-break space") << "" << QString("a") + QChar(0xA0) + "b" << "a_b";
    }
    void slug()
    {
        QFETCH(QString, country);
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(rideSlug(country, name), slug);
    }

    void path()
    {
        QCOMPARE(ridePath(42, QStringLiteral("Italy"), QStringLiteral("Stelvio")), QStringLiteral("/ride/42/Italy_Stelvio"));
        // Names that leave an empty slug give a path that ends at the number, without a trailing
        // slash.
        QCOMPARE(ridePath(7, QStringLiteral("!"), QStringLiteral("?")), QStringLiteral("/ride/7"));
    }
};

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
