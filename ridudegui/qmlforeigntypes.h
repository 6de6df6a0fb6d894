#pragma once

#include "model/quantities.h"

#include <QtQml/qqmlregistration.h>

// Types of other areas that the screens name: declared here so that they join
// the module's registration and its type information.
namespace velomira::ridudegui::foreign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(velomira::model::quantities)
QML_NAMED_ELEMENT(Quantities)
} // namespace velomira::ridudegui::foreign
