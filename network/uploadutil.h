#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class QHttpMultiPart;

// The parts of multipart form uploads.
namespace uploadutil {

// Appends the bytes gzip-compressed as the form field "file" named
// "<fileName>.gz"; false, and nothing appended, for empty bytes.
bool addFilePart(QHttpMultiPart* multiPart, const QByteArray& bytes, const QString& fileName,
                 const QVariant& contentType);
void addFormPart(QHttpMultiPart* multiPart, const QString& name, const QString& value);

} // namespace uploadutil
