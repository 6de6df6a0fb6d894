// One running copy per profile: the lock in the profile's data folder and the
// local socket through which a later start asks the running copy to show itself.
#include "app/profilelock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

using velomira::app::ProfileLock;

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

        std::future<ProfileLock::Outcome> later = std::async(std::launch::async, [path = folder.path()] {
            ProfileLock lock(path);
            return lock.acquire(60000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(later.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 60000);
        QCOMPARE(later.get(), ProfileLock::Outcome::OtherCopyShown);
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
