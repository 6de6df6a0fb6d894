#pragma once

#include "tests/support/layout/layoutcheck.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>

// The check of the ride screen's catalogue pictures, read as a rider reads
// them: the texts under the named items (the metrics bar, the HUD, the
// messages, the panels) neither overlap nor leave their panel or the window,
// and they stand out from their own ground over a dark and over a white
// video frame. `pictureName` is the item that shows the video or its still.
inline QStringList rideTextsReadAtAGlance(QQuickWindow& window, const QStringList& scopeNames,
                                          const char* pictureName)
{
    QQuickItem* root = window.contentItem();
    QList<QQuickItem*> scopes;
    for (const QString& name : scopeNames)
        if (auto* item = root->findChild<QQuickItem*>(name); item && item->isVisible())
            scopes << item;
    if (scopes.isEmpty())
        return {};
    velomira::test::TextLayoutCheck check;
    check.scopes = scopes;
    QStringList faults = check.problems(&window);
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
