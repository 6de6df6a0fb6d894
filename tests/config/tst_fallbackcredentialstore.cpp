#include "config/fallbackcredentialstore.h"
#include "config/filecredentialstore.h"
#include "config/profilesettings.h"
#include "tests/support/testenvironment.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using velomira::config::CredentialStore;
using velomira::config::FallbackCredentialStore;
using velomira::config::FileCredentialStore;
using velomira::config::MemoryCredentialStore;
using velomira::config::ProfileSettings;
using velomira::config::RefusingCredentialStore;
using velomira::config::SavedUserProfile;
using velomira::config::UserSimulationSettings;
using Result = CredentialStore::Result;
using Damage = FileCredentialStore::Damage;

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
    static QString all()
    {
        const QMutexLocker lock(&s_mutex);
        return s_messages.join(QLatin1Char('\n'));
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const QMutexLocker lock(&s_mutex);
        s_messages.append(message);
    }
    static inline QMutex s_mutex;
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

// The kind of what stands at a path, without following a link.
char kindOf(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return '-';
    if (S_ISLNK(status.st_mode))
        return 'l';
    if (S_ISDIR(status.st_mode))
        return 'd';
    if (S_ISFIFO(status.st_mode))
        return 'p';
    return S_ISREG(status.st_mode) ? 'f' : '?';
}

bool writeStoreFile(const QString& path, const QByteArray& content, int mode = 0600)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
           && (file.close(), ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

// What a start-up read of the sign-in through the real stores came to.
struct PlantedRead
{
    std::atomic<bool> done = false;
    Result result = Result::Failed;
    QString value;
    QStringList asides;
    QList<Damage> damages;
};

} // namespace

class TestFallbackCredentialStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString filePath() const { return m_folder.filePath(QStringLiteral("profile/credentials.json")); }

private slots:
    void init()
    {
        // Everything a test left in the profile folder, asides included.
        QDir(m_folder.filePath(QStringLiteral("profile"))).removeRecursively();
        QFile::remove(m_folder.filePath(QStringLiteral("elsewhere.json")));
    }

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

    // A link planted where the file belongs is neither read nor written
    // through: it is moved aside as a link, and the store starts afresh.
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
        QCOMPARE(waitForRead(store, kRider, "subject").first, Result::NotFound);
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QCOMPARE(kindOf(filePath()), 'f');
        QVERIFY(target.open(QIODevice::ReadOnly));
        QVERIFY(!target.readAll().contains("sub-1"));
    }

    // What a damaged file held is kept beside it, never overwritten; the
    // next write starts a new file.
    void damagedFileIsKeptAside()
    {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        QVERIFY(writeStoreFile(filePath(), "{not json"));
        FileCredentialStore store(filePath());
        QSignalSpy aside(&store, &FileCredentialStore::setAside);
        QCOMPARE(waitForRead(store, kRider, "subject").first, Result::NotFound);
        QCOMPARE(aside.count(), 1);
        const QString copy = aside.first().first().toString();
        QVERIFY2(copy.startsWith(filePath() + QStringLiteral(".damaged-")), qPrintable(copy));
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{not json"));
        QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-1")));
        QCOMPARE(aside.count(), 1);
    }

    // Whatever stands where the file belongs, a start without a keyring reads
    // it within a bound, follows and leaks nothing, says why it asks for the
    // sign-in again, and keeps the next sign-in in a fresh owner-only file.
    void plantedFiles_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("damage");
        QTest::addColumn<char>("kindAside");
        QTest::newRow("pipe") << "fifo" << false << int(Damage::NotAFile) << 'p';
        QTest::newRow("link to a file") << "symlink" << false << int(Damage::NotAFile) << 'l';
        QTest::newRow("folder") << "directory" << false << int(Damage::NotAFile) << 'd';
        QTest::newRow("garbage") << "garbage" << false << int(Damage::Garbled) << 'f';
        QTest::newRow("half a file") << "cut" << false << int(Damage::Garbled) << 'f';
        // Entries that would not come back as they are once the store writes them.
        QTest::newRow("key the writer changes") << "byteOrderMark" << false << int(Damage::Garbled) << 'f';
        // Read back as it was written, yet not once the next sign-in is added: every write was refused.
        QTest::newRow("keys the reader orders as they come") << "unorderedKeys" << false << int(Damage::Garbled) << 'f';
        QTest::newRow("empty") << "empty" << false << int(Damage::Empty) << 'f';
        QTest::newRow("huge") << "huge" << false << int(Damage::TooLarge) << 'f';
        QTest::newRow("another user's") << "otherOwner" << false << int(Damage::NotOwned) << 'f';
        QTest::newRow("readable by others") << "wide" << true << -1 << '-';
    }

    void plantedFiles()
    {
        QFETCH(QString, plant);
        QFETCH(bool, used);
        QFETCH(int, damage);
        QFETCH(char, kindAside);
        const QString path = filePath();
        const QByteArray encoded = QFile::encodeName(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray secret = R"({"rider@example.com":{"subject":"planted-secret"}})";
        const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere.json"));
        if (plant == "fifo") {
            QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
        } else if (plant == "symlink") {
            QVERIFY(writeStoreFile(elsewhere, secret));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (plant == "directory") {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(writeStoreFile(path + QStringLiteral("/inside"), secret));
        } else if (plant == "garbage") {
            QVERIFY(writeStoreFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0planted-secret\xff\xfe", 24)));
        } else if (plant == "cut") {
            QVERIFY(writeStoreFile(path, secret.left(secret.size() - 5)));
        } else if (plant == "byteOrderMark") {
            QVERIFY(writeStoreFile(path, R"({"\ufeffrider@example.com":{"subject":"old"},)" + secret.mid(1)));
        } else if (plant == "unorderedKeys") {
            // A byte order mark before the file and a key of one and a NUL; U+FFFF, and a surrogate pair and one alone.
            QVERIFY(writeStoreFile(path, "\xef\xbb\xbf{\"\\ufeff\\u0000\":{},\"\":{},\"\xf0\x9f\x98\x80\\udc00\":{},"
                                         "\"\\uffffa\":{}}"));
        } else if (plant == "empty") {
            QVERIFY(writeStoreFile(path, QByteArray()));
        } else if (plant == "huge") {
            QVERIFY(writeStoreFile(path, secret.left(secret.size() - 2) + QByteArray(3 << 20, ' ') + "}}"));
        } else if (plant == "otherOwner") {
            const passwd* nobody = ::getpwnam("nobody");
            if (::geteuid() != 0 || !nobody)
                QSKIP("Giving a file to another user needs root");
            QVERIFY(writeStoreFile(path, secret));
            QVERIFY(::chown(encoded.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        } else if (plant == "wide") {
            QVERIFY(writeStoreFile(path, secret, 0644));
        }
        const LoggedMessages log;
        PlantedRead read;
        std::unique_ptr<QThread> start(QThread::create([&read, path] {
            FallbackCredentialStore store(std::make_unique<RefusingCredentialStore>(), path);
            QObject::connect(&store, &FallbackCredentialStore::fileSetAside, [&read](const QString& aside, Damage why) {
                read.asides.append(aside);
                read.damages.append(why);
            });
            QEventLoop loop;
            store.read(kRider, QStringLiteral("subject"), [&read, &loop](Result result, const QString& value) {
                read.result = result;
                read.value = value;
                loop.quit();
            });
            loop.exec();
            read.done = true;
        }));
        start->start();
        const auto ended = qScopeGuard([&] {
            // A read stuck on the pipe goes on once something opens it for
            // writing, so that a failing run still ends.
            if (kindOf(path) == 'p') {
                const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
            }
            start->wait();
        });
        QTRY_VERIFY_WITH_TIMEOUT(read.done, 20000);
        QVERIFY(start->wait(20000));

        if (used) {
            QCOMPARE(read.result, Result::Ok);
            QCOMPARE(read.value, QStringLiteral("planted-secret"));
            QVERIFY(read.asides.isEmpty());
            // Narrowed as it was read, not at the next change.
            QCOMPARE(modeOf(path), 0600);
            QFile::remove(path);
            return;
        }
        QCOMPARE(read.result, Result::NotFound);
        QVERIFY(read.value.isEmpty());
        QCOMPARE(read.damages, QList<Damage>{Damage(damage)});
        const QString aside = read.asides.first();
        QVERIFY2(aside.startsWith(path + QStringLiteral(".damaged-")), qPrintable(aside));
        QCOMPARE(kindOf(aside), kindAside);
        QCOMPARE(kindOf(path), '-');
        const QString logged = LoggedMessages::all();
        QVERIFY2(!logged.contains(QStringLiteral("planted-secret")), qPrintable(logged));
        QVERIFY2(logged.contains(aside), qPrintable(logged));

        // The next sign-in lands in a new owner-only file; what was planted stays as it was.
        {
            FallbackCredentialStore store(std::make_unique<RefusingCredentialStore>(), path);
            QSignalSpy again(&store, &FallbackCredentialStore::fileSetAside);
            QCOMPARE(waitForWrite(store, kRider, "subject", "sub-new"), Result::Ok);
            QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-new")));
            QCOMPARE(again.count(), 0);
        }
        QCOMPARE(kindOf(path), 'f');
        QCOMPARE(modeOf(path), 0600);
        if (plant == "symlink") {
            QFile target(elsewhere);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), secret);
            QCOMPARE(QFile::symLinkTarget(aside), elsewhere);
        }
        if (plant == "directory")
            QVERIFY(QFileInfo::exists(aside + QStringLiteral("/inside")));
        QFile::remove(path);
    }

    // A name the file cannot keep as it is given is refused, not said to be
    // saved and read back as another entry.
    void nameTheFileCannotKeepIsRefused()
    {
        FileCredentialStore store(filePath());
        QSignalSpy aside(&store, &FileCredentialStore::setAside);
        QCOMPARE(waitForWrite(store, kRider, "subject", "sub-1"), Result::Ok);
        QCOMPARE(waitForWrite(store, QChar(0xfeff) + kRider, "subject", "sub-2"), Result::Failed);
        QCOMPARE(waitForRead(store, kRider, "subject"), std::make_pair(Result::Ok, QStringLiteral("sub-1")));
        QCOMPARE(store.entries().size(), 1);
        QCOMPARE(aside.count(), 0);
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
