#include "util/zip/fileunziputil.h"
#include "util/gziputil.h"
#include "tests/support/setuprequirement.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

#include <zlib.h>

using velomira::util::FileUnzipUtil;
namespace gziputil = velomira::util::gziputil;

namespace {

QByteArray gunzip(const QByteArray& data)
{
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray("<broken>");
}

QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries, const QStringList& folders = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const QString& folder : folders)
        writer.addDirectory(folder);
    for (const auto& [name, content] : entries)
        writer.addFile(name, content);
    writer.close();
    return bytes;
}

} // namespace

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
        QCOMPARE(gunzip(packed), data);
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
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), data);
    }

    void unzipBySuffix()
    {
        const QByteArray zip = zipOf({{"a.vmrt", "A"},
                                      {"sub/b.vmrt", "B"},
                                      {"c.VMRT", "C"},
                                      {"d.json", "D"},
                                      {"a.vmrt", "second"}},
                                     {"folder.vmrt"});
        QBuffer device;
        device.setData(QByteArray("xx") + zip);
        device.open(QIODevice::ReadOnly);
        device.read(2);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".vmrt"));
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries.at(QStringLiteral("a.vmrt")), QByteArray("A"));
        QCOMPARE(entries.at(QStringLiteral("sub/b.vmrt")), QByteArray("B"));
        QVERIFY(device.isOpen());
    }

    // An index that states sizes the archive cannot hold, or a content far
    // larger than any entry read, skips that entry instead of having the zip
    // reader make room for gigabytes.
    void statedSizesOutOfRangeSkipTheEntry_data()
    {
        QTest::addColumn<int>("field"); // offset in the central header
        QTest::addColumn<quint32>("size");
        QTest::newRow("compressed size 4 GiB") << 20 << quint32(0xf6000036);
        QTest::newRow("compressed size beyond the archive") << 20 << quint32(100000);
        QTest::newRow("plain size 4 GiB") << 24 << quint32(0xffffffff);
        QTest::newRow("plain size above 64 MiB") << 24 << quint32(64 * 1024 * 1024 + 1);
    }

    void statedSizesOutOfRangeSkipTheEntry()
    {
        QFETCH(int, field);
        QFETCH(quint32, size);
        QByteArray zip = zipOf({{"big.json", "[1,2,3]"}, {"small.json", "[4]"}});
        const qsizetype header = zip.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(header > 0);
        QVERIFY(zip.mid(header + 46, 8) == "big.json");
        qToLittleEndian<quint32>(size, zip.data() + header + field);
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileUnzipUtil: skipping \"big.json\""));
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries.at(QStringLiteral("small.json")), QByteArray("[4]"));
    }

    // The reader reads an entry by its name, the first of the index with it:
    // a later entry of the same name is checked with that first one's sizes.
    void aSecondEntryOfTheSameNameIsReadWithTheFirstOnesSizes()
    {
        QByteArray zip = zipOf({{"a.json", "[1]"}, {"a.json", "[2]"}, {"b.json", "[3]"}});
        const qsizetype header = zip.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(header > 0);
        qToLittleEndian<quint32>(0xf6000036, zip.data() + header + 20);
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileUnzipUtil: skipping \"a.json\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileUnzipUtil: skipping \"a.json\""));
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries.at(QStringLiteral("b.json")), QByteArray("[3]"));
    }

    void notAZip()
    {
        QBuffer device;
        device.setData("this is no archive");
        device.open(QIODevice::ReadOnly);
        QVERIFY(FileUnzipUtil::unzipFile(&device, QStringLiteral(".json")).empty());
        QVERIFY(FileUnzipUtil::unzipFile(nullptr, QStringLiteral(".json")).empty());
    }
};

QTEST_GUILESS_MAIN(TestCompression)
#include "tst_compression.moc"
