/*
 * Checks that a ride search answer is kept on disk sealed with a key from the credential store,
 * and what happens when key, store or file is unusable. A test creates a key on a store, waits for
 * it with settle, and then builds caches through cacheWith. The cache reaches the user id and the
 * key through callbacks, so a test can change either under a living cache. Every test function
 * gets a folder of its own, and so starts without files from the others.
 */
#include "importer/cataloguecache.h"
#include "importer/cataloguecachekey.h"

#include "webimportfixtures.h"

#include "config/credentialstore.h"
#include "tests/support/testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using velomira::config::MemoryCredentialStore;
using velomira::importer::CatalogueCache;
using velomira::importer::CatalogueCacheKey;

namespace {

// Ride 1 carries flags and a field of no special meaning, ride 2 only its id, so edits are tried
// on present and on absent keys.
const QJsonDocument kAnswer(QJsonArray{QJsonObject{{"rideID", 1}, {"completed", 0}, {"favorite", 1}, {"extra", "kept"}},
                                       QJsonObject{{"rideID", 2}}});

// The key becomes known asynchronously, so a test has to call this before it uses the state or
// storage. Returns false after two seconds without an answer.
bool settle(CatalogueCacheKey& key)
{
    // If the answer is already in, a spy created now would miss the signal and run into the
    // timeout.
    if (key.state() != CatalogueCacheKey::State::Pending)
        return true;
    QSignalSpy known(&key, &CatalogueCacheKey::known);
    return known.wait(2000);
}

} // namespace

class TestCatalogueCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    QString m_folder;
    int m_userId = 5;

    // The key is captured by reference and must outlive the returned cache. A later change of
    // m_userId is seen by caches built earlier.
    CatalogueCache cacheWith(const CatalogueCacheKey& key)
    {
        return CatalogueCache(m_folder, [this] { return m_userId; }, [&key] { return key.storage(); });
    }

    QByteArray fileBytes() const
    {
        // Tied to user 5, the id that init sets. A missing file reads as empty bytes.
        QFile file(m_folder + "/rides_search_response_5.vmj");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { m_env = std::make_unique<velomira::test::TestEnvironment>(); }

    void init()
    {
        m_folder = m_env->filePath(QTest::currentTestFunction());
        m_userId = 5;
    }

    void theKeyIsMadeOnceAndKeptInTheStore()
    {
        MemoryCredentialStore store;
        CatalogueCacheKey first(store);
        QVERIFY(settle(first));
        QCOMPARE(first.state(), CatalogueCacheKey::State::Ready);
        const QString kept = store.value(CatalogueCacheKey::kAccount, CatalogueCacheKey::kName);
        // The store holds text, so the 32 key bytes are kept as base64.
        QCOMPARE(QByteArray::fromBase64(kept.toLatin1()).size(), 32);

        cacheWith(first).persistSearchResponse(kAnswer);
        CatalogueCacheKey second(store);
        QVERIFY(settle(second));
        // A second key object on the same store has to take over the stored value; a fresh one
        // could not open the file written above.
        QCOMPARE(store.value(CatalogueCacheKey::kAccount, CatalogueCacheKey::kName), kept);
        QCOMPARE(cacheWith(second).loadCachedSearchResponse(), kAnswer);

        // Another installation makes another key and cannot open the file.
        MemoryCredentialStore otherStore;
        CatalogueCacheKey other(otherStore);
        QVERIFY(settle(other));
        QVERIFY(other.storage() != nullptr);
        // Has to stay the last step, because a load that cannot open the file also deletes it.
        QVERIFY(cacheWith(other).loadCachedSearchResponse().isEmpty());
        QVERIFY(!QFile::exists(m_folder + "/rides_search_response_5.vmj"));
    }

    void theControlFileKeyDoesNotOpenTheCache()
    {
        MemoryCredentialStore store;
        CatalogueCacheKey key(store);
        QVERIFY(settle(key));
        cacheWith(key).persistSearchResponse(kAnswer);
        const velomira::importer::SealedStorage shared(fixtures::controlFileKey());
        // Guards the next check, which would also pass on a missing file.
        QVERIFY(!fileBytes().isEmpty());
        QVERIFY(shared.open(fileBytes()).isEmpty());
    }

    void withoutAUsableStoreNothingIsWritten_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("store refuses") << false;
        QTest::newRow("store reads but cannot keep the new key") << true;
    }

    void withoutAUsableStoreNothingIsWritten()
    {
        QFETCH(bool, readable);
        velomira::config::RefusingCredentialStore refusing;
        MemoryCredentialStore memory;
        // Declared after both stores, so the key is destroyed before the store it was given.
        std::unique_ptr<CatalogueCacheKey> key;
        if (readable) {
            // Reads answer "not found", the write of the new key is refused.
            memory.holdAnswers(true);
            // The order makes the case: the read is answered while the store is available, and the
            // store is turned off before that answer is released, so the write that follows is
            // refused.
            key = std::make_unique<CatalogueCacheKey>(memory);
            memory.answerHeld();
            memory.setAvailable(false);
            memory.releaseAnswers();
        } else {
            key = std::make_unique<CatalogueCacheKey>(refusing);
        }
        QVERIFY(settle(*key));
        QCOMPARE(key->state(), CatalogueCacheKey::State::Unusable);
        QVERIFY(key->storage() == nullptr);
        // With no storage to seal with, the answer is dropped and not written in plain form.
        cacheWith(*key).persistSearchResponse(kAnswer);
        QVERIFY(!QFile::exists(m_folder + "/rides_search_response_5.vmj"));
        QVERIFY(cacheWith(*key).loadCachedSearchResponse().isEmpty());
    }

    void flagEdits()
    {
        MemoryCredentialStore store;
        CatalogueCacheKey key(store);
        QVERIFY(settle(key));
        const CatalogueCache cache = cacheWith(key);
        cache.persistSearchResponse(kAnswer);

        cache.markRideCompletedInCache(1);
        // Flags are kept as numbers, so false is read back as 0 below.
        cache.setRideFlagInCache(1, "favorite", false);
        cache.setRideFlagInCache(2, "scheduled", true);
        const QJsonArray edited = cache.loadCachedSearchResponse().array();
        QCOMPARE(edited.at(0).toObject().value("completed").toInt(), 1);
        QCOMPARE(edited.at(0).toObject().value("favorite").toInt(), 0);
        // An edit rewrites the file, and fields it does not touch have to survive that.
        QCOMPARE(edited.at(0).toObject().value("extra").toString(), "kept");
        QCOMPARE(edited.at(1).toObject().value("scheduled").toInt(), 1);

        // Nothing to change: the sealed bytes stay as they are (a new seal would differ).
        const QByteArray before = fileBytes();
        // Ride 1 is already completed, ride 99 is not in the answer, and the flag of ride 2 is
        // already set.
        cache.markRideCompletedInCache(1);
        cache.markRideCompletedInCache(99);
        cache.setRideFlagInCache(2, "scheduled", true);
        QCOMPARE(fileBytes(), before);
    }

    void damagedFiles()
    {
        MemoryCredentialStore store;
        CatalogueCacheKey key(store);
        QVERIFY(settle(key));
        const CatalogueCache cache = cacheWith(key);
        const QString path = m_folder + "/rides_search_response_5.vmj";

        cache.persistSearchResponse(kAnswer);
        // Cut to 30 bytes, the sealed data no longer opens, and the load removes the file.
        QVERIFY(fixtures::writeFile(path, fileBytes().left(30)));
        QVERIFY(cache.loadCachedSearchResponse().isEmpty());
        QVERIFY(!QFile::exists(path));

        // Here the seal is intact but the JSON inside breaks off. The load is empty again, yet the
        // file stays.
        QVERIFY(fixtures::writeFile(path, key.storage()->seal("[{\"rideID\": ")));
        QVERIFY(cache.loadCachedSearchResponse().isEmpty());
        QVERIFY(QFile::exists(path));
    }

    void usersAndLegacyFiles()
    {
        MemoryCredentialStore store;
        CatalogueCacheKey key(store);
        QVERIFY(settle(key));
        QDir().mkpath(m_folder);
        // Two older names belong to user 5 and one to user 6. Loading as user 5 clears away the
        // first two and must leave the third.
        for (const char* name : {"rides_search_response_5.json", "rides_search_response_5_4k.vmj",
                                 "rides_search_response_6.json"})
            QVERIFY(fixtures::writeFile(m_folder + "/" + name, "old"));
        const CatalogueCache cache = cacheWith(key);
        QVERIFY(cache.loadCachedSearchResponse().isEmpty());
        QVERIFY(!QFile::exists(m_folder + "/rides_search_response_5.json"));
        QVERIFY(!QFile::exists(m_folder + "/rides_search_response_5_4k.vmj"));
        QVERIFY(QFile::exists(m_folder + "/rides_search_response_6.json"));

        // 0 stands for no user: there is no cache path, and persisting only logs a warning.
        m_userId = 0;
        QVERIFY(cache.searchResponseCachePath().isEmpty());
        // Must come before the call that logs. The test also fails if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, "[swr] cannot persist /api/ride/search response -- no user id");
        cache.persistSearchResponse(kAnswer);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCache)
#include "tst_cataloguecache.moc"
