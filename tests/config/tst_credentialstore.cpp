/*
 * Exercises two credential stores that answer through callbacks, one holding entries in memory and
 * one turning requests down. A request returns before its callback has run, so the tests set a
 * flag or counter in the callback and spin the event loop until it changes. The callbacks capture
 * locals by reference, so a test must get its answers before it returns.
 */
#include "config/credentialstore.h"

#include <QtTest>

using velomira::config::CredentialStore;
using velomira::config::MemoryCredentialStore;
using velomira::config::RefusingCredentialStore;

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void memoryStoreAnswersLater()
    {
        MemoryCredentialStore store;
        CredentialStore::Result written = CredentialStore::Result::Failed;
        bool done = false;
        store.write("a", "n", "v", [&](CredentialStore::Result r) { written = r; done = true; });
        QVERIFY(!done);
        QTRY_VERIFY(done);
        QCOMPARE(written, CredentialStore::Result::Ok);

        QString value;
        CredentialStore::Result read = CredentialStore::Result::Failed;
        // Cleared before the next request, since a flag still true would end the wait at once and
        // leave the previous result to be compared.
        done = false;
        store.read("a", "n", [&](CredentialStore::Result r, const QString& v) { read = r; value = v; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(read, CredentialStore::Result::Ok);
        QCOMPARE(value, QStringLiteral("v"));

        done = false;
        store.remove("a", "n", [&](CredentialStore::Result r) { read = r; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(read, CredentialStore::Result::Ok);
        done = false;
        store.read("a", "n", [&](CredentialStore::Result r, const QString&) { read = r; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(read, CredentialStore::Result::NotFound);
    }

    void accountsAndNamesDoNotMix()
    {
        MemoryCredentialStore store;
        // Joined without a separator, "a" + "bn" and "ab" + "n" both give "abn", so a store keyed
        // that way would report this entry under the wrong account.
        store.setValue("a", "bn", "1");
        QVERIFY(!store.contains("ab", "n"));
        QVERIFY(!store.contains("a", "b"));
    }

    void unavailableMemoryStoreKeepsItsEntries()
    {
        MemoryCredentialStore store;
        store.setValue("a", "n", "v");
        store.setAvailable(false);
        // Starts as the opposite of what is expected, so Unavailable can only come from the
        // callback.
        CredentialStore::Result result = CredentialStore::Result::Ok;
        bool done = false;
        store.remove("a", "n", [&](CredentialStore::Result r) { result = r; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(result, CredentialStore::Result::Unavailable);
        QVERIFY(store.contains("a", "n"));
    }

    void refusingStoreRefusesEverything()
    {
        RefusingCredentialStore store;
        int answers = 0;
        store.read("a", "n", [&](CredentialStore::Result r, const QString& v) {
            // On a mismatch this returns from the lambda alone, skipping the increment, so the
            // count stays below 3.
            QCOMPARE(r, CredentialStore::Result::Unavailable);
            QVERIFY(v.isEmpty());
            ++answers;
        });
        store.write("a", "n", "v", [&](CredentialStore::Result r) {
            QCOMPARE(r, CredentialStore::Result::Unavailable);
            ++answers;
        });
        store.remove("a", "n", [&](CredentialStore::Result r) {
            QCOMPARE(r, CredentialStore::Result::Unavailable);
            ++answers;
        });
        QCOMPARE(answers, 0);
        QTRY_COMPARE(answers, 3);
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
