#pragma once

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothHostInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>

// The GATT seam: the few operations of Qt Bluetooth that the links and the
// discovery use, behind interfaces, so the same code runs against the
// system's Bluetooth stack and against the scripted fake peripheral of the
// tests. The enumerations and value types are Qt's own.
namespace velomira::ble {

// What a link needs to know of one characteristic.
struct GattCharacteristicInfo
{
    QBluetoothUuid uuid;
    QLowEnergyCharacteristic::PropertyTypes properties;
    QList<QBluetoothUuid> descriptors;

    bool isValid() const { return !uuid.isNull(); }
    bool hasDescriptor(const QBluetoothUuid& descriptor) const { return descriptors.contains(descriptor); }
};

// One remote service of a connected device. Its owner deletes it.
class GattService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QBluetoothUuid serviceUuid() const = 0;
    virtual QLowEnergyService::ServiceState state() const = 0;
    virtual QList<GattCharacteristicInfo> characteristics() const = 0;
    // An invalid record when the service has no such characteristic.
    GattCharacteristicInfo characteristic(const QBluetoothUuid& uuid) const;

    virtual void discoverDetails() = 0;
    virtual void writeCharacteristic(const QBluetoothUuid& characteristic, const QByteArray& value,
                                     QLowEnergyService::WriteMode mode) = 0;
    virtual void writeDescriptor(const QBluetoothUuid& characteristic, const QBluetoothUuid& descriptor,
                                 const QByteArray& value) = 0;

signals:
    void stateChanged(QLowEnergyService::ServiceState state);
    void characteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void characteristicWritten(const QBluetoothUuid& characteristic, const QByteArray& value);
    void descriptorWritten(const QBluetoothUuid& descriptor, const QByteArray& value);
    void errorOccurred(QLowEnergyService::ServiceError error);
};

// The central-role connection to one device. Its owner deletes it.
class GattController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QLowEnergyController::ControllerState state() const = 0;
    virtual QString errorString() const = 0;
    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    // Null when the service cannot be opened; the parent owns the object.
    virtual GattService* createServiceObject(const QBluetoothUuid& service, QObject* parent) = 0;

signals:
    void stateChanged(QLowEnergyController::ControllerState state);
    void connected();
    void disconnected();
    void serviceDiscovered(const QBluetoothUuid& service);
    void discoveryFinished();
    void errorOccurred(QLowEnergyController::Error error);
};

// A Low Energy scan of the surroundings. Its owner deletes it.
class GattScanner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setLowEnergyDiscoveryTimeout(int milliseconds) = 0;
    virtual int lowEnergyDiscoveryTimeout() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual QString errorString() const = 0;

signals:
    void deviceDiscovered(const QBluetoothDeviceInfo& info);
    void finished();
    void canceled();
    void errorOccurred(QBluetoothDeviceDiscoveryAgent::Error error);
};

// Makes the controllers and scanners of one Bluetooth stack.
class GattBackend
{
public:
    virtual ~GattBackend() = default;

    virtual QList<QBluetoothHostInfo> localAdapters() const = 0;
    virtual GattController* createCentral(const QBluetoothDeviceInfo& device, QObject* parent) = 0;
    virtual GattScanner* createScanner(QObject* parent) = 0;
};

} // namespace velomira::ble
