#pragma once

#include "ble/blecontext.h"
#include "ble/gattdecoders.h"
#include "model/ridephysics.h"

#include <QBluetoothDeviceInfo>
#include <QObject>

namespace velomira::ble {

// The link to a trainer controlled with FE-C pages over Bluetooth: the pages
// travel in ANT serial frames over a vendor service, the current control page
// goes out at once and again every second, and power and cadence come from
// the trainer's Cycling Power service. The link owns its controller and
// service objects.
class BleTacxFecSensor : public QObject
{
    Q_OBJECT
public:
    static constexpr int CONNECT_WATCHDOG_MS = 12000;
    static constexpr int RESEND_MS = 1000;
    static constexpr int COASTING_MS = 3000;

    explicit BleTacxFecSensor(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleTacxFecSensor() override;

    void connectToDevice(const QBluetoothDeviceInfo& device);
    bool adoptDiscoveredDevice(const QBluetoothDeviceInfo& device);
    void disconnectFromDevice();
    bool isConnected() const;
    bool isConnecting() const;
    const QBluetoothDeviceInfo& deviceInfo() const { return m_device; }

    void requestControl();
    void setTargetPower(int watts);
    void setSimulationParameters(double gradePercent);
    void setWeight(double riderKg, double bikeKg);
    void setRoadSurface(velomira::model::RoadSurface surface);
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
    void sendCurrentControl();
    void sendUserConfiguration();
    void writeControlPage(const QByteArray& page);
    void enableNotifications(GattService* service, const GattCharacteristicInfo& characteristic);
    void parseCyclingPowerMeasurement(const QByteArray& payload);
    void resetCrankDecoder();
    void openController();
    void internalTeardown();
    void scheduleReconnect();
    void onConnectWatchdog();
    void onServiceDiscovered(const QBluetoothUuid& uuid);
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onPowerServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onControlCharacteristicWritten(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onControlServiceError(QLowEnergyService::ServiceError error);

    BleContext& m_context;
    GattController* m_controller = nullptr;
    GattService* m_controlService = nullptr;
    GattService* m_powerService = nullptr;
    QBluetoothUuid m_writeCharacteristic;
    bool m_inControl = false;
    int m_refusedCount = 0;
    BleStopwatch m_refusalTimer;
    bool m_controlProblemReported = false;
    bool m_crankSampleValid = false;
    decode::RevolutionSample m_previousCrank;
    BleStopwatch m_coastingTimer;
    bool m_coastingReported = false;
    QBluetoothDeviceInfo m_device;
    bool m_reconnectEnabled = false;
    bool m_controlWanted = false;
    int m_attemptCount = 0;
    BleStopwatch m_linkTimer;
    BleTimer* m_connectWatchdog;
    BleTimer* m_reconnectTimer;
    BleTimer* m_resendTimer;
    int m_controlMode = 0;
    double m_gradePercent = 0.0;
    double m_targetWatts = 0.0;
    double m_riderWeightKg = 0.0;
    double m_bikeWeightKg = 8.0;
    bool m_setUpFailed = false;
};

} // namespace velomira::ble
