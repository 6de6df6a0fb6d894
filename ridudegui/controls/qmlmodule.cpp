/*
 * Readies QML engines for the module in the resources and tells how the module was built.
 */
#include "ridudegui/controls/qmlmodule.h"

#include "model/quantities.h"

#include <QQmlEngine>

namespace velomira::ridudegui {

void prepareQmlEngine(QQmlEngine& engine)
{
    // The static's initialiser registers the type once, however many engines are prepared.
    static const int quantityType = qRegisterMetaType<velomira::model::quantities::Quantity>("Quantity");
    Q_UNUSED(quantityType);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QString qmlFileUrl(const QString& fileName)
{
    return QStringLiteral("qrc:/qt/qml/velomira/ridudegui/") + fileName;
}

bool builtWithQtPrivateParts()
{
#ifdef VELOMIRA_QT_PRIVATE
    // Fixed at compile time by the define.
    return true;
#else
    return false;
#endif
}

} // namespace velomira::ridudegui
