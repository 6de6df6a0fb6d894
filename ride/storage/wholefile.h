#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace velomira::ride {

// Writes bytes to path under a temporary name and renames it into place only
// once every byte is on the disk; answers true when the file then reads back
// whole. On failure nothing is left under path (a file there from before stays
// unless the rename had already replaced it) and error, when given, tells why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Room held on the disk for an open file, beyond its end and without
// changing its size or what it reads: a later write into that range needs
// no free space, so it still goes in once the disk is full. False when the
// disk has no room to give or the system holds none ahead.
bool holdRoom(QFileDevice& file, qint64 from, qint64 bytes);
// Gives back the room held beyond the file's end.
void releaseHeldRoom(QFileDevice& file);

// Writes bytes in place into the room held in the empty file at roomPath (see
// holdRoom), gives back the rest and renames it to path: no byte of free
// space and no new file is needed. False when it cannot (the room is not
// empty, or too small for bytes); the room is then of no further use.
bool writeIntoHeldRoom(const QString& roomPath, const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace velomira::ride
