#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace velomira::test {

// While it lives, no file of this process may grow past the given size: a
// write beyond it fails as on a full disk (EFBIG instead of ENOSPC), from any
// thread. Works without privileges, since a process may always lower its own
// soft limit and raise it again up to the hard one. Keep its scope to the
// writes under test; the signal a refused write raises is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        rlimit limited = m_previous;
        limited.rlim_cur = rlim_t(bytes);
        if (m_previous.rlim_max != RLIM_INFINITY && limited.rlim_cur > m_previous.rlim_max)
            limited.rlim_cur = m_previous.rlim_max;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }

    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        if (m_previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_previousHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_ERR;
    bool m_active = false;
};

} // namespace velomira::test
