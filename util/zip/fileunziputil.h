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

    // Reads the archive and returns the contents of the entries whose path
    // ends with suffix (case-sensitive), keyed by path. The archive is held
    // once: hand it over with std::move, and the reader keeps no other copy.
    // An archive that is refused gives an empty map, and its reason once: in
    // *refusal when the caller takes it to say it in its own words, in the
    // log otherwise. An entry is read only as large as the archive's index
    // states it, and only while the entries read stay within the budget; an
    // entry whose stream another entry has been read from, whose checksum
    // does not match, or whose path is absolute or climbs out with ".." is
    // left out with a warning (those past the budget with one for them all).
    static std::map<QString, QByteArray> unzipFile(QByteArray archive, const QString& suffix,
                                                   qint64 budgetBytes = MAXIMUM_ARCHIVE_BYTES,
                                                   QString* refusal = nullptr);
    // The same over the rest of the device, which is not closed. A buffer
    // read from its start lends its bytes; any other device is read whole.
    static std::map<QString, QByteArray> unzipFile(QIODevice* device, const QString& suffix,
                                                   qint64 budgetBytes = MAXIMUM_ARCHIVE_BYTES,
                                                   QString* refusal = nullptr);
};

} // namespace velomira::util
