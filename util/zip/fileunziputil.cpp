#include "util/zip/fileunziputil.h"

#include "util/logging.h"

#include <QBuffer>
#include <QtEndian>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <zlib.h>

namespace velomira::util {

namespace {

// No control file or description list comes near this.
constexpr quint32 MAXIMUM_ENTRY_BYTES = 64 * 1024 * 1024;

constexpr quint32 END_OF_DIRECTORY = 0x06054b50;
constexpr quint32 CENTRAL_HEADER = 0x02014b50;
constexpr quint32 LOCAL_HEADER = 0x04034b50;
constexpr qsizetype END_OF_DIRECTORY_BYTES = 22;
constexpr qsizetype CENTRAL_HEADER_BYTES = 46;
constexpr qsizetype LOCAL_HEADER_BYTES = 30;
constexpr quint16 STORED = 0;
constexpr quint16 DEFLATED = 8;

struct StatedEntry
{
    QString name;
    quint32 compressed = 0;
    quint32 uncompressed = 0;
    quint32 localHeader = 0;
};

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The names, sizes and places the archive's index states, in index order.
// The index is found and walked the way the zip reader does.
std::vector<StatedEntry> statedEntries(const QByteArray& bytes)
{
    std::vector<StatedEntry> sizes;
    qsizetype end = -1;
    for (qsizetype back = 0; back <= 65535; ++back) {
        const qsizetype at = bytes.size() - END_OF_DIRECTORY_BYTES - back;
        if (at < 0)
            return sizes;
        if (u32(bytes, at) == END_OF_DIRECTORY) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return sizes;
    const quint16 count = u16(bytes, end + 10);
    qsizetype at = u32(bytes, end + 16);
    for (int i = 0; i < count; ++i) {
        if (at < 0 || at > bytes.size() - CENTRAL_HEADER_BYTES || u32(bytes, at) != CENTRAL_HEADER)
            break;
        const quint16 nameLength = u16(bytes, at + 28);
        if (nameLength > bytes.size() - at - CENTRAL_HEADER_BYTES)
            break;
        sizes.push_back({QString::fromLocal8Bit(bytes.constData() + at + CENTRAL_HEADER_BYTES, nameLength),
                         u32(bytes, at + 20), u32(bytes, at + 24), u32(bytes, at + 42)});
        at += CENTRAL_HEADER_BYTES + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
    }
    return sizes;
}

// The bytes of one entry's stream, as its local header places them; empty
// when they lie outside the archive.
struct EntryStream
{
    qsizetype begin = 0;
    qsizetype end = 0;
    quint16 method = 0;
};

std::optional<EntryStream> streamOf(const QByteArray& bytes, const StatedEntry& entry)
{
    const qsizetype header = entry.localHeader;
    if (header > bytes.size() - LOCAL_HEADER_BYTES || u32(bytes, header) != LOCAL_HEADER)
        return std::nullopt;
    const qsizetype begin = header + LOCAL_HEADER_BYTES + u16(bytes, header + 26) + u16(bytes, header + 28);
    if (begin > bytes.size() || entry.compressed > bytes.size() - begin)
        return std::nullopt;
    return EntryStream{begin, begin + qsizetype(entry.compressed), u16(bytes, header + 8)};
}

// Exactly the stated number of plain bytes: a stream that ends before them
// or would give more is damaged (or built to fill the memory).
std::optional<QByteArray> inflated(const QByteArray& bytes, const EntryStream& stream, quint32 plainSize)
{
    const qsizetype length = stream.end - stream.begin;
    if (stream.method == STORED) {
        if (length != qsizetype(plainSize))
            return std::nullopt;
        return bytes.mid(stream.begin, length);
    }
    if (stream.method != DEFLATED)
        return std::nullopt;
    // One byte more than stated tells a stream that goes on.
    QByteArray plain(qsizetype(plainSize) + 1, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + stream.begin));
    z.avail_in = uInt(length);
    z.next_out = reinterpret_cast<Bytef*>(plain.data());
    z.avail_out = uInt(plain.size());
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != plainSize)
        return std::nullopt;
    plain.chop(1);
    return plain;
}

} // namespace

std::map<QString, QByteArray> FileUnzipUtil::unzipFile(QIODevice* device, const QString& suffix, qint64 budgetBytes)
{
    std::map<QString, QByteArray> result;
    if (!device)
        return result;
    QByteArray bytes = device->readAll();
    const std::vector<StatedEntry> stated = statedEntries(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QZipReader reader(&buffer);
    if (reader.status() != QZipReader::NoError)
        return result;
    // The zip reader lists the entries; their bytes are read here, within
    // the sizes the index states: the reader would inflate a stream for as
    // long as it gives, whatever its entry states, and read one stream as
    // often as entries point at it.
    std::vector<std::pair<qsizetype, qsizetype>> streamsRead;
    qint64 budget = budgetBytes;
    const QList<QZipReader::FileInfo> entries = reader.fileInfoList();
    for (const QZipReader::FileInfo& entry : entries) {
        if (!entry.isFile || !entry.filePath.endsWith(suffix, Qt::CaseSensitive))
            continue;
        if (result.count(entry.filePath))
            continue;
        // The entry of a name is the first of the index with that name.
        const auto read = std::find_if(stated.begin(), stated.end(),
                                       [&entry](const StatedEntry& e) { return e.name == entry.filePath; });
        if (read == stated.end())
            continue;
        auto skip = [&entry](const char* why) {
            qCWarning(lcUtil).noquote() << "FileUnzipUtil: skipping" << QDebug::toString(entry.filePath) << "--" << why;
        };
        const std::optional<EntryStream> stream = streamOf(bytes, *read);
        if (!stream || read->uncompressed > MAXIMUM_ENTRY_BYTES) {
            skip("its stated size does not fit the archive or is too large");
            continue;
        }
        const bool overlaps = std::any_of(streamsRead.begin(), streamsRead.end(), [&stream](const auto& other) {
            return stream->begin < other.second && other.first < stream->end;
        });
        if (overlaps) {
            skip("its bytes are those of another entry");
            continue;
        }
        if (read->uncompressed > budget) {
            skip("the entries of the archive together are too large");
            continue;
        }
        // A stream is inflated once, and counts whatever comes of it.
        if (stream->end > stream->begin)
            streamsRead.emplace_back(stream->begin, stream->end);
        budget -= read->uncompressed;
        std::optional<QByteArray> content = inflated(bytes, *stream, read->uncompressed);
        if (!content) {
            skip("its contents do not have the size it states");
            continue;
        }
        result.emplace(entry.filePath, std::move(*content));
    }
    return result;
}

} // namespace velomira::util
