#pragma once

#include <QString>

class QQmlEngine;

namespace velomira::ridudegui {

// Lets the engine find the module "velomira" in the resources. The module
// registers all its types itself, at once, the first time QML imports it:
// every program that shows a screen links velomira_ridudegui.
void prepareQmlEngine(QQmlEngine& engine);

// Where the module's QML files are: "qrc:/qt/qml/velomira/ridudegui/" + name.
QString qmlFileUrl(const QString& fileName);

// Whether the screens were built with the pieces written against Qt's
// private classes (VELOMIRA_QT_PRIVATE): SteadyShape, the painted figures
// and the dialogs' tab fence.
bool builtWithQtPrivateParts();

} // namespace velomira::ridudegui
