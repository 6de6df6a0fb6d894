#pragma once

#include "ble/blecontext.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QObject>

namespace velomira::ble {

// What every Bluetooth LE link to one device shares: it connects as a GATT
// central, discovers the services, reconnects by itself with a growing delay
// and gives up a connect that hangs. Subclasses open their services and decode
// what arrives. The link owns its controller; subclasses own their services.
class BleLinkBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int CONNECT_WATCHDOG_MS = 12000;

    ~BleLinkBase() override;

    void connectToDevice(const QBluetoothDeviceInfo& device);
    bool adoptDiscoveredDevice(const QBluetoothDeviceInfo& device);
    void disconnectFromDevice();

    bool isConnected() const;
    bool isConnecting() const;

    const QBluetoothDeviceInfo& deviceInfo() const { return m_device; }

signals:
    void connected();
    void disconnected();
    void error(QString message);

protected:
    BleLinkBase(const QBluetoothUuid& primaryService, QObject* parent, BleContext* context);

    BleContext& context() const { return m_context; }
    GattController* controller() const { return m_controller; }
    QString prefix() const;
    // The device lacks what the link needs; nothing will change until the link
    // is lost or restarted, so it no longer counts as connecting.
    void markSetUpFailed() { m_setUpFailed = true; }
    void openingFailed(const QString& message);
    // Cuts a service object off from this link, deletes it later and clears the pointer.
    void releaseService(GattService*& service);

    virtual QString kindName() const = 0;
    // The service whose discovery makes the link usable; null until opened.
    virtual GattService* primaryService() const = 0;
    virtual void onServiceDiscovered(const QBluetoothUuid& uuid) = 0;
    virtual QString missingServiceMessage() const = 0;
    // Deletes the subclass's service objects; the controller goes after them.
    virtual void releaseServices() = 0;
    // Called by connectToDevice() before the first attempt.
    virtual void linkRequested() {}
    // Called at the start of every connection attempt.
    virtual void linkStarting() {}
    // Called when the link drops or is closed on purpose.
    virtual void linkLost() {}
    virtual bool adoptionAllowed() const { return true; }
    // The delay before reconnect attempt `attempt` (counted from 0).
    virtual int reconnectDelayMs(int attempt);

private:
    void openController();
    void internalTeardown();
    void dropLink();
    void scheduleReconnect();
    void onConnectWatchdog();

    BleContext& m_context;
    QBluetoothUuid m_primaryServiceUuid;
    GattController* m_controller = nullptr;
    QBluetoothDeviceInfo m_device;
    bool m_reconnectEnabled = false;
    int m_attemptCount = 0;
    BleStopwatch m_linkTimer;
    BleTimer* m_connectWatchdog;
    BleTimer* m_reconnectTimer;
    bool m_setUpFailed = false;
};

} // namespace velomira::ble
