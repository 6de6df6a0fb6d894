/*
 * Announces a pane's properties through Qt's meta-object, so a new property joins the refresh just
 * by having a notify signal.
 */
#include "ridudegui/settings/settingspane.h"

#include "network/velomiraaccounthandler.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

namespace velomira::ridudegui {

void SettingsPane::refreshAll()
{
    // In the order the properties are declared; a signal that several share goes once.
    const QMetaObject* meta = metaObject();
    QSet<int> announced;
    // Starts after the properties SettingsPane has itself, such as objectName. In the Sensors
    // pane, 14 properties lead to three emissions: two are constant, the others share three
    // signals.
    for (int i = SettingsPane::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal() || announced.contains(property.notifySignalIndex()))
            continue;
        announced.insert(property.notifySignalIndex());
        property.notifySignal().invoke(this, Qt::DirectConnection);
    }
}

void SettingsPane::refreshOnSignIn(const velomira::network::VelomiraAccountHandler& accountHandler)
{
    connect(&accountHandler, &velomira::network::VelomiraAccountHandler::userLoginCompleted, this,
            [this] { SettingsPane::refreshAll(); });
}

} // namespace velomira::ridudegui
