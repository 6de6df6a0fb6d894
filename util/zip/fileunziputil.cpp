#include "util/zip/fileunziputil.h"

#include "util/logging.h"
#include "util/zip/zipreader.h"

#include <QBuffer>
#include <QIODevice>

#include <map>
#include <optional>
#include <set>

namespace velomira::util {

namespace {

// The streams already inflated, by where they begin; none of them overlap,
// so the one before a stream's end is the only one that may reach into it.
class StreamsRead
{
public:
    bool overlaps(const ZipReader::Stream& stream) const
    {
        auto after = m_ends.lower_bound(stream.end);
        if (after == m_ends.begin())
            return false;
        --after;
        return after->second > stream.begin;
    }
    void add(const ZipReader::Stream& stream)
    {
        if (stream.end > stream.begin)
            m_ends.emplace(stream.begin, stream.end);
    }

private:
    std::map<qsizetype, qsizetype> m_ends;
};

} // namespace

std::map<QString, QByteArray> FileUnzipUtil::unzipFile(QIODevice* device, const QString& suffix, qint64 budgetBytes,
                                                       QString* refusal)
{
    if (!device) {
        const QString why = QStringLiteral("there is no archive to read");
        if (refusal)
            *refusal = why;
        else
            qCWarning(lcUtil).noquote() << "FileUnzipUtil: refusing the archive --" << why;
        return {};
    }
    // A buffer at its start shares its bytes instead of having them copied.
    const auto* buffer = qobject_cast<const QBuffer*>(device);
    if (buffer && buffer->pos() == 0 && buffer->isReadable()) {
        QByteArray bytes = buffer->data();
        device->seek(bytes.size());
        return unzipFile(std::move(bytes), suffix, budgetBytes, refusal);
    }
    return unzipFile(device->readAll(), suffix, budgetBytes, refusal);
}

std::map<QString, QByteArray> FileUnzipUtil::unzipFile(QByteArray archive, const QString& suffix, qint64 budgetBytes,
                                                       QString* refusal)
{
    std::map<QString, QByteArray> result;
    if (refusal)
        refusal->clear();
    const ZipReader reader(std::move(archive));
    if (!reader.isValid()) {
        if (refusal)
            *refusal = reader.refusal();
        else
            qCWarning(lcUtil).noquote() << "FileUnzipUtil: refusing the archive --" << reader.refusal();
        return result;
    }
    // Each entry is read within the sizes the index states, each stream
    // once, and the entries together within the budget: an archive from
    // outside may point many records at one stream, or state sizes that
    // the stream does not keep to.
    StreamsRead streamsRead;
    std::set<QString> pathsTried;
    qint64 budget = budgetBytes;
    int overBudget = 0;
    QString firstOverBudget;
    for (const ZipEntry& entry : reader.entries()) {
        if (!entry.isFile || !entry.path.endsWith(suffix, Qt::CaseSensitive))
            continue;
        auto skip = [&entry](const char* why) {
            qCWarning(lcUtil).noquote() << "FileUnzipUtil: skipping" << QDebug::toString(entry.path) << "--" << why;
        };
        // The first entry of a path stands for it, read or not.
        if (!pathsTried.insert(entry.path).second) {
            if (!result.count(entry.path))
                skip("an entry before it has its path");
            continue;
        }
        if (!ZipReader::isPlainRelativePath(entry.path)) {
            skip("its path leaves the folder it would be unpacked into");
            continue;
        }
        const std::optional<ZipReader::Stream> stream = reader.streamOf(entry);
        if (!stream || entry.size > ZipReader::MAXIMUM_ENTRY_BYTES) {
            skip("its stated size does not fit the archive or is too large");
            continue;
        }
        if (streamsRead.overlaps(*stream)) {
            skip("its bytes are those of another entry");
            continue;
        }
        if (entry.size > budget) {
            // Told once for them all: a large archive leaves thousands out.
            if (overBudget++ == 0)
                firstOverBudget = entry.path;
            continue;
        }
        // A stream is inflated once, and counts whatever comes of it.
        streamsRead.add(*stream);
        budget -= entry.size;
        ZipReader::ReadError error = ZipReader::ReadError::None;
        std::optional<QByteArray> content = reader.read(entry, &error);
        if (!content) {
            switch (error) {
            case ZipReader::ReadError::WrongChecksum:
                skip("its contents do not match their checksum");
                break;
            case ZipReader::ReadError::Unsupported:
                skip("it is encrypted or packed in a way this reader does not know");
                break;
            default:
                skip("its contents do not have the size it states");
                break;
            }
            continue;
        }
        result.emplace(entry.path, std::move(*content));
    }
    if (overBudget > 0)
        qCWarning(lcUtil).noquote().nospace()
            << "FileUnzipUtil: skipping " << overBudget << (overBudget == 1 ? " entry" : " entries") << ", the first "
            << QDebug::toString(firstOverBudget) << " -- the entries of the archive together are more than "
            << budgetBytes << " bytes";
    return result;
}

} // namespace velomira::util
