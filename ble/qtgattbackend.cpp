/*
 * Implements the GATT seam on Qt Bluetooth. The backend makes controllers and scanners, and a
 * controller makes services; each wrapper owns its Qt object, hands calls to it and relays its
 * signals as the seam's own. Qt's characteristic and descriptor handles stay inside, so users of
 * the seam deal in UUIDs. BleContext::system joins the backend to the system clock and the
 * permission gate.
 */
#include "ble/qtgattbackend.h"

#include "ble/blecontext.h"

#include <QBluetoothLocalDevice>
#include <QLowEnergyDescriptor>

namespace velomira::ble {

namespace {

class QtGattService : public GattService
{
public:
    QtGattService(QLowEnergyService* service, QObject* parent) : GattService(parent), m_service(service)
    {
        // The Qt service was created without a parent, so the wrapper adopts it and the two are
        // deleted together.
        m_service->setParent(this);
        connect(m_service, &QLowEnergyService::stateChanged, this, &GattService::stateChanged);
        // Qt passes a characteristic object where the seam passes a UUID, so this signal and the
        // two after it go through a lambda. stateChanged and errorOccurred carry the same
        // arguments on both sides and are joined directly.
        connect(m_service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                    emit characteristicChanged(c.uuid(), value);
                });
        connect(m_service, &QLowEnergyService::characteristicWritten, this,
                [this](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                    emit characteristicWritten(c.uuid(), value);
                });
        connect(m_service, &QLowEnergyService::descriptorWritten, this,
                [this](const QLowEnergyDescriptor& d, const QByteArray& value) {
                    emit descriptorWritten(d.uuid(), value);
                });
        connect(m_service, &QLowEnergyService::errorOccurred, this, &GattService::errorOccurred);
    }

    QBluetoothUuid serviceUuid() const override { return m_service->serviceUuid(); }
    QLowEnergyService::ServiceState state() const override { return m_service->state(); }

    // Builds new records on each call, with Qt's handles reduced to UUIDs. Qt's list is empty
    // until discoverDetails has been called, and so is this one.
    QList<GattCharacteristicInfo> characteristics() const override
    {
        QList<GattCharacteristicInfo> result;
        const auto all = m_service->characteristics();
        for (const auto& c : all) {
            GattCharacteristicInfo info {c.uuid(), c.properties(), {}};
            const auto descriptors = c.descriptors();
            for (const auto& d : descriptors)
                info.descriptors << d.uuid();
            result << info;
        }
        return result;
    }

    // Full discovery reads the characteristic values and descriptors as well, not only the list of
    // characteristics.
    void discoverDetails() override { m_service->discoverDetails(QLowEnergyService::FullDiscovery); }

    void writeCharacteristic(const QBluetoothUuid& characteristic, const QByteArray& value,
                             QLowEnergyService::WriteMode mode) override
    {
        // A UUID the service lacks yields an invalid handle; the write is then dropped, and
        // neither a written nor an error signal follows from it.
        const auto c = m_service->characteristic(characteristic);
        if (c.isValid())
            m_service->writeCharacteristic(c, value, mode);
    }

    void writeDescriptor(const QBluetoothUuid& characteristic, const QBluetoothUuid& descriptor,
                         const QByteArray& value) override
    {
        // An invalid characteristic returns an invalid descriptor, so one test covers both
        // lookups.
        const auto d = m_service->characteristic(characteristic).descriptor(descriptor);
        if (d.isValid())
            m_service->writeDescriptor(d, value);
    }

private:
    QLowEnergyService* m_service;
};

class QtGattController : public GattController
{
public:
    // The base is built before m_controller, so this can already serve as the parent of the Qt
    // controller, which is deleted with the wrapper.
    QtGattController(const QBluetoothDeviceInfo& device, QObject* parent)
        : GattController(parent), m_controller(QLowEnergyController::createCentral(device, this))
    {
        connect(m_controller, &QLowEnergyController::stateChanged, this, &GattController::stateChanged);
        connect(m_controller, &QLowEnergyController::connected, this, &GattController::connected);
        connect(m_controller, &QLowEnergyController::disconnected, this, &GattController::disconnected);
        connect(m_controller, &QLowEnergyController::serviceDiscovered, this, &GattController::serviceDiscovered);
        connect(m_controller, &QLowEnergyController::discoveryFinished, this, &GattController::discoveryFinished);
        connect(m_controller, &QLowEnergyController::errorOccurred, this, &GattController::errorOccurred);
    }

    QLowEnergyController::ControllerState state() const override { return m_controller->state(); }
    QString errorString() const override { return m_controller->errorString(); }
    void connectToDevice() override { m_controller->connectToDevice(); }
    void disconnectFromDevice() override { m_controller->disconnectFromDevice(); }
    void discoverServices() override { m_controller->discoverServices(); }

    GattService* createServiceObject(const QBluetoothUuid& service, QObject* parent) override
    {
        // Qt returns null for a service it cannot open. That null is passed on, since the
        // QtGattService constructor uses its service at once.
        auto* raw = m_controller->createServiceObject(service);
        return raw ? new QtGattService(raw, parent) : nullptr;
    }

private:
    QLowEnergyController* m_controller;
};

class QtGattScanner : public GattScanner
{
public:
    explicit QtGattScanner(QObject* parent) : GattScanner(parent), m_agent(new QBluetoothDeviceDiscoveryAgent(this))
    {
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &GattScanner::deviceDiscovered);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &GattScanner::finished);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &GattScanner::canceled);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &GattScanner::errorOccurred);
    }

    void setLowEnergyDiscoveryTimeout(int milliseconds) override
    {
        m_agent->setLowEnergyDiscoveryTimeout(milliseconds);
    }
    int lowEnergyDiscoveryTimeout() const override { return m_agent->lowEnergyDiscoveryTimeout(); }
    // Without the method argument Qt would also look for classic devices where the platform
    // supports it.
    void start() override { m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod); }
    void stop() override { m_agent->stop(); }
    bool isActive() const override { return m_agent->isActive(); }
    QString errorString() const override { return m_agent->errorString(); }

private:
    QBluetoothDeviceDiscoveryAgent* m_agent;
};

} // namespace

QList<QBluetoothHostInfo> QtGattBackend::localAdapters() const
{
    return QBluetoothLocalDevice::allDevices();
}

GattController* QtGattBackend::createCentral(const QBluetoothDeviceInfo& device, QObject* parent)
{
    return new QtGattController(device, parent);
}

GattScanner* QtGattBackend::createScanner(QObject* parent)
{
    return new QtGattScanner(parent);
}

BleContext& BleContext::system()
{
    // These are built on the first call, in this order, and destroyed in reverse, so the backend
    // and the gate outlive the context they were handed to. Every caller gets the same context.
    static QtGattBackend backend;
    static LinuxBluetoothPermissionGate gate;
    static BleContext context(backend, BleClock::system(), gate);
    return context;
}

} // namespace velomira::ble
