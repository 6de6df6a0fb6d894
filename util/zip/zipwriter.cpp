/*
 * Builds a zip archive front to back on a seekable device, keeping in memory only a record of each
 * finished entry. A file entry gets a local header with zeros for its checksum and sizes, then its
 * contents in pieces, and then the writer seeks back to fill in the real values. close() turns the
 * kept records into the index behind the last entry, and without it the device holds no complete
 * archive. The shared status ties the steps together: the first failure is kept, and later
 * additions and close() then return false without writing.
 */
#include "util/zip/zipwriter.h"

#include "util/zip/zipformat.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace velomira::util {

namespace {

using namespace zipformat;

static_assert(ZipWriter::MAXIMUM_ENTRIES == zipformat::MAXIMUM_ENTRIES);

// What each read from a source and each deflate step handles at most.
constexpr qsizetype PIECE_BYTES = 64 * 1024;
// The version a reader needs to unpack an entry: 1.0 for stored contents, 2.0 for deflated ones.
constexpr quint16 VERSION_STORED = 10;
constexpr quint16 VERSION_DEFLATED = 20;
// Unix attributes, format version 2.0.
constexpr quint16 VERSION_MADE_BY = (MADE_BY_UNIX << 8) | 20;
// The largest value a 32-bit field can hold. Sizes and offsets are counted in 64 bits and compared
// with this before they are narrowed.
constexpr qint64 MAXIMUM_FIELD = 0xffffffff;
// The local header's checksum field, written again once the contents are.
constexpr qint64 LOCAL_CHECKSUM_AT = 14;

// Collects header fields in memory in the little-endian order of the format, whatever the
// machine's own: u16(0x0102) appends 02 01. A whole header then goes out in one write.
class Fields
{
public:
    Fields& u16(quint16 value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 2);
        return *this;
    }
    Fields& u32(quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 4);
        return *this;
    }
    // Adds no length of its own, so the caller must have written the size in an earlier field.
    Fields& raw(const QByteArray& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

bool isAscii(const QByteArray& bytes)
{
    // char may be signed, and a byte such as 0xC3 would then be negative and pass as below 0x80
    // without the cast.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

ZipWriter::ZipWriter(QIODevice* device)
    : m_device(device)
{
    // A sequential device is refused because streamContents() seeks back into the local header.
    // With a null device the status set here also keeps the other methods from reaching the
    // pointer.
    if (!device || !device->isOpen() || !device->isWritable() || device->isSequential())
        m_status = Status::DeviceNotWritable;
}

bool ZipWriter::fail(Status status)
{
    if (m_status == Status::NoError)
        m_status = status;
    return false;
}

bool ZipWriter::put(const QByteArray& bytes)
{
    // A short write counts as a failure too, since every later offset would be wrong.
    if (m_device->write(bytes) != bytes.size())
        return fail(Status::WriteFailed);
    return true;
}

bool ZipWriter::addFile(const QString& path, const QByteArray& contents, Method method)
{
    QBuffer source;
    source.setData(contents);
    source.open(QIODevice::ReadOnly);
    return addFile(path, &source, method);
}

bool ZipWriter::addFile(const QString& path, QIODevice* source, Method method)
{
    Written entry;
    entry.method = method == Method::Stored ? METHOD_STORED : METHOD_DEFLATED;
    entry.externalAttributes = (UNIX_REGULAR_FILE | 0644) << 16;
    // Checked before beginEntry(), so that a source that cannot be read leaves no header behind.
    if (!source || !source->isReadable())
        return fail(Status::ReadFailed);
    if (!beginEntry(entry, path) || !streamContents(entry, source))
        return false;
    // Recorded only once header and contents are complete; close() lists nothing but these
    // records.
    m_written.push_back(entry);
    return true;
}

bool ZipWriter::addDirectory(const QString& path)
{
    Written entry;
    entry.method = METHOD_STORED;
    entry.externalAttributes = ((UNIX_FOLDER | 0755) << 16) | DOS_FOLDER;
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    // A folder has no contents, so the zeros that beginEntry() writes for checksum and sizes are
    // already final.
    if (!beginEntry(entry, folder))
        return false;
    m_written.push_back(entry);
    return true;
}

bool ZipWriter::beginEntry(Written& entry, const QString& path)
{
    if (m_status != Status::NoError || m_closed)
        return false;
    entry.name = path.toUtf8();
    if (!isAscii(entry.name))
        entry.flags |= FLAG_UTF8_NAME;
    const qint64 offset = m_device->pos();
    // The name is measured in UTF-8 bytes, not characters, because its length field has 16 bits.
    // The count is taken before this entry is added: with 65534 records one more fits, with 65535
    // it is refused.
    if (entry.name.size() > 0xffff || offset > MAXIMUM_FIELD || m_written.size() >= std::size_t(MAXIMUM_ENTRIES))
        return fail(Status::TooLarge);
    entry.localHeaderOffset = quint32(offset);
    QDateTime time = m_time;
    // The format counts years from 1980.
    if (!time.isValid() || time.date().year() < 1980)
        time = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    const QDate date = time.date();
    const QTime clock = time.time();
    // Year, month and day share 16 bits: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639. The
    // time keeps seconds halved, so 13:45:31 is stored as 13:45:30.
    entry.dosDate = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    entry.dosTime = quint16((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
    // The checksum and sizes are written again once the contents are.
    Fields header;
    // The signature and five 16-bit fields take 4 + 10 = 14 bytes, which is where the checksum
    // starts; LOCAL_CHECKSUM_AT must follow any change of this order.
    header.u32(LOCAL_HEADER)
        .u16(entry.method == METHOD_DEFLATED ? VERSION_DEFLATED : VERSION_STORED)
        .u16(entry.flags)
        .u16(entry.method)
        .u16(entry.dosTime)
        .u16(entry.dosDate)
        .u32(0)
        .u32(0)
        .u32(0)
        .u16(quint16(entry.name.size()))
        .u16(0)
        .raw(entry.name);
    return put(header.bytes());
}

bool ZipWriter::streamContents(Written& entry, QIODevice* source)
{
    const bool deflating = entry.method == METHOD_DEFLATED;
    z_stream z{};
    // Negative window bits make zlib emit a bare deflate stream, without the zlib header and
    // trailer that a zip entry must not have.
    if (deflating && deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(Status::WriteFailed);
    uLong crc = crc32(0, nullptr, 0);
    qint64 plainBytes = 0;
    qint64 writtenBytes = 0;
    QByteArray piece(PIECE_BYTES, Qt::Uninitialized);
    QByteArray out(PIECE_BYTES, Qt::Uninitialized);
    // Deflates what the stream holds (all of it, with Z_FINISH) and writes it.
    const auto deflateAndPut = [&](int flush) {
        // A full output buffer may mean that more is waiting, so the loop runs until deflate
        // leaves room. If the output ended exactly at the buffer's end, one more call makes 0
        // bytes; zlib may report a buffer error for it, which is harmless, so only a stream error
        // counts as failure.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                return fail(Status::WriteFailed);
            const qsizetype made = out.size() - qsizetype(z.avail_out);
            writtenBytes += made;
            if (made > 0 && !put(out.left(made)))
                return false;
        } while (z.avail_out == 0);
        return true;
    };
    bool ok = true;
    while (ok) {
        const qint64 read = source->read(piece.data(), piece.size());
        if (read < 0) {
            ok = fail(Status::ReadFailed);
            break;
        }
        if (read == 0)
            break;
        plainBytes += read;
        if (plainBytes > MAXIMUM_FIELD) {
            ok = fail(Status::TooLarge);
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(read));
        if (deflating) {
            z.next_in = reinterpret_cast<Bytef*>(piece.data());
            z.avail_in = uInt(read);
            ok = deflateAndPut(Z_NO_FLUSH);
        } else {
            writtenBytes += read;
            ok = put(piece.left(qsizetype(read)));
        }
    }
    // Runs for an empty source too: its deflate stream is still 2 bytes long, with a plain size of
    // 0.
    if (ok && deflating)
        ok = deflateAndPut(Z_FINISH);
    if (deflating)
        deflateEnd(&z);
    if (!ok)
        return false;
    // Tested apart from the plain size, because data that does not compress grows slightly when
    // deflated.
    if (writtenBytes > MAXIMUM_FIELD)
        return fail(Status::TooLarge);
    entry.crc = quint32(crc);
    entry.size = quint32(plainBytes);
    entry.compressedSize = quint32(writtenBytes);
    // The three fields overwrite the zeros of the header in place. The device must then return to
    // the end of the contents, or the next entry would overwrite them.
    const qint64 end = m_device->pos();
    if (!m_device->seek(entry.localHeaderOffset + LOCAL_CHECKSUM_AT))
        return fail(Status::WriteFailed);
    if (!put(Fields().u32(entry.crc).u32(entry.compressedSize).u32(entry.size).bytes()))
        return false;
    if (!m_device->seek(end))
        return fail(Status::WriteFailed);
    return true;
}

bool ZipWriter::close()
{
    // A repeated call writes nothing and reports the outcome of the first.
    if (m_closed || m_status != Status::NoError)
        return m_status == Status::NoError;
    m_closed = true;
    const qint64 directory = m_device->pos();
    Fields index;
    for (const Written& entry : m_written) {
        index.u32(CENTRAL_HEADER)
            .u16(VERSION_MADE_BY)
            .u16(entry.method == METHOD_DEFLATED ? VERSION_DEFLATED : VERSION_STORED)
            .u16(entry.flags)
            .u16(entry.method)
            .u16(entry.dosTime)
            .u16(entry.dosDate)
            .u32(entry.crc)
            .u32(entry.compressedSize)
            .u32(entry.size)
            .u16(quint16(entry.name.size()))
            .u16(0)
            .u16(0)
            .u16(0)
            .u16(0)
            .u32(entry.externalAttributes)
            .u32(entry.localHeaderOffset)
            .raw(entry.name);
    }
    const qint64 directoryBytes = index.bytes().size();
    if (directory > MAXIMUM_FIELD || directoryBytes > MAXIMUM_FIELD)
        return fail(Status::TooLarge);
    // Cannot overflow, as beginEntry() admits at most 65535 entries.
    const auto count = quint16(m_written.size());
    index.u32(END_OF_DIRECTORY)
        .u16(0)
        .u16(0)
        .u16(count)
        .u16(count)
        .u32(quint32(directoryBytes))
        .u32(quint32(directory))
        .u16(0);
    return put(index.bytes());
}

} // namespace velomira::util
