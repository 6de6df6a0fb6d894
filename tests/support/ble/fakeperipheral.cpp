/*
 * Simulates a Bluetooth LE stack in memory, so links can connect, discover, subscribe and write
 * without hardware. The backend resolves a device to a peripheral and hands out controllers and
 * scanners; controllers open service objects. These read the peripheral's public switches, record
 * what the host did and send values back. Many replies are queued, so the event loop has to run,
 * for instance through settle(), before they show. Controllers and services hold the peripheral by
 * QPointer, because either side can be destroyed first.
 */
#include "tests/support/ble/fakeperipheral.h"

#include "ble/gattdecoders.h"
#include "ble/gattuuids.h"

#include <QMetaObject>
#include <QUuid>

namespace velomira::ble::test {

namespace {

// Queues the call so that a result arrives after the requesting method has returned. Qt discards
// it if the context is destroyed first, which is why the lambdas can capture this.
template <typename F>
void later(QObject* context, F&& f)
{
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

// One opened service of a peripheral. It lists no characteristics and passes on no values until
// discoverDetails() has run its queued second step.
class FakeService : public GattService
{
public:
    FakeService(FakePeripheral* peripheral, const QBluetoothUuid& uuid, QObject* parent)
        : GattService(parent), m_peripheral(peripheral), m_uuid(uuid)
    {
    }

    QBluetoothUuid serviceUuid() const override { return m_uuid; }
    QLowEnergyService::ServiceState state() const override { return m_state; }

    QList<GattCharacteristicInfo> characteristics() const override
    {
        QList<GattCharacteristicInfo> result;
        if (m_state != QLowEnergyService::RemoteServiceDiscovered || !m_peripheral)
            return result;
        for (const auto& c : m_peripheral->characteristics(m_uuid)) {
            GattCharacteristicInfo info {c.uuid, c.properties, {}};
            if (c.hasCccd)
                info.descriptors << gatt::CCCD;
            result << info;
        }
        return result;
    }

    void discoverDetails() override
    {
        // The first state change is emitted inside this call and the second from the queue, so a
        // listener must be connected before calling to see both.
        setState(QLowEnergyService::RemoteServiceDiscovering);
        later(this, [this] { setState(QLowEnergyService::RemoteServiceDiscovered); });
    }

    void writeCharacteristic(const QBluetoothUuid& characteristic, const QByteArray& value,
                             QLowEnergyService::WriteMode mode) override
    {
        if (!m_peripheral)
            return;
        // Recorded before the refusal check, so tests also find refused writes in the list.
        m_peripheral->writes << FakeWrite {m_uuid, characteristic, value, mode};
        if (m_peripheral->refuseWrites) {
            later(this, [this] { emit errorOccurred(QLowEnergyService::CharacteristicWriteError); });
            return;
        }
        // Only a write with response is confirmed. The confirmation is queued ahead of the control
        // point answer below, so the host sees its write acknowledged before the procedure's
        // result.
        if (mode == QLowEnergyService::WriteWithResponse)
            later(this, [this, characteristic, value] { emit characteristicWritten(characteristic, value); });
        if (m_uuid == gatt::FITNESS_MACHINE_SERVICE && characteristic == gatt::FITNESS_MACHINE_CONTROL_POINT)
            m_peripheral->answerControlPoint(this, value);
    }

    void writeDescriptor(const QBluetoothUuid& characteristic, const QBluetoothUuid& descriptor,
                         const QByteArray& value) override
    {
        if (!m_peripheral)
            return;
        m_peripheral->descriptorWrites << FakeWrite {m_uuid, characteristic, value, QLowEnergyService::WriteWithResponse};
        // The new value counts at once, before descriptorWritten arrives. Writing 0000 ends the
        // subscription, since notificationsEnabled() accepts only 0100 and 0200.
        m_peripheral->m_cccd[characteristic] = value;
        later(this, [this, descriptor, value] { emit descriptorWritten(descriptor, value); });
    }

    // Values that arrive before the details are discovered are dropped, not kept for later.
    void deliver(const QBluetoothUuid& characteristic, const QByteArray& value)
    {
        if (m_state == QLowEnergyService::RemoteServiceDiscovered)
            emit characteristicChanged(characteristic, value);
    }

private:
    void setState(QLowEnergyService::ServiceState state)
    {
        if (m_state == state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    QPointer<FakePeripheral> m_peripheral;
    QBluetoothUuid m_uuid;
    QLowEnergyService::ServiceState m_state = QLowEnergyService::RemoteService;
};

// The host's side of one connection. The peripheral is null when the backend did not recognise the
// device; such a controller can start connecting but gets no further.
class FakeController : public GattController
{
public:
    FakeController(FakePeripheral* peripheral, bool adapterPresent, QObject* parent)
        : GattController(parent), m_peripheral(peripheral), m_adapterPresent(adapterPresent)
    {
        // Registering here is what lets dropLink() and loseAdapter() reach this controller.
        if (m_peripheral)
            m_peripheral->m_controllers << this;
    }

    QLowEnergyController::ControllerState state() const override { return m_state; }
    QString errorString() const override { return m_errorString; }

    void connectToDevice() override
    {
        // Without an adapter the state stays unconnected, the attempt is not counted and the
        // queued error is the only reply.
        if (!m_adapterPresent) {
            m_errorString = QStringLiteral("Cannot find local Bluetooth adapter");
            later(this, [this] { emit errorOccurred(QLowEnergyController::InvalidBluetoothAdapterError); });
            return;
        }
        setState(QLowEnergyController::ConnectingState);
        if (!m_peripheral)
            return;
        // Attempts are counted even when the peripheral never connects. In that case the
        // controller stays in ConnectingState without any further signal, so the host's own
        // time-out has to end the attempt.
        ++m_peripheral->m_connectAttempts;
        if (m_peripheral->neverConnects)
            return;
        later(this, [this] {
            // The host may have disconnected while this step was queued; without the check, a
            // cancelled attempt would still turn into a connection.
            if (m_state != QLowEnergyController::ConnectingState)
                return;
            setState(QLowEnergyController::ConnectedState);
            emit connected();
        });
    }

    void disconnectFromDevice() override
    {
        // An attempt still in progress counts too, so cancelling it also emits disconnected(). A
        // second call finds the state unconnected and emits nothing.
        const bool wasLinked = m_state != QLowEnergyController::UnconnectedState;
        setState(QLowEnergyController::UnconnectedState);
        if (wasLinked)
            emit disconnected();
    }

    void discoverServices() override
    {
        setState(QLowEnergyController::DiscoveringState);
        later(this, [this] {
            // A link lost since the request must not report services or move to DiscoveredState.
            if (!m_peripheral || m_state != QLowEnergyController::DiscoveringState)
                return;
            for (const auto& uuid : m_peripheral->services())
                emit serviceDiscovered(uuid);
            setState(QLowEnergyController::DiscoveredState);
            emit discoveryFinished();
        });
    }

    GattService* createServiceObject(const QBluetoothUuid& service, QObject* parent) override
    {
        // Null stands for a service that cannot be opened: the peripheral is gone, the fault
        // switch is set or the service was never added. Otherwise the object belongs to the given
        // parent and is registered so that notifyAlways() can find it.
        if (!m_peripheral || m_peripheral->failServiceOpen || !m_peripheral->services().contains(service))
            return nullptr;
        auto* object = new FakeService(m_peripheral, service, parent);
        m_peripheral->m_serviceObjects << object;
        return object;
    }

    // ConnectingState does not count as linked, so drop() leaves a pending attempt alone.
    bool isLinked() const
    {
        return m_state == QLowEnergyController::ConnectedState || m_state == QLowEnergyController::DiscoveringState
            || m_state == QLowEnergyController::DiscoveredState;
    }

    void drop()
    {
        if (!isLinked())
            return;
        setState(QLowEnergyController::UnconnectedState);
        emit disconnected();
    }

    // The error goes out while state() still reads as linked, and the change to unconnected
    // follows. No disconnected() is emitted, so hosts have to react to the error or the state
    // change.
    void loseAdapter()
    {
        m_errorString = QStringLiteral("Bluetooth adapter removed");
        emit errorOccurred(QLowEnergyController::InvalidBluetoothAdapterError);
        setState(QLowEnergyController::UnconnectedState);
    }

private:
    void setState(QLowEnergyController::ControllerState state)
    {
        if (m_state == state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    QPointer<FakePeripheral> m_peripheral;
    bool m_adapterPresent;
    QLowEnergyController::ControllerState m_state = QLowEnergyController::UnconnectedState;
    QString m_errorString;
};

// One scan at a time over the backend's advertising list. Devices are reported once, from the
// event queue, while the end of the scan comes from a timer on the fake clock.
class FakeScanner : public GattScanner
{
public:
    FakeScanner(FakeGattBackend& backend, FakeBleClock& clock, QObject* parent)
        : GattScanner(parent), m_backend(backend), m_timer(clock.createTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &BleTimer::timeout, this, [this] {
            m_active = false;
            emit finished();
        });
    }

    void setLowEnergyDiscoveryTimeout(int milliseconds) override { m_timeout = milliseconds; }
    int lowEnergyDiscoveryTimeout() const override { return m_timeout; }

    void start() override
    {
        ++m_backend.scansStarted;
        m_backend.scanTimeouts << m_timeout;
        // The error is used up by this scan, so the next one runs normally. The failed scan still
        // counts in scansStarted and scanTimeouts, but never becomes active and never emits
        // finished().
        if (m_backend.nextScanError != QBluetoothDeviceDiscoveryAgent::NoError) {
            const auto error = m_backend.nextScanError;
            m_backend.nextScanError = QBluetoothDeviceDiscoveryAgent::NoError;
            m_errorString = QStringLiteral("The Bluetooth adapter is powered off.");
            later(this, [this, error] { emit errorOccurred(error); });
            return;
        }
        m_active = true;
        // FakeBleClock::advance() settles the queue before it fires timers, so the devices queued
        // below are reported before finished(), even with a time-out of 0.
        m_timer->start(m_timeout);
        later(this, [this] {
            // A scan stopped before this step runs reports no devices.
            if (!m_active)
                return;
            for (const auto& peripheral : std::as_const(m_backend.advertising)) {
                if (peripheral)
                    emit deviceDiscovered(peripheral->advertisement());
            }
        });
    }

    void stop() override
    {
        // Stopping an idle scanner emits nothing. For a running one the timer is stopped as well,
        // so canceled() is not followed by finished().
        if (!m_active)
            return;
        m_active = false;
        m_timer->stop();
        later(this, [this] { emit canceled(); });
    }

    bool isActive() const override { return m_active; }
    QString errorString() const override { return m_errorString; }

private:
    FakeGattBackend& m_backend;
    BleTimer* m_timer;
    int m_timeout = 0;
    bool m_active = false;
    QString m_errorString;
};

FakePeripheral::FakePeripheral(const QString& address, const QString& name, QObject* parent)
    : QObject(parent), m_address(address), m_name(name)
{
}

QBluetoothDeviceInfo FakePeripheral::advertisement() const
{
    // A Bluetooth address does not parse as a UUID and gives a null one, which selects the address
    // form of the device info. A UUID in braces selects the other form.
    const QUuid uuid(m_address);
    QBluetoothDeviceInfo info = uuid.isNull() ? QBluetoothDeviceInfo(QBluetoothAddress(m_address), m_name, 0)
                                              : QBluetoothDeviceInfo(QBluetoothUuid(uuid), m_name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    info.setServiceUuids(services());
    info.setRssi(-60);
    // Set last, so it also replaces the UUID of a device that is named by one.
    if (!advertisedIdentifier.isNull())
        info.setDeviceUuid(advertisedIdentifier);
    return info;
}

void FakePeripheral::addService(const QBluetoothUuid& service, const QList<FakeCharacteristic>& characteristics)
{
    m_services.append({service, characteristics});
}

void FakePeripheral::addHeartRateService()
{
    addService(gatt::HEART_RATE_SERVICE, {{gatt::HEART_RATE_MEASUREMENT, QLowEnergyCharacteristic::Notify}});
}

void FakePeripheral::addCyclingPowerService()
{
    addService(gatt::CYCLING_POWER_SERVICE, {{gatt::CYCLING_POWER_MEASUREMENT, QLowEnergyCharacteristic::Notify}});
}

void FakePeripheral::addCscService()
{
    addService(gatt::CSC_SERVICE, {{gatt::CSC_MEASUREMENT, QLowEnergyCharacteristic::Notify}});
}

void FakePeripheral::addFitnessMachineService(bool withStatus, bool withControlPoint)
{
    QList<FakeCharacteristic> characteristics {{gatt::INDOOR_BIKE_DATA, QLowEnergyCharacteristic::Notify}};
    if (withStatus)
        characteristics << FakeCharacteristic {gatt::FITNESS_MACHINE_STATUS, QLowEnergyCharacteristic::Indicate};
    if (withControlPoint)
        characteristics << FakeCharacteristic {gatt::FITNESS_MACHINE_CONTROL_POINT,
                                               QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::Indicate};
    addService(gatt::FITNESS_MACHINE_SERVICE, characteristics);
}

void FakePeripheral::addTacxFecService(QLowEnergyCharacteristic::PropertyTypes fec2,
                                       QLowEnergyCharacteristic::PropertyTypes fec3)
{
    addService(gatt::TACX_FEC_SERVICE, {{gatt::TACX_FEC2, fec2}, {gatt::TACX_FEC3, fec3}});
}

QList<QBluetoothUuid> FakePeripheral::services() const
{
    QList<QBluetoothUuid> result;
    for (const auto& service : m_services)
        result << service.first;
    return result;
}

QList<FakeCharacteristic> FakePeripheral::characteristics(const QBluetoothUuid& service) const
{
    // The first match wins: if a service is added twice, the second list of characteristics is not
    // seen here, although services() lists both entries.
    for (const auto& entry : m_services) {
        if (entry.first == service)
            return entry.second;
    }
    return {};
}

void FakePeripheral::dropLink()
{
    // Subscriptions end with the link, so after reconnecting the host must write its descriptors
    // again before notify() delivers anything.
    m_cccd.clear();
    // Works on a copy because a slot reacting to the disconnection may create a new controller,
    // which appends to m_controllers. The copy keeps the loop valid and leaves that new controller
    // out of this drop.
    const auto controllers = m_controllers;
    for (const auto& controller : controllers) {
        if (controller)
            controller->drop();
    }
}

void FakePeripheral::loseAdapter()
{
    m_cccd.clear();
    const auto controllers = m_controllers;
    for (const auto& controller : controllers) {
        // Controllers that are idle or still connecting are skipped and hear nothing of the lost
        // adapter.
        if (controller && controller->isLinked())
            controller->loseAdapter();
    }
}

bool FakePeripheral::isLinked() const
{
    for (const auto& controller : m_controllers) {
        if (controller && controller->isLinked())
            return true;
    }
    return false;
}

void FakePeripheral::notify(const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
                            const QByteArray& value)
{
    // Without a subscription the value is silently discarded, which lets tests check that the host
    // subscribed.
    if (notificationsEnabled(characteristic))
        notifyAlways(service, characteristic, value);
}

// Skips the subscription check, but deliver() still requires discovered details. Destroyed service
// objects are cleared out first, and the loop runs over a copy because slots may open or delete
// services.
void FakePeripheral::notifyAlways(const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
                                  const QByteArray& value)
{
    m_serviceObjects.removeAll(nullptr);
    const auto objects = m_serviceObjects;
    for (const auto& object : objects) {
        if (object && object->serviceUuid() == service)
            object->deliver(characteristic, value);
    }
}

bool FakePeripheral::notificationsEnabled(const QBluetoothUuid& characteristic) const
{
    // The value is little-endian: 0100 turns on notifications and 0200 indications. A
    // characteristic never written to gives an empty array, which matches neither.
    const QByteArray value = m_cccd.value(characteristic);
    return value == QByteArray::fromHex("0100") || value == QByteArray::fromHex("0200");
}

QList<QByteArray> FakePeripheral::writtenValues(const QBluetoothUuid& characteristic) const
{
    QList<QByteArray> result;
    for (const auto& write : writes) {
        if (write.characteristic == characteristic)
            result << write.value;
    }
    return result;
}

// Builds the three-byte reply: response code, the op code it answers, result. For the command 05
// C8 00 the op code is 05 and the result 01, meaning success; with controlPointResults[0x05] set
// to 0x03 the last byte becomes 03. An empty command or a silent op code gets no reply.
void FakePeripheral::answerControlPoint(FakeService* service, const QByteArray& command)
{
    if (command.isEmpty())
        return;
    const quint8 opCode = quint8(command.at(0));
    if (silentOpCodes.count(opCode))
        return;
    const auto it = controlPointResults.find(opCode);
    const quint8 result = it == controlPointResults.end() ? 0x01 : it->second;
    const char bytes[] = {char(ftms::RESPONSE_CODE), char(opCode), char(result)};
    const QByteArray answer(bytes, sizeof bytes);
    QPointer<FakeService> target(service);
    // The subscription is checked on delivery, not when the command was written, so a link dropped
    // in between suppresses the answer. The service may be gone by then as well, hence the
    // QPointer.
    later(this, [this, target, answer] {
        if (target && notificationsEnabled(gatt::FITNESS_MACHINE_CONTROL_POINT))
            target->deliver(gatt::FITNESS_MACHINE_CONTROL_POINT, answer);
    });
}

// Starts with one adapter, because controllers made while the list is empty fail to connect. Tests
// clear adapters to play a machine without Bluetooth.
FakeGattBackend::FakeGattBackend(FakeBleClock& clock) : m_clock(clock)
{
    QBluetoothHostInfo adapter;
    adapter.setAddress(QBluetoothAddress(QStringLiteral("00:1A:7D:DA:71:13")));
    adapter.setName(QStringLiteral("hci0"));
    adapters << adapter;
}

// Matches the device's address first, then its UUID, against the peripheral's address text. Null
// identities are skipped, and case is ignored because tests may write addresses either way.
// Returns null for an unknown device.
FakePeripheral* FakeGattBackend::find(const QBluetoothDeviceInfo& device) const
{
    for (const auto& peripheral : m_peripherals) {
        if (!peripheral)
            continue;
        if (!device.address().isNull()
            && peripheral->address().compare(device.address().toString(), Qt::CaseInsensitive) == 0)
            return peripheral;
        if (!device.deviceUuid().isNull()
            && peripheral->address().compare(device.deviceUuid().toString(), Qt::CaseInsensitive) == 0)
            return peripheral;
    }
    return nullptr;
}

GattController* FakeGattBackend::createCentral(const QBluetoothDeviceInfo& device, QObject* parent)
{
    // Whether an adapter is present is read once, here; later changes to adapters affect only
    // controllers created afterwards.
    return new FakeController(find(device), !adapters.isEmpty(), parent);
}

GattScanner* FakeGattBackend::createScanner(QObject* parent)
{
    return new FakeScanner(*this, m_clock, parent);
}

void FakePermissionGate::request(QObject* context, Answer answer)
{
    ++requests;
    // The status is taken now, so changing answerToRequest before the queued answer runs affects
    // only later requests. The answer does not touch current, which tests set themselves.
    const Status status = answerToRequest;
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer), status] { answer(status); }, Qt::QueuedConnection);
}

// The context is built from the three fakes. They are declared before it, so they exist when it is
// constructed and outlive it on destruction; the clock likewise comes before the backend that
// refers to it.
FakeBleEnvironment::FakeBleEnvironment() : backend(clock), m_context(backend, clock, gate) {}

} // namespace velomira::ble::test
