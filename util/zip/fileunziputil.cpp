#include "util/zip/fileunziputil.h"

#include <QBuffer>
#include <QtGui/private/qzipreader_p.h>

namespace velomira::util {

std::map<QString, QByteArray> FileUnzipUtil::unzipFile(QIODevice* device, const QString& suffix)
{
    std::map<QString, QByteArray> result;
    if (!device)
        return result;
    QByteArray bytes = device->readAll();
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
        result.emplace(entry.filePath, reader.fileData(entry.filePath));
    }
    return result;
}

} // namespace velomira::util
