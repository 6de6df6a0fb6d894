#pragma once

#include <QByteArray>
#include <QFile>

namespace velomira::test {

// The process's peak of resident memory in KiB, from the kernel; -1 when
// it cannot be read.
inline qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Sets the peak back to what the process holds now, and returns it; -1
// where the kernel does not let it.
inline qint64 resetPeakKiB()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    return peakKiB();
}

} // namespace velomira::test
