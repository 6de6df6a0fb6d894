/*
 * Checks that SealedStorage turns bytes into an authenticated container and back, and that it
 * returns nothing when a container or the key is unusable. A container is a 24-byte nonce, a
 * 16-byte tag and then the cipher, which gives the fixed overhead of 40 bytes the tests count on.
 * Three key pieces are combined by XOR into one key, so storages built from the same pieces can
 * open each other's containers. libsodium has to be initialised first, which initTestCase does.
 * Where a warning is expected, it is announced just before the call that logs it.
 */
#include "importer/sealedstorage.h"
#include "util/errorreport.h"

#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QtTest>

#include <sodium.h>

using namespace velomira::importer;

namespace {

// 32 bytes is the length a key piece must have; a piece of 31 makes the storage not ready, as a
// later test shows.
QByteArray filled(char value)
{
    return QByteArray(32, value);
}

// The three bytes share no bits, so each piece changes the combined key, whose bytes are all 0x11
// ^ 0x22 ^ 0x44 = 0x77.
ControlFileKeyPieces testPieces()
{
    return ControlFileKeyPieces(filled('\x11'), filled('\x22'), filled('\x44'));
}

// What the web service does: a plain secretbox with the nonce put in front.
QByteArray sealLikeTheService(const QByteArray& plain, const QByteArray& key)
{
    // Leaving the buffer uninitialised is fine, since randombytes_buf fills all of it on the next
    // line.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    // crypto_secretbox_easy writes the tag followed by the cipher, so its output needs 16 bytes
    // more than the plain text.
    QByteArray cipher(crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return nonce + cipher;
}

// With a plain string, ignoreMessage compares the whole message, so this text must match the
// logged warning exactly.
const char* const kTampered = "vmrt: crypto_secretbox_open_easy failed -- key mismatch or file tampered";

} // namespace

// Allows the key pieces to be a column of test data, which Qt stores through its meta-type system.
// The macro has to stand outside any namespace and use the full type name.
Q_DECLARE_METATYPE(velomira::importer::ControlFileKeyPieces)

class TestSealedStorage : public QObject
{
    Q_OBJECT

private slots:
    // sodium_init returns 0 the first time, 1 when the library was already initialised and -1 on
    // failure, so both 0 and 1 are good.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("text") << QByteArray("{\"rides\":[1,2,3]}");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\x7f", 4);
        QTest::newRow("large") << QByteArray(200000, 'x');
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        SealedStorage storage(testPieces());
        QVERIFY(storage.isReady());
        const QByteArray first = storage.seal(plain);
        const QByteArray second = storage.seal(plain);
        // 24 bytes of nonce plus 16 of tag.
        QCOMPARE(first.size(), plain.size() + 40);
        QVERIFY(first != second); // fresh nonce each time
        QCOMPARE(storage.open(first), plain);
        QCOMPARE(storage.open(second), plain);
    }

    void opensWhatTheServiceSealed()
    {
        // Pieces fold into one key; a container made with that key by plain
        // secretbox (nonce, then tag, then cipher) opens.
        QByteArray key(32, Qt::Uninitialized);
        for (int i = 0; i < key.size(); ++i)
            key[i] = static_cast<char>(0x11 ^ 0x22 ^ 0x44);
        const QByteArray plain("VMRT body bytes");
        SealedStorage storage(testPieces());
        QCOMPARE(storage.open(sealLikeTheService(plain, key)), plain);
    }

    void everyAlteredByteFails()
    {
        SealedStorage storage(testPieces());
        const QByteArray container = storage.seal(QByteArray("sixteen bytes!!!"));
        // 16 bytes of text make a container of 56, so the loop touches nonce, tag and cipher in
        // turn. ignoreMessage covers one message, so it is repeated for each byte, and a failure
        // prints the position of the byte.
        for (int i = 0; i < container.size(); ++i) {
            QByteArray altered = container;
            altered[i] = static_cast<char>(altered[i] ^ 0x01);
            QTest::ignoreMessage(QtWarningMsg, kTampered);
            QVERIFY2(storage.open(altered).isEmpty(), qPrintable(QString::number(i)));
        }
    }

    void failuresAreReported()
    {
        QList<QJsonObject> reports;
        velomira::util::testing::resetErrorReports();
        velomira::util::registerErrorReporter([&reports](const QJsonObject& report) { reports.append(report); });

        SealedStorage storage(testPieces());
        QByteArray altered = storage.seal(QByteArray("abc"));
        // Byte 30 lies in the tag, which takes up positions 24 to 39.
        altered[30] = static_cast<char>(altered[30] ^ 0x40);
        QTest::ignoreMessage(QtWarningMsg, kTampered);
        QVERIFY(storage.open(altered).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "vmrt: cipher too short (10 bytes, need >= 40)");
        QVERIFY(storage.open(QByteArray(10, 'a')).isEmpty());

        // Both ways of failing must reach the reporter, in the order they happened: first the
        // altered container, then the short one.
        QCOMPARE(reports.size(), 2);
        for (const QJsonObject& report : reports)
            QCOMPARE(report.value(QStringLiteral("errorSource")).toString(), QStringLiteral("DataIntegrity"));
        QVERIFY(reports[0].value(QStringLiteral("errorMessage")).toString().contains(QStringLiteral("tampered")));
        QVERIFY(reports[1].value(QStringLiteral("errorMessage")).toString().contains(QStringLiteral("too short")));
        velomira::util::testing::resetErrorReports();
    }

    void otherKeyFails()
    {
        SealedStorage storage(testPieces());
        // 0x45 instead of 0x44 changes one bit in every key byte, 0x76 instead of 0x77. The
        // library can't tell a wrong key from altered data, so the same warning is expected.
        SealedStorage other(ControlFileKeyPieces(filled('\x11'), filled('\x22'), filled('\x45')));
        QTest::ignoreMessage(QtWarningMsg, kTampered);
        QVERIFY(other.open(storage.seal(QByteArray("abc"))).isEmpty());
    }

    void shortContainers_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("nonce only") << 24;
        // 39 is one byte under the smallest possible container; 24 holds a full nonce but no tag.
        QTest::newRow("one short") << 39;
    }
    void shortContainers()
    {
        QFETCH(int, size);
        SealedStorage storage(testPieces());
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("vmrt: cipher too short (%1 bytes, need >= 40)").arg(size)));
        QVERIFY(storage.open(QByteArray(size, 'a')).isEmpty());
    }

    void emptyPlainTextHasSmallestContainer()
    {
        SealedStorage storage(testPieces());
        const QByteArray container = storage.seal(QByteArray());
        QCOMPARE(container.size(), 40);
        // Opening gives an empty array for empty plain text and also on failure, so the result
        // alone doesn't tell the two apart.
        QVERIFY(storage.open(container).isEmpty());
    }

    void incompleteKeyIsNotReady_data()
    {
        QTest::addColumn<ControlFileKeyPieces>("pieces");
        QTest::newRow("nothing configured") << ControlFileKeyPieces();
        QTest::newRow("one piece short")
            << ControlFileKeyPieces(filled('\x11'), QByteArray(31, '\x22'), filled('\x44'));
    }
    void incompleteKeyIsNotReady()
    {
        QFETCH(ControlFileKeyPieces, pieces);
        // The constructor already logs this, so it is announced before the storage is made.
        QTest::ignoreMessage(QtWarningMsg,
                             "VmrtFileParser: control-file key is not configured -- .vmrt files will not load");
        SealedStorage storage(pieces);
        QVERIFY(!storage.isReady());
        QVERIFY(storage.seal(QByteArray("abc")).isEmpty());
        // 64 bytes are enough to pass the length check, so it is the missing key that stops this
        // call.
        QVERIFY(storage.open(QByteArray(64, 'a')).isEmpty()); // silent when not ready
    }

    void piecesComeFromSettings()
    {
        velomira::test::TestEnvironment environment;
        {
            // The inner block ends the QSettings object, which writes its values out, before the
            // key is read back.
            QSettings settings;
            settings.beginGroup(QStringLiteral("controlFileKey"));
            settings.setValue(QStringLiteral("partA"), QString::fromLatin1(filled('\x11').toBase64()));
            settings.setValue(QStringLiteral("partB"), QString::fromLatin1(filled('\x22').toBase64()));
            settings.setValue(QStringLiteral("partC"), QString::fromLatin1(filled('\x44').toBase64()));
        }
        const ControlFileKeyPieces pieces = ControlFileKeyPieces::fromSettings();
        QVERIFY(pieces.isComplete());
        SealedStorage fromSettings(pieces);
        SealedStorage direct(testPieces());
        // Sealing with one storage and opening with the other works only if both arrived at the
        // same key.
        QCOMPARE(fromSettings.open(direct.seal(QByteArray("same key"))), QByteArray("same key"));
    }
};

QTEST_GUILESS_MAIN(TestSealedStorage)
#include "tst_sealedstorage.moc"
