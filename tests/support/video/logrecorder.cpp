/*
 * Collects Qt log messages through a message handler of its own and answers searches over the
 * collected lines. The lines and the replaced handler are globals, because Qt takes a plain
 * function that knows no object, so the code is built for one recorder at a time.
 */
#include "tests/support/video/logrecorder.h"

#include <QtGlobal>

namespace velomira::test {

namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The lock covers the append alone and is released before the previous handler runs, so
        // slow output there does not hold up other threads that log.
        QMutexLocker lock(&g_mutex);
        g_lines.append(QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ")
                       + message);
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

LogRecorder::LogRecorder()
{
    // Emptied first, so that lines of an earlier recorder do not count for this one.
    clear();
    g_previous = qInstallMessageHandler(record);
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(g_previous);
}

QStringList LogRecorder::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool LogRecorder::contains(const QString& text) const
{
    return indexOf(text) >= 0;
}

int LogRecorder::count(const QString& text) const
{
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (const auto& line : g_lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

int LogRecorder::indexOf(const QString& text) const
{
    QMutexLocker lock(&g_mutex);
    for (int i = 0; i < g_lines.size(); ++i)
        if (g_lines.at(i).contains(text))
            return i;
    return -1;
}

void LogRecorder::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

} // namespace velomira::test
