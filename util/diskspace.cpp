/*
 * Finds the disk behind a path and tells whether a failed or planned write lacks room there, in
 * words for the rider. Each query first climbs to the nearest existing folder, because the target
 * may not have been made yet. The two last functions join a judgement to diskFullMessage: one
 * weighs the error of a failed write, the other looks at the disk alone. Unknown free space
 * travels between them as -1.
 */
#include "util/diskspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#endif

namespace velomira::util {

namespace {

// A file or folder still to be made lies on the disk of its nearest existing
// folder.
QString nearestExisting(const QString& path)
{
    // A relative path is resolved against the working directory first, so the climb below has a
    // full chain of parents.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    // With only /data present, /data/rides/new.fit climbs by way of /data/rides to /data. A root
    // is its own parent, so a missing root ends the loop with an empty result.
    while (!info.exists()) {
        const QString parent = info.path();
        if (parent == info.filePath())
            return {};
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

QString diskOf(const QString& path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return {};
    const QStorageInfo storage(existing);
    if (!storage.isValid())
        return {};
    const QString root = storage.rootPath();
    const QString name = storage.displayName();
    // displayName() falls back to the root path when the volume has no name; the comparison avoids
    // "/ (/)". A named volume reads like "/media/usb (RIDES)".
    return name.isEmpty() || name == root ? root : QStringLiteral("%1 (%2)").arg(root, name);
}

qint64 bytesAvailableFor(const QString& path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return -1;
    const QStorageInfo storage(existing);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

bool noNewFileOn(const QString& path)
{
#ifdef Q_OS_UNIX
    // The tests below run in order: the counts in disk are read only once statvfs has succeeded.
    const QString existing = nearestExisting(path);
    struct statvfs disk
    {};
    // A disk that counts no files at all does not limit them.
    return !existing.isEmpty() && ::statvfs(QFile::encodeName(existing).constData(), &disk) == 0 && disk.f_files > 0
           && disk.f_favail == 0;
#else
    Q_UNUSED(path)
    return false;
#endif
}

bool lacksDiskSpace(const QString& path, qint64 bytesNeeded)
{
    // Below this a disk counts as full whatever the failed write needed: the
    // next writes (a record a second, the ride's files at its end) would fail too.
    constexpr qint64 leastUsefulSpace = 1024 * 1024;
    const qint64 available = bytesAvailableFor(path);
    // With 3 MiB free, a write of 5 MiB lacks room and one of 2 MiB does not; with 500 KiB free
    // even bytesNeeded 0 does. At -1 only the file count can decide.
    return (available >= 0 && (available < bytesNeeded || available < leastUsefulSpace)) || noNewFileOn(path);
}

bool failedForWantOfRoom(QFileDevice::FileError error, qint64 bytesNeeded, qint64 bytesAvailable)
{
    if (error == QFileDevice::ResourceError)
        return true;
    // With bytesNeeded 0 this cannot be true, so a write of unknown size counts only through
    // ResourceError.
    return bytesAvailable >= 0 && bytesAvailable < bytesNeeded;
}

QString diskFullMessage(const QString& path, qint64 bytesNeeded, qint64 bytesAvailable)
{
    QString disk = diskOf(path);
    if (disk.isEmpty())
        disk = QDir::toNativeSeparators(path);
    // A size keeps its unit on its line where the message wraps ("2.4 MB").
    const auto size = [locale = QLocale()](qint64 bytes) {
        return locale.formattedDataSize(bytes).replace(QLatin1Char(' '), QChar(0x00A0));
    };
    const QString needed = size(std::max<qint64>(0, bytesNeeded));
    // Disk and folder go into one arg() call below, so a "%2" inside a path is not taken for a
    // placeholder.
    const QString folder = QDir::toNativeSeparators(path);
    // Bytes to spare, but no file left: the free space is not what is short.
    if (bytesAvailable >= std::max<qint64>(bytesNeeded, 1024 * 1024) && noNewFileOn(path))
        return QCoreApplication::translate("velomira::util::DiskSpace",
                                           "The disk %1 is full: no new file can be made on it, so %2 cannot be "
                                           "written.")
            .arg(disk, folder);
    // The size is unknown here, so the text names no need and adds the free space only when that
    // is known.
    if (bytesNeeded <= 0) {
        const QString text = QCoreApplication::translate("velomira::util::DiskSpace",
                                                         "The disk %1 is full: %2 cannot be written.")
                                 .arg(disk, folder);
        return bytesAvailable < 0
                   ? text
                   : QCoreApplication::translate("velomira::util::DiskSpace",
                                                 "The disk %1 is full: %2 cannot be written; only %3 is free.")
                         .arg(disk, folder, size(bytesAvailable));
    }
    if (bytesAvailable < 0)
        return QCoreApplication::translate("velomira::util::DiskSpace",
                                           "The disk %1 is full: saving to %2 needs %3 of free space.")
            .arg(disk, folder, needed);
    return QCoreApplication::translate("velomira::util::DiskSpace",
                                       "The disk %1 is full: saving to %2 needs %3 of free space, but only %4 is free.")
        .arg(disk, folder, needed, size(bytesAvailable));
}

QString diskFullMessageForFailedWrite(const QString& path, QFileDevice::FileError error, qint64 bytesNeeded)
{
    // Read once, so that the judgement and the figure in the message agree.
    const qint64 available = bytesAvailableFor(path);
    return failedForWantOfRoom(error, bytesNeeded, available) ? diskFullMessage(path, bytesNeeded, available)
                                                             : QString();
}

QString diskFullMessageIfLacking(const QString& path, qint64 bytesNeeded)
{
    return lacksDiskSpace(path, bytesNeeded) ? diskFullMessage(path, bytesNeeded, bytesAvailableFor(path)) : QString();
}

} // namespace velomira::util
