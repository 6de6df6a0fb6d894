/*
 * Checks how seconds become a text in minutes or in hours and minutes. For zero or less,
 * estimatedRideTimeText() gives an empty text and rideTimeText() gives "0 min"; otherwise the two
 * differ only by the leading "~".
 */
#include "ridudegui/controls/ridetimetext.h"

#include <QTest>

using velomira::ridudegui::estimatedRideTimeText;
using velomira::ridudegui::rideTimeText;

// A ride's expected duration reads the same on every screen.
class TstRideTimeText : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("no estimate") << qint64(0) << QString();
        QTest::newRow("negative") << qint64(-5) << QString();
        // Only the seconds decide whether there is an estimate: 29 is above zero, so it gives a
        // text although it rounds to no minutes.
        QTest::newRow("under half a minute") << qint64(29) << QStringLiteral("~0 min");
        QTest::newRow("half a minute rounds up") << qint64(30) << QStringLiteral("~1 min");
        QTest::newRow("four fifty") << qint64(290) << QStringLiteral("~5 min");
        QTest::newRow("fifty-eight minutes") << qint64(3480) << QStringLiteral("~58 min");
        // The raw seconds choose the format before rounding: 3599 is below 3600 and stays in
        // minutes, even at 60.
        QTest::newRow("just under an hour") << qint64(3599) << QStringLiteral("~60 min");
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("~1:00");
        QTest::newRow("one hour five") << qint64(3900) << QStringLiteral("~1:05");
        QTest::newRow("rounds to the minute") << qint64(5430) << QStringLiteral("~1:31");
        // 7170 seconds are 119.5 minutes, rounded to 120 and only then split into hours and
        // minutes; rounding the rest alone would give 1:60.
        QTest::newRow("rest rounds to the next hour") << qint64(7170) << QStringLiteral("~2:00");
        QTest::newRow("long") << qint64(36000 + 59 * 60 + 29) << QStringLiteral("~10:59");
    }
    void text()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(estimatedRideTimeText(seconds), text);
        // A ride time the rider picks reads the same, without the "~".
        if (!text.isEmpty())
            QCOMPARE(QStringLiteral("~") + rideTimeText(seconds), text);
    }

    void noTimeIsNoMinutes()
    {
        // The rows with an empty text skip the comparison in text(), so these inputs are checked
        // here.
        QCOMPARE(rideTimeText(0), QStringLiteral("0 min"));
        QCOMPARE(rideTimeText(-5), QStringLiteral("0 min"));
    }
};

QTEST_GUILESS_MAIN(TstRideTimeText)
#include "tst_ridetimetext.moc"
