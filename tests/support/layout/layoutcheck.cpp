#include "tests/support/layout/layoutcheck.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velomira::test {

namespace {

bool isTextItem(const QQuickItem* item) { return item->inherits("QQuickText"); }

double effectiveOpacity(const QQuickItem* item)
{
    double opacity = 1.0;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity;
}

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The children in the order they are painted: by z, then by their order.
QList<QQuickItem*> paintOrder(const QQuickItem* item)
{
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    return children;
}

// What of the item is left after every clipping ancestor has cut it.
QRectF visiblePart(const QQuickItem* item, QRectF rect)
{
    for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem())
        if (i->clip())
            rect = rect.intersected(sceneRect(i));
    return rect;
}

bool shows(const QQuickItem* text)
{
    if (!text->isVisible() || effectiveOpacity(text) <= 0.01)
        return false;
    // A text without width or height still draws its lines past its box,
    // unless it clips or elides them.
    if ((text->width() <= 0 || text->height() <= 0)
        && (text->clip() || text->property("elide").toInt() != Qt::ElideNone))
        return false;
    if (text->property("text").toString().trimmed().isEmpty())
        return false;
    const QRectF painted = paintedTextRect(text);
    return painted.width() > 0 && painted.height() > 0 && !visiblePart(text, painted).isEmpty();
}

void collectTexts(QQuickItem* item, QList<QQuickItem*>& texts)
{
    if (!item->isVisible())
        return;
    if (isTextItem(item) && shows(item))
        texts << item;
    for (QQuickItem* child : paintOrder(item))
        collectTexts(child, texts);
}

// The nearest ancestor that bounds the text: one that clips, or a rectangle
// with a fill that shows.
const QQuickItem* panelOf(const QQuickItem* text)
{
    for (const QQuickItem* i = text->parentItem(); i; i = i->parentItem()) {
        if (i->clip())
            return i;
        if (i->inherits("QQuickRectangle") && i->isVisible() && i->width() > 0 && i->height() > 0
            && i->property("color").value<QColor>().alpha() > 0)
            return i;
    }
    return nullptr;
}

// A text of an open popup: the popup is drawn over the page, on its own ground.
bool inPopup(const QQuickItem* text)
{
    for (const QQuickItem* i = text->parentItem(); i; i = i->parentItem())
        if (i->inherits("QQuickOverlay"))
            return true;
    return false;
}

bool isAncestorOf(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem())
        if (i == ancestor)
            return true;
    return false;
}

// Whatever paints something of its own that a text's line must not run
// into (a text, a picture, a drawing, a filled or bordered rectangle). An item
// that holds `text`, or whose fill lies wholly under the room the text would
// take (a row's or a card's ground), is its ground, not a neighbour.
void collectInk(const QQuickItem* item, const QQuickItem* text, const QRectF& room, QList<QRectF>& ink)
{
    if (!item->isVisible() || item->opacity() <= 0.01 || item == text)
        return;
    const QRectF rect = sceneRect(item);
    bool paints = item->flags().testFlag(QQuickItem::ItemHasContents);
    if (paints && item->inherits("QQuickRectangle") && item->property("color").value<QColor>().alpha() == 0) {
        const auto* border = item->property("border").value<QObject*>();
        paints = border && border->property("width").toReal() > 0;
    }
    if (paints && item->width() > 0 && item->height() > 0 && !isAncestorOf(item, text)
        && !rect.contains(room.adjusted(0.5, 0.5, -0.5, -0.5)))
        ink << (isTextItem(item) && shows(item) ? paintedTextRect(item) : rect);
    for (const QQuickItem* child : item->childItems())
        collectInk(child, text, room, ink);
}

// The room a one-line elided text would take at its whole width, beside it
// in the direction it grows (right for left-aligned text, left for
// right-aligned, both for centred); empty when it is no one-line cut text.
QRectF wholeLineRoom(const QQuickItem* text)
{
    if (!text->property("truncated").toBool() || text->property("lineCount").toInt() > 1)
        return {};
    const QRectF item = sceneRect(text);
    const double scale = text->width() > 0 ? item.width() / text->width() : 1.0;
    const double missing = (text->implicitWidth() - text->width()) * scale;
    if (missing <= 1.0)
        return {};
    // With a breath of space before whatever comes next: a line run up
    // against its neighbour reads as one with it.
    constexpr double gap = 8.0;
    const int align = text->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask;
    if (align == Qt::AlignRight)
        return QRectF(item.left() - missing - gap, item.top(), missing + gap, item.height());
    if (align == Qt::AlignHCenter)
        return QRectF(item.left() - missing / 2 - gap, item.top(), item.width() + missing + 2 * gap, item.height());
    return QRectF(item.right(), item.top(), missing + gap, item.height());
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

bool sticksOut(const QRectF& inner, const QRectF& outer, double tolerance)
{
    return inner.left() < outer.left() - tolerance || inner.top() < outer.top() - tolerance
           || inner.right() > outer.right() + tolerance || inner.bottom() > outer.bottom() + tolerance;
}

struct PlainLine
{
    QRectF ink;          // of the text without its leading and trailing blanks, at the declared size
    double leadingBlank; // advance of the leading blanks, at the declared size
    double blankAdvance; // advance of all leading and trailing blanks, at the declared size
    double scale;        // the drawn size over the declared one (a font fitted to the item)
};

// The ink of a text shown as one line of plain text; nothing for rich,
// wrapped, elided or empty text, which is judged by its line box.
std::optional<PlainLine> plainLine(const QQuickItem* text)
{
    const QString shown = text->property("text").toString();
    const int format = text->property("textFormat").toInt();
    const bool plain = format == 0 /* PlainText */ || (format != 1 /* RichText */ && !Qt::mightBeRichText(shown));
    if (!plain || text->property("lineCount").toInt() != 1 || shown.contains(QLatin1Char('\n'))
        || text->property("truncated").toBool())
        return std::nullopt;
    const QString trimmed = shown.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    const double advance = metrics.horizontalAdvance(shown);
    if (advance <= 0)
        return std::nullopt;
    const qsizetype lead = shown.indexOf(trimmed);
    PlainLine line;
    line.ink = metrics.tightBoundingRect(trimmed);
    line.leadingBlank = metrics.horizontalAdvance(shown.left(lead));
    line.blankAdvance = advance - metrics.horizontalAdvance(trimmed);
    line.scale = std::min(1.0, text->property("contentWidth").toDouble() / advance);
    return line;
}

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& over, const QColor& under, double opacity)
{
    const QColor o = over.toRgb();
    const QColor u = under.toRgb();
    const double a = std::clamp(o.alphaF() * opacity, 0.0, 1.0);
    return QColor::fromRgbF(float(o.redF() * a + u.redF() * (1 - a)), float(o.greenF() * a + u.greenF() * (1 - a)),
                            float(o.blueF() * a + u.blueF() * (1 - a)));
}

QList<QQuickItem*> visibleTexts(QQuickItem* root)
{
    QList<QQuickItem*> texts;
    if (root)
        collectTexts(root, texts);
    return texts;
}

QRectF paintedTextRect(const QQuickItem* text)
{
    const double left = text->property("leftPadding").toDouble();
    const double right = text->property("rightPadding").toDouble();
    const double top = text->property("topPadding").toDouble();
    const double bottom = text->property("bottomPadding").toDouble();
    const double contentWidth = text->property("contentWidth").toDouble();
    const double contentHeight = text->property("contentHeight").toDouble();
    const int hAlign = text->property("effectiveHorizontalAlignment").toInt();
    const int vAlign = text->property("verticalAlignment").toInt();
    const double freeWidth = text->width() - left - right - contentWidth;
    const double freeHeight = text->height() - top - bottom - contentHeight;
    double x = left;
    if (hAlign & Qt::AlignRight)
        x += freeWidth;
    else if (hAlign & Qt::AlignHCenter)
        x += freeWidth / 2;
    double y = top;
    if (vAlign & Qt::AlignBottom)
        y += freeHeight;
    else if (vAlign & Qt::AlignVCenter)
        y += freeHeight / 2;
    QRectF rect(x, y, contentWidth, contentHeight);

    // A line of plain text is judged by its ink, not by its line box: the
    // box holds room above the digits and below the baseline that shows
    // nothing, and blanks that pad a figure to a fixed width show nothing either.
    if (const auto line = plainLine(text)) {
        const double scale = line->scale;
        const QRectF ink = line->ink;
        const double baseline = text->property("baselineOffset").toDouble();
        rect = QRectF(x + (line->leadingBlank + ink.left()) * scale, baseline + ink.top() * scale, ink.width() * scale,
                      ink.height() * scale);
    }
    return text->mapRectToScene(rect);
}

double drawnPixelSize(const QQuickItem* text)
{
    const QFont font = text->property("font").value<QFont>();
    double size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A font fitted to the item is drawn smaller than declared: its lines
    // tell by how much.
    if (text->property("fontSizeMode").toInt() != 0 /* FixedSize */) {
        const int lines = std::max(1, text->property("lineCount").toInt());
        const double lineHeight = QFontMetricsF(font).height();
        if (lineHeight > 0)
            size *= std::min(1.0, text->property("contentHeight").toDouble() / lines / lineHeight);
    }
    const QPointF top = text->mapToScene(QPointF(0, 0));
    const QPointF down = text->mapToScene(QPointF(0, 1));
    return size * std::hypot(down.x() - top.x(), down.y() - top.y());
}

QString describeItem(const QQuickItem* item)
{
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className());
    QString text = item->property("text").toString().simplified();
    if (text.size() > 30)
        text = text.left(29) + QChar(0x2026);
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

QColor backgroundBehind(const QQuickItem* text, const QColor& backdrop, const QQuickItem* picture)
{
    const QPointF centre = paintedTextRect(text).center();
    // The chain from the window's root down to the text.
    QList<const QQuickItem*> chain;
    for (const QQuickItem* i = text; i; i = i->parentItem())
        chain.prepend(i);
    QColor ground = backdrop;
    const auto paintLayer = [&](const QQuickItem* item) {
        if (!item->isVisible() || !sceneRect(item).contains(centre))
            return;
        if (item == picture)
            ground = backdrop;
        else if (item->inherits("QQuickRectangle"))
            ground = blend(item->property("color").value<QColor>(), ground, effectiveOpacity(item));
    };
    for (qsizetype level = 0; level + 1 < chain.size(); ++level) {
        paintLayer(chain[level]);
        // The siblings painted before the next link of the chain (a control's
        // background, a panel drawn under the text).
        for (const QQuickItem* sibling : paintOrder(chain[level])) {
            if (sibling == chain[level + 1])
                break;
            paintLayer(sibling);
        }
    }
    return ground;
}

double textContrast(const QQuickItem* text, const QColor& backdrop, const QQuickItem* picture)
{
    QColor ground = backgroundBehind(text, backdrop, picture);
    // An outline is the text's own ground: every glyph is drawn on it.
    if (text->property("style").toInt() == 1 /* Text.Outline */)
        ground = blend(text->property("styleColor").value<QColor>(), ground, effectiveOpacity(text));
    const QColor ink = blend(text->property("color").value<QColor>(), ground, effectiveOpacity(text));
    return contrastRatio(ink, ground);
}

QStringList contrastProblems(const QList<QQuickItem*>& roots, const QColor& backdrop, const QQuickItem* picture,
                             double minimum)
{
    QStringList problems;
    for (QQuickItem* root : roots)
        for (const QQuickItem* text : visibleTexts(root)) {
            const double ratio = textContrast(text, backdrop, picture);
            if (ratio < minimum)
                problems << QStringLiteral("low contrast: %1 %2:1 (ink %3 on %4 over %5)")
                                .arg(describeItem(text))
                                .arg(ratio, 0, 'f', 2)
                                .arg(text->property("color").value<QColor>().name(QColor::HexArgb),
                                     backgroundBehind(text, backdrop, picture).name(), backdrop.name());
        }
    return problems;
}

namespace {

bool isRichText(const QQuickItem* text)
{
    const int format = text->property("textFormat").toInt();
    return format == 1 /* RichText */ || format == 4 /* StyledText */ || format == 8 /* MarkdownText */
           || (format == 2 /* AutoText */ && Qt::mightBeRichText(text->property("text").toString()));
}

bool isLargeText(const QQuickItem* text)
{
    const QFont font = text->property("font").value<QFont>();
    // A sign of an icon font is a graphic, not words: it reads at 3:1 as
    // large text does.
    if (font.family().contains(QLatin1String("icons"), Qt::CaseInsensitive))
        return true;
    const double pixels = QFontInfo(font).pixelSize();
    return pixels >= 24.0 || (font.bold() && pixels >= 18.66);
}

// The contrast that a tenth of the pixels under the text fall below.
double lowContrastOf(const QImage& ground, const QRect& area, const QColor& ink, double opacity)
{
    QList<double> ratios;
    const QRect inside = area.intersected(ground.rect());
    ratios.reserve(qsizetype(inside.width()) * inside.height());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor under = QColor::fromRgb(ground.pixel(x, y));
            ratios << contrastRatio(blend(ink, under, opacity), under);
        }
    if (ratios.isEmpty())
        return 21.0;
    const qsizetype tenth = ratios.size() / 10;
    std::nth_element(ratios.begin(), ratios.begin() + tenth, ratios.end());
    return ratios[tenth];
}

} // namespace

namespace {

bool showsPicture(const QQuickItem* item)
{
    if (item->inherits("QQuickImageBase"))
        return item->property("status").toInt() == 1 /* Image.Ready */;
    return item->inherits("QQuickVideoOutput") || item->inherits("velomira::ridudegui::FilmView");
}

// A rectangle of one colour that hides what lies under it: a pill's or a
// button's own ground.
bool isOpaqueFill(const QQuickItem* item)
{
    if (!item->inherits("QQuickRectangle"))
        return false;
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    return (gradient.isUndefined() || gradient.isNull())
           && item->property("color").value<QColor>().alphaF() * effectiveOpacity(item) >= 0.9;
}

// Follows what is painted under `centre` in paint order: the last picture,
// unless an opaque fill was painted over it since.
void paintedUnder(const QQuickItem* item, const QPointF& centre, const QQuickItem*& picture, bool withChildren)
{
    if (!item->isVisible() || effectiveOpacity(item) <= 0.01)
        return;
    if (sceneRect(item).contains(centre)) {
        if (showsPicture(item))
            picture = item;
        else if (isOpaqueFill(item))
            picture = nullptr;
    }
    if (withChildren)
        for (const QQuickItem* child : paintOrder(item))
            paintedUnder(child, centre, picture, true);
}

} // namespace

const QQuickItem* pictureBehind(const QQuickItem* text)
{
    const QPointF centre = paintedTextRect(text).center();
    QList<const QQuickItem*> chain;
    for (const QQuickItem* i = text; i; i = i->parentItem())
        chain.prepend(i);
    const QQuickItem* picture = nullptr;
    for (qsizetype level = 0; level + 1 < chain.size(); ++level) {
        paintedUnder(chain[level], centre, picture, false);
        for (const QQuickItem* sibling : paintOrder(chain[level])) {
            if (sibling == chain[level + 1])
                break;
            paintedUnder(sibling, centre, picture, true);
        }
    }
    // A Label's own background is painted under its text.
    if (const auto* ground = text->property("background").value<QQuickItem*>())
        paintedUnder(ground, centre, picture, true);
    return picture;
}

QStringList drawnContrastProblems(QQuickWindow* window, const QList<QQuickItem*>& texts, double minimum,
                                  double minimumLarge)
{
    QList<QQuickItem*> read;
    for (QQuickItem* text : texts)
        if (text->isEnabled() && !isRichText(text) && text->property("color").value<QColor>().alpha() > 0)
            read << text;
    if (!window || read.isEmpty())
        return {};
    // An outline is one pixel round the letters: it does not carry them over
    // a bright ground, so an outlined text is read like any other, against
    // what lies behind it with its outline hidden too.
    const auto outlined = [](const QQuickItem* text) {
        return text->property("style").toInt() == 1 /* Text.Outline */;
    };
    // Every colour is taken before any is changed: a text may take its
    // colour from another (an info sign from its label's).
    QList<QVariant> colours;
    QList<QVariant> outlines;
    for (QQuickItem* text : read) {
        colours << text->property("color");
        outlines << text->property("styleColor");
    }
    for (QQuickItem* text : read) {
        text->setProperty("color", QColor(Qt::transparent));
        if (outlined(text))
            text->setProperty("styleColor", QColor(Qt::transparent));
    }
    const QImage ground = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    for (qsizetype i = 0; i < read.size(); ++i) {
        read[i]->setProperty("color", colours[i]);
        if (outlined(read[i]))
            read[i]->setProperty("styleColor", outlines[i]);
    }
    if (ground.isNull())
        return {QStringLiteral("the window could not be drawn")};

    QStringList problems;
    const double scale = ground.devicePixelRatio();
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QQuickItem* text = read[i];
        const QRectF painted = visiblePart(text, paintedTextRect(text));
        const QRect area(
            QPoint(int(std::floor(painted.left() * scale)), int(std::floor(painted.top() * scale))),
            QPoint(int(std::ceil(painted.right() * scale)) - 1, int(std::ceil(painted.bottom() * scale)) - 1));
        const QColor ink = colours[i].value<QColor>();
        const double ratio = lowContrastOf(ground, area, ink, effectiveOpacity(text));
        const double wanted = isLargeText(text) ? minimumLarge : minimum;
        if (ratio < wanted)
            problems << QStringLiteral("low contrast: %1 %2:1 over the drawn window, needs %3:1 (ink %4)")
                            .arg(describeItem(text))
                            .arg(ratio, 0, 'f', 2)
                            .arg(wanted, 0, 'f', 1)
                            .arg(ink.name(QColor::HexArgb));
    }
    return problems;
}

QStringList TextLayoutCheck::problems(QQuickWindow* window) const
{
    QStringList problems;
    if (!window || !window->contentItem())
        return {QStringLiteral("no window")};
    QList<QQuickItem*> texts;
    if (scopes.isEmpty())
        texts = visibleTexts(window->contentItem());
    else
        for (QQuickItem* scope : scopes)
            if (scope && scope->isVisible())
                texts << visibleTexts(scope);
    if (ignore)
        texts.erase(std::remove_if(texts.begin(), texts.end(), ignore), texts.end());

    const QRectF windowRect(0, 0, window->width(), window->height());
    QList<QRectF> painted;
    for (const QQuickItem* text : texts)
        painted << paintedTextRect(text);

    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QQuickItem* text = texts[i];
        const QRectF rect = painted[i];
        if (sticksOut(rect, windowRect, tolerance))
            problems << QStringLiteral("outside window: %1 %2").arg(describeItem(text), rectText(rect));
        if (const QQuickItem* panel = panelOf(text); panel && sticksOut(rect, sceneRect(panel), tolerance))
            problems << QStringLiteral("outside panel: %1 %2 leaves %3 %4")
                            .arg(describeItem(text), rectText(rect), describeItem(panel), rectText(sceneRect(panel)));
        const bool elides = text->property("elide").toInt() != 3 /* ElideNone */;
        const bool scales = text->property("fontSizeMode").toInt() != 0 /* FixedSize */;
        const double room = text->width() - text->property("leftPadding").toDouble()
                            - text->property("rightPadding").toDouble();
        double needed = text->property("contentWidth").toDouble();
        if (const auto line = plainLine(text))
            needed -= line->blankAdvance * line->scale;
        if (!elides && !scales && needed > room + tolerance)
            problems << QStringLiteral("does not fit: %1 needs %2 px, has %3")
                            .arg(describeItem(text))
                            .arg(needed, 0, 'f', 1)
                            .arg(room, 0, 'f', 1);
        if (minimumPixelSize > 0) {
            const double drawn = drawnPixelSize(text);
            if (drawn < minimumPixelSize - 0.05)
                problems << QStringLiteral("too small: %1 drawn at %2 px, the least is %3 px")
                                .arg(describeItem(text))
                                .arg(drawn, 0, 'f', 1)
                                .arg(minimumPixelSize, 0, 'f', 0);
        }
        if (cutIsProblem && text->property("truncated").toBool())
            problems << QStringLiteral("cut: %1 shows only part of its text").arg(describeItem(text));
        if (cutWithRoomIsProblem) {
            if (const QRectF room = wholeLineRoom(text); !room.isEmpty()) {
                const QQuickItem* panel = panelOf(text);
                const QRectF bounds = visiblePart(text, panel ? sceneRect(panel) : windowRect).intersected(windowRect);
                QList<QRectF> ink;
                collectInk(window->contentItem(), text, room, ink);
                const QRectF inner = room.adjusted(tolerance, tolerance, -tolerance, -tolerance);
                const bool free =
                    std::none_of(ink.begin(), ink.end(), [&](const QRectF& other) { return other.intersects(inner); });
                if (free && !sticksOut(room, bounds, tolerance))
                    problems << QStringLiteral("cut with room: %1 %2 is cut though its whole line (%3 px more) fits "
                                               "beside it")
                                    .arg(describeItem(text), rectText(rect))
                                    .arg(text->implicitWidth() - text->width(), 0, 'f', 0);
            }
        }
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            // A popup covers the page's texts under it.
            if (isAncestorOf(text, texts[j]) || isAncestorOf(texts[j], text) || inPopup(text) != inPopup(texts[j]))
                continue;
            const QRectF overlap = rect.intersected(painted[j]);
            if (overlap.width() > tolerance && overlap.height() > tolerance)
                problems << QStringLiteral("overlap: %1 %2 and %3 %4")
                                .arg(describeItem(text), rectText(rect), describeItem(texts[j]), rectText(painted[j]));
        }
    }
    return problems;
}

QList<QPair<QString, QColor>> plainVideoFrames()
{
    return {{QStringLiteral("white"), QColor(Qt::white)},
            {QStringLiteral("black"), QColor(Qt::black)},
            {QStringLiteral("green"), QColor(0x00, 0xa0, 0x00)},
            {QStringLiteral("yellow"), QColor(0xff, 0xff, 0x00)}};
}

QStringList textsOverFrameProblems(QQuickWindow* window, const QStringList& scopeNames, double minimum,
                                   int readElsewhere)
{
    QList<QQuickItem*> texts;
    for (const QString& name : scopeNames) {
        auto* scope = window->contentItem()->findChild<QQuickItem*>(name);
        if (scope && scope->isVisible())
            texts << visibleTexts(scope);
    }
    if (texts.isEmpty())
        return readElsewhere > 0 ? QStringList() : QStringList{QStringLiteral("no text over the frame")};
    return drawnContrastProblems(window, texts, minimum, minimum);
}

} // namespace velomira::test
