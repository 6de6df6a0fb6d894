/*
 * Packs byte arrays with gziputil::gzip and unpacks them again with two separate readers, the
 * gunzip test helper and the system's gzip program.
 */
#include "tests/support/gunzip.h"
#include "tests/support/setuprequirement.h"
#include "util/gziputil.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace gziputil = velomira::util::gziputil;

class TestCompression : public QObject
{
    Q_OBJECT

private slots:
    void gzipRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello hello hello log line\n").repeated(100);
        QByteArray random(70000, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run; random bytes hardly compress.
        QRandomGenerator generator(7);
        for (char& c : random)
            c = char(generator.bounded(256));
        QTest::newRow("random") << random;
    }
    void gzipRoundTrip()
    {
        QFETCH(QByteArray, data);
        const QByteArray packed = gziputil::gzip(data);
        QCOMPARE(packed.left(10).toHex(), QByteArray("1f8b080000000000000b"));
        QCOMPARE(velomira::test::gunzip(packed), data);
        // A gzip stream ends with the unpacked size in four little-endian bytes: 0 for the empty
        // row, 27 * 100 = 2700 for the text.
        const quint32 size = qFromLittleEndian<quint32>(packed.constData() + packed.size() - 4);
        QCOMPARE(size, quint32(data.size()));
    }

    void gzipReadableByGzipTool()
    {
        const QString gzipTool = QStandardPaths::findExecutable(QStringLiteral("gzip"));
        VELOMIRA_REQUIRE_SETUP(!gzipTool.isEmpty(), "the gzip program is not installed");
        const QByteArray data("a line for the standard reader\n");
        QProcess process;
        process.start(gzipTool, {QStringLiteral("-dc")});
        process.write(gziputil::gzip(data));
        // gzip reads until its input ends; without this it would not finish and the wait below
        // would time out.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), data);
    }
};

QTEST_GUILESS_MAIN(TestCompression)
#include "tst_compression.moc"
