#pragma once

class QByteArray;
class QImage;
class QQuickWindow;
class QString;

// Lets the scene settle: runs the event loop for ms milliseconds.
void wait(int ms);

// Waits (at most maxMs) until no item of the window changes its opacity
// between two looks: a fade runs on the frames the window draws, so on a busy
// machine it may still be running after a fixed settle time, and a text caught
// half faded reads as low contrast.
void waitForFadesToEnd(QQuickWindow& window, int maxMs = 5000);

// A picture's name: a state drawn in every theme carries the theme's id.
QString shotName(const QString& name, bool themed, const QByteArray& themeId);

// Writes OUTDIR/<name>.png; returns 1 when the picture is empty or cannot be
// written (and says which), else 0, so callers can add up their failures.
int saveShot(const QImage& image, const QString& outDir, const QString& name);

// Grabs the window and writes it as saveShot does, then checks that every
// visible text of the window can be drawn (missingGlyphs): each character
// without a glyph is reported with the picture's name and counts as one failure.
int saveShot(QQuickWindow& window, const QString& outDir, const QString& name);

// Checks the window's texts as a rider reads them (TextLayoutCheck: overlapping,
// escaping their panel or the window, cut): each problem is written to
// OUTDIR/layout-problems.txt with the picture's name and counts as one failure.
int checkTextLayout(QQuickWindow& window, const QString& outDir, const QString& name);
