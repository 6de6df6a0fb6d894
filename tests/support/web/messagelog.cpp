/*
 * Collects one category's messages through a Qt message handler. A handler is a plain function, so
 * its state sits in globals, and one MessageLog may live at a time.
 */
#include "tests/support/web/messagelog.h"

#include <QLoggingCategory>
#include <QMutex>

namespace velomira::test {

namespace {

QMutex g_lock;
QStringList g_messages;
QByteArray g_category;
QtMessageHandler g_next = nullptr;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category can be null, and names are compared by content, not by pointer.
    if (context.category && g_category == context.category) {
        QMutexLocker locker(&g_lock);
        g_messages.append(message);
    }
    if (g_next)
        g_next(type, context, message);
}

} // namespace

MessageLog::MessageLog(const char* category)
{
    g_category = category;
    QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
    reset();
    // Installed once the category is set and the list is empty, because keep() reads both.
    g_next = qInstallMessageHandler(keep);
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(g_next);
    // Replaces the whole rule set, not just the rule for this category.
    QLoggingCategory::setFilterRules(QString());
}

QStringList MessageLog::messages() const
{
    QMutexLocker locker(&g_lock);
    return g_messages;
}

int MessageLog::count(const QString& text) const
{
    QMutexLocker locker(&g_lock);
    int found = 0;
    for (const QString& message : g_messages)
        found += message.contains(text) ? 1 : 0;
    return found;
}

void MessageLog::reset()
{
    QMutexLocker locker(&g_lock);
    g_messages.clear();
}

} // namespace velomira::test
