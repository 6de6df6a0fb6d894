/*
 * Reads the processor's and the machine's name from small system text files and opens a file's
 * folder on the desktop; the three functions share no state.
 */
#include "util/systeminfo.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/utsname.h>

namespace velomira::util {

QString processorName(const QString& cpuInfoPath)
{
    QFile file(cpuInfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Kernel files report a size of 0, so atEnd() cannot be trusted: read it all.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // The first line in file order with one of these keys wins, and simplified() folds inner
        // blanks: "model name : ABC  x2" gives "ABC x2".
        if (key == "model name" || key == "Model" || key == "Hardware")
            return QString::fromUtf8(line.mid(colon + 1).trimmed()).simplified();
    }
    return {};
}

QString machineName(const QString& productNamePath)
{
    QFile file(productNamePath);
    // A file that cannot be opened and one that holds only blanks both fall through to uname().
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString name = QString::fromUtf8(file.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    utsname info{};
    if (::uname(&info) == 0)
        return QString::fromLocal8Bit(info.machine);
    return {};
}

void revealInFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace velomira::util
