#pragma once

#include "ble/blecontext.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QObject>
#include <QPointer>

namespace velomira::ble {

// One Bluetooth LE link to one sensor: connects as a GATT central, opens one
// service, enables notifications on its measurement characteristic and hands
// each notification to the subclass's decoder. It reconnects by itself with a
// growing delay and reports when the sensor no longer responds.
// The link owns its controller and service objects.
class BleSensorBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int CONNECT_WATCHDOG_MS = 12000;

    BleSensorBase(const QBluetoothUuid& service, const QBluetoothUuid& measurement, QObject* parent,
                  BleContext* context = nullptr);
    ~BleSensorBase() override;

    void connectToDevice(const QBluetoothDeviceInfo& device);
    bool adoptDiscoveredDevice(const QBluetoothDeviceInfo& device);
    void disconnectFromDevice();

    bool isConnected() const;
    bool isConnecting() const;

    const QBluetoothDeviceInfo& deviceInfo() const { return m_device; }
    bool isNotResponding() const { return m_notRespondingReported; }
    bool offersTrainerControl() const { return m_trainerControlSeen; }

signals:
    void connected();
    void disconnected();
    void error(QString message);
    void notResponding();
    void trainerControlServiceSeen();

protected:
    virtual void onPayload(const QByteArray& payload) = 0;
    virtual QString kindName() const = 0;
    // Called at the start of every connection attempt.
    virtual void resetDecoder() {}

    BleContext& context() const { return m_context; }

private:
    void openController();
    void internalTeardown();
    void scheduleReconnect();
    void onConnectWatchdog();
    void onServiceDiscovered(const QBluetoothUuid& uuid);
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void openingFailed(const QString& message);
    QString prefix() const;

    BleContext& m_context;
    QBluetoothUuid m_serviceUuid;
    QBluetoothUuid m_measurementUuid;
    GattController* m_controller = nullptr;
    GattService* m_service = nullptr;
    QBluetoothDeviceInfo m_device;
    bool m_reconnectEnabled = false;
    int m_attemptCount = 0;
    BleStopwatch m_linkTimer;
    BleTimer* m_connectWatchdog;
    BleTimer* m_reconnectTimer;
    bool m_everConnected = false;
    bool m_notRespondingReported = false;
    bool m_trainerControlSeen = false;
    // The connected device lacks what the link needs; nothing will change
    // until the link is lost or restarted, so it no longer counts as connecting.
    bool m_setUpFailed = false;
};

} // namespace velomira::ble
