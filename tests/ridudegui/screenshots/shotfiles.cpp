#include "shotfiles.h"

#include "tests/support/glyphs/glyphcheck.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/layout/layoutcheck.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

QString shotName(const QString& name, bool themed, const QByteArray& themeId)
{
    return themed ? name + QStringLiteral("--") + QString::fromLatin1(themeId) : name;
}

int saveShot(const QImage& image, const QString& outDir, const QString& name)
{
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    // Fast rather than small (zlib's least effort): the pictures are written by
    // the hundred in every test run, and the usual effort takes half as long
    // again for files a fifth smaller.
    constexpr int kFastPng = 80;
    if (image.isNull() || !image.save(path, "PNG", kFastPng)) {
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

bool shownOnScreen(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.01)
            return false;
    return item->width() > 0 && item->height() > 0;
}

void collect(QQuickItem* item, const std::function<bool(const QQuickItem*)>& wanted, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (wanted(item))
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, wanted, found);
}

QList<QQuickItem*> itemsOf(QQuickWindow& window, const std::function<bool(const QQuickItem*)>& wanted)
{
    QList<QQuickItem*> found;
    collect(window.contentItem(), wanted, found);
    return found;
}

bool isLoadingPicture(const QQuickItem* item)
{
    return item->inherits("QQuickImageBase") && item->property("status").toInt() == 2 /* Image.Loading */;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 16 && qAbs(a.green() - b.green()) <= 16 && qAbs(a.blue() - b.blue()) <= 16;
}

QRect pixelsOf(const QQuickItem* item, const QImage& image)
{
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const double scale = image.devicePixelRatio();
    return QRectF(scene.topLeft() * scale, scene.size() * scale).toAlignedRect().intersected(image.rect());
}

// Where every visible item lies, and how many loaders are
// still making their items: the same twice over a drawn frame is a layout
// that has settled.
void layoutOf(const QQuickItem* item, QList<QRectF>& boxes, int& loading)
{
    if (!item->isVisible())
        return;
    // In the parent's frame: a turning spinner is settled, a row moving is not.
    boxes << QRectF(item->x(), item->y(), item->width(), item->height());
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == 2 /* Loader.Loading */)
        ++loading;
    for (const QQuickItem* child : item->childItems())
        layoutOf(child, boxes, loading);
}

// Lays out now what waits for the next frame's polish: lists make and place
// their rows, layouts place their children. Parents first, so that the rows
// a list has just made are placed in the same pass.
void polishAll(QQuickItem* item)
{
    if (!item->isVisible())
        return;
    item->ensurePolished();
    for (QQuickItem* child : item->childItems())
        polishAll(child);
}

bool waitForFrame(QQuickWindow& window, int maxMs)
{
    QEventLoop loop;
    bool swapped = false;
    const auto done = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(std::max(1, maxMs), &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    QObject::disconnect(done);
    return swapped;
}

} // namespace

void waitForLayoutToSettle(QQuickWindow& window, int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    QList<QRectF> last;
    int lastLoading = -1;
    while (clock.elapsed() < maxMs) {
        polishAll(window.contentItem());
        QList<QRectF> boxes;
        int loading = 0;
        layoutOf(window.contentItem(), boxes, loading);
        if (loading == 0 && lastLoading == 0 && boxes == last)
            return;
        last = std::move(boxes);
        lastLoading = loading;
        if (!waitForFrame(window, int(maxMs - clock.elapsed())))
            return;
    }
}

bool waitForSceneReady(const QObject& root, int maxMs)
{
    constexpr char kReady[] = "shotReady";
    if (root.metaObject()->indexOfProperty(kReady) < 0)
        return true;
    constexpr int lookEveryMs = 20;
    for (int waited = 0; waited < maxMs && !root.property(kReady).toBool(); waited += lookEveryMs)
        wait(lookEveryMs);
    return root.property(kReady).toBool();
}

void waitForPictures(QQuickWindow& window, int maxMs)
{
    constexpr int lookEveryMs = 50;
    for (int waited = 0; waited < maxMs && !itemsOf(window, isLoadingPicture).isEmpty(); waited += lookEveryMs)
        wait(lookEveryMs);
}

QStringList pictureFaults(QQuickWindow& window)
{
    const QImage drawn = window.grabWindow();
    if (drawn.isNull())
        return {QStringLiteral("the window could not be drawn")};
    QStringList faults;
    // HomeImage: a picture of the service's host, with its status for tests.
    const auto pictures = itemsOf(window, [](const QQuickItem* item) {
        return item->property("pictureStatus").isValid() && shownOnScreen(item)
               && !item->property("pictureSource").toString().isEmpty();
    });
    for (const QQuickItem* picture : pictures) {
        const QRect box = pixelsOf(picture, drawn);
        if (box.width() < 8 || box.height() < 8)
            continue;
        // A grid of looks inside, clear of the rounded corners.
        int photo = 0;
        int looks = 0;
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 7; ++j, ++looks)
                photo += velomira::test::isPhotoColour(
                    drawn.pixel(box.left() + box.width() * i / 8, box.top() + box.height() * j / 8));
        if (picture->property("pictureStatus").toInt() != 1 /* Image.Ready */ || 3 * photo < looks)
            faults << QStringLiteral("picture %1 at (%2,%3 %4x%5) shows the photo at %6 of %7 looks (status %8)")
                          .arg(velomira::test::describeItem(picture))
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(photo)
                          .arg(looks)
                          .arg(picture->property("pictureStatus").toInt());
    }
    const QColor accent = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const auto buttons = itemsOf(window, [](const QQuickItem* item) {
        return QByteArray(item->metaObject()->className()).startsWith("PrimaryButton") && item->isEnabled()
               && shownOnScreen(item);
    });
    for (const QQuickItem* button : buttons) {
        const QRect box = pixelsOf(button, drawn);
        if (box.width() < 16 || box.height() < 8)
            continue;
        // Bands in the padding above and below the label, clear of a long
        // label's ink and of a pill's rounded ends.
        int accented = 0;
        int looks = 0;
        const int inset = box.height() / 4;
        for (const int middle : {box.top() + box.height() / 8 + 1, box.bottom() - box.height() / 8 - 1})
            for (int y = middle - 1; y <= middle + 1; ++y)
                for (int x = box.left() + inset; x < box.right() - inset; ++x, ++looks)
                    accented += near(drawn.pixel(x, y), accent);
        if (looks == 0 || 4 * accented < looks)
            faults << QStringLiteral(
                          "button %1 at (%2,%3 %4x%5) shows the accent %6 at %7 of %8 pixels, %9 at its centre")
                          .arg(velomira::test::describeItem(button))
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(accent.name())
                          .arg(accented)
                          .arg(looks)
                          .arg(QColor(drawn.pixel(box.center())).name());
    }
    return faults;
}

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
    waitForLayoutToSettle(window);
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

namespace {

// A dimming modal popup is open: the page's texts lie under its veil, and
// the rider reads the popup.
bool modalVeilShown(QQuickWindow& window)
{
    const QList<QObject*> objects = window.findChildren<QObject*>();
    return std::any_of(objects.begin(), objects.end(), [](const QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
               && object->property("modal").toBool() && object->property("dim").toBool();
    });
}

bool inOverlay(const QQuickItem* text)
{
    for (const QQuickItem* up = text; up; up = up->parentItem())
        if (up->inherits("QQuickOverlay"))
            return true;
    return false;
}

// A text that a scrolling area cuts at its edge is scrolled partly out of
// view, which the rider scrolls to read; that is not a layout fault.
bool scrolledPartlyOut(const QQuickItem* text)
{
    const QRectF painted = velomira::test::paintedTextRect(text);
    for (const QQuickItem* up = text->parentItem(); up; up = up->parentItem())
        if (up->clip() && up->inherits("QQuickFlickable")
            && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(painted))
            return true;
    return false;
}

// Where the open popups are drawn over the page, in window coordinates.
QList<QRectF> openPopupAreas(QQuickWindow& window)
{
    QList<QRectF> areas;
    for (const QObject* object : window.findChildren<QObject*>())
        if (object->inherits("QQuickPopup") && object->property("opened").toBool())
            if (const auto* ground = object->property("background").value<QQuickItem*>())
                areas << ground->mapRectToScene(QRectF(0, 0, ground->width(), ground->height()));
    return areas;
}

// Every text the rider reads, against the pixels drawn behind it: body text
// at 4.5:1, large text at 3:1. Under a dimming popup only the popup's texts
// are read; the page lies under its veil. A page's text that an open popup
// covers is hidden, not read.
QStringList contrastProblemsOf(QQuickWindow& window)
{
    const bool veiled = modalVeilShown(window);
    const QList<QRectF> popups = openPopupAreas(window);
    QList<QQuickItem*> texts = velomira::test::visibleTexts(window.contentItem());
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [veiled, &popups](const QQuickItem* text) {
                                   if (scrolledPartlyOut(text) || (veiled && !inOverlay(text)))
                                       return true;
                                   const QRectF painted = velomira::test::paintedTextRect(text);
                                   return !inOverlay(text)
                                          && std::any_of(popups.begin(), popups.end(),
                                                         [&](const QRectF& area) { return area.intersects(painted); });
                               }),
                texts.end());
    return velomira::test::drawnContrastProblems(&window, texts);
}

} // namespace

QList<std::pair<QString, QString>> repeatedPictures(const QString& outDir, const QStringList& names)
{
    struct Shot
    {
        QString name;
        QImage image;
        QImage thumbnail;
    };
    // By screen and size: only those could repeat each other.
    QMap<QString, QList<Shot>> groups;
    for (const QString& name : names) {
        const QImage image =
            QImage(QDir(outDir).filePath(name + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            continue;
        const QString key =
            name.section(QStringLiteral("--"), 0, 0) + QStringLiteral("@%1x%2").arg(image.width()).arg(image.height());
        groups[key].append({name, image, image.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
    }
    // A picture a few pixels off another (a cursor's blink) is the same picture.
    constexpr qsizetype fewPixels = 48;
    const auto nearlyEqualThumbnails = [](const QImage& a, const QImage& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2
                    || std::abs(qBlue(p) - qBlue(q)) > 2)
                    return false;
            }
        return true;
    };
    const auto differingPixels = [](const QImage& a, const QImage& b) {
        qsizetype differing = 0;
        for (int y = 0; y < a.height() && differing <= fewPixels; ++y) {
            const auto* l = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* r = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                differing += l[x] != r[x] ? 1 : 0;
        }
        return differing;
    };
    QList<std::pair<QString, QString>> repeats;
    for (const QList<Shot>& shots : std::as_const(groups)) {
        for (qsizetype i = 1; i < shots.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j) {
                if (nearlyEqualThumbnails(shots[i].thumbnail, shots[j].thumbnail)
                    && differingPixels(shots[i].image, shots[j].image) <= fewPixels) {
                    repeats.append({shots[i].name, shots[j].name});
                    break;
                }
            }
        }
    }
    return repeats;
}

int reportShotProblems(const QStringList& problems, const QString& outDir, const QString& name)
{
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

namespace {

// A picture's area with no picture in it says why: the module's
// placeholder lies beside the empty image, never a flat plate.
QStringList blankPictures(QQuickWindow& window)
{
    QStringList faults;
    const auto blanks = itemsOf(window, [](const QQuickItem* item) {
        if (!item->inherits("QQuickImage") || !shownOnScreen(item) || item->width() < 48 || item->height() < 48)
            return false;
        const bool shown = item->property("status").toInt() == 1 /* Image.Ready */
                           && item->property("implicitWidth").toReal() > 0;
        return !shown;
    });
    for (const QQuickItem* blank : blanks) {
        const QQuickItem* parent = blank->parentItem();
        const QList<QQuickItem*> siblings = parent ? parent->childItems() : QList<QQuickItem*>();
        const bool told = std::any_of(siblings.begin(), siblings.end(), [](const QQuickItem* sibling) {
            return QByteArray(sibling->metaObject()->className()).startsWith("PicturePlaceholder")
                   && shownOnScreen(sibling);
        });
        if (!told) {
            const QRectF box = blank->mapRectToScene(QRectF(0, 0, blank->width(), blank->height()));
            faults << QStringLiteral("picture %1 at (%2,%3 %4x%5) is blank (status %6) and no placeholder says why")
                          .arg(velomira::test::describeItem(blank))
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(blank->property("status").toInt());
        }
    }
    return faults;
}

QString shownText(QQuickWindow& window, const char* objectName)
{
    const auto found = itemsOf(window, [objectName](const QQuickItem* item) {
        return item->objectName() == QLatin1String(objectName) && shownOnScreen(item);
    });
    return found.isEmpty() ? QString() : found.first()->property("text").toString();
}

// What one part of a page says that another part of it denies: a count
// still loading beside a list that says why nothing came, a page asking a
// rider to sign in whom the rail shows signed in.
QStringList contradictionsOf(QQuickWindow& window)
{
    QStringList faults;
    const QString count = shownText(window, "catalogFound");
    const QString listTitle = shownText(window, "emptyTitle");
    if (!count.isEmpty() && !listTitle.isEmpty()
        && count.startsWith(QStringLiteral("Loading")) != listTitle.startsWith(QStringLiteral("Loading")))
        faults << QStringLiteral("contradiction: the count reads \"%1\" while the list reads \"%2\"")
                      .arg(count, listTitle);
    const auto rails = itemsOf(window, [](const QQuickItem* item) {
        return QByteArray(item->metaObject()->className()).startsWith("NavRail_") && shownOnScreen(item);
    });
    if (!rails.isEmpty() && rails.first()->property("userSignedIn").toBool()) {
        const auto prompts = itemsOf(window, [](const QQuickItem* item) {
            return item->objectName().contains(QStringLiteral("SignIn"), Qt::CaseInsensitive) && shownOnScreen(item);
        });
        for (const QQuickItem* prompt : prompts)
            faults << QStringLiteral("contradiction: %1 asks to sign in while the rail shows a signed-in rider")
                          .arg(velomira::test::describeItem(prompt));
    }
    return faults;
}

// A page drawn without the back-ends every rider's window hands it: the
// catalogue's tabs without their lists show a filter bar of empty choices
// and sliders with one knob at 0, which no rider ever meets.
QStringList pagesWithoutBackEnds(QQuickWindow& window)
{
    QStringList faults;
    const auto pages = itemsOf(window, [](const QQuickItem* item) {
        return QByteArray(item->metaObject()->className()).startsWith("CatalogPage_") && shownOnScreen(item);
    });
    for (const QQuickItem* page : pages)
        for (const char* tab : {"webModel", "localModel"})
            if (!page->property(tab).value<QObject*>())
                faults << QStringLiteral("%1 is drawn without its back-end %2: no rider's window shows it so")
                              .arg(velomira::test::describeItem(page), QLatin1String(tab));
    return faults;
}

} // namespace

int checkTextLayout(QQuickWindow& window, const QString& outDir, const QString& name)
{
    waitForLayoutToSettle(window);
    velomira::test::TextLayoutCheck check;
    check.ignore = scrolledPartlyOut;
    check.cutWithRoomIsProblem = true;
    QStringList problems = check.problems(&window);
    problems << contrastProblemsOf(window);
    problems << contradictionsOf(window);
    problems << blankPictures(window);
    problems << pagesWithoutBackEnds(window);
    return reportShotProblems(problems, outDir, name);
}

int checkTextContrast(QQuickWindow& window, const QString& outDir, const QString& name)
{
    waitForLayoutToSettle(window);
    return reportShotProblems(contrastProblemsOf(window) << pagesWithoutBackEnds(window), outDir, name);
}
