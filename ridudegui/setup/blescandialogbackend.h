#pragma once

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velomira::ble {
class BleContext;
class BleDeviceDiscovery;
class BleHeartRateSensor;
class BleCyclingPowerSensor;
class BleCyclingSpeedCadenceSensor;
class BleFitnessMachineSensor;
}

namespace velomira::ridudegui {

// Back-end of the Bluetooth test bench: scans for one kind of device, connects
// one device for a test, shows its live values and sends a fitness machine
// test commands. Nothing of the test is saved.
class BleScanDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(QVariantList modeOptions READ modeOptions CONSTANT)
    Q_PROPERTY(int currentMode READ currentMode WRITE setMode NOTIFY currentModeChanged)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // Without a Bluetooth adapter there is nothing to scan with or to save.
    Q_PROPERTY(bool hasAdapter READ hasAdapter CONSTANT)
    Q_PROPERTY(bool scanButtonEnabled READ scanButtonEnabled NOTIFY uiStateChanged)
    Q_PROPERTY(bool connectButtonEnabled READ connectButtonEnabled NOTIFY uiStateChanged)
    Q_PROPERTY(bool disconnectButtonEnabled READ disconnectButtonEnabled NOTIFY uiStateChanged)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(int currentDeviceIndex READ currentDeviceIndex WRITE setCurrentDeviceIndex NOTIFY currentDeviceIndexChanged)
    Q_PROPERTY(QString bpmValue READ bpmValue NOTIFY metricsChanged)
    Q_PROPERTY(QString powerValue READ powerValue NOTIFY metricsChanged)
    Q_PROPERTY(QString cadenceValue READ cadenceValue NOTIFY metricsChanged)
    Q_PROPERTY(QString speedValue READ speedValue NOTIFY metricsChanged)
    Q_PROPERTY(QString wheelRpmValue READ wheelRpmValue NOTIFY metricsChanged)
    Q_PROPERTY(QString distanceValue READ distanceValue NOTIFY metricsChanged)
    Q_PROPERTY(QString elapsedValue READ elapsedValue NOTIFY metricsChanged)
    // The captions of the speed and distance tiles, in the rider's units as their values are.
    Q_PROPERTY(QString speedCaption READ speedCaption CONSTANT)
    Q_PROPERTY(QString distanceCaption READ distanceCaption CONSTANT)
    Q_PROPERTY(bool ftmsControlVisible READ ftmsControlVisible NOTIFY ftmsStateChanged)
    Q_PROPERTY(bool ftmsControlEnabled READ ftmsControlEnabled NOTIFY ftmsStateChanged)

public:
    enum Mode { FitnessSensors = 0, HeartRate = 1, Power = 2, SpeedCadence = 3, FitnessMachine = 4 };
    Q_ENUM(Mode)

    // The Bluetooth context is the system's when none is given.
    explicit BleScanDialogBackend(QObject* parent = nullptr, velomira::ble::BleContext* context = nullptr);
    ~BleScanDialogBackend() override;

    QVariantList modeOptions() const;
    int currentMode() const { return m_mode; }
    bool showAll() const { return m_showAll; }
    QString statusText() const { return m_status; }
    bool hasAdapter() const { return m_hasAdapter; }
    bool scanButtonEnabled() const { return m_hasAdapter && m_scanEnabled; }
    bool connectButtonEnabled() const { return m_connectEnabled; }
    bool disconnectButtonEnabled() const { return m_disconnectEnabled; }
    QVariantList devices() const;
    int currentDeviceIndex() const { return m_currentIndex; }
    QString bpmValue() const { return m_values[0]; }
    QString powerValue() const { return m_values[1]; }
    QString cadenceValue() const { return m_values[2]; }
    QString speedValue() const { return m_values[3]; }
    QString wheelRpmValue() const { return m_values[4]; }
    QString distanceValue() const { return m_values[5]; }
    QString elapsedValue() const { return m_values[6]; }
    QString speedCaption() const;
    QString distanceCaption() const;
    bool ftmsControlVisible() const { return m_panelVisible; }
    bool ftmsControlEnabled() const { return m_panelEnabled; }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void connectToCurrent();
    Q_INVOKABLE void disconnectFromCurrent();
    Q_INVOKABLE void saveToConfiguration();
    Q_INVOKABLE void cancelDialog();
    Q_INVOKABLE void requestControl();
    Q_INVOKABLE void setTargetPower(int watts);
    Q_INVOKABLE void setGrade(double percent);
    Q_INVOKABLE void stopTrainer();

    static int detectModeForDevice(const QBluetoothDeviceInfo& info);
    // The status while the computer has no Bluetooth adapter.
    static QString noAdapterText();

public slots:
    void setMode(int modeIndex);
    void setShowAll(bool show);
    void setCurrentDeviceIndex(int index);

signals:
    void currentModeChanged();
    void showAllChanged();
    void statusTextChanged();
    void uiStateChanged();
    void devicesChanged();
    void currentDeviceIndexChanged();
    void metricsChanged();
    void ftmsStateChanged();
    void shouldClose();
    void saveToConfigurationRequested();

protected:
    enum Value { BPM, POWER, CADENCE, SPEED, WHEEL, DISTANCE, ELAPSED };

private:
    void applyServiceFilter();
    void createSensorForExplicitMode(int mode);
    void destroyActiveSensor();
    void setConnected(bool connected);
    void setStatus(const QString& text);
    void setValue(Value which, const QString& text);
    bool deviceIsInActiveProfile(const QBluetoothDeviceInfo& device) const;
    void onDeviceDiscovered(const QBluetoothDeviceInfo& info);
    template <typename Client>
    void wireLink(Client* client, const QString& connectedText);

    velomira::ble::BleContext* m_context;
    velomira::ble::BleDeviceDiscovery* m_discovery;
    velomira::ble::BleHeartRateSensor* m_heartRate = nullptr;
    velomira::ble::BleCyclingPowerSensor* m_power = nullptr;
    velomira::ble::BleCyclingSpeedCadenceSensor* m_speedCadence = nullptr;
    velomira::ble::BleFitnessMachineSensor* m_fitnessMachine = nullptr;
    int m_mode = 0;
    bool m_showAll = false;
    bool m_controlGranted = false;
    QHash<QString, int> m_listed;
    QByteArray m_savedLoggingRules;

protected:
    // What the dialog shows, open to a subclass that shows a state of its own
    // (the screenshot catalogue's).
    QString m_status;
    bool m_hasAdapter = true;
    bool m_scanEnabled = true;
    bool m_connectEnabled = false;
    bool m_disconnectEnabled = false;
    bool m_panelVisible = false;
    bool m_panelEnabled = false;
    QList<QBluetoothDeviceInfo> m_devices;
    int m_currentIndex = -1;
    QString m_values[7];
};

} // namespace velomira::ridudegui
