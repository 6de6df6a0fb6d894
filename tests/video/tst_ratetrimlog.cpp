/*
 * Checks the CSV log by writing rows through it and reading the file back from disk, then by
 * giving it a path that cannot be opened. The first case uses two logs in turn on one path, so it
 * covers creating the file as well as appending to it.
 */
#include "video/ratetrimlog.h"

#include <QtTest>

using velomira::video::RateTrimLog;
using velomira::video::RateTrimRow;

class TestRateTrimLog : public QObject
{
    Q_OBJECT

private slots:
    void headerOnlyInAnEmptyFileAndOneLinePerRow()
    {
        QTemporaryDir dir;
        // Neither folder exists yet, so the log has to create both.
        const QString path = dir.filePath(QStringLiteral("sub/folder/rate-trim.csv"));
        RateTrimRow row;
        row.timestamp = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 123), Qt::UTC);
        row.targetFrame = 300;
        row.targetMs = 10000;
        row.currentMs = 9800;
        row.driftMs = 200;
        row.baseRatio = 1.0;
        row.newRate = 1.1;
        row.applied = 1.1;
        row.fps = 30;
        row.state = QStringLiteral("PLAYING");
        row.dtMs = 21;
        row.event = QStringLiteral("RESUMED");
        row.distanceM = 123.45;
        // 31.25 is exact in binary, so the expected 31.3 pins a tie rounding up; -2.04 becomes
        // -2.0.
        row.speedKmh = 31.25;
        row.gradientPct = -2.04;
        row.powerW = 250;
        row.cadenceRpm = 88;
        row.source = QStringLiteral("local");
        row.bufferPct = 100;
        {
            RateTrimLog log(path);
            log.write(row);
            log.write(row);
        }
        {
            RateTrimLog log(path); // a second player appends without a header
            log.write(row);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One header and three rows, two from the first log and one from the second.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), QString::fromLatin1(RateTrimLog::kHeader));
        QCOMPARE(lines.at(1), QStringLiteral("2026-03-01T10:00:00.123Z,300,10000,9800,200,1.000,1.100,1.100,30,"
                                             "PLAYING,21,RESUMED,123.5,31.3,-2.0,250,88,local,100"));
        QCOMPARE(lines.count(QString::fromLatin1(RateTrimLog::kHeader)), 1);
    }

    void unopenableFileCostsOnlyItsRows()
    {
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so the CSV cannot be opened.
        QFile blocker(dir.filePath(QStringLiteral("notafolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RateTrimLog log(dir.filePath(QStringLiteral("notafolder/rate-trim.csv")));
        // Set up after the constructor, so the warning has to come from a write; the test fails if
        // it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open rate-trim CSV")));
        log.write(RateTrimRow{});
        log.write(RateTrimRow{}); // tried once only: no second warning
    }
};

QTEST_GUILESS_MAIN(TestRateTrimLog)
#include "tst_ratetrimlog.moc"
