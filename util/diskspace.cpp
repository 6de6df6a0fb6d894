#include "util/diskspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace velomira::util {

namespace {

// Below this a disk counts as full whatever the failed write needed: the next
// writes (a record a second, the ride's files at its end) would fail as well.
constexpr qint64 kLeastUsefulSpace = 1024 * 1024;

QStorageInfo storageOf(const QString& path)
{
    QFileInfo info(path);
    // The file itself may not exist yet, nor its folder.
    while (!info.exists() && !info.isRoot() && !info.filePath().isEmpty() && info.filePath() != info.path())
        info = QFileInfo(info.path());
    return QStorageInfo(info.exists() ? info.absoluteFilePath() : QDir::rootPath());
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(std::max<qint64>(0, bytes), 1, QLocale::DataSizeSIFormat);
}

} // namespace

qint64 freeDiskSpace(const QString& path)
{
    const QStorageInfo storage = storageOf(path);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

bool lacksDiskSpace(const QString& path, qint64 bytesNeeded)
{
    const qint64 free = freeDiskSpace(path);
    return free >= 0 && (free < bytesNeeded || free < kLeastUsefulSpace);
}

QString diskFullMessage(const QString& path, qint64 bytesNeeded)
{
    const QStorageInfo storage = storageOf(path);
    const QString disk = storage.isValid() ? storage.rootPath() : QDir::rootPath();
    const QString device = storage.isValid() ? QString::fromLocal8Bit(storage.device()) : QString();
    const QString where = device.isEmpty() || device == disk
                              ? disk
                              : QCoreApplication::translate("velomira::util", "%1 (%2)").arg(disk, device);
    const qint64 free = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
    const QString file = QDir::toNativeSeparators(path);
    QString text = bytesNeeded > 0
                       ? QCoreApplication::translate("velomira::util", "The disk %1 is full: %2 needs %3 more")
                             .arg(where, file, sizeText(bytesNeeded))
                       : QCoreApplication::translate("velomira::util", "The disk %1 is full: %2 cannot be written")
                             .arg(where, file);
    if (free >= 0)
        text += QCoreApplication::translate("velomira::util", ", and %1 is free").arg(sizeText(free));
    return text + QLatin1Char('.');
}

} // namespace velomira::util
