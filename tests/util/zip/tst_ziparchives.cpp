// The zip writer and reader against the programs riders and support staff
// open archives with: Info-ZIP's zip and unzip, and Python's zipfile.
#include "util/zip/fileunziputil.h"
#include "util/zip/zipreader.h"
#include "util/zip/zipwriter.h"

#include "tests/support/setuprequirement.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using velomira::util::FileUnzipUtil;
using velomira::util::ZipEntry;
using velomira::util::ZipReader;
using velomira::util::ZipWriter;

namespace {

using Contents = QMap<QString, QByteArray>;

// The general purpose flag of an entry whose sizes follow its data.
constexpr quint16 kSizesAfterData = 0x0008;

// Bytes no deflate shrinks, the same in every run.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Lines as a log holds them: long enough to take several of the writer's
// pieces, and to shrink when deflated.
QByteArray logLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "2024-03-01T10:00:" + QByteArray::number(i % 60) + " ride: sample " + QByteArray::number(i) + "\n";
    return lines;
}

struct Ran
{
    int exitCode = -1;
    QByteArray out;
};

// Names outside ASCII pass as UTF-8 whatever the machine's locale.
QProcessEnvironment utf8Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Runs a program in a folder; with `into`, its standard output goes through
// a pipe (cat's) into that file, as a program that cannot seek back writes it.
Ran run(const QString& program, const QStringList& arguments, const QString& folder = {}, const QString& into = {})
{
    QProcess process;
    QProcess pipe;
    process.setProcessEnvironment(utf8Environment());
    process.setWorkingDirectory(folder);
    if (!into.isEmpty()) {
        process.setStandardOutputProcess(&pipe);
        pipe.setStandardOutputFile(into);
        pipe.start(QStandardPaths::findExecutable(QStringLiteral("cat")), {});
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    if (!into.isEmpty() && (!pipe.waitForFinished(60000) || pipe.exitCode() != 0))
        return {};
    return {process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
}

// Lists an archive's files as "name sha256" lines, after zipfile checked every CRC.
const char* const kPythonList = R"(
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit('bad entry: ' + bad)
    for info in z.infolist():
        if not info.is_dir():
            print(info.filename, hashlib.sha256(z.read(info)).hexdigest())
)";

// Packs the named files of the working folder: stored or deflated, into a
// file or into a stream that cannot seek (data descriptors after each
// entry), with an archive comment when asked.
const char* const kPythonPack = R"(
import sys, zipfile
out, how, names = sys.argv[1], sys.argv[2].split(','), sys.argv[3:]
method = zipfile.ZIP_STORED if 'stored' in how else zipfile.ZIP_DEFLATED
class Stream:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
with open(out, 'wb') as f:
    with zipfile.ZipFile(Stream(f) if 'stream' in how else f, 'w', method) as z:
        for name in names:
            z.write(name)
        if 'comment' in how:
            z.comment = b'made for the reader test'
)";

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QStringList listing(const Contents& contents)
{
    QStringList lines;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        lines << it.key() + QLatin1Char(' ') + sha256(it.value());
    lines.sort();
    return lines;
}

// A device that takes only so many bytes, as a full disk does.
class FillingBuffer : public QBuffer
{
public:
    explicit FillingBuffer(qint64 room)
        : m_room(room)
    {
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (pos() + length > m_room)
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    qint64 m_room;
};

class PipeBuffer : public QBuffer
{
public:
    bool isSequential() const override { return true; }
};

// A source that fails once it has given some bytes, as a file on a failing disk.
class FailingSource : public QBuffer
{
protected:
    qint64 readData(char* data, qint64 length) override
    {
        if (pos() > 0)
            return -1;
        return QBuffer::readData(data, std::min<qint64>(length, 10));
    }
};

} // namespace

class TestZipArchives : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // What the writer is given; the folder entry has no contents.
    static Contents written()
    {
        return {{QStringLiteral("description.txt"), QByteArray("Velomira log bundle\nUser: Ada\n")},
                {QStringLiteral("velomira.log"), logLines(12000)},
                {QStringLiteral("velomira_1.log.gz"), noise(150 * 1024, 7)},
                {QStringLiteral("empty.log"), QByteArray()},
                {QStringLiteral("logs/Zürich ride.log"), QByteArray("über den Pass\n")}};
    }

    QString writeArchive(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        ZipWriter writer(&file);
        const Contents contents = written();
        writer.addDirectory(QStringLiteral("logs"));
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            // Already packed, as a rotated log is: stored.
            const ZipWriter::Method method =
                it.key().endsWith(QLatin1String(".gz")) ? ZipWriter::Method::Stored : ZipWriter::Method::Deflated;
            if (it.key().endsWith(QLatin1String(".log"))) {
                QBuffer source;
                source.setData(it.value());
                source.open(QIODevice::ReadOnly);
                writer.addFile(it.key(), &source, method);
            } else {
                writer.addFile(it.key(), it.value(), method);
            }
        }
        if (!writer.close() || !file.flush())
            return {};
        return file.fileName();
    }

    static QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The log bundle and the fakes' archives are read by others: each
    // entry whole, its checksum right, its name as written.
    void ourArchivesOpenElsewhere_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("our own reader") << "ours";
        QTest::newRow("Info-ZIP's unzip") << "unzip";
        QTest::newRow("Python's zipfile") << "python3";
    }

    void ourArchivesOpenElsewhere()
    {
        QFETCH(QString, reader);
        const QString path = writeArchive(QStringLiteral("ours-%1.zip").arg(reader));
        QVERIFY(!path.isEmpty());
        const QStringList expected = listing(written());
        if (reader == QLatin1String("ours")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ZipReader zip(file.readAll());
            QVERIFY(zip.isValid());
            Contents read;
            for (const ZipEntry& entry : zip.entries()) {
                if (!entry.isFile) {
                    QCOMPARE(entry.path, QStringLiteral("logs/"));
                    continue;
                }
                ZipReader::ReadError error = ZipReader::ReadError::None;
                const std::optional<QByteArray> bytes = zip.read(entry, &error);
                QVERIFY2(bytes, qPrintable(entry.path));
                read.insert(entry.path, *bytes);
            }
            QCOMPARE(listing(read), expected);
            // Deflated where that shrinks, stored as asked.
            QVERIFY(zip.find(QStringLiteral("velomira.log"))->compressedSize < 80 * 1024);
            QCOMPARE(zip.find(QStringLiteral("velomira_1.log.gz"))->method, quint16(0));
            return;
        }
        const QString program = tool(qPrintable(reader));
        VELOMIRA_REQUIRE_SETUP(!program.isEmpty(), "unzip or python3 is not installed (scripts/install-deps.sh)");
        if (reader == QLatin1String("unzip")) {
            const Ran tested = run(program, {QStringLiteral("-t"), path});
            QVERIFY2(tested.exitCode == 0, tested.out.constData());
            QVERIFY2(tested.out.contains("No errors detected"), tested.out.constData());
            const Ran names = run(program, {QStringLiteral("-Z1"), path});
            QCOMPARE(names.exitCode, 0);
            QStringList files = QString::fromUtf8(names.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(files.removeOne(QStringLiteral("logs/")));
            Contents read;
            for (const QString& name : files) {
                const Ran piped = run(program, {QStringLiteral("-p"), path, name});
                QCOMPARE(piped.exitCode, 0);
                read.insert(name, piped.out);
            }
            QCOMPARE(listing(read), expected);
        } else {
            const Ran listed = run(program, {QStringLiteral("-c"), QString::fromLatin1(kPythonList), path});
            QVERIFY2(listed.exitCode == 0, listed.out.constData());
            QStringList lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            lines.sort();
            QCOMPARE(lines, expected);
        }
    }

    // Archives as other programs make them, read as the catalogue's are:
    // stored and deflated entries, folder entries, sizes given after the
    // data (an archive written to a pipe), a comment after the index.
    void theirArchivesAreRead_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QStringList>("how");
        QTest::newRow("zip, deflated, with its folders") << "zip" << QStringList{"-q", "-r"};
        QTest::newRow("zip, stored") << "zip" << QStringList{"-q", "-r", "-0"};
        QTest::newRow("zip, to a pipe") << "zip" << QStringList{"-q", "-r", "-fd"};
        QTest::newRow("zipfile, deflated") << "python3" << QStringList{"deflated"};
        QTest::newRow("zipfile, stored, with a comment") << "python3" << QStringList{"stored,comment"};
        QTest::newRow("zipfile, to a stream") << "python3" << QStringList{"deflated,stream"};
    }

    void theirArchivesAreRead()
    {
        QFETCH(QString, maker);
        QFETCH(QStringList, how);
        const QString program = tool(qPrintable(maker));
        VELOMIRA_REQUIRE_SETUP(!program.isEmpty(), "zip or python3 is not installed (scripts/install-deps.sh)");
        const QString folder =
            m_dir.filePath(QStringLiteral("theirs-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const Contents contents{{QStringLiteral("a.json"), QByteArray("[{\"rideId\": 1}]")},
                                {QStringLiteral("rides/b.vmrt"), noise(70 * 1024, 11)},
                                {QStringLiteral("rides/c.json"), logLines(4000)},
                                {QStringLiteral("rides/empty.json"), QByteArray()}};
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            QVERIFY(QDir(folder).mkpath(QFileInfo(it.key()).path()));
            QFile file(folder + QLatin1Char('/') + it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(it.value()), it.value().size());
        }
        const QString archive = folder + QStringLiteral(".zip");
        Ran made;
        if (maker == QLatin1String("zip")) {
            // "-fd" here only marks the row written to a pipe, where zip
            // gives each entry's sizes after its data.
            const bool toPipe = how.removeAll(QStringLiteral("-fd")) > 0;
            made = run(program,
                       how
                           + QStringList{toPipe ? QStringLiteral("-") : archive, QStringLiteral("a.json"),
                                         QStringLiteral("rides")},
                       folder, toPipe ? archive : QString());
        } else {
            made = run(program,
                       QStringList{QStringLiteral("-c"), QString::fromLatin1(kPythonPack), archive} + how
                           + contents.keys(),
                       folder);
        }
        QVERIFY2(made.exitCode == 0, made.out.constData());
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The rows differ as they say.
        const ZipReader zip(bytes);
        QVERIFY(zip.isValid());
        const bool folders = std::any_of(zip.entries().begin(), zip.entries().end(),
                                         [](const ZipEntry& entry) { return !entry.isFile; });
        QCOMPARE(folders, maker == QLatin1String("zip"));
        const bool describedAfter = std::all_of(zip.entries().begin(), zip.entries().end(), [](const ZipEntry& entry) {
            return !entry.isFile || (entry.flags & kSizesAfterData);
        });
        QCOMPARE(describedAfter, QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("to a")));

        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        const std::map<QString, QByteArray> all = FileUnzipUtil::unzipFile(&device, QString());
        QCOMPARE(listing(Contents(all)), listing(contents));
        device.seek(0);
        const std::map<QString, QByteArray> json = FileUnzipUtil::unzipFile(&device, QStringLiteral(".json"));
        QCOMPARE(QStringList(Contents(json).keys()), (QStringList{"a.json", "rides/c.json", "rides/empty.json"}));
    }

    // A writer that cannot write, or is given what it cannot read, says so
    // and writes nothing more; a caller never keeps its archive.
    void aWriterThatFailsSaysSo_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<ZipWriter::Status>("status");
        QTest::newRow("device opened for reading") << "read-only" << ZipWriter::Status::DeviceNotWritable;
        QTest::newRow("device that cannot seek") << "pipe" << ZipWriter::Status::DeviceNotWritable;
        QTest::newRow("full in the first entry") << "full at 100" << ZipWriter::Status::WriteFailed;
        QTest::newRow("full in the second entry") << "full at 40000" << ZipWriter::Status::WriteFailed;
        QTest::newRow("full at the index") << "full at index" << ZipWriter::Status::WriteFailed;
        QTest::newRow("source not open") << "closed source" << ZipWriter::Status::ReadFailed;
        QTest::newRow("source failing midway") << "failing source" << ZipWriter::Status::ReadFailed;
    }

    void aWriterThatFailsSaysSo()
    {
        QFETCH(QString, fault);
        QFETCH(ZipWriter::Status, status);
        const QByteArray first = noise(30000, 3);
        const QByteArray second = noise(30000, 4);
        // The index of the two entries starts here; the bytes after it are the index.
        const qint64 indexAt = 2 * (30 + 5) + first.size() + second.size();
        std::unique_ptr<QBuffer> device;
        if (fault == QLatin1String("pipe"))
            device = std::make_unique<PipeBuffer>();
        else if (fault.startsWith(QLatin1String("full at index")))
            device = std::make_unique<FillingBuffer>(indexAt + 10);
        else if (fault.startsWith(QLatin1String("full at ")))
            device = std::make_unique<FillingBuffer>(fault.section(QLatin1Char(' '), 2).toLongLong());
        else
            device = std::make_unique<QBuffer>();
        device->open(fault == QLatin1String("read-only") ? QIODevice::ReadOnly : QIODevice::WriteOnly);

        ZipWriter writer(device.get());
        bool added = writer.addFile(QStringLiteral("a.bin"), first, ZipWriter::Method::Stored);
        if (fault.endsWith(QLatin1String("source"))) {
            FailingSource source;
            source.setData(second);
            if (fault == QLatin1String("failing source"))
                source.open(QIODevice::ReadOnly);
            added = writer.addFile(QStringLiteral("b.bin"), &source, ZipWriter::Method::Stored) && added;
        } else {
            added = writer.addFile(QStringLiteral("b.bin"), second, ZipWriter::Method::Stored) && added;
        }
        const bool closed = writer.close();
        QCOMPARE(writer.status(), status);
        QVERIFY(!closed);
        QCOMPARE(added, fault == QLatin1String("full at index"));
        // Nothing more is written once it failed.
        const qint64 size = device->size();
        QVERIFY(!writer.addFile(QStringLiteral("c.bin"), QByteArray("c")));
        QCOMPARE(device->size(), size);
        QCOMPARE(writer.status(), status);
    }
};

QTEST_GUILESS_MAIN(TestZipArchives)
#include "tst_ziparchives.moc"
