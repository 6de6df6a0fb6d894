/*
 * Rotates log files in a folder of the test's own and checks which generations exist afterwards
 * and what they hold. rotateLogFile first makes room by moving each numbered .gz file up by one,
 * then packs the live file into generation 1. init() sets up the environment and the folder before
 * each test; write() puts files there, and files(), raw() and gunzipFile() read them back. The
 * older generations hold plain text rather than packed data, which is enough because they are only
 * renamed.
 */
#include "util/logfilerotater.h"

#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <zlib.h>

using velomira::util::LogFileRotater;

namespace {

QByteArray gunzipFile(const QString& path)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    // The marker keeps a missing file apart from an empty one in a failed comparison.
    if (!file)
        return "<missing>";
    QByteArray out;
    char buffer[8192];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    gzclose(file);
    return out;
}

} // namespace

class TestLogFileRotater : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    QDir m_dir;

    // Creates the file or replaces its content. It is closed on return, so the data is on disk
    // before the rotation reads it.
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList files() const { return m_dir.entryList(QDir::Files, QDir::Name); }
    QByteArray raw(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        // Has to come before the folder is looked up, as the environment decides where the
        // documents folder lies.
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        m_dir = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velomira");
        // Stops the test before it can write to, or in missingFolderIsCreated() delete, the user's
        // real log folder.
        QVERIFY(m_dir.absolutePath().startsWith(m_env->path()));
        m_dir.mkpath(".");
    }
    void cleanup() { m_env.reset(); }

    void fullSetShifts()
    {
        write("velomira.log", "live");
        // Each generation holds its own number, so its content tells where it came from: after the
        // shift file 2 holds "1" and file 5 holds "4", and the old 5 is gone.
        for (int n = 1; n <= 5; ++n)
            write(QStringLiteral("velomira_%1.log.gz").arg(n), QByteArray::number(n));
        write("sensor.log", "sensor");
        LogFileRotater().rotateLogFile("velomira");
        QCOMPARE(files(), QStringList({"sensor.log", "velomira.log", "velomira_1.log.gz", "velomira_2.log.gz",
                                       "velomira_3.log.gz", "velomira_4.log.gz", "velomira_5.log.gz"}));
        QCOMPARE(gunzipFile(m_dir.filePath("velomira_1.log.gz")), QByteArray("live"));
        QCOMPARE(raw("velomira_2.log.gz"), QByteArray("1"));
        QCOMPARE(raw("velomira_5.log.gz"), QByteArray("4"));
        // The live file is copied into generation 1 and stays as it was; the rotation neither
        // empties nor removes it.
        QCOMPARE(raw("velomira.log"), QByteArray("live"));
        QCOMPARE(raw("sensor.log"), QByteArray("sensor"));
    }

    // Each generation moves up by one on its own, without closing gaps: 1 becomes 2 and 3 becomes
    // 4, so the gap moves from 2 to 3.
    void gapsMoveUp()
    {
        write("velomira.log", "live");
        write("velomira_1.log.gz", "1");
        write("velomira_3.log.gz", "3");
        LogFileRotater().rotateLogFile("velomira", ".log");
        QCOMPARE(files(), QStringList({"velomira.log", "velomira_1.log.gz", "velomira_2.log.gz", "velomira_4.log.gz"}));
        QCOMPARE(raw("velomira_2.log.gz"), QByteArray("1"));
        QCOMPARE(raw("velomira_4.log.gz"), QByteArray("3"));
    }

    void otherExtension()
    {
        write("rate-trim.csv", "a,b\n");
        write("rate-trim_1.csv.gz", "1");
        LogFileRotater().rotateLogFile("rate-trim", ".csv");
        QCOMPARE(gunzipFile(m_dir.filePath("rate-trim_1.csv.gz")), QByteArray("a,b\n"));
        QCOMPARE(raw("rate-trim_2.csv.gz"), QByteArray("1"));
    }

    void onlyTheLiveFileBecomesGenerationOne()
    {
        // A stray file of the family must not take the place of the live file's generation.
        write("velomira.log", "live");
        write("velomira_x.log", "stray");
        write("velomira.log.bak", "backup");
        // This number does not fit into a 32-bit int. The file has to keep its name and content,
        // not be moved under a wrapped number.
        write("velomira_99999999999.log.gz", "huge number");
        LogFileRotater().rotateLogFile("velomira");
        QCOMPARE(gunzipFile(m_dir.filePath("velomira_1.log.gz")), QByteArray("live"));
        QCOMPARE(raw("velomira_x.log"), QByteArray("stray"));
        QCOMPARE(raw("velomira.log.bak"), QByteArray("backup"));
        QCOMPARE(raw("velomira_99999999999.log.gz"), QByteArray("huge number"));
    }

    // Without a live file the old generations still move up, and no empty generation 1 is made.
    void noLiveFileOnlyShifts()
    {
        write("velomira_1.log.gz", "1");
        LogFileRotater().rotateLogFile("velomira");
        QCOMPARE(files(), QStringList({"velomira_2.log.gz"}));
    }

    // The limit itself is still packed; one byte more is not.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("at limit") << LogFileRotater::kMaxCompressedSize << true;
        QTest::newRow("one byte more") << LogFileRotater::kMaxCompressedSize + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, compressed);
        {
            QFile file(m_dir.filePath("velomira.log"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sets the size without writing the content. The inner block closes the file before
            // the rotation.
            QVERIFY(file.resize(size));
        }
        write("velomira_1.log.gz", "1");
        if (!compressed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is too big for compression. It will be removed."));
        LogFileRotater().rotateLogFile("velomira");
        // A live file over the limit is deleted and leaves no generation 1.
        QCOMPARE(QFile::exists(m_dir.filePath("velomira_1.log.gz")), compressed);
        QCOMPARE(QFile::exists(m_dir.filePath("velomira.log")), compressed);
        // The shift happens in both cases, so the older logs are kept even when the live file is
        // dropped.
        QCOMPARE(raw("velomira_2.log.gz"), QByteArray("1"));
    }

    void missingFolderIsCreated()
    {
        QVERIFY(m_dir.removeRecursively());
        LogFileRotater().rotateLogFile("velomira");
        QVERIFY(m_dir.exists());
        QVERIFY(files().isEmpty());
    }

    void invokableWithAndWithoutExtension()
    {
        write("sensor.log", "s");
        LogFileRotater rotater;
        // Called by name through the meta-object system, which finds the form with one argument
        // only while the extension has a default value. invokeMethod returns false if no such
        // method is known.
        QVERIFY(QMetaObject::invokeMethod(&rotater, "rotateLogFile", Q_ARG(QString, "sensor")));
        QVERIFY(QFile::exists(m_dir.filePath("sensor_1.log.gz")));
        QVERIFY(QMetaObject::invokeMethod(&rotater, "rotateLogFile", Q_ARG(QString, "sensor"),
                                          Q_ARG(QString, ".log")));
        // The live file survived the first call, so the second packs it again and moves the
        // earlier copy to 2.
        QVERIFY(QFile::exists(m_dir.filePath("sensor_2.log.gz")));
    }
};

QTEST_GUILESS_MAIN(TestLogFileRotater)
#include "tst_logfilerotater.moc"
