#include "util/zip/fileunziputil.h"

#include "util/logging.h"

#include <QBuffer>
#include <QtEndian>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>
#include <vector>

namespace velomira::util {

namespace {

// No control file or description list comes near this.
constexpr quint32 MAXIMUM_ENTRY_BYTES = 64 * 1024 * 1024;

constexpr quint32 END_OF_DIRECTORY = 0x06054b50;
constexpr quint32 CENTRAL_HEADER = 0x02014b50;
constexpr qsizetype END_OF_DIRECTORY_BYTES = 22;
constexpr qsizetype CENTRAL_HEADER_BYTES = 46;

struct StatedEntry
{
    QString name;
    quint32 compressed = 0;
    quint32 uncompressed = 0;
};

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The names and sizes the archive's index states, in index order. The zip
// reader takes the sizes as they are: it reads that many compressed bytes and
// makes room for that many plain ones before it looks at the data. The index
// is found and walked the way the reader does.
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
                         u32(bytes, at + 20), u32(bytes, at + 24)});
        at += CENTRAL_HEADER_BYTES + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
    }
    return sizes;
}

} // namespace

std::map<QString, QByteArray> FileUnzipUtil::unzipFile(QIODevice* device, const QString& suffix)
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
    const QList<QZipReader::FileInfo> entries = reader.fileInfoList();
    for (const QZipReader::FileInfo& entry : entries) {
        if (!entry.isFile || !entry.filePath.endsWith(suffix, Qt::CaseSensitive))
            continue;
        if (result.count(entry.filePath))
            continue;
        // The reader reads the first entry of the index with exactly that
        // name (none: it reads nothing). One whose stated sizes do not fit
        // the archive, or a sane content, would have it ask for gigabytes.
        const auto read = std::find_if(stated.begin(), stated.end(),
                                       [&entry](const StatedEntry& e) { return e.name == entry.filePath; });
        if (read == stated.end())
            continue;
        if (read->compressed > quint32(bytes.size()) || read->uncompressed > MAXIMUM_ENTRY_BYTES) {
            qCWarning(lcUtil) << "FileUnzipUtil: skipping" << entry.filePath
                              << "-- its stated size does not fit the archive or is too large";
            continue;
        }
        result.emplace(entry.filePath, reader.fileData(entry.filePath));
    }
    return result;
}

} // namespace velomira::util
