/*
 * Builds the parts of a multipart form in memory: a gzip-compressed file and a UTF-8 text value,
 * each appended to a QHttpMultiPart that the caller created and goes on to send.
 */
#include "network/uploadutil.h"

#include "util/gziputil.h"

#include <QBuffer>
#include <QHttpMultiPart>

namespace uploadutil {

bool addFilePart(QHttpMultiPart* multiPart, const QByteArray& bytes, const QString& fileName,
                 const QVariant& contentType)
{
    if (bytes.isEmpty())
        return false;
    // The multipart object is the buffer's parent, so the buffer lives as long as the body that is
    // read from it during the upload.
    auto* buffer = new QBuffer(multiPart);
    buffer->setData(velomira::util::gziputil::gzip(bytes));
    if (!buffer->open(QIODevice::ReadOnly)) {
        delete buffer;
        return false;
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1.gz\"").arg(fileName));
    part.setBodyDevice(buffer);
    multiPart->append(part);
    return true;
}

void addFormPart(QHttpMultiPart* multiPart, const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    multiPart->append(part);
}

} // namespace uploadutil
