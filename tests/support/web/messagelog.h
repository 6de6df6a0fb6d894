#pragma once

#include <QString>
#include <QStringList>

namespace velomira::test {

// Keeps the messages of one logging category while it exists (debug lines of
// that category switched on); messages still reach the earlier handler.
class MessageLog
{
public:
    explicit MessageLog(const char* category);
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList messages() const;
    // How many messages hold the text.
    int count(const QString& text) const;
    bool has(const QString& text) const { return count(text) > 0; }
    // The whole text of every message together, for "never logged" checks.
    QString all() const { return messages().join(QLatin1Char('\n')); }
    void reset();
};

} // namespace velomira::test
