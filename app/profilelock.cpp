#include "app/profilelock.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velomira::app {

namespace {

const QString kLockName = QStringLiteral("velomira.lock");
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
// A peer that has not sent the request whole by then is hung up on.
constexpr int kRequestTimeoutMs = 1000;
// How much later than its lock file the process with the holder's id may
// seem to have started and still be the holder: the boot time the start is
// counted from is kept in whole seconds and moves with the clock.
constexpr qint64 kStartSlackSeconds = 10;

QString folderKey(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The lock files this process holds, for a lock file that names this
// process: it is held only when one of these holds it.
QMutex heldHereMutex;
QSet<QString> heldHere;

// What a lock file says of its holder, as QLockFile writes it: the process
// id, the program's name, the host's name, then the machine's and the boot's
// ids. Nothing when it does not name a process in at least the first three
// whole lines (empty, cut, or not a lock file at all).
struct LockHolder
{
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machineId;
    QByteArray bootId;
    QDateTime written;
};

std::optional<LockHolder> parseLockHolder(const QByteArray& content, const QDateTime& written)
{
    const QList<QByteArray> lines = content.left(4096).split('\n');
    // The last piece follows the last line end: whole lines are the others.
    const qsizetype whole = lines.size() - 1;
    if (whole < 3)
        return std::nullopt;
    LockHolder holder;
    bool number = false;
    holder.pid = lines[0].toLongLong(&number);
    if (!number || holder.pid <= 0 || holder.pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    holder.program = QString::fromUtf8(lines[1]);
    holder.host = QString::fromUtf8(lines[2]);
    if (whole > 3)
        holder.machineId = lines[3];
    if (whole > 4)
        holder.bootId = lines[4];
    holder.written = written;
    return holder;
}

// When the process with that id started, from the kernel's count since boot.
std::optional<QDateTime> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the fields follow its end,
    // the process state (the third field) first and its start the 22nd.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() <= 19)
        return std::nullopt;
    bool number = false;
    const qint64 ticks = fields[19].toLongLong(&number);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!number || ticksPerSecond <= 0)
        return std::nullopt;
    for (const QByteArray& entry : system.readAll().split('\n')) {
        if (!entry.startsWith("btime "))
            continue;
        const qint64 boot = entry.mid(6).trimmed().toLongLong(&number);
        if (!number)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / ticksPerSecond, Qt::UTC);
    }
    return std::nullopt;
}

// The file name of the program a process runs, as QLockFile names it; empty
// when it cannot be told (another user's process).
QString processProgram(qint64 pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

qint64 peerPid(qintptr socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (socket < 0 || ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

// A lock file that names no process (empty, cut, NUL bytes) and is younger
// than this may be one that a start has made and not yet written: QLockFile
// creates the file, then locks and writes it. One a power cut left is older.
constexpr qint64 kFreshFileMs = 3000;

enum class Removal {
    Removed,
    // The file went or was replaced meanwhile: look at it again.
    Gone,
    // Its holder runs, by the file's own lock or by what the file says.
    Held,
    // A file that may be a start's own, not yet written: look at it again soon.
    Fresh,
    // The folder does not let it go.
    Refused,
};

QByteArray contentOf(int fd)
{
    QByteArray content(4096, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, content.data(), size_t(content.size()), 0);
    content.resize(got > 0 ? qsizetype(got) : 0);
    return content;
}

QDateTime modified(const struct stat& info)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// Whether a process holds a lock on the file: QLockFile takes one on the
// file it makes, and the system drops it with the process; `owner` is its
// id when the system tells it.
bool lockedByAProcess(int fd, qint64* owner)
{
    struct flock holder = {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &holder) != 0 || holder.l_type == F_UNLCK)
        return false;
    if (holder.l_pid > 0)
        *owner = holder.l_pid;
    return true;
}

// Whether the lock file's holder can be shown to run on this computer now:
// its file names a process of this host and boot that runs the program it
// names, started before the file was written, and is not this process (a
// process id that came round again, or the same id in another namespace).
bool holderRunsHere(const LockHolder& named, const QString& folder)
{
    const LockHolder* holder = &named;
    const QByteArray machineId = QSysInfo::machineUniqueId();
    const bool sameHost = !holder->machineId.isEmpty() && !machineId.isEmpty()
                              ? holder->machineId == machineId
                              : holder->host == QSysInfo::machineHostName();
    if (!sameHost)
        return false;
    const QByteArray bootId = QSysInfo::bootUniqueId();
    if (!holder->bootId.isEmpty() && !bootId.isEmpty() && holder->bootId != bootId)
        return false;
    if (holder->pid == QCoreApplication::applicationPid()) {
        const QMutexLocker locker(&heldHereMutex);
        return heldHere.contains(folderKey(folder));
    }
    if (::kill(pid_t(holder->pid), 0) != 0 && errno == ESRCH)
        return false;
    const std::optional<QDateTime> started = processStart(holder->pid);
    if (started && holder->written.isValid() && *started > holder->written.addSecs(kStartSlackSeconds))
        return false;
    const QString program = processProgram(holder->pid);
    return program.isEmpty() || program == holder->program;
}

// Removes the lock file when it is stale. What is judged and what is removed
// are one file: its content, its time and its lock are read through the one
// open descriptor, and it is removed only while the name still leads to it.
// Removals are taken in turn with QLockFile's own (its ".rmlock" beside the
// file), and this one holds the file's lock while it removes it, so that no
// second start removes the fresh file a first one made in its place.
Removal removeIfStale(const QString& lockPath, const QString& folder, qint64* holder, int* error)
{
    const QByteArray path = QFile::encodeName(lockPath);
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = errno;
        return errno == ENOENT ? Removal::Gone : Removal::Refused;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (lockedByAProcess(fd, holder))
        return Removal::Held;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0)
        return Removal::Gone;
    const QByteArray content = contentOf(fd);
    const std::optional<LockHolder> named = parseLockHolder(content, modified(opened));
    if (named) {
        *holder = named->pid;
        if (holderRunsHere(*named, folder))
            return Removal::Held;
    } else if (std::abs(modified(opened).msecsTo(QDateTime::currentDateTimeUtc())) < kFreshFileMs) {
        return Removal::Fresh;
    }

    QLockFile removing(lockPath + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0) && removing.error() == QLockFile::LockFailedError)
        return Removal::Gone;
    struct flock lock = {};
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return Removal::Held;
        // A file system without such locks: what the file says is all there is.
    }
    struct stat named2 = {};
    if (contentOf(fd) != content || ::stat(path.constData(), &named2) != 0 || opened.st_dev != named2.st_dev
        || opened.st_ino != named2.st_ino)
        return Removal::Gone;
    if (::unlink(path.constData()) != 0) {
        *error = errno;
        return errno == ENOENT ? Removal::Gone : Removal::Refused;
    }
    return Removal::Removed;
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
    if (!m_heldKey.isEmpty()) {
        m_lock.unlock();
        const QMutexLocker locker(&heldHereMutex);
        heldHere.remove(m_heldKey);
    }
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
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (tryTake()) {
        case Attempt::Taken:
            listen();
            return Outcome::Acquired;
        case Attempt::Unavailable:
            return Outcome::Unavailable;
        case Attempt::Held:
            break;
        }
        // The holder runs here; it may be a copy only just starting and not
        // yet listening, or not yet named in its file: ask until it answers
        // or the time is up.
        const int left = answerTimeoutMs - int(clock.elapsed());
        if (m_holder != 0 && left > 0 && askRunningCopyToShow(m_holder, left))
            return Outcome::OtherCopyShown;
        if (clock.elapsed() >= answerTimeoutMs)
            return Outcome::OtherCopyUnreachable;
        QThread::msleep(m_holder != 0 ? 10 : 5);
    }
}

ProfileLock::Attempt ProfileLock::tryTake()
{
    // A few rounds: another start may take over the same stale lock meanwhile.
    for (int round = 0; round < 3; ++round) {
        if (m_lock.tryLock(0)) {
            m_heldKey = folderKey(m_folder);
            const QMutexLocker locker(&heldHereMutex);
            heldHere.insert(m_heldKey);
            return Attempt::Taken;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcUtil) << "Cannot take the profile lock" << lockFilePath() << "(error" << int(m_lock.error())
                              << ") -- running without it";
            return Attempt::Unavailable;
        }
        qint64 holder = 0;
        int error = 0;
        switch (removeIfStale(lockFilePath(), m_folder, &holder, &error)) {
        case Removal::Removed:
            qCInfo(lcUtil) << "The profile lock" << lockFilePath() << "of process" << holder
                           << "was left by a copy that no longer runs here -- taken over";
            break;
        case Removal::Gone:
            break;
        case Removal::Held:
            m_holder = holder;
            return Attempt::Held;
        case Removal::Fresh:
            m_holder = 0;
            return Attempt::Held;
        case Removal::Refused:
            qCWarning(lcUtil) << "The profile lock" << lockFilePath() << "was left by a copy that no longer runs"
                              << "here and cannot be removed:" << std::strerror(error) << "-- running without it";
            return Attempt::Unavailable;
        }
    }
    m_holder = holderPid();
    return Attempt::Held;
}

bool ProfileLock::askRunningCopyToShow(qint64 holder, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    const auto left = [&clock, timeoutMs] { return std::max(1, timeoutMs - int(clock.elapsed())); };
    QLocalSocket socket;
    socket.setReadBufferSize(kShownAnswer.size());
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Any process of this user may listen on the name: only the holder's
    // answer counts.
    const qint64 peer = peerPid(socket.socketDescriptor());
    if (peer != holder) {
        if (!std::exchange(m_toldOfStranger, true))
            qCWarning(lcUtil) << "Process" << peer << "listens on the profile's socket, not the lock's holder" << holder
                              << "-- its answer does not count";
        return false;
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(left()))
        return false;
    QByteArray answer;
    while (answer.size() < kShownAnswer.size()) {
        answer += socket.read(kShownAnswer.size() - answer.size());
        if (answer.size() < kShownAnswer.size() && !socket.waitForReadyRead(left()))
            return false;
    }
    return answer == kShownAnswer;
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
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            answer(socket);
    });
}

// Reads no more than the request and waits no longer than a second for it.
void ProfileLock::answer(QLocalSocket* socket)
{
    socket->setReadBufferSize(kShowRequest.size());
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto hangUp = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    QTimer::singleShot(kRequestTimeoutMs, socket, hangUp);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received, hangUp] {
        *received += socket->read(kShowRequest.size() - received->size());
        if (!kShowRequest.startsWith(*received)) {
            hangUp();
            return;
        }
        if (received->size() < kShowRequest.size())
            return;
        qCInfo(lcUtil) << "Another start on this profile asked to show this window";
        emit showRequested();
        socket->write(kShownAnswer);
        socket->flush();
        socket->disconnectFromServer();
    });
}

} // namespace velomira::app
