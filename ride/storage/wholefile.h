#pragma once

#include <QByteArray>
#include <QString>

namespace velomira::ride {

// Writes bytes to path under a temporary name and renames it into place only
// once every byte is on the disk; answers true when the file then reads back
// whole. On failure nothing is left under path (a file there from before stays
// unless the rename had already replaced it) and error, when given, tells why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace velomira::ride
