/*
 * Prepares a QML engine for the module's types and files, and builds resource URLs under the
 * import path it adds.
 */
#include "ridudegui/qmlmodule.h"

#include <QQmlEngine>

// Made by qt_add_qml_module for the module's C++ types.
extern void qml_register_types_velomira();

namespace velomira::ridudegui {

void prepareQmlEngine(QQmlEngine& engine)
{
    // The static's initializer runs on the first call only, while the import path below is added
    // to each engine passed in.
    static const bool registered = [] {
        qml_register_types_velomira();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QString qmlFileUrl(const QString& fileName)
{
    return QStringLiteral("qrc:/qt/qml/velomira/ridudegui/") + fileName;
}

} // namespace velomira::ridudegui
