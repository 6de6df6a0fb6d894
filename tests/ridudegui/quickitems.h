#pragma once

#include <QQuickItem>
#include <QString>

// The text item below root that shows exactly this text, or null.
inline QQuickItem* textItemShowing(QQuickItem* root, const QString& text)
{
    const QList<QQuickItem*> items = root->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        if (item->inherits("QQuickText") && item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

// The item below root by this object name, found through the item tree: the
// rows a Repeater makes are items of its parent but no QObject children.
inline QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}
