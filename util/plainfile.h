#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace velomira::util {

// A file opened for reading only when it is a plain file: opened without
// following a link and without waiting, so that a link, a pipe or a device in
// its place can neither redirect the reader, nor hold it until something
// writes, nor feed it without end. Read through readAll(), never past a cap.
// The descriptor closes with the object.
class PlainFile
{
public:
    enum class Refusal {
        None,
        Absent,
        NotAFile, // a link, a folder, a pipe, a socket or a device
        Unreadable, // not this user's to read, or a read that failed
        TooLarge,
        Failed, // the system could not tell (too many files open, say)
    };

    explicit PlainFile(const QString& path);
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Refusal refusal() const { return m_refusal; }
    // The system's errno of an open or an examination that failed; 0 otherwise.
    int error() const { return m_error; }
    // Whether the open failed (else the examination of the opened file).
    bool openFailed() const { return m_openFailed; }
    // The file as it was opened; only meaningful while isOpen().
    const struct stat& status() const { return m_status; }
    int descriptor() const { return m_fd; }
    // The descriptor is handed over: the object no longer closes it.
    int release();

    // The rest of the file, at most cap bytes; a file that holds more (or a
    // read that fails) is refused with TooLarge (Unreadable) and gives nothing.
    QByteArray readAll(qint64 cap);

    // Reads the whole file at path within cap; refusal, when given, tells why it gave nothing.
    static QByteArray read(const QString& path, qint64 cap, Refusal* refusal = nullptr);

private:
    int m_fd = -1;
    struct stat m_status = {};
    Refusal m_refusal = Refusal::None;
    int m_error = 0;
    bool m_openFailed = false;
};

} // namespace velomira::util
