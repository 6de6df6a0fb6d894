#include "shotfiles.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdio>

QString shotName(const QString& name, bool themed, const QByteArray& themeId)
{
    return themed ? name + QStringLiteral("--") + QString::fromLatin1(themeId) : name;
}

int saveShot(const QImage& image, const QString& outDir, const QString& name)
{
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
