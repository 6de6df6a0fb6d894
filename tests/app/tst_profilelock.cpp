// One running copy per profile: the lock in the profile's data folder and the
// local socket through which a later start asks the running copy to show itself.
#include "app/profilelock.h"
#include "tests/support/unwritablefolder.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

// Two starts on each of many profiles, each start in a process of its own
// as the program's are: a pair of starter processes takes the profiles one
// after the other, both at once but for a gap, and tells what each start
// found. Several pairs race side by side, which keeps the machine busy.
class StartingPair : public QObject
{
public:
    struct Race
    {
        QString folder;
        // Which start is later, and by how much.
        bool secondIsLater = true;
        int gapUs = 0;
    };

    StartingPair(std::vector<Race> races, std::function<void()> whenDone)
        : m_races(std::move(races))
        , m_whenDone(std::move(whenDone))
    {
        for (QProcess& starter : m_starters) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velomira.*.info=false"));
            starter.setProcessEnvironment(environment);
            starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            connect(&starter, &QProcess::readyReadStandardOutput, this, [this] { readAnswers(); });
            starter.start(QStringLiteral(VELOMIRA_PROFILE_LOCK_STARTER), {});
        }
        if (m_starters[0].waitForStarted() && m_starters[1].waitForStarted())
            startRace();
        else
            m_failed = true;
    }
    ~StartingPair() override
    {
        for (QProcess& starter : m_starters) {
            starter.closeWriteChannel();
            if (!starter.waitForFinished(10000))
                starter.kill();
        }
    }

    bool done() const { return m_failed || m_next > m_races.size(); }
    bool failed() const { return m_failed; }
    // What the two starts found in each race, in the order of the races.
    const std::vector<std::pair<int, int>>& outcomes() const { return m_outcomes; }

private:
    void startRace()
    {
        if (m_next == m_races.size()) {
            ++m_next;
            m_whenDone();
            return;
        }
        const Race& race = m_races[m_next++];
        const QByteArray folder = QFile::encodeName(race.folder);
        for (int which = 0; which < 2; ++which) {
            const int gap = (which == 1) == race.secondIsLater ? race.gapUs : 0;
            QByteArray command;
            if (m_next > 1)
                command += "drop " + QFile::encodeName(m_races[m_next - 2].folder) + '\n';
            command += "take " + folder + ' ' + QByteArray::number(gap) + '\n';
            m_starters[which].write(command);
        }
        m_answers = {-1, -1};
    }

    void readAnswers()
    {
        for (int which = 0; which < 2; ++which) {
            while (m_starters[which].canReadLine()) {
                const QByteArray line = m_starters[which].readLine().trimmed();
                if (line == "dropped")
                    continue;
                bool number = false;
                m_answers[which] = line.toInt(&number);
                if (!number) {
                    m_failed = true;
                    m_whenDone();
                }
            }
        }
        if (m_answers[0] >= 0 && m_answers[1] >= 0) {
            m_outcomes.emplace_back(m_answers[0], m_answers[1]);
            startRace();
        }
    }

    std::vector<Race> m_races;
    std::function<void()> m_whenDone;
    std::size_t m_next = 0;
    std::array<QProcess, 2> m_starters;
    std::array<int, 2> m_answers = {-1, -1};
    std::vector<std::pair<int, int>> m_outcomes;
    bool m_failed = false;
};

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
            // A file that names no process is what a power cut an hour ago left: one only
            // just made may be a start's own, not yet written.
            if (plant != Plant::Running)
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

    // Two starts within 0-50 ms of each other (a double-click on the
    // launcher), on a profile without a lock file or with one that a copy
    // that died or a power cut left: of the two exactly one holds the
    // profile and the other shows it, in every one of 400 races.
    void twoStartsAtOnce_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<bool>("planted");
        QTest::newRow("no lock file") << Plant::Running << false;
        QTest::newRow("a dead copy's lock") << Plant::DeadPid << true;
        QTest::newRow("an empty lock of a power cut") << Plant::Empty << true;
        QTest::newRow("a lock of NUL bytes of a power cut") << Plant::NulBytes << true;
    }
    void twoStartsAtOnce()
    {
        QFETCH(Plant, plant);
        QFETCH(bool, planted);
        constexpr int kRaces = 400;
        constexpr int kPairs = 16;
        // In memory where there is such a folder: every lock taken is synced to the disk, and
        // 800 of them on a busy disk would take most of the test's time.
        const QString memory = QStringLiteral("/dev/shm");
        QTemporaryDir root(QFileInfo(memory).isWritable()
                               ? memory + QStringLiteral("/tst_profilelock-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/tst_profilelock-XXXXXX"));
        QVERIFY(root.isValid());
        QByteArray content;
        if (plant == Plant::DeadPid)
            content = lockText(gonePid(), QStringLiteral("velomira"));
        else if (plant == Plant::NulBytes)
            content = QByteArray(64, '\0');
        std::vector<std::vector<StartingPair::Race>> races(kPairs);
        for (int i = 0; i < kRaces; ++i) {
            const QString folder = root.filePath(QStringLiteral("profile-%1").arg(i));
            QVERIFY(QDir().mkpath(folder));
            if (planted) {
                QFile lock(QDir(folder).filePath(QStringLiteral("velomira.lock")));
                QVERIFY(lock.open(QIODevice::WriteOnly));
                QCOMPARE(lock.write(content), content.size());
                QVERIFY(
                    lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            }
            // Most gaps are below a millisecond, where the starts meet in their first steps.
            const int gapUs = i % 4 == 0 ? (i * 7919) % 50000 : (i * 7919) % 1000;
            races[std::size_t(i % kPairs)].push_back({folder, i % 2 == 0, gapUs});
        }

        // An event loop of its own answers each start at once, where a wait
        // that looks every few milliseconds would take most of the time.
        QEventLoop loop;
        std::vector<std::unique_ptr<StartingPair>> pairs;
        const auto allDone = [&pairs] {
            return std::all_of(pairs.begin(), pairs.end(), [](const auto& pair) { return pair->done(); });
        };
        for (std::vector<StartingPair::Race>& own : races)
            pairs.push_back(std::make_unique<StartingPair>(std::move(own), [&] {
                if (allDone())
                    loop.quit();
            }));
        QTimer::singleShot(240000, &loop, &QEventLoop::quit);
        if (!allDone())
            loop.exec();
        QVERIFY(allDone());

        const int acquired = int(ProfileLock::Outcome::Acquired);
        const int shown = int(ProfileLock::Outcome::OtherCopyShown);
        int both = 0;
        int neither = 0;
        int races_run = 0;
        for (const auto& pair : pairs) {
            QVERIFY(!pair->failed());
            for (const auto& [first, second] : pair->outcomes()) {
                ++races_run;
                if (first == acquired && second == acquired)
                    ++both;
                else if (!((first == acquired && second == shown) || (first == shown && second == acquired)))
                    ++neither;
            }
        }
        QCOMPARE(races_run, kRaces);
        QCOMPARE(both, 0);
        QCOMPARE(neither, 0);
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
