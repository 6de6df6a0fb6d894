#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class QIODevice;

namespace velomira::util {

class FileUnzipUtil
{
public:
    // Reads the rest of the device as a zip archive and returns the contents
    // of the entries whose path ends with suffix (case-sensitive), keyed by
    // path. No valid archive gives an empty map; the device is not closed.
    static std::map<QString, QByteArray> unzipFile(QIODevice* device, const QString& suffix);
};

} // namespace velomira::util
