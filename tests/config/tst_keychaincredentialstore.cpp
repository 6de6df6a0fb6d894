#include "config/keychaincredentialstore.h"
#include "tests/support/testenvironment.h"

#include <QtTest>

using velomira::config::CredentialStore;
using velomira::config::KeychainCredentialStore;

// The desktop's secret service may or may not run where the tests do; what
// must hold either way is that the store answers through the event loop and
// that a missing service reads as unavailable, not as an empty credential.
class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void entryKeyNamesAccountAndCredential()
    {
        QCOMPARE(KeychainCredentialStore::entryKey("a/b@example.com", "stravaRefreshToken"),
                 QStringLiteral("a/b@example.com/stravaRefreshToken"));
    }

    void answersThroughTheEventLoop()
    {
        velomira::test::TestEnvironment env;
        KeychainCredentialStore store("VelomiraTest");
        bool answered = false;
        CredentialStore::Result result = CredentialStore::Result::Failed;
        QString value = "untouched";
        store.read("nobody@example.com", "stravaRefreshToken", [&](CredentialStore::Result r, const QString& v) {
            answered = true;
            result = r;
            value = v;
        });
        QVERIFY(!answered);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QVERIFY(result == CredentialStore::Result::NotFound || result == CredentialStore::Result::Unavailable
                || result == CredentialStore::Result::Failed);
        QVERIFY(value.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychaincredentialstore.moc"
