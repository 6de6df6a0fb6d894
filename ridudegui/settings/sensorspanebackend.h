/*
 * Gives the pane's QML its properties, its invokable actions and the signals that connect them to
 * the rest of the application. Most properties hang on currentConfigurationChanged, so one
 * emission renews the selected name, the sensor labels, the simulation text and the stale sensor
 * warning. The list of names and the edit and delete state share configurationsChanged instead.
 * Signals ending in Requested ask a listener to act; the back-end opens no window itself.
 */
#pragma once

#include "ridudegui/settings/settingspane.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velomira::network {
class VelomiraAccountHandler;
}

namespace velomira::ridudegui {

// The Sensors pane: the rider's named sensor configurations, the selected one
// and its sensors, a sensor that keeps failing, and the ANT+ channel group.
// Names of configurations and devices come from outside and are plain text.
class SensorsPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    Q_PROPERTY(QStringList availableConfigurations READ availableConfigurations NOTIFY configurationsChanged)
    Q_PROPERTY(QString currentConfigurationName READ currentConfigurationName WRITE setCurrentConfigurationName NOTIFY
                   currentConfigurationChanged)
    Q_PROPERTY(bool editDeleteEnabled READ editDeleteEnabled NOTIFY configurationsChanged)
    Q_PROPERTY(bool antChannelGroupVisible READ antChannelGroupVisible CONSTANT)
    Q_PROPERTY(QVariantList antChannelGroupOptions READ antChannelGroupOptions CONSTANT)
    Q_PROPERTY(QString antChannelGroup READ antChannelGroup WRITE setAntChannelGroup NOTIFY antChannelGroupChanged)
    Q_PROPERTY(QString heartRateSensorLabel READ heartRateSensorLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString cadenceSensorLabel READ cadenceSensorLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString speedSensorLabel READ speedSensorLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString powerSensorLabel READ powerSensorLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString smartTrainerSensorLabel READ smartTrainerSensorLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString simulationSettingLabel READ simulationSettingLabel NOTIFY currentConfigurationChanged)
    Q_PROPERTY(bool hasStaleSensor READ hasStaleSensor NOTIFY currentConfigurationChanged)
    Q_PROPERTY(QString staleSensorWarning READ staleSensorWarning NOTIFY currentConfigurationChanged)

public:
    SensorsPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler, QObject* parent = nullptr);

    QStringList availableConfigurations() const;
    QString currentConfigurationName() const;
    // Tied to the list of names, not to the selection, so it turns false when the last
    // configuration is gone. It must keep the list's notify signal, or the buttons would lag
    // behind the list.
    bool editDeleteEnabled() const { return !availableConfigurations().isEmpty(); }
    // Declared CONSTANT, so bindings never hear of a change; a value that could vary while the
    // pane lives would need a notify signal.
    bool antChannelGroupVisible() const { return true; }
    QVariantList antChannelGroupOptions() const;
    QString antChannelGroup() const;
    // The number is converted to an AntSensorType and used as the key into the selected group, so
    // these getters differ only in that key. The same type number is used for BLE sensors.
    QString heartRateSensorLabel() const { return sensorLabel(120); }
    QString cadenceSensorLabel() const { return sensorLabel(122); }
    QString speedSensorLabel() const { return sensorLabel(123); }
    QString powerSensorLabel() const { return sensorLabel(11); }
    QString smartTrainerSensorLabel() const { return sensorLabel(17); }
    QString simulationSettingLabel() const;
    bool hasStaleSensor() const;
    QString staleSensorWarning() const;

    Q_INVOKABLE void createConfiguration();
    Q_INVOKABLE void editConfiguration();
    Q_INVOKABLE void deleteConfiguration();
    Q_INVOKABLE void runBleScan();
    Q_INVOKABLE void removeStaleSensor();

public slots:
    // Also the property's WRITE function. An empty name or the one already selected is ignored, so
    // a QML control that writes back what it has just read causes no loop.
    void setCurrentConfigurationName(const QString& name);
    void setAntChannelGroup(const QString& channel);
    void refreshAll() override;
    // Not virtual and free of side effects on the account, unlike refreshAll().
    void refreshDisplay();
    void confirmDeleteConfiguration(const QString& configurationName);

signals:
    void configurationsChanged();
    void currentConfigurationChanged();
    void antChannelGroupChanged();
    void createConfigurationRequested();
    void editConfigurationRequested(const QString& configurationName);
    // Carries the name to be confirmed, which should return unchanged through
    // confirmDeleteConfiguration().
    void deleteConfigurationConfirmRequested(const QString& configurationName);
    void bleScanRequested();
    // Follows antChannelGroupChanged, and only when a different channel was stored; a plain
    // refresh does not emit it.
    void antChannelGroupRestartRequired();

private:
    bool fixedPowerAllowed() const;
    QString sensorLabel(int sensorType) const;

    velomira::network::VelomiraAccountHandler& m_accountHandler;
};

} // namespace velomira::ridudegui
