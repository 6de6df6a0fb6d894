#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;
class QQuickView;
class QQuickWindow;
class QWidget;

namespace velomira::ridudegui {

// How one dialog of its own window is shown: its back-end, its QML file, its
// title and sizes.
struct TopLevelDialog
{
    QObject* backend = nullptr;
    // The root's property that takes the back-end as the root is made.
    QString propertyName;
    // The root's other initial properties (a heading the host chooses).
    QVariantMap properties;
    QString source;
    QString title;
    QSize minimumSize;
    QSize openingSize;
    // Settings key under which the window's place is kept between runs; none when empty.
    QString geometryKey;
};

// A saved window rectangle worth restoring: valid, at least the minimum size
// and showing enough of itself on some screen.
std::optional<QRect> restorableDialogGeometry(const QVariant& saved, const QSize& minimum);

// The rectangle moved and shrunk into the available area of the screen it
// overlaps most (its top edge kept clear of a menu bar), so that a window saved
// on a larger screen opens whole.
QRect fittedToScreen(const QRect& rect);

// A window is mapped before its first frame is drawn, and until then the
// window system shows what lies behind it (the ride, on a busy machine for
// seconds). Called before the window is shown, it keeps the window fully
// see-through until that frame is on screen, so the window appears drawn;
// where the window system has no opacity, nothing changes.
void keepUnseenUntilFirstFrame(QQuickWindow* window);

// Shows the dialog in an application-modal window and waits in a nested loop
// until that window closes, whether the back-end emitted shouldClose() or the
// rider closed the window. wire connects what the runner serves itself (message
// boxes and such), with the view as the context object. A dialog whose QML
// does not load (a required property not given) is not shown. A dialog with a geometry
// key reopens where the rider left it and stores its place whenever it closes.
void runTopLevelDialog(const TopLevelDialog& dialog, QWidget* parent,
                       const std::function<void(QQuickView* view)>& wire = {});

} // namespace velomira::ridudegui
