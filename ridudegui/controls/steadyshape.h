#pragma once

#include <QtQml/qqmlregistration.h>
#include <QtQuickShapes/private/qquickshape_p.h>

namespace velomira::ridudegui {

// The Shape every screen draws with: Qt Quick Shapes' own, which stays whole
// when its item leaves the window and comes back. Qt 6.4's renderers take a
// new node for the old one when it is made at the old one's freed address;
// the software renderer then writes its paths past the new node's empty list
// and the program dies in the frame's sync. A page that leaves the window
// while out of sight brings its Shapes back that way.
class SteadyShape : public QQuickShape
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SteadyShape(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
};

} // namespace velomira::ridudegui
