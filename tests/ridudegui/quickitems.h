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
