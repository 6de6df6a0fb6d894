#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <functional>
#include <queue>

// Tab through a window as a rider on the keyboard does, and read each stop
// as the rider sees it (the C++ side of tests/ridudegui/FocusStops.js): the
// module's focus ring (objectName "focusRing") shown at the stop, 2 px or
// more, drawn where it stands, and the stop inside the part of its scrolling
// view that is in sight.
namespace velomira::test {

// The ring shown at a stop: the stop's own or one of its items', or that of
// the control whose text the stop is (a spin box's text takes the focus).
inline QQuickItem* focusRingOf(QQuickItem* item)
{
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->property("contentItem").value<QQuickItem*>() == item) {
            item = up;
            break;
        }
    }
    std::queue<QQuickItem*> queue;
    queue.push(item);
    // A text area in a scrolling view lays its background under the view.
    if (auto* background = item->property("background").value<QQuickItem*>();
        background && !item->isAncestorOf(background))
        queue.push(background);
    while (!queue.empty()) {
        QQuickItem* next = queue.front();
        queue.pop();
        if (next->objectName() == QLatin1String("focusRing") && next->isVisible())
            return next;
        for (QQuickItem* child : next->childItems())
            queue.push(child);
    }
    return nullptr;
}

// Whether the picture shows the ring's colour at the middle of each of its
// four sides: a ring clipped away, covered or scrolled out of sight does not.
// Each side is read across its width, since a ring at a fraction of a pixel
// is drawn over two.
inline bool focusRingDrawn(const QImage& image, QQuickItem* ring)
{
    QObject* border = ring->property("border").value<QObject*>();
    if (!border)
        return false;
    const qreal half = border->property("width").toReal() / 2;
    const QColor wanted = border->property("color").value<QColor>();
    const qreal w = ring->width();
    const qreal h = ring->height();
    const struct
    {
        qreal x, y, dx, dy;
    } sides[] = {{w / 2, half, 0, 1}, {w / 2, h - half, 0, 1}, {half, h / 2, 1, 0}, {w - half, h / 2, 1, 0}};
    const auto near = [&wanted](const QColor& c) {
        return qAbs(c.redF() - wanted.redF()) <= 0.2 && qAbs(c.greenF() - wanted.greenF()) <= 0.2
               && qAbs(c.blueF() - wanted.blueF()) <= 0.2;
    };
    const qreal scale = ring->window() ? ring->window()->effectiveDevicePixelRatio() : 1.0;
    for (const auto& side : sides) {
        bool seen = false;
        for (const int step : {-1, 0, 1}) {
            const QPointF at = ring->mapToScene(QPointF(side.x + step * side.dx, side.y + step * side.dy)) * scale;
            const int x = int(at.x());
            const int y = int(at.y());
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && near(image.pixelColor(x, y)))
                seen = true;
        }
        if (!seen)
            return false;
    }
    return true;
}

// The nearest item above `item` that scrolls (a Flickable: a ScrollView's
// content item), or null.
inline QQuickItem* scrollingParentOf(QQuickItem* item)
{
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return up;
    }
    return nullptr;
}

// What a rider would miss at a stop, "" when it stands in sight with its ring
// drawn. `image` is the window as drawn with the focus on the stop. Every
// scrolling view round the stop shows it whole.
inline QString tabStopFault(QQuickItem* stop, const QImage& image)
{
    for (QQuickItem* view = scrollingParentOf(stop); view; view = scrollingParentOf(view)) {
        const QRectF shown = stop->mapRectToItem(view, stop->boundingRect());
        // Half a pixel for layouts that place at fractions.
        if (shown.top() < -0.5 || shown.bottom() > view->height() + 0.5)
            return QStringLiteral("out of sight (%1 to %2 in a view of %3)")
                .arg(shown.top())
                .arg(shown.bottom())
                .arg(view->height());
    }
    QQuickItem* ring = focusRingOf(stop);
    if (!ring)
        return QStringLiteral("no focus ring");
    QObject* border = ring->property("border").value<QObject*>();
    if (!border || border->property("width").toReal() < 2)
        return QStringLiteral("a ring under 2 px");
    if (!focusRingDrawn(image, ring))
        return QStringLiteral("a ring not drawn where it stands");
    return {};
}

// A name for a stop in a test's message.
inline QString tabStopName(QQuickItem* stop)
{
    if (!stop)
        return QStringLiteral("nothing");
    QString name = stop->objectName();
    if (name.isEmpty())
        name = stop->property("text").toString().left(40);
    return QString::fromLatin1(stop->metaObject()->className()) + QLatin1Char(' ') + name;
}

struct TabWalk
{
    // The stops inside the walked part, in the order Tab reached them.
    QList<QQuickItem*> stops;
    // One line for each fault a rider would meet.
    QStringList faults;
};

// Presses Tab from where the focus stands until it comes round to a stop
// inside `part` it reached before (or `presses` times), reading each stop
// inside `part`. A Tab that leaves the focus where it was is a fault: the box
// kept the key.
inline TabWalk walkTabStops(QQuickWindow* window, QQuickItem* part, int presses = 120)
{
    TabWalk walk;
    QQuickItem* previous = window->activeFocusItem();
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* stop = window->activeFocusItem();
        // A window with one stop comes round to it at once.
        if (stop && stop == previous && walk.stops.size() == 1 && walk.stops.front() == stop)
            break;
        if (!stop || stop == previous) {
            walk.faults << QStringLiteral("Tab stayed on %1").arg(tabStopName(previous));
            break;
        }
        previous = stop;
        if (stop != part && !part->isAncestorOf(stop))
            continue;
        if (walk.stops.contains(stop))
            break;
        walk.stops << stop;
        // The view scrolls as the focus moves; the picture is read once it has.
        QCoreApplication::processEvents();
        const QString fault = tabStopFault(stop, window->grabWindow());
        if (!fault.isEmpty())
            walk.faults << QStringLiteral("stop %1 (%2): %3").arg(walk.stops.size()).arg(tabStopName(stop), fault);
    }
    return walk;
}

} // namespace velomira::test
