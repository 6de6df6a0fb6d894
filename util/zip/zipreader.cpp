/*
 * Reads a zip archive held in memory. The constructor finds the end record at the back, checks it
 * and walks the index into m_entries; it ends with all entries listed, or with none and a reason
 * in m_refusal. Contents are not touched until read, which has streamOf locate the entry's bytes
 * through its local header, then unpacks them and checks size and checksum. The numbers in the
 * archive are taken as claims, so each offset is compared with the bytes present before it is
 * used.
 */
#include "util/zip/zipreader.h"

#include "util/zip/zipformat.h"

#include <QtEndian>

#include <zlib.h>

namespace velomira::util {

namespace {

using namespace zipformat;

// Does no bounds check: the caller must know that the bytes from at onwards exist. Zip numbers are
// little-endian, so the bytes 34 12 read as 0x1234 on any platform, and the offset need not be
// aligned.
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The end record, searched from the end over the longest comment it may carry.
qsizetype endOfDirectory(const QByteArray& bytes)
{
    // back is the length of comment being tried. In a 100-byte archive without a comment the
    // record is at 78, the first place tested; a 10-byte comment puts it at 68. Fewer than 22
    // bytes give -1 at once.
    for (qsizetype back = 0; back <= MAXIMUM_COMMENT_BYTES; ++back) {
        const qsizetype at = bytes.size() - END_OF_DIRECTORY_BYTES - back;
        if (at < 0)
            return -1;
        if (u32(bytes, at) == END_OF_DIRECTORY)
            return at;
    }
    return -1;
}

bool isFolderOrLink(const QString& path, quint16 madeBy, quint32 externalAttributes)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return true;
    // Unix systems keep the file mode in the upper 16 bits: 0xa1ff0000 gives type 0120000, a
    // symbolic link, which is not a regular file. A type of 0 means none was recorded, and the DOS
    // folder bit decides.
    if ((madeBy >> 8) == MADE_BY_UNIX) {
        const quint32 type = (externalAttributes >> 16) & UNIX_TYPE_MASK;
        if (type != 0 && type != UNIX_REGULAR_FILE)
            return true;
    }
    return (externalAttributes & DOS_FOLDER) != 0;
}

} // namespace

ZipReader::ZipReader(QByteArray archive)
    : m_bytes(std::move(archive))
{
    const QByteArray& bytes = m_bytes;
    const auto refuse = [this](const QString& why) {
        // A refusal can come after some records were read; clearing them keeps a half-read index
        // from being used.
        m_entries.clear();
        m_refusal = why;
    };
    const qsizetype end = endOfDirectory(bytes);
    if (end < 0) {
        // An archive begins with an entry's header and ends with the end
        // record: the first without the second is one cut short.
        if (bytes.isEmpty())
            refuse(QStringLiteral("it is empty"));
        else if (bytes.size() >= 4 && u32(bytes, 0) == LOCAL_HEADER)
            refuse(QStringLiteral("it is cut short: the end of its index is missing"));
        else
            refuse(QStringLiteral("it is not a zip archive"));
        return;
    }
    // One file, not a part of a spread archive.
    const quint16 disk = u16(bytes, end + 4);
    const quint16 directoryDisk = u16(bytes, end + 6);
    const quint16 countHere = u16(bytes, end + 8);
    const quint16 count = u16(bytes, end + 10);
    // The sizes and offsets are widened from 32 bits, so on a 64-bit build the sums and
    // comparisons below cannot overflow.
    const qsizetype directorySize = u32(bytes, end + 12);
    const qsizetype directory = u32(bytes, end + 16);
    // A ZIP64 archive keeps its true count and places in a record of its
    // own, and states the largest values here.
    const bool statesLargest = count == 0xffff || directorySize == 0xffffffff || directory == 0xffffffff;
    // The largest values alone do not prove ZIP64, since a plain archive may hold exactly 65535
    // entries; the locator must be there too. The test on end keeps its offset from going
    // negative.
    if (statesLargest && end >= ZIP64_END_LOCATOR_BYTES
        && u32(bytes, end - ZIP64_END_LOCATOR_BYTES) == ZIP64_END_LOCATOR) {
        refuse(QStringLiteral("it is a ZIP64 archive (more than %1 entries or 4 GiB), which is not read")
                   .arg(MAXIMUM_ENTRIES));
        return;
    }
    if (disk != 0 || directoryDisk != 0 || countHere != count) {
        refuse(QStringLiteral("it is one part of an archive spread over several files"));
        return;
    }
    static_assert(MAXIMUM_ENTRIES >= zipformat::MAXIMUM_ENTRIES, "the reader reads what the writer writes");
    // The index must lie wholly before the end record. With end at 1000 and the index at 900, a
    // size of 100 passes and 101 is refused.
    if (directory > end || directorySize > end - directory) {
        refuse(QStringLiteral("its end record places the index outside the archive"));
        return;
    }
    m_entries.reserve(count);
    qsizetype at = directory;
    const qsizetype directoryEnd = directory + directorySize;
    for (int i = 0; i < count; ++i) {
        // Checked before the signature and the fixed fields are read, as these need 46 bytes
        // within the index.
        if (at > directoryEnd - CENTRAL_HEADER_BYTES) {
            refuse(QStringLiteral("its index holds %1 records where its end record states %2").arg(i).arg(count));
            return;
        }
        if (u32(bytes, at) != CENTRAL_HEADER) {
            refuse(QStringLiteral("record %1 of its %2 is not where the index places it").arg(i + 1).arg(count));
            return;
        }
        const quint16 nameLength = u16(bytes, at + 28);
        const qsizetype recordBytes =
            CENTRAL_HEADER_BYTES + qsizetype(nameLength) + u16(bytes, at + 30) + u16(bytes, at + 32);
        // Covers the name, extra field and comment, whose lengths the record itself states, and so
        // comes before the name is read.
        if (recordBytes > directoryEnd - at) {
            refuse(QStringLiteral("record %1 of its %2 runs past the end of the index").arg(i + 1).arg(count));
            return;
        }
        ZipEntry entry;
        entry.path = QString::fromUtf8(bytes.constData() + at + CENTRAL_HEADER_BYTES, nameLength);
        entry.flags = u16(bytes, at + 8);
        entry.method = u16(bytes, at + 10);
        entry.crc = u32(bytes, at + 16);
        entry.compressedSize = u32(bytes, at + 20);
        entry.size = u32(bytes, at + 24);
        entry.localHeaderOffset = u32(bytes, at + 42);
        entry.isFile = !isFolderOrLink(entry.path, u16(bytes, at + 4), u32(bytes, at + 38));
        m_entries.push_back(std::move(entry));
        at += recordBytes;
    }
    m_valid = true;
}

std::optional<ZipReader::Stream> ZipReader::streamOf(const ZipEntry& entry) const
{
    const QByteArray& bytes = m_bytes;
    const qsizetype header = entry.localHeaderOffset;
    // The index only points at the local header, so its place and signature are checked before its
    // fields are used.
    if (header > bytes.size() - LOCAL_HEADER_BYTES || u32(bytes, header) != LOCAL_HEADER)
        return std::nullopt;
    // The local header has its own name and extra lengths, which may differ from those in the
    // index. A header at 100 with an 8-byte name and 4 extra bytes puts the data at 142.
    const qsizetype begin = header + LOCAL_HEADER_BYTES + u16(bytes, header + 26) + u16(bytes, header + 28);
    if (begin > bytes.size() || qsizetype(entry.compressedSize) > bytes.size() - begin)
        return std::nullopt;
    return Stream{begin, begin + qsizetype(entry.compressedSize)};
}

std::optional<QByteArray> ZipReader::read(const ZipEntry& entry, ReadError* error, qint64 maximumBytes) const
{
    const auto fail = [error](ReadError why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (error)
        *error = ReadError::None;
    if ((entry.flags & FLAG_ENCRYPTED) || (entry.method != METHOD_STORED && entry.method != METHOD_DEFLATED))
        return fail(ReadError::Unsupported);
    // Tested before anything is allocated, as the index can state up to 4 GiB for a tiny stream.
    if (qint64(entry.size) > maximumBytes)
        return fail(ReadError::TooLarge);
    const std::optional<Stream> stream = streamOf(entry);
    if (!stream)
        return fail(ReadError::OutsideArchive);
    const qsizetype length = stream->end - stream->begin;
    QByteArray plain;
    if (entry.method == METHOD_STORED) {
        // Stored data is not packed, so both stated sizes have to agree.
        if (length != qsizetype(entry.size))
            return fail(ReadError::WrongSize);
        plain = m_bytes.mid(stream->begin, length);
    } else {
        // One byte more than stated tells a stream that goes on: a stream
        // is never inflated past the size its entry states.
        plain = QByteArray(qsizetype(entry.size) + 1, Qt::Uninitialized);
        z_stream z{};
        // Negative window bits select raw deflate: zip streams carry no zlib header or trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return fail(ReadError::Unsupported);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + stream->begin));
        z.avail_in = uInt(length);
        z.next_out = reinterpret_cast<Bytef*>(plain.data());
        z.avail_out = uInt(plain.size());
        const int result = inflate(&z, Z_FINISH);
        // Taken before inflateEnd, which runs ahead of the check so that the failing path frees
        // zlib's state too.
        const uLong produced = z.total_out;
        inflateEnd(&z);
        // For a stated size of 100 the buffer has 101 bytes. A longer stream fills the spare byte
        // or does not reach its end, and a shorter one ends with fewer than 100 produced; both
        // fail.
        if (result != Z_STREAM_END || produced != entry.size)
            return fail(ReadError::WrongSize);
        // Drops the spare byte, which must not enter the checksum or the result.
        plain.chop(1);
    }
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size()));
    if (quint32(crc) != entry.crc)
        return fail(ReadError::WrongChecksum);
    return plain;
}

const ZipEntry* ZipReader::find(const QString& path) const
{
    // The first of several entries with the same path wins. The pointer leads into m_entries and
    // is valid only as long as the reader keeps that list.
    for (const ZipEntry& entry : m_entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

QByteArray ZipReader::fileData(const QString& path) const
{
    const ZipEntry* entry = find(path);
    if (!entry)
        return {};
    // A missing entry, one that fails to read and one that is truly empty all give an empty array;
    // read with its error argument tells them apart.
    return read(*entry).value_or(QByteArray());
}

bool ZipReader::isPlainRelativePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return false;
    // "C:..." names a drive wherever the archive is unpacked.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return false;
    // Either slash separates steps, as the archive may come from Windows.
    const QStringList steps = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Whole steps are compared: "a..b/c" passes, while "a/../b" is refused even though it would
    // stay inside the folder. The reader lists entries whatever their path, so code that unpacks
    // them has to ask this itself.
    return !steps.contains(QStringLiteral(".."));
}

} // namespace velomira::util
