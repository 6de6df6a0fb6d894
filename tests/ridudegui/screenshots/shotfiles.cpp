#include "shotfiles.h"

#include "tests/support/glyphs/glyphcheck.h"
#include "tests/support/layout/layoutcheck.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <QQuickWindow>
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

namespace {

QList<qreal> opacitiesUnder(const QQuickItem* item)
{
    QList<qreal> opacities{item->opacity()};
    for (const QQuickItem* child : item->childItems())
        opacities << opacitiesUnder(child);
    return opacities;
}

} // namespace

void waitForFadesToEnd(QQuickWindow& window, int maxMs)
{
    constexpr int lookEveryMs = 100;
    QList<qreal> last = opacitiesUnder(window.contentItem());
    for (int waited = 0; waited < maxMs; waited += lookEveryMs) {
        wait(lookEveryMs);
        QList<qreal> now = opacitiesUnder(window.contentItem());
        if (now == last)
            return;
        last = std::move(now);
    }
}

int saveShot(QQuickWindow& window, const QString& outDir, const QString& name)
{
    int failures = saveShot(window.grabWindow(), outDir, name);
    const QStringList missing = velomira::test::missingGlyphs(window.contentItem());
    if (missing.isEmpty())
        return failures;
    // Beside the pictures, so that whoever looks at them finds the list too.
    QFile report(QDir(outDir).filePath(QStringLiteral("missing-glyphs.txt")));
    const bool reportOpen = report.open(QIODevice::Append | QIODevice::Text);
    for (const QString& line : missing) {
        const QString entry = name + QStringLiteral(": no glyph for ") + line;
        std::fprintf(stderr, "%s\n", qPrintable(entry));
        if (reportOpen)
            report.write(entry.toUtf8() + '\n');
    }
    return failures + int(missing.size());
}

int checkTextLayout(QQuickWindow& window, const QString& outDir, const QString& name)
{
    velomira::test::TextLayoutCheck check;
    // A text that a scrolling area cuts at its edge is scrolled partly out of
    // view, which the rider scrolls to read; that is not a layout fault.
    check.ignore = [](const QQuickItem* text) {
        const QRectF painted = velomira::test::paintedTextRect(text);
        for (const QQuickItem* up = text->parentItem(); up; up = up->parentItem())
            if (up->clip() && up->inherits("QQuickFlickable")
                && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(painted))
                return true;
        return false;
    };
    const QStringList problems = check.problems(&window);
    if (problems.isEmpty())
        return 0;
    QFile report(QDir(outDir).filePath(QStringLiteral("layout-problems.txt")));
    const bool reportOpen = report.open(QIODevice::Append | QIODevice::Text);
    for (const QString& line : problems) {
        const QString entry = name + QStringLiteral(": ") + line;
        std::fprintf(stderr, "%s\n", qPrintable(entry));
        if (reportOpen)
            report.write(entry.toUtf8() + '\n');
    }
    return int(problems.size());
}
