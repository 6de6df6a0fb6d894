#pragma once

#include <QString>

class QQmlEngine;

namespace velomira::ridudegui {

// Registers the types of the module "velomira" (once per process) and lets the
// engine find the module's files in the resources. Every engine that loads a
// screen calls it before loading.
void prepareQmlEngine(QQmlEngine& engine);

// Where the module's QML files are: "qrc:/qt/qml/velomira/ridudegui/" + name.
QString qmlFileUrl(const QString& fileName);

} // namespace velomira::ridudegui
