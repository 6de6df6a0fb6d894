#include "util/zip/fileunziputil.h"
#include "util/zip/zipreader.h"
#include "util/zip/zipwriter.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

using velomira::util::FileUnzipUtil;
using velomira::util::ZipReader;
using velomira::util::ZipWriter;

namespace {

QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries, const QStringList& folders = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ZipWriter writer(&buffer);
    for (const QString& folder : folders)
        writer.addDirectory(folder);
    for (const auto& [name, content] : entries)
        writer.addFile(name, content);
    writer.close();
    return bytes;
}

// A raw deflate stream, as a zip entry holds it.
QByteArray deflated(const QByteArray& plain)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An archive made byte by byte: each stream is stored once behind a local
// header, and each record of the index names one stream and states its
// sizes, which need not be the stream's.
class HandMadeZip
{
public:
    struct Record
    {
        QByteArray name;
        int stream;
        quint32 plainSize;
    };

    // The deflated plain bytes; a stored stream when method is 0.
    int stream(const QByteArray& plain, quint16 method = 8)
    {
        const QByteArray data = method == 0 ? plain : deflated(plain);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size())));
        m_streams.append({quint32(m_bytes.size()), quint32(data.size()), crc, method});
        const QByteArray name = "s" + QByteArray::number(m_streams.size());
        put32(0x04034b50);
        put16(20, 0, method, 0, 0x21);
        put32(crc, quint32(data.size()), quint32(plain.size()));
        put16(name.size(), 0);
        m_bytes += name + data;
        return int(m_streams.size() - 1);
    }

    QByteArray archive(const QList<Record>& records) const
    {
        HandMadeZip whole = *this;
        const quint32 directory = quint32(whole.m_bytes.size());
        for (const Record& record : records) {
            const Stream& stream = m_streams[record.stream];
            whole.put32(0x02014b50);
            whole.put16(20, 20, 0, stream.method, 0, 0x21);
            whole.put32(stream.crc, stream.size, record.plainSize);
            whole.put16(record.name.size(), 0, 0, 0, 0);
            whole.put32(0, stream.offset);
            whole.m_bytes += record.name;
        }
        const quint32 directorySize = quint32(whole.m_bytes.size()) - directory;
        whole.put32(0x06054b50);
        whole.put16(0, 0, records.size(), records.size());
        whole.put32(directorySize, directory);
        whole.put16(0);
        return whole.m_bytes;
    }

private:
    struct Stream
    {
        quint32 offset;
        quint32 size;
        quint32 crc;
        quint16 method;
    };

    // Little-endian values of 16 or 32 bits, one after the other.
    template <typename Value, typename... Values>
    void put(Values... values)
    {
        for (const Value value : {Value(values)...}) {
            char bytes[sizeof(Value)];
            qToLittleEndian(value, bytes);
            m_bytes.append(bytes, qsizetype(sizeof(Value)));
        }
    }
    template <typename... Values>
    void put16(Values... values)
    {
        put<quint16>(values...);
    }
    template <typename... Values>
    void put32(Values... values)
    {
        put<quint32>(values...);
    }

    QByteArray m_bytes;
    QList<Stream> m_streams;
};

using ZipRecords = QList<HandMadeZip::Record>;

} // namespace

class TestUnzip : public QObject
{
    Q_OBJECT

private slots:
    void unzipBySuffix()
    {
        const QByteArray zip =
            zipOf({{"a.vmrt", "A"}, {"sub/b.vmrt", "B"}, {"c.VMRT", "C"}, {"d.json", "D"}, {"a.vmrt", "second"}},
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

    // Archives built to fill the memory, and damaged ones: an entry is read
    // exactly as large as the index states it, a stream only once, and the
    // entries together within the budget; what stays readable is read.
    void entriesAreReadWithinTheirStatedSizes_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("skips"); // why each entry left out is, in order
        const QString size = QStringLiteral("its contents do not have the size it states");
        const QString shared = QStringLiteral("its bytes are those of another entry");
        const QByteArray sound = QByteArray("[1,2,3]").repeated(100);
        {
            // A small file whose stream gives 8 MB where its entry states 1,000 bytes.
            HandMadeZip zip;
            const int bomb = zip.stream(QByteArray(8 * 1024 * 1024, '\0'));
            const int plain = zip.stream(sound);
            QTest::newRow("stream longer than stated")
                << zip.archive(ZipRecords{{"bomb.json", bomb, 1000}, {"plain.json", plain, quint32(sound.size())}})
                << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{"plain.json"} << QStringList{size};
        }
        {
            // Sixty records over one stream of 1 MiB: read once.
            HandMadeZip zip;
            const int one = zip.stream(QByteArray(1024 * 1024, 'x'));
            ZipRecords records;
            for (int i = 0; i < 60; ++i)
                records.append({"r" + QByteArray::number(100 + i) + ".json", one, 1024 * 1024});
            const QStringList others(59, shared);
            QTest::newRow("sixty records over one stream")
                << zip.archive(records) << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{"r100.json"} << others;
            // Stating more than the stream gives: the stream is inflated once all the same.
            for (HandMadeZip::Record& record : records)
                record.plainSize = 8 * 1024 * 1024;
            QTest::newRow("sixty records stating more than their one stream")
                << zip.archive(records) << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{}
                << QStringList{size} + others;
        }
        {
            HandMadeZip zip;
            const int a = zip.stream(QByteArray(600, 'a'));
            const int b = zip.stream(QByteArray(600, 'b'));
            const int c = zip.stream(QByteArray(600, 'c'));
            QTest::newRow("entries together over the budget")
                << zip.archive(ZipRecords{{"a.json", a, 600}, {"b.json", b, 600}, {"c.json", c, 600}}) << qint64(1300)
                << QStringList{"a.json", "b.json"} << QStringList{"the entries of the archive together are too large"};
        }
        {
            HandMadeZip zip;
            const int shortStream = zip.stream(sound);
            const int stored = zip.stream(sound, 0);
            QTest::newRow("stream shorter than stated")
                << zip.archive(ZipRecords{{"short.json", shortStream, quint32(sound.size()) + 1}})
                << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{} << QStringList{size};
            QTest::newRow("stored entry of another size")
                << zip.archive(ZipRecords{{"stored.json", stored, quint32(sound.size()) - 1}})
                << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{} << QStringList{size};
            QTest::newRow("sound deflated and stored entries") << zip.archive(
                ZipRecords{{"d.json", shortStream, quint32(sound.size())}, {"s.json", stored, quint32(sound.size())}})
                                                               << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES
                                                               << QStringList{"d.json", "s.json"} << QStringList{};
        }
    }

    void entriesAreReadWithinTheirStatedSizes()
    {
        QFETCH(QByteArray, zip);
        QFETCH(qint64, budget);
        QFETCH(QStringList, read);
        QFETCH(QStringList, skips);
        QVERIFY(zip.size() < 64 * 1024);
        for (const QString& why : skips)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^FileUnzipUtil: skipping \"[a-z0-9]+\\.json\" -- " + why + "$"));
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"), budget);
        QStringList names;
        qint64 total = 0;
        for (const auto& [name, content] : entries) {
            names.append(name);
            total += content.size();
        }
        QCOMPARE(names, read);
        QVERIFY(total <= budget);
        // Each entry read holds what was packed: one byte repeated, or the sound list.
        for (const auto& [name, content] : entries) {
            QVERIFY(!content.isEmpty());
            QVERIFY(content == QByteArray(content.size(), content.front())
                    || content == QByteArray("[1,2,3]").repeated(100));
        }
    }

    // What an index from outside states that the reader does not follow:
    // that entry is left out with the reason, the other one is read.
    void anEntryTheReaderDoesNotFollowIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("field"); // in the entry's central header, changed by XOR with value
        QTest::addColumn<quint16>("value");
        QTest::addColumn<QString>("why"); // empty: the entry is read
        const QString path = QStringLiteral("its path leaves the folder it would be unpacked into");
        const QString unknown = QStringLiteral("it is encrypted or packed in a way this reader does not know");
        QTest::newRow("a step up") << QByteArray("../evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a step up past its folder") << QByteArray("a/../../evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a step up between backslashes") << QByteArray("a\\..\\evil.json") << 0 << quint16(0) << path;
        QTest::newRow("an absolute path") << QByteArray("/etc/evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a drive") << QByteArray("C:evil.json") << 0 << quint16(0) << path;
        QTest::newRow("dots inside a name") << QByteArray("a..b/c...json") << 0 << quint16(0) << QString();
        QTest::newRow("a checksum that does not match")
            << QByteArray("crc.json") << 16 << quint16(1) << QStringLiteral("its contents do not match their checksum");
        QTest::newRow("encrypted") << QByteArray("locked.json") << 8 << quint16(1) << unknown;
        QTest::newRow("bzip2, method 12") << QByteArray("bzip.json") << 10 << quint16(4) << unknown;
    }

    void anEntryTheReaderDoesNotFollowIsLeftOut()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, field);
        QFETCH(quint16, value);
        QFETCH(QString, why);
        QByteArray zip = zipOf({{QString::fromLatin1(name), "[1,2,3]"}, {"other.json", "[4]"}});
        const qsizetype header = zip.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(header > 0);
        QCOMPARE(zip.mid(header + 46, name.size()), name);
        const auto at = zip.data() + header + field;
        qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(at) ^ value), at);
        if (!why.isEmpty()) {
            // The message quotes the path as QDebug does, each backslash doubled.
            const QString quoted = QString::fromLatin1(name).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^FileUnzipUtil: skipping \"%1\" -- %2$")
                                                        .arg(QRegularExpression::escape(quoted), why)));
        }
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        QCOMPARE(entries.at(QStringLiteral("other.json")), QByteArray("[4]"));
        QCOMPARE(entries.count(QString::fromLatin1(name)), size_t(why.isEmpty() ? 1 : 0));
    }

    // An index of more records than any catalogue's archive holds is not
    // read at all; one of as many as that is.
    void anIndexPastTheEntryCapIsRefused_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << ZipReader::MAXIMUM_ENTRIES << true;
        QTest::newRow("one more") << ZipReader::MAXIMUM_ENTRIES + 1 << false;
    }

    void anIndexPastTheEntryCapIsRefused()
    {
        QFETCH(int, records);
        QFETCH(bool, read);
        HandMadeZip zip;
        const int one = zip.stream("[1]");
        ZipRecords index{{"a.json", one, 3}};
        for (int i = 1; i < records; ++i)
            index.append({"e" + QByteArray::number(i) + ".bin", one, 3});
        QByteArray bytes = zip.archive(index);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        QCOMPARE(entries.size(), size_t(read ? 1 : 0));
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

QTEST_GUILESS_MAIN(TestUnzip)
#include "tst_unzip.moc"
