#pragma once

// What the scene graph keeps of items and windows and Qt shows nowhere in
// public: an item's nodes, the items marked for the next frame. Read
// through Qt's private item and window classes, so only a test built with
// Qt's private parts includes this (velomira_use_qt_private(<test>
// Qt6::QuickPrivate), which defines VELOMIRA_QT_PRIVATE for it); without,
// the test leaves out what only this can tell.
#ifndef VELOMIRA_QT_PRIVATE
#error "scenerecord.h reads Qt's private classes: include it only where VELOMIRA_QT_PRIVATE is defined"
#endif

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickwindow_p.h>

namespace velomira::test::scenerecord {

// The node the item's updatePaintNode() last gave.
inline QSGNode* paintNode(QQuickItem* item)
{
    return QQuickItemPrivate::get(item)->paintNode;
}

// The item's own transform node, the top of its nodes.
inline QSGNode* itemNode(QQuickItem* item)
{
    return QQuickItemPrivate::get(item)->itemNode();
}

// The node that clips the item's children, where it clips.
inline QSGNode* clipNode(QQuickItem* item)
{
    return QQuickItemPrivate::get(item)->clipNode();
}

// The items the window will synchronise at its next frame.
inline QList<QQuickItem*> markedItems(QQuickWindow* window)
{
    QList<QQuickItem*> items;
    for (QQuickItem* item = QQuickWindowPrivate::get(window)->dirtyItemList; item;
         item = QQuickItemPrivate::get(item)->nextDirtyItem)
        items << item;
    return items;
}

// What the item is marked for, as Qt names it.
inline QString marks(QQuickItem* item)
{
    return QQuickItemPrivate::get(item)->dirtyToString();
}

} // namespace velomira::test::scenerecord
