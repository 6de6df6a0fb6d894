#include "ble/blesensorbase.h"

#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "util/logging.h"

#include <QMetaEnum>

namespace velomira::ble {

namespace {

template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

bool isTrainerControlService(const QBluetoothUuid& uuid)
{
    return uuid == gatt::FITNESS_MACHINE_SERVICE || uuid == gatt::TACX_FEC_SERVICE;
}

} // namespace

BleSensorBase::BleSensorBase(const QBluetoothUuid& service, const QBluetoothUuid& measurement, QObject* parent,
                             BleContext* context)
    : QObject(parent)
    , m_context(BleContext::orSystem(context))
    , m_serviceUuid(service)
    , m_measurementUuid(measurement)
    , m_linkTimer(&m_context.clock())
    , m_connectWatchdog(m_context.clock().createTimer(this))
    , m_reconnectTimer(m_context.clock().createTimer(this))
{
    m_connectWatchdog->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    connect(m_connectWatchdog, &BleTimer::timeout, this, &BleSensorBase::onConnectWatchdog);
    connect(m_reconnectTimer, &BleTimer::timeout, this, [this] {
        if (m_reconnectEnabled)
            openController();
    });
}

BleSensorBase::~BleSensorBase()
{
    // The children go after this object's own members; their last signals
    // must not reach a link that is half destroyed.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

QString BleSensorBase::prefix() const
{
    return QStringLiteral("BLE-%1:").arg(kindName());
}

void BleSensorBase::connectToDevice(const QBluetoothDeviceInfo& device)
{
    m_device = device;
    m_reconnectEnabled = true;
    m_attemptCount = 0;
    m_notRespondingReported = false;
    openController();
}

bool BleSensorBase::adoptDiscoveredDevice(const QBluetoothDeviceInfo& device)
{
    if (!m_reconnectEnabled || isConnected() || m_notRespondingReported)
        return false;
    m_device = device;
    if ((m_controller && m_controller->state() != QLowEnergyController::UnconnectedState)
        || m_connectWatchdog->isActive())
        return false;
    m_reconnectTimer->stop();
    openController();
    return true;
}

void BleSensorBase::disconnectFromDevice()
{
    m_reconnectEnabled = false;
    m_connectWatchdog->stop();
    m_reconnectTimer->stop();
    internalTeardown();
}

bool BleSensorBase::isConnected() const
{
    return m_controller && m_controller->state() == QLowEnergyController::DiscoveredState && m_service
        && m_service->state() == QLowEnergyService::RemoteServiceDiscovered;
}

bool BleSensorBase::isConnecting() const
{
    if (!m_controller || m_setUpFailed)
        return false;
    if (m_controller->state() != QLowEnergyController::UnconnectedState)
        return true;
    return m_connectWatchdog->isActive();
}

void BleSensorBase::openController()
{
    internalTeardown();
    m_linkTimer.invalidate();
    m_setUpFailed = false;
    resetDecoder();

    qCDebug(lcBle).noquote() << QStringLiteral("%1 connecting (attempt %2) name=%3 address=%4 expecting service=%5")
                                    .arg(prefix())
                                    .arg(m_attemptCount)
                                    .arg(m_device.name(), m_device.address().toString(), gatt::text(m_serviceUuid));

    auto* controller = m_context.backend().createCentral(m_device, this);
    m_controller = controller;
    connect(controller, &GattController::stateChanged, this, [this](QLowEnergyController::ControllerState state) {
        qCDebug(lcBle).noquote() << QStringLiteral("%1 controller state -> %2").arg(prefix(), enumName(state));
    });
    connect(controller, &GattController::connected, this, [this, controller] {
        if (controller != m_controller)
            return;
        m_connectWatchdog->stop();
        m_linkTimer.start();
        qCDebug(lcBle).noquote() << prefix() << "connected, discovering services";
        controller->discoverServices();
    });
    connect(controller, &GattController::disconnected, this, [this, controller] {
        if (controller != m_controller)
            return;
        qCWarning(lcBle).noquote() << prefix() << "disconnected";
        emit disconnected();
        internalTeardown();
        if (m_reconnectEnabled)
            scheduleReconnect();
    });
    connect(controller, &GattController::serviceDiscovered, this, [this, controller](const QBluetoothUuid& uuid) {
        if (controller == m_controller)
            onServiceDiscovered(uuid);
    });
    connect(controller, &GattController::discoveryFinished, this, [this, controller] {
        if (controller != m_controller)
            return;
        qCDebug(lcBle).noquote() << prefix() << "service discovery finished";
        if (!m_service)
            openingFailed(tr("Device does not expose service %1.").arg(gatt::text(m_serviceUuid)));
    });
    connect(controller, &GattController::errorOccurred, this, [this, controller](QLowEnergyController::Error code) {
        if (controller != m_controller) {
            qCWarning(lcBle).noquote() << QStringLiteral("%1 late error from an abandoned connect %2 (%3) -- ignored")
                                              .arg(prefix(), enumName(code), controller->errorString());
            return;
        }
        const QString text = controller->errorString();
        qCWarning(lcBle).noquote()
            << QStringLiteral("%1 controller error %2 (%3)").arg(prefix(), enumName(code), text);
        emit error(text);
        const auto state = controller->state();
        if (code == QLowEnergyController::InvalidBluetoothAdapterError
            && state != QLowEnergyController::UnconnectedState && state != QLowEnergyController::ConnectingState) {
            qCWarning(lcBle).noquote() << prefix() << "Bluetooth adapter lost -- dropping the link, will reconnect";
            emit disconnected();
            internalTeardown();
            if (m_reconnectEnabled)
                scheduleReconnect();
        }
    });

    m_connectWatchdog->start(CONNECT_WATCHDOG_MS);
    controller->connectToDevice();
}

void BleSensorBase::internalTeardown()
{
    if (m_service) {
        disconnect(m_service, nullptr, this, nullptr);
        m_service->deleteLater();
        m_service = nullptr;
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_controller->state() != QLowEnergyController::UnconnectedState)
            m_controller->disconnectFromDevice();
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}

void BleSensorBase::scheduleReconnect()
{
    m_connectWatchdog->stop();
    qint64 linkDuration = -1;
    if (m_linkTimer.isValid()) {
        linkDuration = m_linkTimer.elapsed();
        m_linkTimer.invalidate();
        if (linkDuration > 9999)
            m_attemptCount = 0;
    }
    const int n = m_attemptCount++;
    int delay = 0;
    if (n < 10) {
        delay = std::min(2000 << std::min(n, 4), 30000);
    } else {
        const int seconds = m_everConnected ? 120 : 300;
        delay = seconds * 1000;
        if (!m_notRespondingReported) {
            m_notRespondingReported = true;
            qCWarning(lcBle).noquote()
                << QStringLiteral("%1 %2 has %3 in %4 attempts -- not responding; retrying every %5 s, no more rescue "
                                  "scans for it")
                       .arg(prefix(), m_device.name(),
                            m_everConnected ? QStringLiteral("not reconnected since its last link")
                                            : QStringLiteral("not connected once"))
                       .arg(10)
                       .arg(seconds);
            emit notResponding();
        }
    }
    qCInfo(lcBle).noquote() << QStringLiteral("%1 auto-reconnect attempt %2 in %3 ms%4")
                                   .arg(prefix())
                                   .arg(m_attemptCount)
                                   .arg(delay)
                                   .arg(linkDuration >= 0 ? QStringLiteral(" (link lasted %1 ms)").arg(linkDuration)
                                                          : QString());
    m_reconnectTimer->start(delay);
}

void BleSensorBase::onConnectWatchdog()
{
    if (!m_reconnectEnabled)
        return;
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState
        && m_controller->state() != QLowEnergyController::ConnectingState)
        return;
    qCWarning(lcBle).noquote()
        << QStringLiteral("%1 connect timed out after %2 ms — aborting and retrying").arg(prefix()).arg(CONNECT_WATCHDOG_MS);
    internalTeardown();
    scheduleReconnect();
}

void BleSensorBase::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 service discovered uuid=%2").arg(prefix(), gatt::text(uuid));
    if (!m_trainerControlSeen && isTrainerControlService(uuid)) {
        m_trainerControlSeen = true;
        qCInfo(lcBle).noquote() << QStringLiteral("%1 %2 also offers trainer control (%3)")
                                       .arg(prefix(), m_device.name(), gatt::text(uuid));
        emit trainerControlServiceSeen();
    }
    if (uuid != m_serviceUuid)
        return;
    qCDebug(lcBle).noquote() << prefix() << "target service matched, opening";
    m_service = m_controller->createServiceObject(uuid, this);
    if (!m_service) {
        openingFailed(tr("Failed to open service."));
        return;
    }
    connect(m_service, &GattService::stateChanged, this, &BleSensorBase::onServiceStateChanged);
    connect(m_service, &GattService::characteristicChanged, this, &BleSensorBase::onCharacteristicChanged);
    connect(m_service, &GattService::descriptorWritten, this, [this](const QBluetoothUuid& d, const QByteArray& v) {
        qCDebug(lcBle).noquote() << QStringLiteral("%1 descriptor written uuid=%2 value=0x%3")
                                        .arg(prefix(), gatt::text(d), QString::fromLatin1(v.toHex()));
    });
    connect(m_service, &GattService::errorOccurred, this, [this](QLowEnergyService::ServiceError e) {
        qCWarning(lcBle).noquote() << QStringLiteral("%1 service error %2").arg(prefix(), enumName(e));
    });
    m_service->discoverDetails();
}

void BleSensorBase::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 service state -> %2").arg(prefix(), enumName(state));
    if (state != QLowEnergyService::RemoteServiceDiscovered || !m_service)
        return;
    const auto characteristics = m_service->characteristics();
    qCDebug(lcBle).noquote() << QStringLiteral("%1 service has %2 characteristic(s):").arg(prefix()).arg(characteristics.size());
    for (const auto& c : characteristics)
        qCDebug(lcBle).noquote() << QStringLiteral("%1   char uuid=%2 props=0x%3")
                                        .arg(prefix(), gatt::text(c.uuid))
                                        .arg(int(c.properties), 2, 16, QLatin1Char('0'));
    const auto measurement = m_service->characteristic(m_measurementUuid);
    if (!measurement.isValid()) {
        openingFailed(tr("Measurement characteristic %1 missing.").arg(gatt::text(m_measurementUuid)));
        return;
    }
    if (!measurement.hasDescriptor(gatt::CCCD)) {
        openingFailed(tr("CCCD descriptor missing."));
        return;
    }
    qCDebug(lcBle).noquote() << prefix() << "writing CCCD 0x0100 to enable notifications";
    m_service->writeDescriptor(m_measurementUuid, gatt::CCCD, QByteArray::fromHex("0100"));
    m_everConnected = true;
    if (m_notRespondingReported) {
        m_notRespondingReported = false;
        qCInfo(lcBle).noquote() << prefix() << "responding again";
    }
    emit connected();
}

void BleSensorBase::onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 notify char=%2 payload=%3")
                                    .arg(prefix(), gatt::text(characteristic), gatt::spacedHex(value));
    sensorlog::logBle(sensorlog::Direction::In, m_serviceUuid, characteristic, sensorlog::FrameKind::SteadyStateData,
                      value);
    if (characteristic == m_measurementUuid && !value.isEmpty())
        onPayload(value);
}

void BleSensorBase::openingFailed(const QString& message)
{
    m_setUpFailed = true;
    qCWarning(lcBle).noquote() << prefix() << message;
    emit error(message);
}

} // namespace velomira::ble
