#include "app/profilelock.h"

#include "util/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

namespace velomira::app {

namespace {

const QString kLockName = QStringLiteral("velomira.lock");
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");

QString folderKey(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ProfileLock::ProfileLock(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_folder(dataFolder)
    , m_lock(QDir(dataFolder).filePath(kLockName))
{
    // Only a holder that no longer runs makes the lock stale, however long
    // the holder has been riding.
    m_lock.setStaleLockTime(0);
}

ProfileLock::~ProfileLock()
{
    if (m_server)
        m_server->close();
}

QString ProfileLock::lockFilePath() const
{
    return m_lock.fileName();
}

QString ProfileLock::serverName() const
{
    const QByteArray hash = QCryptographicHash::hash(folderKey(m_folder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("velomira-%1").arg(QString::fromLatin1(hash.toHex().left(24)));
}

qint64 ProfileLock::holderPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

ProfileLock::Outcome ProfileLock::acquire(int answerTimeoutMs)
{
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0)) {
        listen();
        return Outcome::Acquired;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        qCWarning(lcUtil) << "Cannot take the profile lock" << lockFilePath() << "(error" << int(m_lock.error())
                          << ") -- running without it";
        return Outcome::Unavailable;
    }
    // The holder may be a copy that is only just starting and not yet
    // listening: ask until it answers or the time is up.
    QElapsedTimer clock;
    clock.start();
    do {
        const int left = std::max(1, answerTimeoutMs - int(clock.elapsed()));
        if (askRunningCopyToShow(left))
            return Outcome::OtherCopyShown;
        // The holder ended meanwhile: the profile is free now.
        if (m_lock.tryLock(0)) {
            listen();
            return Outcome::Acquired;
        }
        QThread::msleep(100);
    } while (clock.elapsed() < answerTimeoutMs);
    return Outcome::OtherCopyUnreachable;
}

bool ProfileLock::askRunningCopyToShow(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(std::max(1, timeoutMs - int(clock.elapsed()))))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(std::max(1, timeoutMs - int(clock.elapsed()))))
            return false;
    }
    return socket.readLine() == kShownAnswer;
}

void ProfileLock::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed; the lock says it is gone.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qCWarning(lcUtil) << "A later start cannot reach this copy:" << m_server->errorString();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray request = socket->readLine();
                if (request != kShowRequest) {
                    socket->disconnectFromServer();
                    return;
                }
                qCInfo(lcUtil) << "Another start on this profile asked to show this window";
                emit showRequested();
                socket->write(kShownAnswer);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
}

} // namespace velomira::app
