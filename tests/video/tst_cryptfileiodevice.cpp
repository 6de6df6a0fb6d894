#include "video/cryptfileiodevice.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using velomira::video::CryptFileIODevice;

namespace {

QByteArray key32(char fill = 'k')
{
    QByteArray key(32, fill);
    key[0] = 'A';
    return key;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& key, const QByteArray& content)
{
    CryptFileIODevice device(path, key);
    if (!device.open(QIODevice::WriteOnly))
        return false;
    const bool all = device.write(content) == content.size();
    device.close();
    return all && device.writeSucceeded();
}

QByteArray readFile(const QString& path, const QByteArray& key)
{
    CryptFileIODevice device(path, key);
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
        QCOMPARE(raw.size(), 1048636);
        QCOMPARE(raw.left(8), QByteArray::fromHex("C4C1FA5100000010"));
        QCOMPARE(raw.mid(24, 4), QByteArray::fromHex("00100020"));
        QCOMPARE(readFile(path, key32()), content);
    }

    void everyWriteDrawsANewVector()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("a"), key32(), "same"));
        QVERIFY(writeFile(dir.filePath("b"), key32(), "same"));
        QFile a(dir.filePath("a"));
        QFile b(dir.filePath("b"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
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
        CryptFileIODevice reader(path, key);
        QVERIFY(!reader.open(QIODevice::ReadOnly));
    }

    void aFailingRandomSourceFailsTheWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s_0.cache");
        QVERIFY(writeFile(path, key32(), "old"));
        CryptFileIODevice::setRandomSourceForTesting([](unsigned char*, int) { return false; });
        const bool written = writeFile(path, key32(), "new");
        CryptFileIODevice::setRandomSourceForTesting({});
        QVERIFY(!written);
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
        QTest::newRow("magic") << 0;
        QTest::newRow("vector") << 10;
        QTest::newRow("ciphertext start") << 30;
        QTest::newRow("ciphertext end") << 1000 + 28 + 16 - 1;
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
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(raw);
        file.close();
        CryptFileIODevice reader(path, key32());
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.readAll(), QByteArray());
        QVERIFY(!reader.seek(1));
    }

    void tinyContentsRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("one"), key32(), "x"));
        QCOMPARE(readFile(dir.filePath("one"), key32()), QByteArray("x"));
        // Writing nothing leaves no file behind.
        CryptFileIODevice empty(dir.filePath("none"), key32());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!QFile::exists(dir.filePath("none")));
    }

    void seekReadsFromTheOffset()
    {
        QTemporaryDir dir;
        const QByteArray content = randomBytes(5000);
        QVERIFY(writeFile(dir.filePath("s"), key32(), content));
        CryptFileIODevice reader(dir.filePath("s"), key32());
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(reader.seek(4000));
        QCOMPARE(reader.read(100), content.mid(4000, 100));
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
            CryptFileIODevice reader(path, key32());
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
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCryptFileIODevice)
#include "tst_cryptfileiodevice.moc"
