#pragma once

#include "model/quantities.h"

#include <QtQml/qqmlregistration.h>
#ifdef VELOMIRA_QT_PRIVATE
#include <QtQuickShapes/private/qquickshape_p.h>
#endif

// Types of other areas that the screens name: declared here so that they join
// the module's registration and its type information.
namespace velomira::ridudegui::foreign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(velomira::model::quantities)
QML_NAMED_ELEMENT(Quantities)

#ifdef VELOMIRA_QT_PRIVATE
// The Shape that SteadyShape extends, so that its later properties
// (containsMode) are the module's too.
struct ShapeBase
{
    Q_GADGET
    QML_FOREIGN(QQuickShape)
    QML_ANONYMOUS
};
#endif
} // namespace velomira::ridudegui::foreign
