#pragma once

#include "ant/channelid.h"
#include "config/saveduserprofile.h"
#include "config/sensorconfiguration.h"
#include "sensor/antsensortype.h"
#include "sensor/productinformation.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <utility>

namespace velomira::ant {
class ContinuousScanningAntCentralDispatch;
}
namespace velomira::ble {
class BleContext;
class BleDeviceDiscovery;
}

namespace velomira::ridudegui {

// Back-end of the dialog that creates or edits a named sensor configuration:
// offers the ANT+ sensors the dispatch announces and the Bluetooth devices a
// short scan finds in five roles, derives the simulation mode from the
// choices and writes the group on save.
class AddSensorConfigDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(QString configurationName READ configurationName WRITE setConfigurationName NOTIFY configurationNameChanged)
    Q_PROPERTY(bool saveButtonEnabled READ saveButtonEnabled NOTIFY saveButtonEnabledChanged)
    Q_PROPERTY(QString saveBlockedReason READ saveBlockedReason NOTIFY saveButtonEnabledChanged)
    Q_PROPERTY(QString overwriteName READ overwriteName NOTIFY overwriteNameChanged)
    Q_PROPERTY(bool antUsbStickVisible READ antUsbStickVisible CONSTANT)
    Q_PROPERTY(QString antUsbStickStatusText READ antUsbStickStatusText NOTIFY antStickChanged)
    Q_PROPERTY(QStringList smartTrainerOptions READ smartTrainerOptions NOTIFY combosChanged)
    Q_PROPERTY(int smartTrainerIndex READ smartTrainerIndex WRITE setSmartTrainerIndex NOTIFY combosChanged)
    Q_PROPERTY(QString trainerSuggestionName READ trainerSuggestionName NOTIFY combosChanged)
    Q_PROPERTY(QStringList powerMeterOptions READ powerMeterOptions NOTIFY combosChanged)
    Q_PROPERTY(int powerMeterIndex READ powerMeterIndex WRITE setPowerMeterIndex NOTIFY combosChanged)
    Q_PROPERTY(QStringList cadenceOptions READ cadenceOptions NOTIFY combosChanged)
    Q_PROPERTY(int cadenceIndex READ cadenceIndex WRITE setCadenceIndex NOTIFY combosChanged)
    Q_PROPERTY(QStringList speedOptions READ speedOptions NOTIFY combosChanged)
    Q_PROPERTY(int speedIndex READ speedIndex WRITE setSpeedIndex NOTIFY combosChanged)
    Q_PROPERTY(QStringList heartRateOptions READ heartRateOptions NOTIFY combosChanged)
    Q_PROPERTY(int heartRateIndex READ heartRateIndex WRITE setHeartRateIndex NOTIFY combosChanged)
    Q_PROPERTY(bool fixedPowerVisible READ fixedPowerVisible CONSTANT)
    Q_PROPERTY(QString simulationMode READ simulationMode WRITE setSimulationMode NOTIFY simulationChanged)
    Q_PROPERTY(bool directPowerEnabled READ directPowerEnabled NOTIFY simulationChanged)
    Q_PROPERTY(bool virtualPowerEnabled READ virtualPowerEnabled NOTIFY simulationChanged)
    Q_PROPERTY(QString virtualPowerTooltip READ virtualPowerTooltip NOTIFY simulationChanged)
    Q_PROPERTY(int fixedPower READ fixedPower WRITE setFixedPower NOTIFY fixedPowerChanged)
    Q_PROPERTY(QStringList virtualPowerOptions READ virtualPowerOptions CONSTANT)
    Q_PROPERTY(int virtualPowerIndex READ virtualPowerIndex WRITE setVirtualPowerIndex NOTIFY virtualPowerIndexChanged)
    Q_PROPERTY(bool wheelOverride READ wheelOverride WRITE setWheelOverride NOTIFY wheelChanged)
    Q_PROPERTY(QStringList wheelCircumferenceOptions READ wheelCircumferenceOptions CONSTANT)
    Q_PROPERTY(int wheelCircumferenceIndex READ wheelCircumferenceIndex WRITE setWheelCircumferenceIndex NOTIFY wheelChanged)
    Q_PROPERTY(int customWheelSize READ customWheelSize WRITE setCustomWheelSize NOTIFY wheelChanged)
    Q_PROPERTY(bool wheelControlsVisible READ wheelControlsVisible NOTIFY simulationChanged)
    Q_PROPERTY(bool wheelOverrideEnabled READ wheelOverrideEnabled NOTIFY simulationChanged)

public:
    enum ComboIndex { SMART_TRAINER = 0, POWER_METER = 1, CADENCE = 2, SPEED = 3, HEART_RATE = 4 };

    struct SensorOption
    {
        velomira::config::SensorSource source = velomira::config::ANT;
        int deviceNumber = 0;
        QString bleAddress;
        QString bleName;
        velomira::config::BleTrainerProtocol bleTrainerProtocol = velomira::config::FTMS;
        QString label;
    };

    // Tyre text to circumference in millimetres, ordered by the text.
    static const QMap<QString, int>& WHEEL_CIRCUMFERENCES();

    // The Bluetooth context is the system's when none is given.
    AddSensorConfigDialogBackend(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                                 const velomira::config::FullUserProfile& profile, const QString& configurationName,
                                 QObject* parent = nullptr, velomira::ble::BleContext* bleContext = nullptr);
    ~AddSensorConfigDialogBackend() override;

    QString configurationName() const { return m_configurationName; }
    bool saveButtonEnabled() const;
    QString saveBlockedReason() const;
    QString overwriteName() const { return m_overwriteName; }
    bool antUsbStickVisible() const { return true; }
    QString antUsbStickStatusText() const;
    QStringList smartTrainerOptions() const { return optionsAsLabels(SMART_TRAINER); }
    int smartTrainerIndex() const { return m_index[SMART_TRAINER]; }
    QString trainerSuggestionName() const;
    QStringList powerMeterOptions() const { return optionsAsLabels(POWER_METER); }
    int powerMeterIndex() const { return m_index[POWER_METER]; }
    QStringList cadenceOptions() const { return optionsAsLabels(CADENCE); }
    int cadenceIndex() const { return m_index[CADENCE]; }
    QStringList speedOptions() const { return optionsAsLabels(SPEED); }
    int speedIndex() const { return m_index[SPEED]; }
    QStringList heartRateOptions() const { return optionsAsLabels(HEART_RATE); }
    int heartRateIndex() const { return m_index[HEART_RATE]; }
    bool fixedPowerVisible() const { return m_fixedPowerVisible; }
    QString simulationMode() const;
    bool directPowerEnabled() const;
    bool virtualPowerEnabled() const;
    QString virtualPowerTooltip() const;
    int fixedPower() const { return m_fixedPower; }
    QStringList virtualPowerOptions() const;
    int virtualPowerIndex() const { return m_virtualPowerIndex; }
    bool wheelOverride() const { return m_wheelOverride; }
    QStringList wheelCircumferenceOptions() const;
    int wheelCircumferenceIndex() const { return m_wheelCircumferenceIndex; }
    int customWheelSize() const { return m_customWheelSize; }
    bool wheelControlsVisible() const { return m_mode == velomira::config::VIRTUAL_POWER; }
    bool wheelOverrideEnabled() const { return m_mode == velomira::config::VIRTUAL_POWER; }

    const QList<SensorOption>& options(ComboIndex role) const { return m_options[role]; }

    Q_INVOKABLE void useSuggestedTrainer();
    // Asks first (overwriteName) when another configuration has the name.
    Q_INVOKABLE void saveConfiguration();
    Q_INVOKABLE void confirmOverwrite();
    Q_INVOKABLE void cancelOverwrite();
    Q_INVOKABLE void cancelDialog();

public slots:
    void setConfigurationName(const QString& name);
    void setSmartTrainerIndex(int index) { setSensorIndex(SMART_TRAINER, index); }
    void setPowerMeterIndex(int index) { setSensorIndex(POWER_METER, index); }
    void setCadenceIndex(int index) { setSensorIndex(CADENCE, index); }
    void setSpeedIndex(int index) { setSensorIndex(SPEED, index); }
    void setHeartRateIndex(int index);
    void setSimulationMode(const QString& mode);
    void setFixedPower(int watts);
    void setVirtualPowerIndex(int index);
    void setWheelOverride(bool on);
    void setWheelCircumferenceIndex(int index);
    void setCustomWheelSize(int millimetres);

    void onSensorFound(int deviceNumber, velomira::ant::AntSensorType type);
    void onProductInfo(const velomira::ant::ChannelId& channelId, const velomira::ant::ProductInformation& info);
    void onBleDeviceDiscovered(const QBluetoothDeviceInfo& info);

signals:
    void configurationNameChanged();
    void saveButtonEnabledChanged();
    void overwriteNameChanged();
    void antStickChanged();
    void combosChanged();
    void simulationChanged();
    void fixedPowerChanged();
    void virtualPowerIndexChanged();
    void wheelChanged();
    void shouldClose();
    void noAntStickWarningRequested();

private:
    using ProductKey = std::pair<int, velomira::ant::AntSensorType>;

    void setSensorIndex(ComboIndex role, int index);
    void setMode(velomira::config::SimulationSetting mode);
    void deriveMode();
    void checkNoStick();
    void routeDeviceByServices(const QBluetoothDeviceInfo& info, const QList<QBluetoothUuid>& services);
    void appendOption(ComboIndex role, const SensorOption& option);
    QStringList optionsAsLabels(ComboIndex role) const;
    int suggestedTrainerIndex() const;
    void loadEditModeConfiguration();
    void writeConfiguration();
    bool fixedModeBlocked() const;

    velomira::ant::ContinuousScanningAntCentralDispatch* m_dispatch;
    const velomira::config::FullUserProfile& m_profile;
    QString m_editedName;
    QString m_configurationName;
    std::array<QList<SensorOption>, 5> m_options;
    std::array<int, 5> m_index{};
    std::array<QString, 5> m_firstEntry;
    QMap<velomira::ant::AntSensorType, QSet<int>> m_seenAnt;
    // One device number can carry several ANT+ profiles of different makers
    // (a trainer and a separate power meter that share a number), so the
    // product information is kept per number and type.
    QMap<ProductKey, velomira::ant::ProductInformation> m_productInformation;
    QSet<QString> m_seenBle;
    velomira::config::SimulationSetting m_mode = velomira::config::FIXED_POWER;
    bool m_fixedPowerVisible = false;
    int m_fixedPower = 100;
    int m_virtualPowerIndex = 0;
    bool m_wheelOverride = false;
    int m_wheelCircumferenceIndex = 0;
    int m_customWheelSize = 2096;
    bool m_noStickWarned = false;
    velomira::ble::BleDeviceDiscovery* m_discovery = nullptr;

protected:
    // The name a save would replace, open to a subclass that shows the
    // question without a saved configuration (the screenshot catalogue's).
    QString m_overwriteName;
};

} // namespace velomira::ridudegui
