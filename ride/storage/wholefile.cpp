#include "ride/storage/wholefile.h"

#include "util/logging.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace velomira::ride {

namespace {

bool failWholeFile(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWholeFile(error, file.errorString());
    // A write smaller than the device's buffer reaches the disk only at
    // commit(), which renames the file into place even when that last flush
    // failed: a full disk would leave an empty or cut file under the name.
    // So the data is flushed, and its size checked, before the commit.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError
        || file.size() != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return failWholeFile(error, text);
    }
    if (!file.commit())
        return failWholeFile(error, file.errorString());
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly) || written.size() != bytes.size() || written.readAll() != bytes) {
        const QString text = written.errorString();
        written.close();
        qCWarning(lcRide) << "File" << path << "does not read back whole after writing -- removed";
        QFile::remove(path);
        return failWholeFile(error, text.isEmpty() ? QStringLiteral("the file does not read back whole") : text);
    }
    return true;
}

bool holdRoom(QFileDevice& file, qint64 from, qint64 bytes)
{
#ifdef Q_OS_LINUX
    const int handle = file.handle();
    return handle >= 0 && bytes > 0 && ::fallocate(handle, FALLOC_FL_KEEP_SIZE, from, bytes) == 0;
#else
    Q_UNUSED(file)
    Q_UNUSED(from)
    Q_UNUSED(bytes)
    return false;
#endif
}

void releaseHeldRoom(QFileDevice& file)
{
#ifdef Q_OS_LINUX
    const int handle = file.handle();
    const qint64 size = file.size();
    // Punched rather than cut: a cut to the same size leaves the room on some file systems.
    if (handle >= 0)
        ::fallocate(handle, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, size, qint64(1) << 40);
#else
    Q_UNUSED(file)
#endif
}

bool writeIntoHeldRoom(const QString& roomPath, const QString& path, const QByteArray& bytes, QString* error)
{
    QFile room(roomPath);
    if (!room.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return failWholeFile(error, room.errorString());
    // A room holds nothing yet: it is written from its start, never cut
    // first, as a cut gives its room back.
    if (room.size() != 0 || room.write(bytes) != bytes.size() || !room.flush() || room.error() != QFileDevice::NoError
        || room.size() != bytes.size()) {
        const QString text = room.size() != 0 ? QStringLiteral("the room is not empty") : room.errorString();
        return failWholeFile(error, text);
    }
    releaseHeldRoom(room);
    room.close();
    if (!QFile::rename(roomPath, path))
        return failWholeFile(error, QStringLiteral("%1 cannot be renamed to %2").arg(roomPath, path));
    return true;
}

} // namespace velomira::ride
