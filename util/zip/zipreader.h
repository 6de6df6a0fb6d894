#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velomira::util {

// One record of an archive's index (its central directory), as stated there.
struct ZipEntry
{
    QString path;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localHeaderOffset = 0;
    // Neither a folder nor a link.
    bool isFile = true;
};

// Reads a zip archive held in memory: the index, and each entry's stored or
// deflated bytes. The archive comes from outside, so nothing it states is
// trusted: the index must lie inside the archive, an entry is inflated to
// exactly the size it states and no further, and its checksum must match.
// Archives spread over several files, encrypted entries and ZIP64 are not
// read. The reader writes nothing; a caller that makes files of the entries
// checks their paths first (isPlainRelativePath).
class ZipReader
{
public:
    // As many records as the end record can state, and so as many as our
    // own writer puts in an archive: an archive of more is ZIP64, which is
    // refused as such.
    static constexpr int MAXIMUM_ENTRIES = 0xffff;
    // No control file or description list comes near this.
    static constexpr qint64 MAXIMUM_ENTRY_BYTES = 64 * 1024 * 1024;

    explicit ZipReader(QByteArray archive);

    // Whether the index was found and read whole.
    bool isValid() const { return m_valid; }
    // Why it was not, for the caller's message and the log ("it is cut
    // short", say); empty when it was.
    const QString& refusal() const { return m_refusal; }
    const std::vector<ZipEntry>& entries() const { return m_entries; }

    // Where an entry's stream lies in the archive: [begin, end).
    struct Stream
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    // The entry's stream as its local header places it; none when the
    // header or the stated compressed size do not fit the archive.
    std::optional<Stream> streamOf(const ZipEntry& entry) const;

    enum class ReadError { None, TooLarge, OutsideArchive, Unsupported, WrongSize, WrongChecksum };
    // The entry's plain bytes, exactly its stated size; none, with the
    // reason in *error, when they cannot be had or it states more than
    // maximumBytes.
    std::optional<QByteArray> read(const ZipEntry& entry, ReadError* error = nullptr,
                                   qint64 maximumBytes = MAXIMUM_ENTRY_BYTES) const;

    // The first entry of that path.
    const ZipEntry* find(const QString& path) const;
    // The plain bytes of the first entry of that path; empty when there is
    // none or it cannot be read.
    QByteArray fileData(const QString& path) const;

    // A path that stays inside the folder it is unpacked into: not empty,
    // not absolute, no drive, no ".." step. Whether its name is one to give
    // a file (no control characters, say) is the caller's to check.
    static bool isPlainRelativePath(const QString& path);

private:
    QByteArray m_bytes;
    std::vector<ZipEntry> m_entries;
    QString m_refusal;
    bool m_valid = false;
};

} // namespace velomira::util
