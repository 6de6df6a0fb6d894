/*
 * Shifts the numbered gzip generations of one log family up by one and packs the live file into
 * slot 1. rotateLogFile() lists the family, extractFileNumber() tells a generation from other
 * files, and rollFile() or compress() then acts on it. The file system holds the whole state: the
 * object keeps nothing between calls, and the steps rely on the highest number being handled
 * first.
 */
#include "util/logfilerotater.h"

#include "util/gziputil.h"
#include "util/logging.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace velomira::util {

LogFileRotater::LogFileRotater(QObject* parent)
    : QObject(parent)
{
}

void LogFileRotater::rotateLogFile(const QString& prefix, const QString& extension) const
{
    const QDir dir = logFileDirectory();
    // Descending names put the highest generation first, so every rename
    // finds its target free, and the live file last.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("%1*%2*").arg(prefix, extension)}, QDir::Files,
                                                  QDir::Name | QDir::Reversed);
    const QString liveName = prefix + extension;
    for (const QFileInfo& file : files) {
        // Above 0 is a generation, 0 is a name that is none, and -1 means digits too large for an
        // int. Neither branch takes -1, so such a file stays untouched.
        const int number = extractFileNumber(prefix, extension, file);
        if (number > 0) {
            rollFile(prefix, extension, file, number + 1);
        } else if (number == 0 && file.fileName() == liveName) {
            // Only the live file itself: any other file of the family (a stray
            // copy, a backup) would otherwise take the place of generation 1.
            compress(prefix, extension, file);
        }
    }
}

QDir LogFileRotater::logFileDirectory() const
{
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira");
    QDir dir(path);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return dir;
}

int LogFileRotater::extractFileNumber(const QString& prefix, const QString& extension,
                                      const QFileInfo& fileInfo) const
{
    // Prefix and extension are escaped so that the dot in .log matches only a dot, and the pattern
    // is anchored so that extra text rules a name out: app_3.log.gz gives 3, app_3.log.gz.bak
    // gives 0.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("%1_(\\d+)%2\\.gz")
            .arg(QRegularExpression::escape(prefix), QRegularExpression::escape(extension))));
    const QRegularExpressionMatch match = pattern.match(fileInfo.fileName());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? number : -1;
}

bool LogFileRotater::compress(const QString& prefix, const QString& extension, const QFileInfo& fileInfo) const
{
    // The file is read into memory whole below, so its size is capped first. A file of exactly the
    // limit is still packed; for a larger one no new generation 1 is made.
    if (fileInfo.size() > kMaxCompressedSize) {
        qCWarning(lcUtil) << "Log file" << fileInfo.absoluteFilePath() << "is too big for compression. It will be removed.";
        QFile::remove(fileInfo.absoluteFilePath());
        return false;
    }
    QFile input(fileInfo.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(lcUtil, "Unable to open file %s for reading", qPrintable(fileInfo.absoluteFilePath()));
        return false;
    }
    const QString target = fileName(prefix, extension, fileInfo, 1);
    QFile output(target);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcUtil, "Unable to open file %s for writing", qPrintable(target));
        return false;
    }
    output.write(gziputil::gzip(input.readAll()));
    return true;
}

void LogFileRotater::rollFile(const QString& prefix, const QString& extension, const QFileInfo& fileInfo,
                              int newNumber) const
{
    // With five generations, 4 becomes 5 and is renamed, while 5 would become 6 and is deleted,
    // which frees slot 5 for the next file in the loop.
    if (newNumber <= kGenerations) {
        const QString target = fileName(prefix, extension, fileInfo, newNumber);
        if (!QFile::rename(fileInfo.absoluteFilePath(), target))
            qCWarning(lcUtil, "Unable to rename log file %s to %s", qPrintable(fileInfo.absoluteFilePath()),
                      qPrintable(target));
    } else {
        QFile::remove(fileInfo.absoluteFilePath());
    }
}

QString LogFileRotater::fileName(const QString& prefix, const QString& extension, const QFileInfo& fileInfo,
                                 int number) const
{
    return QStringLiteral("%1/%2_%3%4.gz").arg(fileInfo.absolutePath(), prefix).arg(number).arg(extension);
}

} // namespace velomira::util
