/*
 * Reads the rider's sensor configurations from the settings each time the pane asks, and writes
 * the pane's choices back. Nothing is cached: a getter looks up the stored group again, so a
 * change shows once its notify signal goes out. Changes to the selected configuration run in a
 * fixed order: store, tell the account handler, then announce. Creating, editing, deleting and
 * scanning only emit requests, and a deletion is carried out when confirmDeleteConfiguration() is
 * called with the name.
 */
#include "ridudegui/settings/sensorspanebackend.h"

#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "network/velomiraaccounthandler.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace velomira::ridudegui {

using velomira::config::NamedSensorConfigurationGroup;
using velomira::network::VelomiraAccountHandler;

// The account handler is held by reference and must outlive the pane. Sign-ins and ANT profile
// changes both end in an announcement of the pane's properties.
SensorsPaneBackend::SensorsPaneBackend(VelomiraAccountHandler& accountHandler, QObject* parent)
    : SettingsPane(parent)
    , m_accountHandler(accountHandler)
{
    refreshOnSignIn(m_accountHandler);
    // The base version is named on purpose: this class's refreshAll() also calls
    // notifyUserProfileAntChange(), which would answer a profile change with another notification.
    connect(&m_accountHandler, &VelomiraAccountHandler::userAntProfileChanged, this,
            [this] { SettingsPane::refreshAll(); });
}

// Passed to the configuration lookups below, so the list, the selection and the labels are all
// read under the same permission. It is asked anew each time because it belongs to the current
// user profile.
bool SensorsPaneBackend::fixedPowerAllowed() const
{
    return m_accountHandler.userProfile().hasFixedPowerPermission();
}

QStringList SensorsPaneBackend::availableConfigurations() const
{
    QStringList names;
    for (const auto& [name, group] : NamedSensorConfigurationGroup::readFromSettings(fixedPowerAllowed()))
        names.append(name);
    return names;
}

QString SensorsPaneBackend::currentConfigurationName() const
{
    return NamedSensorConfigurationGroup::selectedConfigurationGroup(fixedPowerAllowed()).name();
}

QVariantList SensorsPaneBackend::antChannelGroupOptions() const
{
    return {
        QVariantMap{{QStringLiteral("id"), QStringLiteral("default")}, {QStringLiteral("displayName"), tr("Default")}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("alt1")}, {QStringLiteral("displayName"), tr("Alternative 1")}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("alt2")}, {QStringLiteral("displayName"), tr("Alternative 2")}},
    };
}

// An empty stored channel reads as "default", so the result matches one of the ids in
// antChannelGroupOptions() even before the rider has chosen.
QString SensorsPaneBackend::antChannelGroup() const
{
    const QString stored = velomira::config::AntChannelSettings().antChannel();
    return stored.isEmpty() ? QStringLiteral("default") : stored;
}

// Looks the type up in the selected group and gives "-" when the group has no such sensor. A BLE
// sensor named Pulse at address A1 reads "[BLE] Pulse, A1", and without a name "[BLE] A1". Any
// other source is shown as ANT+, with the vendor in front when it is known.
QString SensorsPaneBackend::sensorLabel(int sensorType) const
{
    const auto group = NamedSensorConfigurationGroup::selectedConfigurationGroup(fixedPowerAllowed());
    const auto& sensors = group.sensorConfigurations();
    const auto found = sensors.find(velomira::ant::AntSensorType(sensorType));
    if (found == sensors.end())
        return QStringLiteral("-");
    const velomira::config::SensorConfiguration& sensor = found->second;
    if (sensor.source() == velomira::config::BLE)
        return sensor.bleName().isEmpty() ? QStringLiteral("[BLE] %1").arg(sensor.bleAddress())
                                          : QStringLiteral("[BLE] %1, %2").arg(sensor.bleName(), sensor.bleAddress());
    // The text's only place marker is %2, which works because arg() fills the lowest-numbered
    // marker present. Device 4711 gives "[ANT+] 4711".
    const QString ant = QCoreApplication::translate("SettingsDialog", "[ANT+] %2").arg(sensor.deviceNumber());
    const QString vendor = sensor.vendorName();
    return vendor.isEmpty() ? ant : vendor + QStringLiteral(", ") + ant;
}

QString SensorsPaneBackend::simulationSettingLabel() const
{
    const auto group = NamedSensorConfigurationGroup::selectedConfigurationGroup(fixedPowerAllowed());
    switch (group.simulationSetting()) {
    case velomira::config::FIXED_POWER:
        return tr("No power measurement. Power fixed to %1\u00a0watts.\nRoad Speed is calculated using this power.")
            .arg(group.fixedPower());
    case velomira::config::MEASURED_POWER:
        return tr("Power measured using power meter or smart trainer.\nRoad Speed is calculated using this power.");
    case velomira::config::VIRTUAL_POWER:
        return tr("Power is estimated from your speed sensor and the trainer's power curve.\nRoad speed is calculated "
                  "from this power.");
    }
    // Reached only for a value outside the three cases, which leaves the label empty.
    return {};
}

bool SensorsPaneBackend::hasStaleSensor() const
{
    return !velomira::config::staleSensorsInSelectedGroup().empty();
}

// Describes only the first stale sensor, the one removeStaleSensor() takes out. Further ones
// surface one at a time as those before them go.
QString SensorsPaneBackend::staleSensorWarning() const
{
    const auto stale = velomira::config::staleSensorsInSelectedGroup();
    if (stale.empty())
        return {};
    const velomira::config::StaleSensor& first = stale.front();
    const QString device = first.bleName.isEmpty() ? first.bleAddress
                                                   : QStringLiteral("%1 (%2)").arg(first.bleName, first.bleAddress);
    return tr("%1 — %2 — has not connected for the last %3\u00a0rides, while your other sensors have. Velomira keeps "
              "looking for it every time you ride.")
        .arg(first.displayName, device)
        .arg(first.failedSessions);
}

void SensorsPaneBackend::createConfiguration()
{
    emit createConfigurationRequested();
}

void SensorsPaneBackend::editConfiguration()
{
    const QString name = currentConfigurationName();
    if (!name.isEmpty())
        emit editConfigurationRequested(name);
}

void SensorsPaneBackend::deleteConfiguration()
{
    const QString name = currentConfigurationName();
    if (!name.isEmpty())
        emit deleteConfigurationConfirmRequested(name);
}

void SensorsPaneBackend::runBleScan()
{
    emit bleScanRequested();
}

// Reads the stale list again rather than trusting what the pane last showed, since it may have
// emptied meanwhile. If nothing is stale or the removal fails, no one is notified. The closing
// signal refreshes the sensor labels and the warning together.
void SensorsPaneBackend::removeStaleSensor()
{
    const auto stale = velomira::config::staleSensorsInSelectedGroup();
    if (stale.empty())
        return;
    if (!velomira::config::removeSensorFromSelectedGroup(stale.front().sensorType))
        return;
    m_accountHandler.notifyUserProfileAntChange();
    emit currentConfigurationChanged();
}

void SensorsPaneBackend::setCurrentConfigurationName(const QString& name)
{
    if (name.isEmpty() || name == currentConfigurationName())
        return;
    // Saved before the two notifications, because listeners that read the selection in response
    // must already find the new name.
    NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(name);
    m_accountHandler.notifyUserProfileAntChange();
    emit currentConfigurationChanged();
}

// Compares with the shown value, not the stored one: picking "default" while nothing is stored
// counts as no change, so nothing is written and no restart is asked for.
void SensorsPaneBackend::setAntChannelGroup(const QString& channel)
{
    if (channel == antChannelGroup())
        return;
    velomira::config::AntChannelSettings().setAntChannel(channel);
    emit antChannelGroupChanged();
    emit antChannelGroupRestartRequired();
}

void SensorsPaneBackend::refreshDisplay()
{
    SettingsPane::refreshAll();
}

// Adds the account handler's notification to refreshDisplay(), for callers that have changed the
// configurations themselves. Use refreshDisplay() when only the pane needs to catch up.
void SensorsPaneBackend::refreshAll()
{
    refreshDisplay();
    m_accountHandler.notifyUserProfileAntChange();
}

// Second half of deleteConfiguration(), which emits the name and removes nothing. The name comes
// back as an argument, so the configuration removed is the one the rider was asked about, even if
// the selection has moved since.
void SensorsPaneBackend::confirmDeleteConfiguration(const QString& configurationName)
{
    if (configurationName.isEmpty())
        return;
    NamedSensorConfigurationGroup::removeConfigurationGroup(configurationName);
    refreshAll();
}

} // namespace velomira::ridudegui
