#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

namespace velomira::app {

// One running copy per profile. The copy that starts first holds a lock file
// in the profile's data folder for as long as it runs, and listens on a local
// socket named after that folder; a later start on the same folder finds the
// lock taken, asks the running copy to show its window and ends without
// reading or writing anything of the profile. A lock whose holder cannot be
// shown to run on this computer is taken over at once: an empty or cut file
// (a power cut) once it is a few seconds old (a younger one may be a start's
// own, not yet written), one written on another computer (a synced or copied
// folder), one naming a process that is gone or whose id another process
// took since. Of two starts at once, exactly one holds the profile. Only the
// holder's own answer on the socket counts.
class ProfileLock : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Acquired,
        // Another copy runs on this profile and was asked to show itself.
        OtherCopyShown,
        // Another copy holds the profile but did not answer.
        OtherCopyUnreachable,
        // The lock file cannot be made or a stale one cannot be removed (a
        // read-only or missing folder): the program runs as it did without
        // the lock.
        Unavailable,
    };

    explicit ProfileLock(const QString& dataFolder, QObject* parent = nullptr);
    ~ProfileLock() override;

    // Tries to take the profile; the answer says what the caller does next.
    // The wait for another copy's answer is bounded by answerTimeoutMs.
    Outcome acquire(int answerTimeoutMs = 5000);

    QString lockFilePath() const;
    // The local socket's name: the same for every start on the same folder.
    QString serverName() const;
    // The process id the lock file names, or 0 when it cannot be read.
    qint64 holderPid() const;

signals:
    // A later start on the same profile asked this copy to show its window.
    void showRequested();

private:
    enum class Attempt { Taken, Held, Unavailable };
    Attempt tryTake();
    bool askRunningCopyToShow(qint64 holder, int timeoutMs) const;
    void listen();
    void answer(QLocalSocket* socket);

    QString m_folder;
    QLockFile m_lock;
    // The folder as this process's table of held locks knows it, once held.
    QString m_heldKey;
    // Who holds the lock, when tryTake() found it held.
    qint64 m_holder = 0;
    mutable bool m_toldOfStranger = false;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace velomira::app
