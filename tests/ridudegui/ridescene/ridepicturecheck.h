#pragma once

#include "ridudegui/controls/ridetext.h"
#include "tests/support/layout/layoutcheck.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>

#include <algorithm>

// In a column of the dial bar the cells stand apart: the room between one
// cell's texts and the next cell's is at least half that between a cell's own
// two rows (under the large figures of its first), or its second row ("AVG")
// lies against the next cell's label and reads as its heading.
inline QStringList dialColumnProblems(QQuickWindow& window)
{
    const auto* bar = window.contentItem()->findChild<QQuickItem*>(QStringLiteral("rideDialBar"));
    const auto* figures = bar ? bar->findChild<QQuickItem*>(QStringLiteral("dialBarFigures")) : nullptr;
    if (!figures || !bar->isVisible())
        return {};
    QList<QRectF> cells;
    for (const QQuickItem* cell : figures->childItems())
        if (cell->isVisible() && cell->width() > 0 && cell->height() > 0)
            cells << cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
    std::sort(cells.begin(), cells.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    for (qsizetype i = 1; i < cells.size(); ++i)
        if (cells[i].top() < cells[i - 1].bottom() - 1)
            return {};
    // Each cell's texts by its halves: its first row and its second.
    struct Rows
    {
        double firstBottom = -1e9, secondTop = 1e9, secondBottom = -1e9, firstTop = 1e9;
    };
    QList<Rows> rows(cells.size());
    for (const QQuickItem* text : velomira::test::visibleTexts(const_cast<QQuickItem*>(bar))) {
        const QRectF painted = velomira::test::paintedTextRect(text);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (!cells[i].contains(painted.center()))
                continue;
            Rows& r = rows[i];
            if (painted.center().y() < cells[i].center().y()) {
                r.firstTop = std::min(r.firstTop, painted.top());
                r.firstBottom = std::max(r.firstBottom, painted.bottom());
            } else {
                r.secondTop = std::min(r.secondTop, painted.top());
                r.secondBottom = std::max(r.secondBottom, painted.bottom());
            }
        }
    }
    QStringList faults;
    for (qsizetype i = 1; i < cells.size(); ++i) {
        const Rows& above = rows[i - 1];
        const Rows& below = rows[i];
        if (above.secondBottom < above.secondTop || above.firstBottom < above.firstTop
            || below.firstBottom < below.firstTop)
            continue;
        const double within = above.secondTop - above.firstBottom;
        const double between = below.firstTop - above.secondBottom;
        if (between < within / 2)
            faults << QStringLiteral("dial column: the second row of cell %1 stands %2 px from the next cell's texts, "
                                     "%3 px from its own first row")
                          .arg(i)
                          .arg(between, 0, 'f', 1)
                          .arg(within, 0, 'f', 1);
    }
    return faults;
}

// The check of the ride screen's catalogue pictures, read as a rider reads
// them: the texts under the named items (the metrics bar, the HUD, the
// messages, the panels) neither overlap nor leave their panel or the window,
// none is cut short or drawn below the ride screen's least text size, and
// they stand out from their own ground over a black and over a white video
// frame. `pictureName` is the item that shows the video or its still.
inline QStringList rideTextsReadAtAGlance(QQuickWindow& window, const QStringList& scopeNames,
                                          const char* pictureName)
{
    QQuickItem* root = window.contentItem();
    QList<QQuickItem*> scopes;
    QList<QQuickItem*> popups;
    for (const QString& name : scopeNames) {
        if (auto* item = root->findChild<QQuickItem*>(name); item && item->isVisible()) {
            scopes << item;
        } else if (const QObject* popup = root->findChild<QObject*>(name);
                   popup && popup->property("opened").toBool()) {
            // A pop-up's texts lie on its own panel, the parent of its content.
            if (auto* content = popup->property("contentItem").value<QQuickItem*>(); content && content->parentItem())
                popups << content->parentItem();
        }
    }
    if (scopes.isEmpty() && popups.isEmpty())
        return {};
    velomira::test::TextLayoutCheck check;
    check.minimumPixelSize = velomira::ridudegui::RideText::smallestPixelSize;
    check.cutIsProblem = true;
    check.scopes = scopes;
    QStringList faults = scopes.isEmpty() ? QStringList() : check.problems(&window);
    // An opaque pop-up hides the scene under it: its texts are read on their own.
    for (QQuickItem* popup : popups) {
        check.scopes = {popup};
        faults << check.problems(&window);
    }
    scopes << popups;
    // The bar's panel stands wholly in the window: its figures are never cut by the edge.
    const QRectF windowRect(0, 0, window.width(), window.height());
    for (const QQuickItem* panel : root->findChildren<QQuickItem*>(QStringLiteral("dialBarPanel"))) {
        const QRectF rect = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        if (panel->isVisible() && !windowRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            faults << QStringLiteral("outside window: the dial bar's panel (%1,%2 %3x%4)")
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height());
    }
    faults << dialColumnProblems(window);
    const QQuickItem* picture = root->findChild<QQuickItem*>(QLatin1String(pictureName));
    for (const QColor& frame : {QColor(Qt::black), QColor(Qt::white)})
        for (const QString& fault : velomira::test::contrastProblems(scopes, frame, picture))
            faults << QStringLiteral("over a %1 frame: %2").arg(frame.name(), fault);
    return faults;
}

// The windows the ride screen's pictures are drawn in: the usual screens and
// the smallest window the shell allows.
inline QList<QSize> rideWindowSizes()
{
    return {{1920, 1080}, {1600, 1000}, {1280, 720}, {1024, 700}};
}
