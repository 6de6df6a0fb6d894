#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace velomira::test {

// Records every log message (category and text) while it exists; the
// previous handler still receives them.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    QStringList lines() const;          // "category: message"
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    // Index of the first line containing text, or -1.
    int indexOf(const QString& text) const;
    void clear();
};

} // namespace velomira::test
