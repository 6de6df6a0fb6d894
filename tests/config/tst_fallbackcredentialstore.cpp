#include "config/fallbackcredentialstore.h"
#include "config/filecredentialstore.h"
#include "config/profilesettings.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using velomira::config::CredentialStore;
using velomira::config::FallbackCredentialStore;
using velomira::config::FileCredentialStore;
using velomira::config::MemoryCredentialStore;
using velomira::config::ProfileSettings;
using velomira::config::SavedUserProfile;
using velomira::config::UserSimulationSettings;
using Result = CredentialStore::Result;

namespace {

const QString kRider = QStringLiteral("rider@example.com");

// The file's permission bits, or -1 when it is absent.
int modeOf(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

Result waitForWrite(CredentialStore& store, const QString& account, const QString& name, const QString& value)
{
    std::optional<Result> answer;
    store.write(account, name, value, [&answer](Result result) { answer = result; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return Result::Failed;
    return *answer;
}

Result waitForRemove(CredentialStore& store, const QString& account, const QString& name)
{
    std::optional<Result> answer;
    store.remove(account, name, [&answer](Result result) { answer = result; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return Result::Failed;
    return *answer;
}

std::pair<Result, QString> waitForRead(CredentialStore& store, const QString& account, const QString& name)
{
    std::optional<std::pair<Result, QString>> answer;
    store.read(account, name, [&answer](Result result, const QString& value) { answer = std::make_pair(result, value); });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return {Result::Failed, QString()};
    return *answer;
}

// Every message logged while it lives.
class LoggedMessages
{
public:
    LoggedMessages() { s_messages.clear(); m_previous = qInstallMessageHandler(&LoggedMessages::collect); }
    ~LoggedMessages() { qInstallMessageHandler(m_previous); }
    static QString all() { return s_messages.join(QLatin1Char('\n')); }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages.append(message); }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Sets the process's file-creation mask for a scope.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

class TestFallbackCredentialStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString filePath() const { return m_folder.filePath(QStringLiteral("profile/credentials.json")); }

private slots:
    void init() { QFile::remove(filePath()); }

    // Created owner-only whatever the mask allows, never widened afterwards,
    // and gone with its last entry.
    void fileIsOwnerOnlyFromTheStart()
    {
        const Umask permissive(0);
        FileCredentialStore store(filePath());
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QCOMPARE(modeOf(filePath()), 0600);
        QCOMPARE(waitForWrite(store, kRider, "stravaRefreshToken", "strava-1"), Result::Ok);
        QCOMPARE(modeOf(filePath()), 0600);
        QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-1")));
        QCOMPARE(waitForRead(store, "other@example.com", "subject").first, Result::NotFound);
        QVERIFY(!QFileInfo::exists(filePath() + QStringLiteral(".new")));

        QCOMPARE(waitForRemove(store, kRider, "subject"), Result::Ok);
        QCOMPARE(waitForRemove(store, kRider, "subject"), Result::NotFound);
        QVERIFY(QFileInfo::exists(filePath()));
        QCOMPARE(waitForRemove(store, kRider, "stravaRefreshToken"), Result::Ok);
        QVERIFY(!QFileInfo::exists(filePath()));
    }

    // A file left readable by others is replaced by an owner-only one at the next change.
    void wideFileIsReplacedOwnerOnly()
    {
        FileCredentialStore store(filePath());
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QVERIFY(::chmod(QFile::encodeName(filePath()).constData(), 0644) == 0);
        QCOMPARE(waitForRead(store, kRider, "subject").second, QStringLiteral("sub-1"));
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-2"), Result::Ok);
        QCOMPARE(modeOf(filePath()), 0600);
    }

    // A link planted where the file belongs is neither read nor written through.
    void linkIsNotFollowed()
    {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere.json"));
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(R"({"rider@example.com":{"subject":"planted"}})");
        target.close();
        QVERIFY(QFile::link(elsewhere, filePath()));

        FileCredentialStore store(filePath());
        QCOMPARE(waitForRead(store, kRider, "subject").first, Result::Failed);
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Failed);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QVERIFY(!target.readAll().contains("sub-1"));
        QFile::remove(filePath());
    }

    void damagedFileIsNotUsed()
    {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        FileCredentialStore store(filePath());
        QCOMPARE(waitForRead(store, kRider, "subject").first, Result::Failed);
        // What it held is not overwritten by a store that could not read it.
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Failed);
    }

    // No keyring: what it refuses lands in the file, said once, and is read from there.
    void refusedCredentialsGoToTheFile()
    {
        auto keyring = std::make_unique<MemoryCredentialStore>();
        keyring->setAvailable(false);
        FallbackCredentialStore store(std::move(keyring), filePath());
        QSignalSpy kept(&store, &FallbackCredentialStore::keptInFile);

        // Nothing kept anywhere yet: a refusal, not "none".
        QCOMPARE(waitForRead(store, kRider, "subject").first, Result::Unavailable);

        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QCOMPARE(waitForWrite(store, kRider, "stravaRefreshToken", "strava-1"), Result::Ok);
        QCOMPARE(kept.count(), 1);
        QCOMPARE(kept.first().first().toString(), filePath());
        QCOMPARE(modeOf(filePath()), 0600);
        QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-1")));
        // With the file, it knows what this computer holds.
        QCOMPARE(waitForRead(store, kRider, "intervalsIcuApiKey").first, Result::NotFound);

        QCOMPARE(waitForRemove(store, kRider, "stravaRefreshToken"), Result::Ok);
        QCOMPARE(waitForRead(store, kRider, "stravaRefreshToken").first, Result::NotFound);
    }

    // Once the keyring answers, the file's entries move into it and the file goes.
    void keyringIsPreferredOnceItWorks()
    {
        {
            FileCredentialStore file(filePath());
            QCOMPARE(waitForWrite(file, kRider, "subject", "sub-1"), Result::Ok);
            QCOMPARE(waitForWrite(file, kRider, "stravaRefreshToken", "strava-1"), Result::Ok);
        }
        auto keyring = std::make_unique<MemoryCredentialStore>();
        MemoryCredentialStore* ring = keyring.get();
        FallbackCredentialStore store(std::move(keyring), filePath());
        QSignalSpy kept(&store, &FallbackCredentialStore::keptInFile);

        QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-1")));
        QTRY_VERIFY(!QFileInfo::exists(filePath()));
        QCOMPARE(ring->value(kRider, "subject"), QStringLiteral("sub-1"));
        QCOMPARE(ring->value(kRider, "stravaRefreshToken"), QStringLiteral("strava-1"));
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-2"), Result::Ok);
        QCOMPARE(ring->value(kRider, "subject"), QStringLiteral("sub-2"));
        QVERIFY(!QFileInfo::exists(filePath()));
        QCOMPARE(kept.count(), 0);
    }

    // A write the keyring takes leaves no stale copy in the file.
    void keyringWriteRemovesTheFileCopy()
    {
        {
            FileCredentialStore file(filePath());
            QCOMPARE(waitForWrite(file, kRider, "subject", "old"), Result::Ok);
        }
        auto keyring = std::make_unique<MemoryCredentialStore>();
        MemoryCredentialStore* ring = keyring.get();
        FallbackCredentialStore store(std::move(keyring), filePath());
        QCOMPARE(waitForWrite(store, kRider, "subject", "new"), Result::Ok);
        QTRY_VERIFY(!QFileInfo::exists(filePath()));
        QCOMPARE(ring->value(kRider, "subject"), QStringLiteral("new"));
    }

    // Two starts of a profile on a machine without a keyring: the sign-in
    // survives, and neither the settings nor the log see a secret.
    void signInSurvivesARestartWithoutKeyring()
    {
        velomira::test::TestEnvironment environment;
        QSettings().clear();
        const LoggedMessages log;
        {
            auto keyring = std::make_unique<MemoryCredentialStore>();
            keyring->setAvailable(false);
            FallbackCredentialStore store(std::move(keyring), filePath());
            ProfileSettings profiles(store);
            profiles.saveUserProfile(
                SavedUserProfile(kRider, "subject-secret", "strava-secret", QImage(),
                                 UserSimulationSettings().withUserWeight(77)));
            QTRY_COMPARE(modeOf(filePath()), 0600);
        }
        QSettings settings;
        settings.sync();
        for (const QString& key : settings.allKeys()) {
            const QString value = settings.value(key).toString();
            QVERIFY2(!value.contains("secret"), qPrintable(key));
        }

        auto keyring = std::make_unique<MemoryCredentialStore>();
        keyring->setAvailable(false);
        FallbackCredentialStore store(std::move(keyring), filePath());
        ProfileSettings profiles(store);
        QSignalSpy subject(&profiles, &ProfileSettings::subjectRead);
        QVERIFY(profiles.isProfileSet());
        QTRY_VERIFY(profiles.isSubjectKnown(kRider));
        const SavedUserProfile read = profiles.currentUserProfile();
        QVERIFY(read.isValid());
        QCOMPARE(read.subject(), QStringLiteral("subject-secret"));
        QCOMPARE(read.stravaRefreshToken(), QStringLiteral("strava-secret"));
        QCOMPARE(read.simulationSettings().userWeight(), 77.0);
        QVERIFY(subject.count() >= 1);
        QVERIFY2(!LoggedMessages::all().contains("secret"), qPrintable(LoggedMessages::all()));
        QSettings().clear();
    }
};

QTEST_GUILESS_MAIN(TestFallbackCredentialStore)
#include "tst_fallbackcredentialstore.moc"
