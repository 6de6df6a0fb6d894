/*
 * Checks what SensorLogger writes to sensor.log and what it holds back. Before each test the one
 * shared logger is reset and given a clock that reads m_now, so a test moves time by changing that
 * number and each expected line has a known timestamp. Frames go in through logAnt, logBle or the
 * sink for the ANT stack, and the tests then read the file back from disk. Because the logger
 * outlives a single test, the counts in a test hold only after the reset in init.
 */
#include "ride/storage/sensorlogger.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using velomira::util::SensorLogger;

class TestSensorLogger : public QObject
{
    Q_OBJECT

private:
    velomira::test::TestEnvironment m_environment;
    // Milliseconds since the epoch. The clock given to the logger reads this member at each call,
    // so an assignment here takes effect with the next frame.
    qint64 m_now = 0;

    static QString folder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velomira";
    }

    // Opens the file anew on each call, so it sees what has been written up to now. Header lines
    // begin with '#' and are dropped. A file that can't be opened gives an empty list, which a
    // caller sees as zero frames.
    static QStringList frameLines()
    {
        QFile file(folder() + "/sensor.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.startsWith('#'); });
        return lines;
    }

    static SensorLogger& logger() { return *SensorLogger::instance(); }

private slots:
    // Qt Test runs this before each test function and each data row.
    void init()
    {
        QDir().mkpath(folder());
        m_now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC).toMSecsSinceEpoch();
        // Without the reset, frames counted for a source in one test would use up the allowance of
        // the same source in the next, and the exact line lists would no longer match.
        logger().resetForTesting();
        logger().setClockForTesting([this] { return m_now; });
    }

    void cleanupTestCase() { logger().resetForTesting(); }

    void fileStartsWithItsHeader()
    {
        logger().logAnt(SensorLogger::IN, 0, SensorLogger::EVENT, QByteArray());
        QFile file(folder() + "/sensor.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QCOMPARE(lines.at(0), QString("# Velomira sensor.log -- raw ANT+ + BLE frames.  Filter: events / commands /"));
        QCOMPARE(lines.at(2), QString("# first 10 frames per source + one per 5000 ms heartbeat.  Generated "
                                      "2026-01-02T03:04:05.678Z."));
        QCOMPARE(lines.at(3), QString("# Format: <ISO timestamp>  <protocol>  <IO>  <addressing>  <kind?>  <bytes>"));
        QCOMPARE(lines.at(4), QString("2026-01-02T03:04:05.678Z  ANT  IN   ch=0      EVT  []"));
    }

    void antLineLayout()
    {
        logger().logAnt(SensorLogger::IN, 3, SensorLogger::EVENT, QByteArray::fromHex("a40340"));
        logger().logAnt(SensorLogger::OUT, 12, SensorLogger::STEADY_STATE, QByteArray::fromHex("ff"));
        QCOMPARE(frameLines(), (QStringList{"2026-01-02T03:04:05.678Z  ANT  IN   ch=3      EVT  [a4 03 40]",
                                            "2026-01-02T03:04:05.678Z  ANT  OUT  ch=12           [ff]"}));
    }

    void bleAddressesUseShortUuids_data()
    {
        QTest::addColumn<QBluetoothUuid>("service");
        QTest::addColumn<QBluetoothUuid>("characteristic");
        QTest::addColumn<QString>("address");
        QTest::newRow("heart rate") << QBluetoothUuid(quint16(0x180D)) << QBluetoothUuid(quint16(0x2A37))
                                    << "180D:2A37";
        // A 128-bit UUID is shown by its first eight hex digits in upper case, and a 16-bit one by
        // its four digits.
        QTest::newRow("128-bit") << QBluetoothUuid(QString("6e40fec1-b5a3-f393-e0a9-e50e24dcca9e"))
                                 << QBluetoothUuid(QString("6e40fec2-b5a3-f393-e0a9-e50e24dcca9e"))
                                 << "6E40FEC1:6E40FEC2";
    }

    void bleAddressesUseShortUuids()
    {
        QFETCH(QBluetoothUuid, service);
        QFETCH(QBluetoothUuid, characteristic);
        QFETCH(QString, address);
        logger().logBle(SensorLogger::OUT, service, characteristic, SensorLogger::COMMAND, QByteArray::fromHex("0511"));
        QCOMPARE(frameLines(), QStringList{"2026-01-02T03:04:05.678Z  BLE  OUT  " + address + "  CMD  [05 11]"});
    }

    void routineFramesAreThinnedPerSource()
    {
        const QBluetoothUuid service(quint16(0x180D));
        const QBluetoothUuid characteristic(quint16(0x2A37));
        // Frames i = 0 to 9 are written and 10 and 11 are held back. The error at i = 5 is written
        // as well and takes no place among the ten, which gives 11 lines.
        for (int i = 0; i < 12; ++i) {
            m_now += 50;
            logger().logBle(SensorLogger::IN, service, characteristic, SensorLogger::STEADY_STATE,
                            QByteArray(1, char(i)));
            if (i == 5)
                logger().logBle(SensorLogger::IN, service, characteristic, SensorLogger::ERROR, QByteArray());
        }
        QCOMPARE(frameLines().size(), 11); // ten routine frames and the error
        // The loop ends at i = 11, and the tenth frame (i = 9) came two steps of 50 ms earlier.
        // The heartbeat counts from that last written frame: 4999 ms later is still too soon, 5000
        // ms is enough, and the frames dropped in between don't restart the wait.
        const qint64 tenth = m_now - 100;
        m_now = tenth + 4999;
        logger().logBle(SensorLogger::IN, service, characteristic, SensorLogger::STEADY_STATE, QByteArray());
        QCOMPARE(frameLines().size(), 11);
        m_now = tenth + 5000;
        logger().logBle(SensorLogger::IN, service, characteristic, SensorLogger::STEADY_STATE, QByteArray());
        QCOMPARE(frameLines().size(), 12);
    }

    void antChannelsAreSeparateSources()
    {
        // Eleven frames per channel, interleaved. A counter shared by both channels would let ten
        // of the 22 through, not ten of each.
        for (int i = 0; i < 11; ++i) {
            logger().logAnt(SensorLogger::IN, 0, SensorLogger::STEADY_STATE, QByteArray());
            logger().logAnt(SensorLogger::IN, 1, SensorLogger::STEADY_STATE, QByteArray());
        }
        const QStringList lines = frameLines();
        QCOMPARE(lines.filter("ch=0 ").size(), 10);
        QCOMPARE(lines.filter("ch=1 ").size(), 10);
    }

    void antStackSinkForwardsFrames()
    {
        const auto sink = SensorLogger::antSink();
        sink(velomira::ant::sensorlog::Direction::Out, 2, velomira::ant::sensorlog::FrameKind::ManufacturerInformation,
             QByteArray::fromHex("50"));
        QCOMPARE(frameLines(), QStringList{"2026-01-02T03:04:05.678Z  ANT  OUT  ch=2      MFR  [50]"});
    }

    void missingFolderWarnsOnce()
    {
        QVERIFY(QDir(folder()).removeRecursively());
        // A lambda converts to the plain function pointer Qt wants only if it captures nothing, so
        // the counter has to be static. It is set to zero separately because a static is
        // initialised only once.
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains("dir missing; sensor log disabled"))
                    ++warnings;
            });
        for (int i = 0; i < 20; ++i)
            logger().logAnt(SensorLogger::IN, 0, SensorLogger::EVENT, QByteArray());
        // Put back before the checks, since a failing QCOMPARE returns from the function at once
        // and would leave the counting handler installed.
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 1);
        QVERIFY(!QDir(folder()).exists());
        // Once the folder exists the log starts.
        QDir().mkpath(folder());
        // There is no reset in between: the missing folder must not switch the log off for good.
        logger().logAnt(SensorLogger::IN, 0, SensorLogger::EVENT, QByteArray());
        QCOMPARE(frameLines().size(), 1);
    }
};

// Runs with a QCoreApplication and no GUI. The class with Q_OBJECT is defined in a .cpp file, so
// its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSensorLogger)
#include "tst_sensorlogger.moc"
