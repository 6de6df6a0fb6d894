#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class QIODevice;

namespace velomira::util {

class FileUnzipUtil
{
public:
    // All entries read from one archive together: the control files of a
    // whole catalogue are a few dozen megabytes.
    static constexpr qint64 MAXIMUM_ARCHIVE_BYTES = 256 * 1024 * 1024;

    // Reads the rest of the device as a zip archive and returns the contents
    // of the entries whose path ends with suffix (case-sensitive), keyed by
    // path. No valid archive gives an empty map; the device is not closed.
    // An entry is read only as large as the archive's index states it, and
    // only while the entries read stay within the budget; an entry whose
    // stream another entry has been read from, whose checksum does not
    // match, or whose path is absolute or climbs out with ".." is left out.
    static std::map<QString, QByteArray> unzipFile(QIODevice* device, const QString& suffix,
                                                   qint64 budgetBytes = MAXIMUM_ARCHIVE_BYTES);
};

} // namespace velomira::util
