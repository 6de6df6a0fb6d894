/*
 * Writes encrypted segment files to temporary folders and checks what comes back when the key, the
 * place or the bytes on disk are right, wrong or damaged. Two helpers carry most of the traffic:
 * one writes content through a device and reports whether it landed, the other opens a second
 * device on the same path and returns what it can decrypt. Tests that must tell a refused open
 * from an empty read use the device directly. The random source is state shared by the whole
 * process, so a test that replaces it has to put it back before its checks.
 */
#include "video/cryptfileiodevice.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using velomira::video::CryptFileIODevice;

namespace {

// The fill tells two valid keys apart: key32('k') and key32('x') share the first byte and differ
// in the other 31.
QByteArray key32(char fill = 'k')
{
    QByteArray key(32, fill);
    key[0] = 'A';
    return key;
}

// Drawn from the global generator, so the bytes differ from run to run; tests must compare against
// the array they kept, not against fixed values.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The default place for both helpers, so a test that names no binding writes and reads at the same
// one.
const CryptFileIODevice::SegmentBinding kPlace{QStringLiteral("/rides/alps.mp4"), 3};

// True needs three things: the open, a write that takes the full content, and writeSucceeded().
// The last is asked after close(), so a failure while closing counts too.
bool writeFile(const QString& path, const QByteArray& key, const QByteArray& content,
               const CryptFileIODevice::SegmentBinding& binding = kPlace)
{
    CryptFileIODevice device(path, key, binding);
    if (!device.open(QIODevice::WriteOnly))
        return false;
    const bool all = device.write(content) == content.size();
    device.close();
    return all && device.writeSucceeded();
}

// An empty result is ambiguous: the open may have failed, or the file opened and its content was
// refused.
QByteArray readFile(const QString& path, const QByteArray& key,
                    const CryptFileIODevice::SegmentBinding& binding = kPlace)
{
    CryptFileIODevice device(path, key, binding);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    return device.readAll();
}

} // namespace

class TestCryptFileIODevice : public QObject
{
    Q_OBJECT

private slots:
    void fullSegmentHasTheDocumentedLayoutAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s_0.cache");
        const QByteArray content = randomBytes(1048576);
        QVERIFY(writeFile(path, key32(), content));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        QCOMPARE(raw.size(), 1048676);
        // Three big-endian fields of four bytes: the magic, version 2 and the vector's length, 16.
        // The vector then fills bytes 12 to 27.
        QCOMPARE(raw.left(12), QByteArray::fromHex("C4C1FA520000000200000010"));
        // The cipher text's length, 0x00100020 = 1048608, which is 32 more than the content. It
        // starts at offset 32 and is followed by the tag's length, also 32, and the tag: 32 +
        // 1048608 + 4 + 32 = 1048676, the size checked above.
        QCOMPARE(raw.mid(28, 4), QByteArray::fromHex("00100020"));
        QCOMPARE(raw.mid(32 + 1048608, 4), QByteArray::fromHex("00000020"));
        QCOMPARE(readFile(path, key32()), content);
    }

    // A file is only good at the place it was written for: moved or copied
    // over another segment, of the same video or another one with the same
    // key, it reads as missing.
    void aFileReadsOnlyAtItsOwnPlace_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("readsBack");
        QTest::newRow("its own place") << "/rides/alps.mp4" << 3 << true;
        QTest::newRow("another segment") << "/rides/alps.mp4" << 4 << false;
        QTest::newRow("another video") << "/rides/lakes.mp4" << 3 << false;
        // This name is the real one less its last character, so a match on the leading part alone
        // would wrongly let it through.
        QTest::newRow("another video, shorter name") << "/rides/alps.mp" << 3 << false;
    }

    void aFileReadsOnlyAtItsOwnPlace()
    {
        QFETCH(QString, video);
        QFETCH(int, segment);
        QFETCH(bool, readsBack);
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QVERIFY(writeFile(path, key32(), "content", kPlace));
        QCOMPARE(readFile(path, key32(), {video, segment}), readsBack ? QByteArray("content") : QByteArray());
    }

    // Files of the first format say nothing of their place: they read as
    // missing (and are fetched again) instead of being trusted, unless the
    // reader knows the digest of its segment and the content has it.
    void filesOfTheFirstFormatReadOnlyWithTheirDigest_data()
    {
        QTest::addColumn<QByteArray>("digestOf");
        QTest::addColumn<bool>("flipByte");
        QTest::addColumn<bool>("readsBack");
        QTest::newRow("no digest") << QByteArray() << false << false;
        // The column holds the content to hash, not the digest itself; an empty value means the
        // device is given no digest at all.
        QTest::newRow("its digest") << QByteArray("content") << false << true;
        QTest::newRow("another segment's digest") << QByteArray("another") << false << false;
        QTest::newRow("its digest, damaged") << QByteArray("content") << true << false;
    }
    void filesOfTheFirstFormatReadOnlyWithTheirDigest()
    {
        QFETCH(QByteArray, digestOf);
        QFETCH(bool, flipByte);
        QFETCH(bool, readsBack);
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        const QByteArray iv(16, 'v');
        // Encrypted by hand, since a device writes the current format. The older layout built
        // below is magic, vector and cipher text, the last two with the length prefix QDataStream
        // puts before a QByteArray; it has no version and no tag.
        QByteArray cipherText = CryptFileIODevice::encrypt("content", key32(), iv);
        if (flipByte)
            cipherText[4] = char(cipherText[4] ^ 0x01);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        stream << qint32(CryptFileIODevice::kUnboundMagic) << iv << cipherText;
        // Closing flushes the buffered bytes, so the device below finds the whole file.
        file.close();
        CryptFileIODevice device(path, key32(), kPlace);
        if (!digestOf.isEmpty())
            device.acceptFirstFormatWithDigest(
                QString::fromLatin1(QCryptographicHash::hash(digestOf, QCryptographicHash::Sha1).toHex()));
        // The open succeeds in all four rows, even where the content is refused; the refusal shows
        // as an empty read and as readFirstFormat() being false.
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(device.readAll(), readsBack ? QByteArray("content") : QByteArray());
        QCOMPARE(device.readFirstFormat(), readsBack);
    }

    // A digest opens no door for a file of the current format: its tag alone decides.
    void aDigestDoesNotAdmitAFileOfAnotherPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        // Written for segment 4 and read as segment 3, with the right key and the digest of the
        // true content, so the place is the one thing that does not match.
        QVERIFY(writeFile(path, key32(), "content", {kPlace.video, kPlace.segment + 1}));
        CryptFileIODevice device(path, key32(), kPlace);
        device.acceptFirstFormatWithDigest(
            QString::fromLatin1(QCryptographicHash::hash("content", QCryptographicHash::Sha1).toHex()));
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(device.readAll(), QByteArray());
        QVERIFY(!device.readFirstFormat());
    }

    // One binding has an empty video name, the other a negative segment. Either makes the write
    // fail before a file appears at the path.
    void aDeviceWithoutAPlaceNeitherWritesNorReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QVERIFY(!writeFile(path, key32(), "content", {QString(), 0}));
        QVERIFY(!writeFile(path, key32(), "content", {QStringLiteral("/v.mp4"), -1}));
        QVERIFY(!QFile::exists(path));
    }

    void everyWriteDrawsANewVector()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("a"), key32(), "same"));
        QVERIFY(writeFile(dir.filePath("b"), key32(), "same"));
        QFile a(dir.filePath("a"));
        QFile b(dir.filePath("b"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Key, content and place are the same for both files, so a reused vector would show up
        // here as identical bytes.
        QVERIFY(a.readAll() != b.readAll());
    }

    void unusableKeysNeitherWriteNorRead_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("16 bytes") << QByteArray(16, 'k');
        QTest::newRow("40 bytes") << QByteArray(40, 'k');
        QTest::newRow("32 zero bytes") << QByteArray(32, '\0');
    }

    void unusableKeysNeitherWriteNorRead()
    {
        QFETCH(QByteArray, key);
        QTemporaryDir dir;
        const QString path = dir.filePath("s_0.cache");
        QVERIFY(!writeFile(path, key, "content"));
        QVERIFY(!QFile::exists(path));
        // A file that exists is not read with such a key either.
        QVERIFY(writeFile(path, key32(), "content"));
        // The file on disk is good, so the key alone causes the refusal. The open itself fails
        // here, unlike for a damaged file, which opens and reads as empty.
        CryptFileIODevice reader(path, key, kPlace);
        QVERIFY(!reader.open(QIODevice::ReadOnly));
    }

    void aFailingRandomSourceFailsTheWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s_0.cache");
        QVERIFY(writeFile(path, key32(), "old"));
        CryptFileIODevice::setRandomSourceForTesting([](unsigned char*, int) { return false; });
        const bool written = writeFile(path, key32(), "new");
        // Restored before the checks because a failing QVERIFY returns at once and would leave the
        // broken source in place for later tests.
        CryptFileIODevice::setRandomSourceForTesting({});
        QVERIFY(!written);
        // The failed write must leave the earlier file whole: a replacement begun before the
        // random bytes were in hand would lose "old".
        QCOMPARE(readFile(path, key32()), QByteArray("old"));
    }

    void aWrongKeyReadsAsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QVERIFY(writeFile(path, key32('k'), "content"));
        QCOMPARE(readFile(path, key32('x')), QByteArray());
    }

    void damagedFilesReadAsEmpty_data()
    {
        QTest::addColumn<int>("offset"); // byte to flip; -1 cuts the file, -2 appends a byte
        // 1000 bytes make 1024 bytes of cipher text, from offset 32.
        QTest::newRow("magic") << 0;
        QTest::newRow("version") << 7;
        QTest::newRow("vector") << 14;
        QTest::newRow("ciphertext start") << 34;
        QTest::newRow("ciphertext end") << 32 + 1024 - 1;
        // The tag's length sits at 1056 and the tag at 1060, so this flips byte 10 of the tag at
        // offset 1070.
        QTest::newRow("tag") << 32 + 1024 + 4 + 10;
        QTest::newRow("cut short") << -1;
        QTest::newRow("trailing byte") << -2;
    }

    void damagedFilesReadAsEmpty()
    {
        QFETCH(int, offset);
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QVERIFY(writeFile(path, key32(), randomBytes(1000)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray raw = file.readAll();
        file.close();
        if (offset == -1)
            raw.chop(5);
        else if (offset == -2)
            raw.append('x');
        else
            raw[offset] = char(raw[offset] ^ 0x01);
        // WriteOnly truncates, which the shortened row relies on: its 1087 bytes would otherwise
        // leave the last 5 of the old 1092 in place.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(raw);
        file.close();
        CryptFileIODevice reader(path, key32(), kPlace);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.readAll(), QByteArray());
        // Refused content leaves a device of size zero, so even offset 1 lies beyond its end.
        QVERIFY(!reader.seek(1));
    }

    void tinyContentsRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("one"), key32(), "x"));
        QCOMPARE(readFile(dir.filePath("one"), key32()), QByteArray("x"));
        // Writing nothing leaves no file behind.
        CryptFileIODevice empty(dir.filePath("none"), key32(), kPlace);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!QFile::exists(dir.filePath("none")));
    }

    void seekReadsFromTheOffset()
    {
        QTemporaryDir dir;
        const QByteArray content = randomBytes(5000);
        QVERIFY(writeFile(dir.filePath("s"), key32(), content));
        CryptFileIODevice reader(dir.filePath("s"), key32(), kPlace);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(reader.seek(4000));
        QCOMPARE(reader.read(100), content.mid(4000, 100));
        // One past the size of 5000 is refused; the position is not clamped to the end.
        QVERIFY(!reader.seek(5001));
    }

    void closingAReaderWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s");
        QVERIFY(writeFile(path, key32(), "content"));
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray raw = before.readAll();
        before.close();
        {
            // The inner block destroys the reader before the file is looked at again, so whatever
            // closing does has happened by then. Comparing raw bytes also catches a rewrite of the
            // same content, since a new vector would change them.
            CryptFileIODevice reader(path, key32(), kPlace);
            QVERIFY(reader.open(QIODevice::ReadOnly));
            reader.readAll();
        }
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), raw);
    }

    void aFailedWriteKeepsNoTemporaryFile()
    {
        QTemporaryDir dir;
        CryptFileIODevice::setRandomSourceForTesting([](unsigned char*, int) { return false; });
        writeFile(dir.filePath("s"), key32(), "content");
        CryptFileIODevice::setRandomSourceForTesting({});
        // Hidden files are listed too, so a leftover with a leading dot would be noticed. The
        // empty list also shows that the target "s" was not created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCryptFileIODevice)
#include "tst_cryptfileiodevice.moc"
