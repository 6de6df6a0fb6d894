/*
 * Keeps a link to one Bluetooth device alive: it opens a controller, discovers services, and
 * retries with growing delays for as long as m_reconnectEnabled is set. Every attempt starts in
 * openController, which discards the previous controller first. A lost link goes through dropLink
 * and a connect that takes too long through onConnectWatchdog; both end in scheduleReconnect,
 * whose timer opens the next attempt. Subclasses create their service object in
 * onServiceDiscovered and give it up in releaseServices.
 */
#include "ble/blelinkbase.h"

#include "ble/gattuuids.h"
#include "util/logging.h"

#include <QMetaEnum>

namespace velomira::ble {

namespace {

template <typename E>
QString linkEnumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

BleLinkBase::BleLinkBase(const QBluetoothUuid& primaryService, QObject* parent, BleContext* context)
    : QObject(parent)
    , m_context(BleContext::orSystem(context))
    , m_primaryServiceUuid(primaryService)
    , m_linkTimer(&m_context.clock())
    , m_connectWatchdog(m_context.clock().createTimer(this))
    , m_reconnectTimer(m_context.clock().createTimer(this))
{
    m_connectWatchdog->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    connect(m_connectWatchdog, &BleTimer::timeout, this, &BleLinkBase::onConnectWatchdog);
    // The flag is checked again when the timer fires, so a link no longer wanted is not reopened.
    connect(m_reconnectTimer, &BleTimer::timeout, this, [this] {
        if (m_reconnectEnabled)
            openController();
    });
}

BleLinkBase::~BleLinkBase()
{
    // The controller goes with the children, after this object's own members;
    // its last signals must not reach a link that is half destroyed.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

QString BleLinkBase::prefix() const
{
    return QStringLiteral("BLE-%1:").arg(kindName());
}

// A fresh request starts the delays again from the shortest one.
void BleLinkBase::connectToDevice(const QBluetoothDeviceInfo& device)
{
    m_device = device;
    m_reconnectEnabled = true;
    m_attemptCount = 0;
    linkRequested();
    openController();
}

// Uses a sighting of the device to connect now instead of waiting out the reconnect delay. It
// returns true only when it started an attempt.
bool BleLinkBase::adoptDiscoveredDevice(const QBluetoothDeviceInfo& device)
{
    if (!m_reconnectEnabled || isConnected() || !adoptionAllowed())
        return false;
    // Stored even if an attempt is already running and false is returned, so the next attempt uses
    // the newer device information.
    m_device = device;
    if ((m_controller && m_controller->state() != QLowEnergyController::UnconnectedState)
        || m_connectWatchdog->isActive())
        return false;
    m_reconnectTimer->stop();
    openController();
    return true;
}

// Clearing the flag first rules out a retry. The teardown detaches the controller's signals, so
// dropLink does not run for this disconnect.
void BleLinkBase::disconnectFromDevice()
{
    m_reconnectEnabled = false;
    m_connectWatchdog->stop();
    m_reconnectTimer->stop();
    internalTeardown();
    linkLost();
}

// A connected controller is not enough: the primary service must also have its details discovered,
// as only then can its characteristics be used.
bool BleLinkBase::isConnected() const
{
    const GattService* service = primaryService();
    return m_controller && m_controller->state() == QLowEnergyController::DiscoveredState && service
        && service->state() == QLowEnergyService::RemoteServiceDiscovered;
}

bool BleLinkBase::isConnecting() const
{
    if (!m_controller || m_setUpFailed)
        return false;
    if (m_controller->state() != QLowEnergyController::UnconnectedState)
        return true;
    // A controller that has already failed and is unconnected still counts as connecting while the
    // watchdog runs, because the watchdog will start the retry.
    return m_connectWatchdog->isActive();
}

void BleLinkBase::openController()
{
    internalTeardown();
    m_linkTimer.invalidate();
    m_setUpFailed = false;
    linkStarting();

    qCDebug(lcBle).noquote() << QStringLiteral("%1 connecting (attempt %2) name=%3 address=%4 expecting service=%5")
                                    .arg(prefix())
                                    .arg(m_attemptCount)
                                    .arg(m_device.name(), m_device.address().toString(),
                                         gatt::text(m_primaryServiceUuid));

    auto* controller = m_context.backend().createCentral(m_device, this);
    m_controller = controller;
    connect(controller, &GattController::stateChanged, this, [this](QLowEnergyController::ControllerState state) {
        qCDebug(lcBle).noquote() << QStringLiteral("%1 controller state -> %2").arg(prefix(), linkEnumName(state));
    });
    // The handlers compare the captured controller with m_controller, so a late signal from a
    // replaced one cannot disturb the current attempt.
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
        dropLink();
    });
    connect(controller, &GattController::serviceDiscovered, this, [this, controller](const QBluetoothUuid& uuid) {
        if (controller == m_controller)
            onServiceDiscovered(uuid);
    });
    connect(controller, &GattController::discoveryFinished, this, [this, controller] {
        if (controller != m_controller)
            return;
        qCDebug(lcBle).noquote() << prefix() << "service discovery finished";
        // No subclass service by the end of discovery means the device lacks it. The controller is
        // kept and no retry is scheduled here.
        if (!primaryService())
            openingFailed(missingServiceMessage());
    });
    connect(controller, &GattController::errorOccurred, this, [this, controller](QLowEnergyController::Error code) {
        if (controller != m_controller) {
            qCWarning(lcBle).noquote() << QStringLiteral("%1 late error from an abandoned connect %2 (%3) -- ignored")
                                              .arg(prefix(), linkEnumName(code), controller->errorString());
            return;
        }
        const QString text = controller->errorString();
        qCWarning(lcBle).noquote()
            << QStringLiteral("%1 controller error %2 (%3)").arg(prefix(), linkEnumName(code), text);
        emit error(text);
        const auto state = controller->state();
        // A lost adapter may bring no disconnected signal, so an established link is dropped here.
        // In the unconnected and connecting states the watchdog handles the retry instead.
        if (code == QLowEnergyController::InvalidBluetoothAdapterError
            && state != QLowEnergyController::UnconnectedState && state != QLowEnergyController::ConnectingState) {
            qCWarning(lcBle).noquote() << prefix() << "Bluetooth adapter lost -- dropping the link, will reconnect";
            dropLink();
        }
    });

    // Started before connectToDevice, so that a connect that completes at once can still stop it.
    m_connectWatchdog->start(CONNECT_WATCHDOG_MS);
    controller->connectToDevice();
}

// The flag is read last because a listener of disconnected may call disconnectFromDevice, and then
// no retry must follow.
void BleLinkBase::dropLink()
{
    linkLost();
    emit disconnected();
    internalTeardown();
    if (m_reconnectEnabled)
        scheduleReconnect();
}

// The signals are detached before disconnectFromDevice, or the resulting disconnected signal would
// lead back into dropLink. deleteLater is needed because this can run inside one of the
// controller's own signals.
void BleLinkBase::internalTeardown()
{
    releaseServices();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_controller->state() != QLowEnergyController::UnconnectedState)
            m_controller->disconnectFromDevice();
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}

// Attempts 0 to 3 give 2000, 4000, 8000 and 16000 ms; from 4 on, 32000 is cut to 30000. Limiting
// the shift to 4 also keeps a large count from overflowing.
int BleLinkBase::reconnectDelayMs(int attempt)
{
    return std::min(2000 << std::min(attempt, 4), 30000);
}

void BleLinkBase::scheduleReconnect()
{
    m_connectWatchdog->stop();
    qint64 linkDuration = -1;
    // The link timer is valid only if the attempt got as far as connected. With a count of 3, a
    // link that lasted 12000 ms resets it and waits 2000 ms, while one that lasted 5000 ms waits
    // 16000 ms.
    if (m_linkTimer.isValid()) {
        linkDuration = m_linkTimer.elapsed();
        m_linkTimer.invalidate();
        if (linkDuration > 9999)
            m_attemptCount = 0;
    }
    const int delay = reconnectDelayMs(m_attemptCount++);
    qCInfo(lcBle).noquote() << QStringLiteral("%1 auto-reconnect attempt %2 in %3 ms%4")
                                   .arg(prefix())
                                   .arg(m_attemptCount)
                                   .arg(delay)
                                   .arg(linkDuration >= 0 ? QStringLiteral(" (link lasted %1 ms)").arg(linkDuration)
                                                          : QString());
    m_reconnectTimer->start(delay);
}

void BleLinkBase::onConnectWatchdog()
{
    if (!m_reconnectEnabled)
        return;
    // Past the connecting state the link is up or closing, so the attempt is left alone.
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState
        && m_controller->state() != QLowEnergyController::ConnectingState)
        return;
    qCWarning(lcBle).noquote()
        << QStringLiteral("%1 connect timed out after %2 ms — aborting and retrying").arg(prefix()).arg(CONNECT_WATCHDOG_MS);
    internalTeardown();
    scheduleReconnect();
}

// Takes the pointer by reference so that the subclass's member becomes null and primaryService()
// stops returning a service about to be deleted.
void BleLinkBase::releaseService(GattService*& service)
{
    if (!service)
        return;
    disconnect(service, nullptr, this, nullptr);
    service->deleteLater();
    service = nullptr;
}

// Marks the attempt as failed so that isConnecting turns false, and does so before the signal, so
// listeners already see the new state.
void BleLinkBase::openingFailed(const QString& message)
{
    m_setUpFailed = true;
    qCWarning(lcBle).noquote() << prefix() << message;
    emit error(message);
}

} // namespace velomira::ble
