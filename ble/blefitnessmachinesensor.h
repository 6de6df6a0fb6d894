#pragma once

#include "ble/blecontext.h"
#include "ble/gattdecoders.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>

namespace velomira::ble {

// The link to a smart trainer that speaks the Fitness Machine Service: Indoor
// Bike Data in, ERG and SIM commands out through the Control Point. One
// control-point procedure is outstanding at a time; later commands wait, and a
// newer resistance command replaces a waiting one. A procedure the trainer
// does not answer within CONTROL_POINT_TIMEOUT_MS is given up without counting
// as a refusal. The link owns its controller and service objects.
class BleFitnessMachineSensor : public QObject
{
    Q_OBJECT
public:
    static constexpr int CONNECT_WATCHDOG_MS = 12000;
    static constexpr int CONTROL_POINT_TIMEOUT_MS = 3000;

    explicit BleFitnessMachineSensor(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleFitnessMachineSensor() override;

    void connectToDevice(const QBluetoothDeviceInfo& device);
    bool adoptDiscoveredDevice(const QBluetoothDeviceInfo& device);
    void disconnectFromDevice();
    bool isConnected() const;
    bool isConnecting() const;
    const QBluetoothDeviceInfo& deviceInfo() const { return m_device; }

    void requestControl();
    void setTargetPower(int watts);
    void setSimulationParameters(double gradePercent);
    void stopOrPause();

    bool isInControl() const { return m_inControl; }

signals:
    void connected();
    void disconnected();
    void error(QString message);
    void controlGranted();
    void controlDenied(QString reason);
    void controlProblemChanged(bool problem);
    void instantaneousPowerUpdated(int watts);
    void cadenceRpmUpdated(int rpm);
    void speedKmhUpdated(double kmh);
    void heartRateBpmUpdated(int bpm);
    void totalDistanceMetresUpdated(uint metres);
    void elapsedTimeUpdated(int seconds);

private:
    void openController();
    void internalTeardown();
    void scheduleReconnect();
    void onConnectWatchdog();
    void onServiceDiscovered(const QBluetoothUuid& uuid);
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onServiceError(QLowEnergyService::ServiceError error);
    void enableNotificationsOrIndications(const GattCharacteristicInfo& characteristic, bool indicate);
    void parseIndoorBikeData(const QByteArray& payload);
    void parseControlPointResponse(const QByteArray& payload);
    void noteControlResult(bool ok, const char* what);
    void writeControlPoint(const QByteArray& command);
    void sendNextControlPointCommand();
    void finishControlPointProcedure();
    void forgetControlPointProcedures();
    void onControlPointTimeout();

    BleContext& m_context;
    GattController* m_controller = nullptr;
    GattService* m_service = nullptr;
    bool m_inControl = false;
    int m_refusedCount = 0;
    BleStopwatch m_refusalTimer;
    bool m_controlProblemReported = false;
    QBluetoothDeviceInfo m_device;
    bool m_reconnectEnabled = false;
    bool m_controlWanted = false;
    int m_attemptCount = 0;
    BleStopwatch m_linkTimer;
    BleTimer* m_connectWatchdog;
    BleTimer* m_reconnectTimer;
    bool m_setUpFailed = false;

    // The procedure written and not yet answered (empty when none), and the
    // commands waiting for it, oldest first.
    QByteArray m_outstandingCommand;
    QList<QByteArray> m_waitingCommands;
    BleTimer* m_controlPointTimer;
};

} // namespace velomira::ble
