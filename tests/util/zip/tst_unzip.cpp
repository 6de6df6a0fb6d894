/*
 * Tests unpacking of zip archives: which entries FileUnzipUtil::unzipFile returns, which it leaves
 * out with what warning, and when it refuses an archive as a whole. Sound archives come from
 * ZipWriter through zipOf, and many tests then change single bytes of the index; HandMadeZip
 * builds archives whose index contradicts the data. Expected warnings are registered before the
 * call and fail the test when they do not come, and MessageCount proves that no further ones were
 * logged. The last tests hold the reader's limits against the writer's and measure the peak of
 * memory.
 */
#include "tests/support/peakmemory.h"
#include "util/zip/fileunziputil.h"
#include "util/zip/zipreader.h"
#include "util/zip/zipwriter.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

using velomira::test::peakKiB;
using velomira::test::resetPeakKiB;
using velomira::util::FileUnzipUtil;
using velomira::util::ZipReader;
using velomira::util::ZipWriter;

namespace {

// Folders are written before the files, and the files in the order given, which is the order of
// the index. Names may repeat; some tests depend on that.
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
    // Closing writes the index and the end record. Without it the bytes would be no readable
    // archive.
    writer.close();
    return bytes;
}

// A raw deflate stream, as a zip entry holds it.
QByteArray deflated(const QByteArray& plain)
{
    z_stream stream{};
    // Negative window bits make zlib write the bare deflate stream, without the zlib header and
    // checksum that a zip entry must not contain.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so the single deflate call with Z_FINISH below
    // takes all input and needs no loop. The spare bytes are cut off afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    // next_in is not declared const unless zlib is built that way; deflate only reads from it.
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
    // One line of the index. stream is the number that stream() returned, and several records may
    // name the same one. plainSize is written as given, while the packed size, checksum and method
    // come from the stream itself.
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
        // The checksum covers the plain bytes, also when the packed ones are stored.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size())));
        // Has to come before the header is written, since the current length of m_bytes is the
        // offset at which that header will begin.
        m_streams.append({quint32(m_bytes.size()), quint32(data.size()), crc, method});
        // The local name, s1 for the first stream, differs on purpose from the names in the index,
        // as one stream can serve several records. Results are looked up by the index names.
        const QByteArray name = "s" + QByteArray::number(m_streams.size());
        put32(0x04034b50);
        // Version needed, flags, method, time and date. The date 0x21 is the first of January
        // 1980, the earliest a zip can state.
        put16(20, 0, method, 0, 0x21);
        put32(crc, quint32(data.size()), quint32(plain.size()));
        put16(name.size(), 0);
        m_bytes += name + data;
        return int(m_streams.size() - 1);
    }

    QByteArray archive(const QList<Record>& records) const
    {
        // Appends to a copy, so the object stays as it is and can give further archives over the
        // same streams with other records.
        HandMadeZip whole = *this;
        const quint32 directory = quint32(whole.m_bytes.size());
        for (const Record& record : records) {
            const Stream& stream = m_streams[record.stream];
            whole.put32(0x02014b50);
            whole.put16(20, 20, 0, stream.method, 0, 0x21);
            whole.put32(stream.crc, stream.size, record.plainSize);
            // Lengths of name, extra field and comment, then disk number and internal attributes.
            // With the external attributes and the offset on the next line the fixed part comes to
            // 46 bytes, and the name follows.
            whole.put16(record.name.size(), 0, 0, 0, 0);
            whole.put32(0, stream.offset);
            whole.m_bytes += record.name;
        }
        // Taken before the end record is appended, so it covers the index records alone.
        const quint32 directorySize = quint32(whole.m_bytes.size()) - directory;
        whole.put32(0x06054b50);
        // Two disk numbers, then the count of records twice: for this disk and in total. The end
        // record closes with an empty comment and is 22 bytes long.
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
        // The pack is converted value by value to the wanted width, so callers can pass plain ints
        // and sizes. Order is kept, and bits beyond the width are lost.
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
    // A stream's position in this list is the number stream() hands out, so nothing may be removed
    // or reordered.
    QList<Stream> m_streams;
};

using ZipRecords = QList<HandMadeZip::Record>;

// Counts the warnings logged while it stands (those a test ignores too).
class MessageCount
{
public:
    MessageCount()
    {
        // The count is static because a message handler is a plain function without an object. Two
        // of these must therefore not stand at the same time; one after the other is fine, as each
        // starts again at zero.
        s_count = 0;
        m_previous = qInstallMessageHandler(&MessageCount::handle);
        s_previous = m_previous;
    }
    ~MessageCount() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Counts first and then passes the message on, so that the test library still sees it and
        // its ignoreMessage calls keep working.
        if (type == QtWarningMsg)
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestUnzip : public QObject
{
    Q_OBJECT

private slots:
    void unzipBySuffix()
    {
        // Only two entries match: c.VMRT differs in case, d.json in suffix, folder.vmrt is a
        // folder, and the second a.vmrt comes after one of the same name, whose content stays.
        const QByteArray zip =
            zipOf({{"a.vmrt", "A"}, {"sub/b.vmrt", "B"}, {"c.VMRT", "C"}, {"d.json", "D"}, {"a.vmrt", "second"}},
                  {"folder.vmrt"});
        QBuffer device;
        // The archive begins behind two foreign bytes that are read away first, so unpacking must
        // start at the device's current position and not at its beginning.
        device.setData(QByteArray("xx") + zip);
        device.open(QIODevice::ReadOnly);
        device.read(2);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".vmrt"));
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries.at(QStringLiteral("a.vmrt")), QByteArray("A"));
        QCOMPARE(entries.at(QStringLiteral("sub/b.vmrt")), QByteArray("B"));
        // The device belongs to the caller and must not be closed by the call.
        QVERIFY(device.isOpen());
    }

    // An index that states sizes the archive cannot hold, or a content far
    // larger than any entry read, skips that entry instead of having the zip
    // reader make room for gigabytes.
    void statedSizesOutOfRangeSkipTheEntry_data()
    {
        QTest::addColumn<int>("field"); // offset in the central header
        QTest::addColumn<quint32>("size");
        // Offset 20 holds the compressed size and offset 24 the plain one. 0xf6000036 and
        // 0xffffffff have their top bit set, so they would turn negative in a signed 32-bit
        // number.
        QTest::newRow("compressed size 4 GiB") << 20 << quint32(0xf6000036);
        QTest::newRow("compressed size beyond the archive") << 20 << quint32(100000);
        QTest::newRow("plain size 4 GiB") << 24 << quint32(0xffffffff);
        // One byte over the limit for a single entry.
        QTest::newRow("plain size above 64 MiB") << 24 << quint32(64 * 1024 * 1024 + 1);
    }

    void statedSizesOutOfRangeSkipTheEntry()
    {
        QFETCH(int, field);
        QFETCH(quint32, size);
        QByteArray zip = zipOf({{"big.json", "[1,2,3]"}, {"small.json", "[4]"}});
        // The first index header of the archive, which is that of big.json as the first entry
        // written. The 46 fixed bytes are followed by the name, which the check below uses to make
        // sure of the place.
        const qsizetype header = zip.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(header > 0);
        QVERIFY(zip.mid(header + 46, 8) == "big.json");
        // Only the index is changed. The local header and the data stay sound, so the entry is
        // skipped for what the index states.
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
        // Changes the compressed size of the first a.json only; the index entry of the second
        // keeps its right value.
        qToLittleEndian<quint32>(0xf6000036, zip.data() + header + 20);
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        // Each call takes away one message. Two are expected, since both entries named a.json are
        // skipped, the sound one included.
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
        // 700 bytes: seven characters, a hundred times.
        const QByteArray sound = QByteArray("[1,2,3]").repeated(100);
        {
            // A small file whose stream gives 8 MB where its entry states 1,000 bytes.
            HandMadeZip zip;
            // Zeros pack about a thousand to one, so these 8 MiB take some 8 KB and the archive
            // stays below the 64 KiB that the test demands.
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
            // The names run from r100 to r159. Three digits throughout keep their alphabetical
            // order the same as that of the index.
            for (int i = 0; i < 60; ++i)
                records.append({"r" + QByteArray::number(100 + i) + ".json", one, 1024 * 1024});
            // The first record reads the stream, and the other 59 are left out because its bytes
            // are already taken.
            const QStringList others(59, shared);
            QTest::newRow("sixty records over one stream")
                << zip.archive(records) << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{"r100.json"} << others;
            // Stating more than the stream gives: the stream is inflated once all the same.
            for (HandMadeZip::Record& record : records)
                record.plainSize = 8 * 1024 * 1024;
            // The first record fails on its size, 8 MiB stated against 1 MiB. The stream counts as
            // used all the same, so the others get the reason of a shared stream and are not
            // inflated as well.
            QTest::newRow("sixty records stating more than their one stream")
                << zip.archive(records) << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{}
                << QStringList{size} + others;
        }
        {
            HandMadeZip zip;
            const int a = zip.stream(QByteArray(600, 'a'));
            const int b = zip.stream(QByteArray(600, 'b'));
            const int c = zip.stream(QByteArray(600, 'c'));
            // a and b make 1200 bytes and fit into 1300; c would make 1800. No reason is listed
            // here for c: its warning has another wording, which entriesPastTheBudgetAreToldOnce
            // checks.
            QTest::newRow("entries together over the budget")
                << zip.archive(ZipRecords{{"a.json", a, 600}, {"b.json", b, 600}, {"c.json", c, 600}}) << qint64(1300)
                << QStringList{"a.json", "b.json"} << QStringList{};
        }
        {
            HandMadeZip zip;
            const int shortStream = zip.stream(sound);
            const int stored = zip.stream(sound, 0);
            // States 701 bytes where the stream gives 700. A short read must not pass for the
            // whole entry.
            QTest::newRow("stream shorter than stated")
                << zip.archive(ZipRecords{{"short.json", shortStream, quint32(sound.size()) + 1}})
                << FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES << QStringList{} << QStringList{size};
            // A stored entry is not inflated, but its 700 bytes still have to match the 699 stated
            // here.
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
        // Keeps the data rows honest: the point is that a small file can claim or unfold to many
        // megabytes.
        QVERIFY(zip.size() < 64 * 1024);
        // Registered in the order of the index. The reason goes into the pattern as it is, so it
        // must not contain characters with a meaning in regular expressions.
        for (const QString& why : skips)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^FileUnzipUtil: skipping \"[a-z0-9]+\\.json\" -- " + why + "$"));
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"), budget);
        // The entries come back sorted by name, so the expected lists in the data rows have to be
        // in that order too.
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
            // Checked first, because front() needs at least one byte.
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
        // XOR with 0 changes nothing, so in the path cases the name alone decides.
        QTest::newRow("a step up") << QByteArray("../evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a step up past its folder") << QByteArray("a/../../evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a step up between backslashes") << QByteArray("a\\..\\evil.json") << 0 << quint16(0) << path;
        QTest::newRow("an absolute path") << QByteArray("/etc/evil.json") << 0 << quint16(0) << path;
        QTest::newRow("a drive") << QByteArray("C:evil.json") << 0 << quint16(0) << path;
        // Two dots step up only when they are a whole part of the path. Here they belong to longer
        // names, and the entry is read.
        QTest::newRow("dots inside a name") << QByteArray("a..b/c...json") << 0 << quint16(0) << QString();
        // Offset 16 is the checksum. Flipping its lowest bit makes it differ from the right one
        // whatever the contents are.
        QTest::newRow("a checksum that does not match")
            << QByteArray("crc.json") << 16 << quint16(1) << QStringLiteral("its contents do not match their checksum");
        // Offset 8 holds the flags, whose lowest bit marks an encrypted entry.
        QTest::newRow("encrypted") << QByteArray("locked.json") << 8 << quint16(1) << unknown;
        // Offset 10 holds the method. The writer deflates by default, which is method 8, and 8 XOR
        // 4 gives 12.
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
        // Also shows that the writer put the name into the index unchanged, backslashes and steps
        // up included.
        QCOMPARE(zip.mid(header + 46, name.size()), name);
        const auto at = zip.data() + header + field;
        qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(at) ^ value), at);
        if (!why.isEmpty()) {
            // The message quotes the path as QDebug does, each backslash doubled.
            const QString quoted = QString::fromLatin1(name).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            // The name is escaped because its dots and backslashes would otherwise act as pattern
            // signs. Both arguments go in with one call, so a percent sign in the first would not
            // be taken for a place mark.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^FileUnzipUtil: skipping \"%1\" -- %2$")
                                                        .arg(QRegularExpression::escape(quoted), why)));
        }
        QBuffer device(&zip);
        device.open(QIODevice::ReadOnly);
        const auto entries = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        // One bad entry must not cost the others; this one comes after it in the index.
        QCOMPARE(entries.at(QStringLiteral("other.json")), QByteArray("[4]"));
        QCOMPARE(entries.count(QString::fromLatin1(name)), size_t(why.isEmpty() ? 1 : 0));
    }

    // Entries past the budget are told in one warning for them all, with
    // the first of them and the budget: a large archive leaves thousands out.
    void entriesPastTheBudgetAreToldOnce()
    {
        QList<std::pair<QString, QByteArray>> entries;
        // Names e100 to e139 with 100 bytes each. Ten of them make 1000 bytes and fit into the
        // budget of 1050, the eleventh, e110, would make 1100, and so 30 are left out.
        for (int i = 0; i < 40; ++i)
            entries.append({QStringLiteral("e%1.json").arg(100 + i), QByteArray(100, char('a' + i % 26))});
        QBuffer device;
        device.setData(zipOf(entries));
        device.open(QIODevice::ReadOnly);
        // Has to stand before the call and sees ignored warnings too, so the count of 1 at the end
        // rules out one warning per entry.
        const MessageCount warnings;
        QTest::ignoreMessage(QtWarningMsg, "FileUnzipUtil: skipping 30 entries, the first \"e110.json\" -- the "
                                           "entries of the archive together are more than 1050 bytes");
        const auto read = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"), 1050);
        QCOMPARE(read.size(), size_t(10));
        QCOMPARE(read.rbegin()->first, QStringLiteral("e109.json"));
        QCOMPARE(warnings.count(), 1);
    }

    // An archive that is not read at all says why: to the caller that takes
    // the reason, or else in the log, once.
    void aRefusedArchiveSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("why");
        const QByteArray sound = zipOf({{"a.json", "[1]"}, {"b.json", "[2]"}});
        // The end record is 22 bytes long when the archive has no comment. The next line makes
        // sure of it, since the offsets below are counted from here.
        const qsizetype end = sound.size() - 22;
        QVERIFY(sound.mid(end, 4) == QByteArray("PK\x05\x06", 4));
        // Gives a changed copy, so each data row starts from the same sound archive.
        const auto withField16 = [&sound](qsizetype at, quint16 value) {
            QByteArray changed = sound;
            qToLittleEndian<quint16>(value, changed.data() + at);
            return changed;
        };
        const auto withField32 = [&sound](qsizetype at, quint32 value) {
            QByteArray changed = sound;
            qToLittleEndian<quint32>(value, changed.data() + at);
            return changed;
        };
        const quint32 directory = qFromLittleEndian<quint32>(sound.constData() + end + 16);
        QTest::newRow("empty") << QByteArray() << "it is empty";
        QTest::newRow("not an archive") << QByteArray("this is no archive") << "it is not a zip archive";
        QTest::newRow("cut in half") << sound.left(sound.size() / 2)
                                     << "it is cut short: the end of its index is missing";
        // 17 of the 22 bytes remain, the signature among them. Finding the signature alone is
        // therefore not enough to accept the end record.
        QTest::newRow("cut inside its end record")
            << sound.chopped(5) << "it is cut short: the end of its index is missing";
        // The count stands twice, at offsets 8 and 10. Both are set to 3, so the record agrees
        // with itself and only the index, with its two entries, contradicts it.
        QTest::newRow("more entries stated than the index holds")
            << withField16(end + 8, 3).replace(end + 10, 2, QByteArray("\x03\x00", 2))
            << "its index holds 2 records where its end record states 3";
        QTest::newRow("index placed past the archive")
            << withField32(end + 16, 0x00ffffff) << "its end record places the index outside the archive";
        QTest::newRow("index size past the archive")
            << withField32(end + 12, 0x00ffffff) << "its end record places the index outside the archive";
        {
            // The index is placed one byte earlier and stated one byte longer, so it still ends
            // where the end record begins. Only the missing signature at the first record gives
            // the error away.
            QByteArray early = withField32(end + 16, directory - 1);
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(early.constData() + end + 12) + 1,
                                     early.data() + end + 12);
            QTest::newRow("index placed a byte early") << early << "record 1 of its 2 is not where the index places it";
        }
        // Offset 30 of an index record is the length of its extra field. 0x4000 is 16384 bytes,
        // far more than this small index holds.
        QTest::newRow("a record longer than the index")
            << withField16(qsizetype(directory) + 30, 0x4000) << "record 1 of its 2 runs past the end of the index";
        QTest::newRow("one part of several")
            << withField16(end + 4, 1) << "it is one part of an archive spread over several files";
        {
            // A ZIP64 archive states the largest count here and the true one
            // in a record of its own, placed by a locator before this one.
            QByteArray zip64 = withField16(end + 8, 0xffff).replace(end + 10, 2, QByteArray("\xff\xff", 2));
            // The locator is 20 bytes long and stands right before the end record. Its contents
            // are zeros, so the archive must be recognised by the locator's presence, without
            // following it.
            zip64.insert(end, QByteArray("PK\x06\x07", 4) + QByteArray(16, '\0'));
            QTest::newRow("ZIP64") << zip64
                                   << "it is a ZIP64 archive (more than 65535 entries or 4 GiB), which is not read";
        }
    }

    void aRefusedArchiveSaysWhy()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, why);
        // Starts with a text of its own, so the test notices if the call does not overwrite it.
        QString refusal = QStringLiteral("left from before");
        {
            // A caller that takes the reason gets it there and nothing in the log. The count ends
            // with this block, before the next one is made.
            const MessageCount warnings;
            QVERIFY(FileUnzipUtil::unzipFile(archive, QStringLiteral(".json"), FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES,
                                             &refusal)
                        .empty());
            QCOMPARE(refusal, why);
            QCOMPARE(warnings.count(), 0);
        }
        const MessageCount warnings;
        QTest::ignoreMessage(QtWarningMsg, qPrintable("FileUnzipUtil: refusing the archive -- " + why));
        QBuffer device(&archive);
        device.open(QIODevice::ReadOnly);
        QVERIFY(FileUnzipUtil::unzipFile(&device, QStringLiteral(".json")).empty());
        QCOMPARE(warnings.count(), 1);
        // The reader used directly refuses with the same words and offers no entries.
        const ZipReader reader(archive);
        QVERIFY(!reader.isValid());
        QCOMPARE(reader.refusal(), why);
        QVERIFY(reader.entries().empty());
    }

    // The reader reads every archive our writer writes: as many entries as
    // the end record can count, where the writer stops.
    void theReadersEntryCapIsAtLeastTheWriters()
    {
        QVERIFY(ZipReader::MAXIMUM_ENTRIES >= ZipWriter::MAXIMUM_ENTRIES);
        // Writes exactly as many entries as the writer allows: one JSON file, then the loop from 1
        // upwards. The rest are empty and stored, which keeps the archive small, and do not end in
        // .json, so unpacking returns one entry.
        const auto fill = [](ZipWriter& writer) {
            if (!writer.addFile(QStringLiteral("a.json"), "[1]"))
                return false;
            for (int i = 1; i < ZipWriter::MAXIMUM_ENTRIES; ++i) {
                if (!writer.addFile(QStringLiteral("e%1.bin").arg(i), QByteArray(), ZipWriter::Method::Stored))
                    return false;
            }
            return true;
        };
        {
            // The writer stops there.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            ZipWriter writer(&buffer);
            QVERIFY(fill(writer));
            // One entry more than the cap fails and leaves the writer in the state TooLarge. The
            // archive that is read back below therefore comes from a second writer, filled the
            // same way.
            QVERIFY(!writer.addFile(QStringLiteral("one.more"), QByteArray(), ZipWriter::Method::Stored));
            QCOMPARE(writer.status(), ZipWriter::Status::TooLarge);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ZipWriter writer(&buffer);
        QVERIFY(fill(writer));
        QVERIFY(writer.close());
        const ZipReader reader(bytes);
        QVERIFY2(reader.isValid(), qPrintable(reader.refusal()));
        QCOMPARE(reader.entries().size(), size_t(ZipWriter::MAXIMUM_ENTRIES));
        QString refusal;
        const auto entries =
            FileUnzipUtil::unzipFile(bytes, QStringLiteral(".json"), FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES, &refusal);
        // An accepted archive leaves the reason empty.
        QCOMPARE(refusal, QString());
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries.at(QStringLiteral("a.json")), QByteArray("[1]"));
    }

    // Unpacking holds the archive once, whether it is handed over or lent by
    // a buffer: the peak grows by the entries read, not by another copy of
    // the archive (read from the kernel's high-water mark, reset first).
    void unpackingHoldsTheArchiveOnce_data()
    {
        QTest::addColumn<bool>("throughBuffer");
        QTest::newRow("handed over") << false;
        QTest::newRow("lent by a buffer") << true;
    }

    void unpackingHoldsTheArchiveOnce()
    {
        QFETCH(bool, throughBuffer);
        // Six entries of 8 MiB make 48 MiB. They are stored and not deflated, so the archive is as
        // large as its contents and a second copy of it would stand out clearly in the peak.
        constexpr qint64 entryBytes = 8 * 1024 * 1024;
        constexpr int entryCount = 6;
        QByteArray archive;
        {
            QBuffer buffer(&archive);
            buffer.open(QIODevice::WriteOnly);
            ZipWriter writer(&buffer);
            for (int i = 0; i < entryCount; ++i) {
                QByteArray contents(entryBytes, Qt::Uninitialized);
                for (qsizetype at = 0; at < contents.size(); ++at)
                    contents[at] = char((at * 131 + i) % 251);
                QVERIFY(writer.addFile(QStringLiteral("e%1.json").arg(i), contents, ZipWriter::Method::Stored));
            }
            QVERIFY(writer.close());
        }
        // Gives back the spare room left by the growing buffer, so the starting value holds the
        // archive and not its reserve as well.
        archive.squeeze();
        // Noted now, because in one case the archive is moved away before the message at the end
        // needs its size.
        const qint64 archiveBytes = archive.size();
        // The archive is already in memory at this point and so part of the starting value; the
        // growth measured later comes from unpacking alone.
        const qint64 before = resetPeakKiB();
        if (before < 0)
            QSKIP("this system does not let the peak of memory be reset");
        qint64 read = 0;
        {
            QBuffer device(&archive);
            device.open(QIODevice::ReadOnly);
            const auto entries = throughBuffer ? FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"))
                                               : FileUnzipUtil::unzipFile(std::move(archive), QStringLiteral(".json"));
            for (const auto& [name, contents] : entries)
                read += contents.size();
        }
        // The entries are gone by now, but the high-water mark keeps the largest value reached
        // since the reset.
        const qint64 grownKiB = peakKiB() - before;
        QCOMPARE(read, entryBytes * entryCount);
        // The entries read, and a little for the rest; another copy of the
        // archive (48 MiB) would be past it.
        const qint64 boundKiB = (read + 8 * 1024 * 1024) / 1024;
        QVERIFY2(grownKiB <= boundKiB, qPrintable(QStringLiteral("the peak grew by %1 KiB unpacking %2 KiB of "
                                                                 "entries from an archive of %3 KiB")
                                                      .arg(grownKiB)
                                                      .arg(read / 1024)
                                                      .arg(archiveBytes / 1024)));
    }

    void notAZip()
    {
        QBuffer device;
        device.setData("this is no archive");
        device.open(QIODevice::ReadOnly);
        QVERIFY(FileUnzipUtil::unzipFile(&device, QStringLiteral(".json")).empty());
        // A null device is allowed and gives an empty result, like a device that holds no archive.
        QVERIFY(FileUnzipUtil::unzipFile(nullptr, QStringLiteral(".json")).empty());
    }
};

QTEST_GUILESS_MAIN(TestUnzip)
#include "tst_unzip.moc"
