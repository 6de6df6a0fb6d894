/*
 * Walks a tree of Qt Quick items and lists the characters on show that no available font can draw.
 * check() takes the font and displayed text of each visible text item and tests it one code point
 * at a time, first with drawsNoGlyph(), then with drawable(). drawable() keeps its results in an
 * unlocked static hash, so calls must stay on one thread.
 */
#include "tests/support/glyphs/glyphcheck.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QQuickItem>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Characters that are never drawn as glyphs of their own.
bool drawsNoGlyph(char32_t c)
{
    return QChar::isSpace(c) || c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x200b || c == 0x200c || c == 0x200d
           || c == 0x2060 || c == 0xfeff || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef)
           || QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_Enclosing;
}

// Lays the one character out as Qt draws it, with every fallback font it
// would try; glyph 0 is the "missing glyph" box.
bool drawable(const QFont& font, char32_t c)
{
    // The key includes the font, so a character is laid out once per font and not once per
    // occurrence.
    static QHash<QString, bool> known;
    const QString text = QString::fromUcs4(&c, 1);
    const QString key = font.key() + QLatin1Char('|') + text;
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(100000);
    layout.endLayout();
    // Only glyph 0 counts as missing; a layout that yields no glyphs at all passes.
    bool ok = true;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                ok = false;
    known.insert(key, ok);
    return ok;
}

QString shownText(const QQuickItem* item)
{
    const QString text = item->property("text").toString();
    const int format = item->property("textFormat").toInt();
    const bool markup = format == Qt::RichText || format == 2 /* Text.StyledText */
                        || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    // Tags and entities are resolved first, so "&amp;" is checked as "&".
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString describe(const QQuickItem* item)
{
    QStringList path;
    // Stops at the nearest object with a name, which may be the item itself.
    for (const QObject* o = item; o; o = o->parent()) {
        if (!o->objectName().isEmpty()) {
            path.prepend(o->objectName());
            break;
        }
    }
    return QStringLiteral("%1%2").arg(QString::fromLatin1(item->metaObject()->className()),
                                      path.isEmpty() ? QString() : QStringLiteral(" in ") + path.first());
}

bool isTextItem(const QQuickItem* item)
{
    // Compares class names because these types have no public C++ header.
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

void check(QQuickItem* item, QStringList& found)
{
    // Leaves out the children too, since they are hidden along with the item.
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    // A masked input does not show its text. Items without an echoMode read as 0 and are checked.
    if (isTextItem(item) && item->property("echoMode").toInt() == 0) {
        const QFont font = item->property("font").value<QFont>();
        const QString text = shownText(item);
        // UCS-4 keeps a surrogate pair together as one character.
        for (char32_t c : text.toUcs4()) {
            if (drawsNoGlyph(c) || drawable(font, c))
                continue;
            // Pads to four digits: 0xE9 is reported as U+00E9.
            const QString line = QStringLiteral("U+%1 in \"%2\" (%3, font %4)")
                                     .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                          text.left(60), describe(item), font.family());
            // A character repeated in the same text gives the same line, listed once.
            if (!found.contains(line))
                found << line;
        }
    }
    for (QQuickItem* child : item->childItems())
        check(child, found);
}

} // namespace

namespace velomira::test {

QStringList missingGlyphs(QQuickItem* root)
{
    QStringList found;
    if (root)
        check(root, found);
    return found;
}

} // namespace velomira::test
