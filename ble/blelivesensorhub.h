#pragma once

#include "ble/blecontext.h"
#include "sensor/isensorhub.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace velomira::ble {

class BleCyclingPowerSensor;
class BleCyclingSpeedCadenceSensor;
class BleDeviceDiscovery;
class BleFitnessMachineSensor;
class BleHeartRateSensor;
class BleSensorBase;
class BleTacxFecSensor;

// The Bluetooth side of the live readings: one link per Bluetooth sensor of
// the selected configuration group, connected one after the other, their
// readings re-emitted as decoded, as the sensor hub signals with device
// number 0 (which values are plausible is the sensor fusion's to judge). It
// looks for lost sensors with rescue scans and counts, per sensor, the
// sessions in which it did not connect while others did.
// The hub owns its links, timers and rescue scanner; callers that keep a
// trainer link hold it in a QPointer, as a reload deletes it.
class BleLiveSensorHub : public velomira::sensor::ISensorHub
{
    Q_OBJECT
public:
    static constexpr int CONNECT_STEP_CAP_MS = 13000;
    static constexpr int FIRST_RESCUE_CHECK_MS = 30000;
    static constexpr int RESCUE_RECHECK_WHILE_CONNECTING_MS = 5000;
    static constexpr int RESCUE_SCAN_TIMEOUT_MS = 12000;
    static constexpr int RESCUE_INTERVAL_MS = 30000;
    static constexpr int SLOW_RESCUE_INTERVAL_MS = 120000;
    static constexpr int FAST_RESCUE_ATTEMPTS = 10;

    explicit BleLiveSensorHub(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleLiveSensorHub() override;

    void reloadConfiguration();

    BleFitnessMachineSensor* fitnessMachineTrainer() const { return m_fitnessMachine; }
    BleTacxFecSensor* tacxFecTrainer() const { return m_tacxFec; }

    QString powerDeviceTrainerName() const;
    QStringList notRespondingSensorNames() const;
    static QString displayNameOf(const BleSensorBase* link);

signals:
    void sensorNotResponding(QString sensorName);
    void powerDeviceIsTrainer(QString deviceName);

private:
    struct ConnectionRecord
    {
        QString label;
        QString address;
        std::function<bool()> isConnected;
        std::function<bool(const QBluetoothDeviceInfo&)> adoptDevice;
        std::function<bool()> isNotResponding;
    };

    void teardownConnections();
    void buildConnectionsFromConfig();
    void startConnectStep(int index);
    void onConnectStepSettled(int index);
    void onConnectStepTimeout();
    bool connectSequenceRunning() const;
    template <typename Link>
    std::function<void(int)> connectStep(Link* link, const QString& name, const QString& address,
                                         const QBluetoothDeviceInfo& info);

    void watchNotResponding(BleSensorBase* link, const QString& fallbackName);
    bool anySensorConnecting() const;
    bool isMissing(const ConnectionRecord& record) const;
    void maybeStartRescueScan();
    void onRescueDeviceDiscovered(const QBluetoothDeviceInfo& info);
    void onRescueScanFinished();
    void onRescueScanError(const QString& message);
    void recordSessionSensorHealth();
    void warnAboutStaleSensors();

    BleContext& m_context;
    QList<ConnectionRecord> m_connections;
    QList<std::function<void(int)>> m_connectSteps;
    int m_currentConnectStep = -1;
    BleTimer* m_connectStepTimer;
    BleTimer* m_rescueTimer;
    BleDeviceDiscovery* m_rescueScanner = nullptr;
    bool m_rescueScanActive = false;
    int m_rescueAttempts = 0;
    BleHeartRateSensor* m_heartRate = nullptr;
    BleCyclingPowerSensor* m_power = nullptr;
    BleCyclingSpeedCadenceSensor* m_speedCadence = nullptr;
    BleFitnessMachineSensor* m_fitnessMachine = nullptr;
    BleTacxFecSensor* m_tacxFec = nullptr;
    bool m_heartRateConfigured = false;
    bool m_powerFromTrainer = false;
    bool m_noAdapterReported = false;
};

} // namespace velomira::ble
