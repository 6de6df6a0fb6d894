#pragma once

#include "ridudegui/controls/ridetext.h"
#include "tests/support/layout/layoutcheck.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>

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
