#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QStringList>

#include <functional>

class QQuickItem;
class QQuickWindow;

// Checks a shown Qt Quick scene the way a rider reads it: texts that overlap,
// stick out of their panel or the window, or do not fit their own width, and
// texts too faint against what is painted behind them.
//
// Texts are the visible items of the text classes (Text, and the Label of the
// controls); an item counts as visible when it and all its ancestors are
// visible, its effective opacity is above 1 %, it has a size and something to
// show, and some of it lies inside every clipping ancestor. Geometry is that
// of the painted lines (the content size placed by the alignment and the
// padding), in window coordinates.
//
// Typical use, after the scene has settled:
//     velomira::test::TextLayoutCheck check;
//     check.scopes = {bar, hud};                  // or leave empty: the whole window
//     const QStringList problems = check.problems(window);
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
//     for (QQuickItem* text : velomira::test::visibleTexts(message))
//         QVERIFY(velomira::test::textContrast(text, Qt::white) >= 4.5);
namespace velomira::test {

// WCAG 2 relative luminance of a colour, its alpha ignored: 0 (black) to 1 (white).
double relativeLuminance(const QColor& colour);
// WCAG 2 contrast ratio of two colours, their alpha ignored: 1 to 21. Body
// text needs at least 4.5.
double contrastRatio(const QColor& a, const QColor& b);
// `over`, with its alpha times `opacity`, painted on the opaque `under`.
QColor blend(const QColor& over, const QColor& under, double opacity = 1.0);

// The visible texts under root (root included), in paint order.
QList<QQuickItem*> visibleTexts(QQuickItem* root);
// A text's painted lines in window coordinates.
QRectF paintedTextRect(const QQuickItem* text);
// The size a text's letters are drawn at, in window pixels: its font's pixel
// size, as far as a fitted font shrank it, times every scale on its way to
// the window.
double drawnPixelSize(const QQuickItem* text);
// A short name for messages: the objectName, else the class, with the text.
QString describeItem(const QQuickItem* item);

// The colour a text reads against: every filled rectangle painted before it
// under its centre (its ancestors and the lower siblings along its chain of
// parents), with their colours and opacities, over `backdrop`. The backdrop
// is what lies under the window's root, and also what `picture` (an item
// that shows a picture, such as a video output) shows wherever it is painted
// under the text: pass black, or white for a bright video frame. The text's
// colour is blended the same way; the result is their contrast ratio. An
// outlined text (style Text.Outline) reads against its outline colour.
QColor backgroundBehind(const QQuickItem* text, const QColor& backdrop, const QQuickItem* picture = nullptr);
double textContrast(const QQuickItem* text, const QColor& backdrop, const QQuickItem* picture = nullptr);
// One line for each text under the roots below `minimum` against `backdrop`.
QStringList contrastProblems(const QList<QQuickItem*>& roots, const QColor& backdrop,
                             const QQuickItem* picture = nullptr, double minimum = 4.5);

// The picture a text is drawn over, if any: a shown image (an Image, an
// AnimatedImage, a video frame's item) painted before the text under its
// centre, such as a photo behind a title, with no opaque fill painted between
// (a pill's or a button's own ground). Null over plain surfaces.
const QQuickItem* pictureBehind(const QQuickItem* text);

// The same reading from the drawn window, for texts over pictures, gradients
// and layers that no rectangle describes: the window is drawn once more with
// the texts' ink transparent (and their colours put back after), and each
// text's colour, at its opacity, is laid over every pixel behind its painted
// lines. The ratio that a tenth of those pixels fall below is the text's, so a
// speck of a photo does not fail it and a bright band does. An outlined text
// (style Text.Outline) is read the same way, its outline hidden too: a ring
// one pixel wide does not carry the letters over a bright ground. Large text (24 px,
// or 18.7 px bold) and the signs of an icon font (graphics, not words) need
// `minimumLarge`; texts of disabled controls, texts with no ink and rich
// texts (their own colours stay drawn) are left out. One line per text below
// its minimum.
QStringList drawnContrastProblems(QQuickWindow* window, const QList<QQuickItem*>& texts, double minimum = 4.5,
                                  double minimumLarge = 3.0);

// The plain video frames that texts over a film are read over, by name: the
// brightest and the darkest, a green field and a yellow wall.
QList<QPair<QString, QColor>> plainVideoFrames();
// The texts under the named items (those shown) over a plain frame, read from
// the drawn window: each at `minimum`, large ones too, since the plate under
// them must carry them over any frame. One line per text below it, and one
// when no text shows at all, counting `readElsewhere` words the caller read as
// pictures of its own.
QStringList textsOverFrameProblems(QQuickWindow* window, const QStringList& scopeNames, double minimum = 4.5,
                                   int readElsewhere = 0);

struct TextLayoutCheck
{
    // Only the texts under these items are checked (with each other and with
    // their panels); every text of the window when empty.
    QList<QQuickItem*> scopes;
    // Texts to leave out, for example the unlit segments drawn under a figure.
    std::function<bool(const QQuickItem*)> ignore;
    // Overlaps and overhangs up to this many pixels are not reported.
    double tolerance = 1.0;
    // Texts drawn smaller than this many window pixels are reported; 0 checks nothing.
    double minimumPixelSize = 0;
    // Whether a text cut short with an ellipsis is reported.
    bool cutIsProblem = false;
    // Whether a text cut short on one line is reported where its whole line
    // would fit: the room it would take beside it, inside its panel and the
    // window, is free of any other text, picture or filled shape.
    bool cutWithRoomIsProblem = false;

    // One readable line per problem; empty when the layout reads well:
    //  - "overlap": two texts whose painted lines intersect (a popup's
    //    texts are drawn over the page's, not beside them);
    //  - "outside window": a text not wholly inside the window;
    //  - "outside panel": a text not wholly inside its panel, the nearest
    //    ancestor that clips or is a filled rectangle;
    //  - "does not fit": a text that neither elides nor scales its font and
    //    whose lines are wider than the item;
    //  - "too small": a text drawn below minimumPixelSize;
    //  - "cut": with cutIsProblem, a text elided to fit.
    //  - "cut with room": with cutWithRoomIsProblem, a one-line text elided
    //    though its whole line had room beside it.
    QStringList problems(QQuickWindow* window) const;
};

} // namespace velomira::test
