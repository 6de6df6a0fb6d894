// One running copy per profile: the lock in the profile's data folder and the
// local socket through which a later start asks the running copy to show itself.
#include "app/profilelock.h"
#include "tests/support/unwritablefolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

using velomira::app::ProfileLock;

namespace {

// A lock file as QLockFile writes it.
QByteArray lockText(qint64 pid, const QString& program, const QString& host = QSysInfo::machineHostName(),
                    const QByteArray& machineId = QSysInfo::machineUniqueId())
{
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + host.toUtf8() + '\n' + machineId + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

qint64 gonePid()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A running process of the program's own name: a copy of sleep called velomira.
class ProcessNamedVelomira
{
public:
    ProcessNamedVelomira()
    {
        const QString program = m_folder.filePath(QStringLiteral("velomira"));
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program))
            return;
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.start(program, {QStringLiteral("600")});
        m_process.waitForStarted();
    }
    ~ProcessNamedVelomira()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.state() == QProcess::Running ? m_process.processId() : 0; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// Someone of this user listening on the profile's socket name and answering
// "shown" to whoever asks; it counts those who asked.
class ForeignListener
{
public:
    explicit ForeignListener(const QString& name)
    {
        std::future<bool> ready = m_listening.get_future();
        m_thread = std::thread([this, name] {
            QLocalServer server;
            QLocalServer::removeServer(name);
            m_listening.set_value(server.listen(name));
            const auto answerAll = [this, &server] {
                while (QLocalSocket* socket = server.nextPendingConnection()) {
                    ++m_asked;
                    socket->write("shown\n");
                    socket->waitForBytesWritten(1000);
                    delete socket;
                }
            };
            while (!m_stop) {
                if (server.waitForNewConnection(20))
                    answerAll();
            }
            while (server.waitForNewConnection(0))
                answerAll();
        });
        m_listens = ready.get();
    }
    ~ForeignListener() { stop(); }
    bool isListening() const { return m_listens; }
    // Stops listening; how many asked.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_asked;
    }

private:
    std::promise<bool> m_listening;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_asked = 0;
    bool m_listens = false;
};

enum class Plant {
    Empty,
    NulBytes,
    CutAfterThePid,
    CutAfterTheProgram,
    Garbage,
    AnotherHost,
    DeadPid,
    ReusedPid,
    OwnPid,
    Running
};

// A second copy's start on the profile, on a thread of its own while this one
// answers on the socket.
ProfileLock::Outcome secondStart(const QString& path)
{
    std::future<ProfileLock::Outcome> later = std::async(std::launch::async, [path] {
        ProfileLock lock(path);
        return lock.acquire(60000);
    });
    if (!QTest::qWaitFor([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000))
        return ProfileLock::Outcome::Unavailable;
    return later.get();
}

} // namespace

Q_DECLARE_METATYPE(Plant)

class TestProfileLock : public QObject
{
    Q_OBJECT

private slots:
    // The later start runs on a thread of its own, as it would in a process
    // of its own, while this one answers it.
    void laterStartAsksTheRunningCopyToShow()
    {
        QTemporaryDir folder;
        ProfileLock running(folder.path());
        QCOMPARE(running.acquire(), ProfileLock::Outcome::Acquired);
        QSignalSpy shown(&running, &ProfileLock::showRequested);
        const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QCOMPARE(secondStart(folder.path()), ProfileLock::Outcome::OtherCopyShown);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void profileIsFreeOnceTheCopyEnds()
    {
        QTemporaryDir folder;
        {
            ProfileLock first(folder.path());
            QCOMPARE(first.acquire(), ProfileLock::Outcome::Acquired);
        }
        ProfileLock next(folder.path());
        QCOMPARE(next.acquire(), ProfileLock::Outcome::Acquired);
    }

    // A copy that was killed leaves its lock file behind; the process it names is gone.
    void lockOfAKilledCopyIsTakenOver()
    {
        QTemporaryDir folder;
        ProfileLock probe(folder.path());
        QCOMPARE(probe.acquire(), ProfileLock::Outcome::Acquired);
        QFile lockFile(probe.lockFilePath());
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QByteArray contents = lockFile.readAll();
        lockFile.close();
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 gonePid = ended.processId();
        QVERIFY(ended.waitForFinished());
        contents.replace(0, contents.indexOf('\n'), QByteArray::number(gonePid));

        QTemporaryDir other;
        QFile left(QDir(other.path()).filePath(QStringLiteral("velomira.lock")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(contents);
        left.close();
        ProfileLock next(other.path());
        QCOMPARE(next.holderPid(), gonePid);
        QCOMPARE(next.acquire(), ProfileLock::Outcome::Acquired);
        QCOMPARE(next.holderPid(), QCoreApplication::applicationPid());
    }

    // What a lock file may hold after a power cut, a crash, a copy from
    // another computer, or a process id that came round again: every lock
    // whose holder cannot be shown to run here is taken over at once,
    // without asking anyone on the socket, and nothing else in the folder
    // changes. Someone else listens on the socket's name in every row and
    // answers "shown": only the holder's answer counts, so a running holder
    // that does not answer leaves the profile unreachable (said on screen).
    void plantedLocks_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<ProfileLock::Outcome>("outcome");
        const auto acquired = ProfileLock::Outcome::Acquired;
        QTest::newRow("empty") << Plant::Empty << false << acquired;
        QTest::newRow("NUL bytes") << Plant::NulBytes << false << acquired;
        QTest::newRow("cut after the pid") << Plant::CutAfterThePid << false << acquired;
        QTest::newRow("cut after the program") << Plant::CutAfterTheProgram << false << acquired;
        QTest::newRow("garbage") << Plant::Garbage << false << acquired;
        QTest::newRow("another host") << Plant::AnotherHost << false << acquired;
        QTest::newRow("a dead pid here") << Plant::DeadPid << false << acquired;
        QTest::newRow("a reused pid of a process named velomira") << Plant::ReusedPid << false << acquired;
        QTest::newRow("the own pid") << Plant::OwnPid << false << acquired;
        QTest::newRow("read-only folder, a dead pid") << Plant::DeadPid << true << ProfileLock::Outcome::Unavailable;
        QTest::newRow("read-only folder, a reused pid")
            << Plant::ReusedPid << true << ProfileLock::Outcome::Unavailable;
        QTest::newRow("a running holder that does not answer")
            << Plant::Running << false << ProfileLock::Outcome::OtherCopyUnreachable;
    }
    void plantedLocks()
    {
        QFETCH(Plant, plant);
        QFETCH(bool, readOnly);
        QFETCH(ProfileLock::Outcome, outcome);
        QTemporaryDir folder;
        const ProcessNamedVelomira other;
        QVERIFY(other.pid() > 0);
        QByteArray planted;
        switch (plant) {
        case Plant::Empty:
            break;
        case Plant::NulBytes:
            planted = QByteArray(64, '\0');
            break;
        case Plant::CutAfterThePid:
            planted = QByteArray::number(other.pid()) + '\n';
            break;
        case Plant::CutAfterTheProgram:
            planted = QByteArray::number(other.pid()) + "\nvelomira\n";
            break;
        case Plant::Garbage:
            planted = "\x89PNG\r\n\x1a\nnot a lock\n\xff\xfe\n";
            break;
        case Plant::AnotherHost:
            planted =
                lockText(other.pid(), QStringLiteral("velomira"), QStringLiteral("elsewhere"), QByteArray(32, 'e'));
            break;
        case Plant::DeadPid:
            planted = lockText(gonePid(), QStringLiteral("velomira"));
            break;
        case Plant::ReusedPid:
        case Plant::Running:
            planted = lockText(other.pid(), QStringLiteral("velomira"));
            break;
        case Plant::OwnPid:
            planted = lockText(QCoreApplication::applicationPid(),
                               QFileInfo(QCoreApplication::applicationFilePath()).fileName());
            break;
        }
        const QString lockPath = QDir(folder.path()).filePath(QStringLiteral("velomira.lock"));
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QCOMPARE(lock.write(planted), planted.size());
            QVERIFY(lock.flush());
            // Written by a copy that crashed an hour ago; the process with its id started since.
            if (plant == Plant::ReusedPid)
                QVERIFY(
                    lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QFile rides(QDir(folder.path()).filePath(QStringLiteral("velomira.db")));
        QVERIFY(rides.open(QIODevice::WriteOnly));
        rides.write("the rider's rides");
        rides.close();
        const QStringList before = entries(folder.path());

        ProfileLock lock(folder.path());
        std::optional<velomira::test::UnwritableFolder> unwritable;
        if (readOnly) {
            unwritable.emplace(folder.path());
            if (!unwritable->holds())
                QSKIP("this folder cannot be made read-only here");
        }
        ForeignListener foreign(lock.serverName());
        QVERIFY(foreign.isListening());
        const ProfileLock::Outcome got =
            lock.acquire(outcome == ProfileLock::Outcome::OtherCopyUnreachable ? 300 : 5000);
        const int asked = foreign.stop();
        QCOMPARE(got, outcome);
        if (outcome != ProfileLock::Outcome::OtherCopyUnreachable)
            QCOMPARE(asked, 0);
        QCOMPARE(entries(folder.path()), before);
        QCOMPARE(contents(rides.fileName()), QByteArray("the rider's rides"));
        if (outcome == ProfileLock::Outcome::Acquired)
            QCOMPARE(lock.holderPid(), QCoreApplication::applicationPid());
        else
            QCOMPARE(contents(lockPath), planted);
    }

    // The running copy reads no more than a request and waits a second at
    // most for it: a peer that sends on and on, or stops halfway, or sends
    // something else is hung up on, and the next start is still shown.
    void runningCopyHangsUpOnAWrongRequest_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("1 MB without a newline") << QByteArray(1024 * 1024, 'x');
        QTest::newRow("half a request, then nothing") << QByteArray("sh");
        QTest::newRow("another request") << QByteArray("hello\n");
    }
    void runningCopyHangsUpOnAWrongRequest()
    {
        QFETCH(QByteArray, sent);
        QTemporaryDir folder;
        ProfileLock running(folder.path());
        QCOMPARE(running.acquire(), ProfileLock::Outcome::Acquired);
        QSignalSpy shown(&running, &ProfileLock::showRequested);
        QLocalSocket peer;
        QSignalSpy hungUp(&peer, &QLocalSocket::disconnected);
        peer.connectToServer(running.serverName());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(sent);
        QVERIFY(hungUp.wait(30000));
        QCOMPARE(shown.size(), 0);

        QCOMPARE(secondStart(folder.path()), ProfileLock::Outcome::OtherCopyShown);
        QCOMPARE(shown.size(), 1);
    }

    void profilesInOtherFoldersAreApart()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        ProfileLock first(one.path());
        ProfileLock second(two.path());
        QVERIFY(first.serverName() != second.serverName());
        QCOMPARE(first.acquire(), ProfileLock::Outcome::Acquired);
        QCOMPARE(second.acquire(), ProfileLock::Outcome::Acquired);
    }
};

QTEST_GUILESS_MAIN(TestProfileLock)
#include "tst_profilelock.moc"
