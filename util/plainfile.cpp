/*
 * Opens a path without following a link at its end, examines the descriptor it got and hands out
 * the content up to a cap. A constructor that refuses leaves its reason in m_refusal and m_fd at
 * -1, which readAll() and the destructor both test before they touch the descriptor. read() runs
 * the whole sequence in one call.
 */
#include "util/plainfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velomira::util {

PlainFile::PlainFile(const QString& path)
{
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; O_CLOEXEC keeps the
    // descriptor out of programs started later.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_error = errno;
        m_openFailed = true;
        switch (m_error) {
        case ENOENT:
            m_refusal = Refusal::Absent;
            break;
        case EACCES:
        case EPERM:
            m_refusal = Refusal::Unreadable;
            break;
        // A link (ELOOP), a socket (ENXIO), a device without a driver, a folder.
        case ELOOP:
        case ENXIO:
        case ENODEV:
        case EISDIR:
            m_refusal = Refusal::NotAFile;
            break;
        default:
            m_refusal = Refusal::Failed;
            break;
        }
        return;
    }
    // A folder or a pipe can be opened for reading, so the type is tested here, on the descriptor
    // rather than the path.
    if (::fstat(m_fd, &m_status) != 0) {
        m_error = errno;
        m_refusal = Refusal::Failed;
    } else if (!S_ISREG(m_status.st_mode)) {
        m_refusal = Refusal::NotAFile;
    }
    if (m_refusal != Refusal::None) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PlainFile::~PlainFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int PlainFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

QByteArray PlainFile::readAll(qint64 cap)
{
    if (m_fd < 0)
        return {};
    if (m_status.st_size > cap) {
        m_refusal = Refusal::TooLarge;
        return {};
    }
    // The size said is not trusted: a file that grows meanwhile stops at the cap.
    QByteArray content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = errno;
            m_refusal = Refusal::Unreadable;
            return {};
        }
        if (got == 0)
            return content;
        content.append(buffer, qsizetype(got));
        // Exactly cap bytes pass: with a cap of 10000, reads of 8192 and 1808 bytes are returned
        // at the end of the file, but one byte more is TooLarge.
        if (content.size() > cap) {
            m_refusal = Refusal::TooLarge;
            return {};
        }
    }
}

QByteArray PlainFile::read(const QString& path, qint64 cap, Refusal* refusal)
{
    PlainFile file(path);
    QByteArray content = file.readAll(cap);
    // Taken after readAll(), which can set a refusal of its own.
    if (refusal)
        *refusal = file.refusal();
    return content;
}

} // namespace velomira::util
