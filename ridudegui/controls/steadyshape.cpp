#include "ridudegui/controls/steadyshape.h"

#include <QtQuickShapes/private/qquickshape_p_p.h>

namespace velomira::ridudegui {

SteadyShape::SteadyShape(QQuickItem* parent)
    : QQuickShape(parent)
{
}

QSGNode* SteadyShape::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data)
{
    QQuickShapePrivate* d = QQuickShapePrivate::get(this);
    if (!node && d->renderer) {
        // A node is about to be made. A change of the number of paths is the
        // one thing that makes every renderer hand all its paths to the node
        // it is given, whatever its address; the paths it holds are kept.
        const int count = int(d->sp.size());
        bool countChanged = false;
        d->renderer->beginSync(count + 1, &countChanged);
        d->renderer->beginSync(count, &countChanged);
    }
    return QQuickShape::updatePaintNode(node, data);
}

} // namespace velomira::ridudegui
