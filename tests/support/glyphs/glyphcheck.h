#pragma once

#include <QStringList>

class QQuickItem;

namespace velomira::test {

// The characters of every visible text item under root that no font can
// draw: neither the item's own font nor any family Qt falls back to gives
// them a glyph, so the rider would see a box. One line per item and
// character, naming the item, its font and the character's code point.
QStringList missingGlyphs(QQuickItem* root);

} // namespace velomira::test
