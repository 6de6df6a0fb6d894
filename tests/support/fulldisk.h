#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace velomira::test {

// A disk of its own over a folder, full as a real disk gets: a small tmpfs
// mounted there (root only; mounted() tells), which fill() takes to no byte
// free and no file left to make, and room() frees again. Every process sees
// it; it is unmounted when this goes, also when a test fails midway.
class FullDisk
{
public:
    explicit FullDisk(const QString& folder, qint64 bytes = 64 * 1024 * 1024, int files = 512)
        : m_folder(QDir(folder).absolutePath())
    {
        QDir().mkpath(m_folder);
        const QByteArray options = QStringLiteral("size=%1,nr_inodes=%2,mode=0755").arg(bytes).arg(files).toUtf8();
        m_mounted = ::geteuid() == 0
                    && ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }

    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }

    // No byte free, and no new file either; true when both are so.
    bool fill() { return fillDisk(m_folder); }

    void room() { freeDisk(m_folder); }

    // The same for the disk of folder, from a process that did not mount it.
    static bool fillDisk(const QString& folder)
    {
        const QByteArray filler = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".filler")));
        const int handle = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (handle < 0)
            return false;
        static const QByteArray block(64 * 1024, '\0');
        for (qint64 size = block.size(); size > 0; size /= 2) {
            while (::write(handle, block.constData(), size_t(size)) == ssize_t(size)) {}
        }
        ::close(handle);
        // Then every file the disk may still make.
        for (int n = 0; n < 100000; ++n) {
            const QByteArray empty = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".filler-%1").arg(n)));
            const int made = ::open(empty.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (made < 0)
                return errno == ENOSPC;
            ::close(made);
        }
        return false;
    }

    static void freeDisk(const QString& folder)
    {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral(".filler*")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace velomira::test
