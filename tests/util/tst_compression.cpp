#include "util/zip/fileunziputil.h"
#include "util/gziputil.h"
#include "tests/support/setuprequirement.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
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
