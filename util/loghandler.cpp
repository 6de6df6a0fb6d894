/*
 * Turns each Qt message that is not thinned out into one time-stamped line on standard error and,
 * when one is open, in the log file. logMessageHandler() first lets thinWarning() drop or reword a
 * warning, then formats the line outside the write lock and writes it under that lock, so lines
 * from several threads do not mix. A fatal message goes on to the error report and ends the
 * process.
 */
#include "util/loghandler.h"

#include "util/errorreport.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdlib>

namespace velomira::util {

std::FILE* logFile = nullptr;

namespace {

QMutex g_writeLock;
std::atomic<bool> g_demuxerSeen{false};
std::atomic<qint32> g_imageProviderCount{0};
std::atomic<qint32> g_touchPointCount{0};

// A lock of its own: logMessageHandler() reads the folder while it holds g_writeLock, and a QMutex
// is not recursive, so sharing that one would block the thread for good.
QMutex g_folderLock;
QString g_fatalReportFolder;

QString fatalReportFolder()
{
    QMutexLocker locker(&g_folderLock);
    return g_fatalReportFolder;
}

// Returns false when the message is to be dropped; otherwise text is what to write.
bool thinWarning(const QString& message, QString& text)
{
    text = message;
    if (message.startsWith(QLatin1String("QFFmpeg::Demuxer received AVPacket with pts == AV_NOPTS_VALUE"))) {
        // exchange() tests and sets in one step, so of several threads that meet this warning at
        // once just one logs it.
        if (g_demuxerSeen.exchange(true))
            return false;
        text = message + QStringLiteral(" (repeats for every packet of this video -- no longer logged)");
    }

    std::atomic<qint32>* counter = nullptr;
    QString label;
    if (message.contains(QLatin1String("Failed to get image from provider: image://"))) {
        counter = &g_imageProviderCount;
        label = QStringLiteral("image provider cache misses (the picture loads in the background)");
    } else if (message.startsWith(QLatin1String("point is not in activePoints"))) {
        counter = &g_touchPointCount;
        label = QStringLiteral("Qt touch \"point is not in activePoints\" warnings");
    } else {
        return true;
    }

    // fetch_add() returns the old value, hence the + 1. Message 1 passes with a note, 2 to 99 are
    // dropped, 100 is replaced by a summary, and the next to pass is 200.
    const qint32 count = counter->fetch_add(1) + 1;
    if (count == 1) {
        text += QStringLiteral("  [first of the session; from now on only every 100th is logged]");
        return true;
    }
    if (count % 100 == 0) {
        text = QStringLiteral("%1 %2 so far this session (only every 100th is logged)").arg(count).arg(label);
        return true;
    }
    return false;
}

} // namespace

void setFatalReportFolder(const QString& folder)
{
    QMutexLocker locker(&g_folderLock);
    g_fatalReportFolder = folder;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QString text = message;
    if (type == QtWarningMsg && !thinWarning(message, text))
        return;

    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    const QByteArray line =
        (QLatin1Char('[') + stamp + QStringLiteral("] ") + qFormatLogMessage(type, context, text)).toUtf8();

    QMutexLocker locker(&g_writeLock);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    if (logFile) {
        std::fwrite(line.constData(), 1, size_t(line.size()), logFile);
        std::fputc('\n', logFile);
        // Flushed per line because abort() need not flush stdio buffers, and the last lines before
        // a crash could be lost.
        std::fflush(logFile);
    }

    if (type == QtFatalMsg) {
        // The reporter's network send cannot finish before abort(), so the
        // report also goes to disk first and is sent at the next start.
        const QString folder = fatalReportFolder();
        if (!folder.isEmpty())
            writePendingErrorReport(folder, buildErrorReport(Crash, message, context.function, context.line, 1));
        reportError(Crash, message, context.function, context.line, 1);
        std::abort();
    }
}

namespace testing {

void resetLogThinning()
{
    g_demuxerSeen = false;
    g_imageProviderCount = 0;
    g_touchPointCount = 0;
}

} // namespace testing

} // namespace velomira::util
