#pragma once

#include <QFileDevice>
#include <QString>

namespace velomira::util {

// The disk (its mount point) that holds a path, or would hold it: the nearest
// folder of the path that exists decides. Empty when it cannot be told.
QString diskOf(const QString& path);

// Bytes free to the user on the disk that holds a path; -1 when unknown.
qint64 bytesAvailableFor(const QString& path);

// Whether the disk that holds a path can make no new file, whatever its
// bytes: every file it can hold is taken. False when it cannot be told.
bool noNewFileOn(const QString& path);

// Whether a disk lacks the room for a write of bytesNeeded into path: less
// than that is free, or too little to go on with (below 1 MiB), or no new
// file can be made on it. An unknown free space proves nothing.
bool lacksDiskSpace(const QString& path, qint64 bytesNeeded);

// Whether a write that failed with that error, and needed that many bytes,
// failed for want of room: the system said so (a full disk or quota), or the
// disk has less room left than the write needed. An unknown free space
// (below 0) proves nothing.
bool failedForWantOfRoom(QFileDevice::FileError error, qint64 bytesNeeded, qint64 bytesAvailable);

// What a rider reads when a write into a path failed for want of room: the
// disk by its mount point, the path and the space needed (and free, when
// known); a write of unknown size (bytesNeeded 0) is said to be impossible.
// Translated.
QString diskFullMessage(const QString& path, qint64 bytesNeeded, qint64 bytesAvailable);

// The message above for a write into path that failed with that error, when
// it failed for want of room on the disk as it is now; empty otherwise.
QString diskFullMessageForFailedWrite(const QString& path, QFileDevice::FileError error, qint64 bytesNeeded);

// The message above for a write into path that found the disk lacking room
// (lacksDiskSpace); empty otherwise, when the caller names the fault itself.
QString diskFullMessageIfLacking(const QString& path, qint64 bytesNeeded);

} // namespace velomira::util
