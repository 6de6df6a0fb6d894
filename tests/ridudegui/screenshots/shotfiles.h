#pragma once

#include <QList>
#include <QStringList>

#include <utility>

class QByteArray;
class QImage;
class QObject;
class QQuickWindow;
class QString;

// Lets the scene settle: runs the event loop for ms milliseconds.
void wait(int ms);

// Waits (at most maxMs) until no item of the window changes its opacity
// between two looks: a fade runs on the frames the window draws, so on a busy
// machine it may still be running after a fixed settle time, and a text caught
// half faded reads as low contrast.
void waitForFadesToEnd(QQuickWindow& window, int maxMs = 5000);

// Waits (at most maxMs) until the window's layout has settled: every item
// polished (lists have made and placed their rows), no loader still loading,
// and every item where it was before the last frame drawn. A busy machine
// draws late, so a picture taken sooner may show rows not yet placed.
// saveShot and checkTextLayout wait for it themselves.
void waitForLayoutToSettle(QQuickWindow& window, int maxMs = 10000);

// Waits (at most maxMs) until the scene has done what it does once shown: a
// root with a shotReady property is ready when it reads true, any other at
// once. A scene that opens a popup or narrows a list from a Timer says so
// that way, since a Timer runs on the frames the window draws, which a busy
// machine draws late: a fixed settle time may catch the scene before it
// acted. Returns false when it never became ready.
bool waitForSceneReady(const QObject& root, int maxMs = 30000);

// Waits (at most maxMs) until no visible picture of the window is still loading:
// pictures load on their own threads, so a fixed settle time may catch a placeholder.
void waitForPictures(QQuickWindow& window, int maxMs = 10000);

// A picture's name: a state drawn in every theme carries the theme's id.
QString shotName(const QString& name, bool themed, const QByteArray& themeId);

// Writes OUTDIR/<name>.png; returns 1 when the picture is empty or cannot be
// written (and says which), else 0, so callers can add up their failures.
int saveShot(const QImage& image, const QString& outDir, const QString& name);

// Grabs the window and writes it as saveShot does, then checks that every
// visible text of the window can be drawn (missingGlyphs): each character
// without a glyph is reported with the picture's name and counts as one failure.
int saveShot(QQuickWindow& window, const QString& outDir, const QString& name);

// Checks the window's texts as a rider reads them: laid out (TextLayoutCheck:
// overlapping, escaping their panel or the window, cut) and readable, every
// one, against the pixels drawn behind it (drawnContrastProblems: 4.5:1,
// large text 3:1), whatever it stands on: the page, a card, a pill, a photo
// or video. It also reads what the page says of itself: no count that
// contradicts its list, no page asking a signed-in rider to sign in, no
// picture's area left blank without the placeholder that says why, no page
// drawn without the back-ends a rider's window hands it. Each
// problem is written to OUTDIR/layout-problems.txt with the picture's name
// and counts as one failure. Call it after the picture is saved: it draws the
// window once more.
int checkTextLayout(QQuickWindow& window, const QString& outDir, const QString& name);

// The same reading of every text's contrast alone, for states whose layout
// is not checked; a page without its back-ends fails it too.
int checkTextContrast(QQuickWindow& window, const QString& outDir, const QString& name);

// The pictures among OUTDIR/<name>.png that repeat another of the same
// screen and size but for a few pixels (a blinking cursor), as pairs of
// names, the later first: a state whose picture is another's shows nothing
// of what its own name says.
QList<std::pair<QString, QString>> repeatedPictures(const QString& outDir, const QStringList& names);

// Reports a drawer's own findings about a picture as the checks above report
// theirs (OUTDIR/layout-problems.txt); returns how many there are.
int reportShotProblems(const QStringList& problems, const QString& outDir, const QString& name);

// Reads the drawn window for what a layer or a mask can hide: every shown
// picture of the pages (HomeImage) shows the test photo (isPhotoColour) over
// at least a third of it, and every enabled PrimaryButton shows the accent
// over at least a quarter of a band through its
// centre (its label covers much of the rest). One line per fault.
QStringList pictureFaults(QQuickWindow& window);
