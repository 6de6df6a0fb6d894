#pragma once

#include <QString>

namespace velomira::util {

// Bytes free for this user on the disk that holds path (or the nearest folder
// of it that exists); -1 when that cannot be told.
qint64 freeDiskSpace(const QString& path);

// Whether a write of bytesNeeded to path failed for want of room: the disk
// that holds it has less than that free, or too little to go on with.
bool lacksDiskSpace(const QString& path, qint64 bytesNeeded);

// The rider's text for a file that did not fit on its disk: the disk (where it
// is mounted and its device), the file, the space still needed (when known,
// above 0) and the space free.
QString diskFullMessage(const QString& path, qint64 bytesNeeded);

} // namespace velomira::util
