#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

// Whether a scrolling item (a Flickable, or a ScrollView through its own)
// shows its vertical scroll bar: present, drawn and with more to scroll to.
inline bool verticalScrollBarShown(QQuickItem* scroller)
{
    const std::function<bool(QQuickItem*, int)> find = [&find](QQuickItem* under, int depth) {
        for (QQuickItem* child : under->childItems()) {
            if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical
                && child->isVisible() && child->width() > 0 && child->property("size").toReal() < 1.0) {
                // The handle is drawn, not faded out until the rider scrolls.
                auto* handle = child->property("contentItem").value<QQuickItem*>();
                if (!handle || handle->opacity() > 0.0)
                    return true;
            }
            if (depth > 0 && find(child, depth - 1))
                return true;
        }
        return false;
    };
    return find(scroller, 2);
}

// The texts (with words) and buttons below root that a rider can neither see
// nor scroll to: each must lie inside every item that clips it and inside the
// window, unless that item scrolls (a Flickable or a ScrollView) to it with
// its scroll bar shown.
inline QStringList unreachableItems(QQuickItem* root)
{
    QStringList problems;
    QQuickWindow* window = root->window();
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() <= 0.0)
            return;
        const bool text = item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
        const bool button = item->inherits("QQuickAbstractButton");
        if ((text || button) && item->width() > 0 && item->height() > 0) {
            const QRectF shown =
                item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(1, 1, -1, -1);
            const QString name = item->objectName().isEmpty()
                                     ? QStringLiteral("\"%1\"").arg(item->property("text").toString().left(40))
                                     : item->objectName();
            for (QQuickItem* around = item->parentItem(); around; around = around->parentItem()) {
                const bool scrolls = around->inherits("QQuickFlickable") || around->inherits("QQuickScrollView");
                if (!around->clip() && !scrolls)
                    continue;
                const QRectF area = around->mapRectToScene(QRectF(0, 0, around->width(), around->height()));
                if (area.contains(shown))
                    continue;
                // A ScrollView's bar belongs to it, not to the Flickable inside it.
                QQuickItem* barOwner = around->parentItem() && around->parentItem()->inherits("QQuickScrollView")
                                           ? around->parentItem()
                                           : around;
                if (scrolls && verticalScrollBarShown(barOwner)) {
                    // Within what it scrolls over, across the width it shows.
                    QQuickItem* content = around->inherits("QQuickFlickable")
                                              ? around->property("contentItem").value<QQuickItem*>()
                                              : nullptr;
                    const QRectF over =
                        content ? content->mapRectToScene(QRectF(0, 0, around->property("contentWidth").toReal(),
                                                                 around->property("contentHeight").toReal()))
                                : area;
                    if (shown.left() >= area.left() && shown.right() <= area.right()
                        && (!content || (shown.top() >= over.top() && shown.bottom() <= over.bottom())))
                        continue;
                }
                problems << QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6 and cannot be scrolled to")
                                .arg(name)
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(around->objectName().isEmpty()
                                         ? QString::fromLatin1(around->metaObject()->className())
                                         : around->objectName());
                break;
            }
            if (window && !QRectF(0, 0, window->width(), window->height()).contains(shown)) {
                bool scrolled = false;
                for (QQuickItem* around = item->parentItem(); around && !scrolled; around = around->parentItem())
                    scrolled = (around->inherits("QQuickFlickable") || around->inherits("QQuickScrollView"))
                               && verticalScrollBarShown(around)
                               && QRectF(0, 0, window->width(), window->height())
                                      .contains(around->mapRectToScene(QRectF(0, 0, around->width(), around->height()))
                                                    .adjusted(1, 1, -1, -1));
                if (!scrolled)
                    problems << QStringLiteral("%1 lies outside the window").arg(name);
            }
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    return problems;
}
