#include "ride/storage/wholefile.h"

#include "util/logging.h"

#include <QFile>
#include <QSaveFile>

namespace velomira::ride {

namespace {

bool failWholeFile(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWholeFile(error, file.errorString());
    // A write smaller than the device's buffer reaches the disk only at
    // commit(), which renames the file into place even when that last flush
    // failed: a full disk would leave an empty or cut file under the name.
    // So the data is flushed, and its size checked, before the commit.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError
        || file.size() != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return failWholeFile(error, text);
    }
    if (!file.commit())
        return failWholeFile(error, file.errorString());
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly) || written.size() != bytes.size() || written.readAll() != bytes) {
        const QString text = written.errorString();
        written.close();
        qCWarning(lcRide) << "File" << path << "does not read back whole after writing -- removed";
        QFile::remove(path);
        return failWholeFile(error, text.isEmpty() ? QStringLiteral("the file does not read back whole") : text);
    }
    return true;
}

} // namespace velomira::ride
