/*
 * Checks how version text and compiler-style date strings become four numbers and a UTC time, and
 * that the running application reports one fixed release. Qt Test runs each slot once per row of
 * the slot with the same name plus _data. The parsing tests bring their own input, while the last
 * one reads the application's shared version object.
 */
#include "config/version.h"

#include <QtTest>

#include <ctime>

using velomira::config::parseBuildDateTime;
using velomira::config::parseVersion;

class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("release") << "1.2.3.45" << QList<int>{1, 2, 3, 45};
        QTest::newRow("two parts") << "8.0" << QList<int>{8, 0, 0, 0};
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0};
        // A part that is not a number counts as 0 but keeps its place, so the 1 still lands in
        // patch.
        QTest::newRow("not a number") << "8.x.1" << QList<int>{8, 0, 1, 0};
        QTest::newRow("five parts") << "1.2.3.4.5" << QList<int>{1, 2, 3, 4};
        QTest::newRow("beyond 32 bits") << "99999999999" << QList<int>{0, 0, 0, 0};
        // 99999999999 exceeds the int maximum of 2147483647 and becomes 0, yet the 1 after it must
        // still reach minor.
        QTest::newRow("beyond 32 bits then more") << "99999999999.1" << QList<int>{0, 1, 0, 0};
        QTest::newRow("empty parts") << "1..3" << QList<int>{1, 0, 3, 0};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, numbers);
        const QDateTime built(QDate(2026, 11, 17), QTime(21, 48, 29), Qt::UTC);
        const auto version = parseVersion(text, built);
        QCOMPARE(version.major(), numbers[0]);
        QCOMPARE(version.minor(), numbers[1]);
        QCOMPARE(version.patch(), numbers[2]);
        QCOMPARE(version.build(), numbers[3]);
        QCOMPARE(version.buildDateTime(), built);
    }

    void toStringJoinsTheFourNumbers()
    {
        QCOMPARE(parseVersion("1.2.3.45", {}).toString(), QStringLiteral("1.2.3.45"));
        QCOMPARE(parseVersion("8", {}).toString(), QStringLiteral("8.0.0.0"));
    }

    void buildDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("two-digit day") << "Nov 17 2026" << QDate(2026, 11, 17);
        // A one-digit day is padded with a second space, as in __DATE__.
        QTest::newRow("one-digit day") << "Feb  3 2027" << QDate(2027, 2, 3);
    }
    void buildDate()
    {
        QFETCH(QString, date);
        QFETCH(QDate, expected);
        const QDateTime when = parseBuildDateTime(date, "21:48:29");
        QCOMPARE(when.date(), expected);
        QCOMPARE(when.time(), QTime(21, 48, 29));
        QCOMPARE(when.timeSpec(), Qt::UTC);
    }

    // The same build read in two time zones must be the same version.
    void buildTimeDoesNotFollowTheTimeZone()
    {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        const QDateTime inNewYork = parseBuildDateTime("Nov 17 2026", "21:48:29");
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        const QDateTime inTokyo = parseBuildDateTime("Nov 17 2026", "21:48:29");
        // A null array means TZ was not set at all, which differs from set but empty.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        // The zone is put back before the comparisons, because a failing QCOMPARE returns at once
        // and would leave Tokyo in force for later tests.
        tzset();
        QCOMPARE(inNewYork, inTokyo);
        // Two equal results could share one wrong offset, so the instant itself is pinned to UTC.
        QCOMPARE(inNewYork.toSecsSinceEpoch(), QDateTime(QDate(2026, 11, 17), QTime(21, 48, 29), Qt::UTC).toSecsSinceEpoch());
    }

    void runningVersionIsTheRelease()
    {
        const auto& running = velomira::config::currentApplicationVersion();
        QCOMPARE(running.toString(), QStringLiteral("1.2.3.45"));
        QVERIFY(running.buildDateTime().isValid());
        QCOMPARE(&running, &velomira::config::currentApplicationVersion());
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
