#include "ble/bletacxfecsensor.h"

#include "ant/fecpages.h"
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

constexpr auto WRITE_PROPERTIES = QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse;
constexpr auto NOTIFY_PROPERTIES = QLowEnergyCharacteristic::Notify | QLowEnergyCharacteristic::Indicate;

bool has(const GattCharacteristicInfo& c, QLowEnergyCharacteristic::PropertyTypes properties)
{
    return c.isValid() && (c.properties & properties);
}

} // namespace

BleTacxFecSensor::BleTacxFecSensor(QObject* parent, BleContext* context)
    : QObject(parent)
    , m_context(BleContext::orSystem(context))
    , m_refusalTimer(&m_context.clock())
    , m_coastingTimer(&m_context.clock())
    , m_linkTimer(&m_context.clock())
    , m_connectWatchdog(m_context.clock().createTimer(this))
    , m_reconnectTimer(m_context.clock().createTimer(this))
    , m_resendTimer(m_context.clock().createTimer(this))
{
    m_connectWatchdog->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    m_resendTimer->setSingleShot(false);
    m_resendTimer->setInterval(RESEND_MS);
    connect(m_connectWatchdog, &BleTimer::timeout, this, &BleTacxFecSensor::onConnectWatchdog);
    connect(m_reconnectTimer, &BleTimer::timeout, this, [this] {
        if (m_reconnectEnabled)
            openController();
    });
    connect(m_resendTimer, &BleTimer::timeout, this, &BleTacxFecSensor::sendCurrentControl);
}

BleTacxFecSensor::~BleTacxFecSensor()
{
    // The children go after this object's own members; their last signals
    // must not reach a link that is half destroyed.
    if (m_controlService)
        disconnect(m_controlService, nullptr, this, nullptr);
    if (m_powerService)
        disconnect(m_powerService, nullptr, this, nullptr);
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void BleTacxFecSensor::connectToDevice(const QBluetoothDeviceInfo& device)
{
    m_device = device;
    m_reconnectEnabled = true;
    m_attemptCount = 0;
    openController();
}

bool BleTacxFecSensor::adoptDiscoveredDevice(const QBluetoothDeviceInfo& device)
{
    if (!m_reconnectEnabled || isConnected())
        return false;
    m_device = device;
    if ((m_controller && m_controller->state() != QLowEnergyController::UnconnectedState)
        || m_connectWatchdog->isActive())
        return false;
    m_reconnectTimer->stop();
    openController();
    return true;
}

void BleTacxFecSensor::disconnectFromDevice()
{
    m_reconnectEnabled = false;
    m_connectWatchdog->stop();
    m_reconnectTimer->stop();
    m_resendTimer->stop();
    internalTeardown();
    m_inControl = false;
}

bool BleTacxFecSensor::isConnected() const
{
    return m_controller && m_controller->state() == QLowEnergyController::DiscoveredState && m_controlService
        && m_controlService->state() == QLowEnergyService::RemoteServiceDiscovered;
}

bool BleTacxFecSensor::isConnecting() const
{
    if (!m_controller || m_setUpFailed)
        return false;
    if (m_controller->state() != QLowEnergyController::UnconnectedState)
        return true;
    return m_connectWatchdog->isActive();
}

void BleTacxFecSensor::openController()
{
    internalTeardown();
    m_linkTimer.invalidate();
    m_inControl = false;
    m_setUpFailed = false;

    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: connecting (attempt %1) name=%2 address=%3")
                                    .arg(m_attemptCount)
                                    .arg(m_device.name(), m_device.address().toString());

    auto* controller = m_context.backend().createCentral(m_device, this);
    m_controller = controller;
    connect(controller, &GattController::stateChanged, this, [](QLowEnergyController::ControllerState state) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: controller state ->" << enumName(state);
    });
    connect(controller, &GattController::connected, this, [this, controller] {
        if (controller != m_controller)
            return;
        m_connectWatchdog->stop();
        m_linkTimer.start();
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: connected, discovering services";
        controller->discoverServices();
    });
    connect(controller, &GattController::disconnected, this, [this, controller] {
        if (controller != m_controller)
            return;
        m_inControl = false;
        m_resendTimer->stop();
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: disconnected";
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
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: service discovery finished";
        if (!m_controlService) {
            m_setUpFailed = true;
            const QString text = tr("Device does not expose the Tacx FE-C service (6e40fec1).");
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC:" << text;
            emit error(text);
        }
    });
    connect(controller, &GattController::errorOccurred, this, [this, controller](QLowEnergyController::Error code) {
        if (controller != m_controller) {
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: late error from an abandoned connect" << enumName(code)
                                       << "(" << controller->errorString() << ") -- ignored";
            return;
        }
        const QString text = controller->errorString();
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: controller error" << enumName(code) << "(" << text << ")";
        emit error(text);
        const auto state = controller->state();
        if (code == QLowEnergyController::InvalidBluetoothAdapterError
            && state != QLowEnergyController::UnconnectedState && state != QLowEnergyController::ConnectingState) {
            m_inControl = false;
            m_resendTimer->stop();
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: Bluetooth adapter lost -- dropping the link, will reconnect";
            emit disconnected();
            internalTeardown();
            if (m_reconnectEnabled)
                scheduleReconnect();
        }
    });

    m_connectWatchdog->start(CONNECT_WATCHDOG_MS);
    controller->connectToDevice();
}

void BleTacxFecSensor::resetCrankDecoder()
{
    m_crankSampleValid = false;
    m_coastingTimer.invalidate();
    m_coastingReported = false;
}

void BleTacxFecSensor::internalTeardown()
{
    if (m_powerService) {
        disconnect(m_powerService, nullptr, this, nullptr);
        m_powerService->deleteLater();
        m_powerService = nullptr;
    }
    resetCrankDecoder();
    if (m_controlService) {
        disconnect(m_controlService, nullptr, this, nullptr);
        m_controlService->deleteLater();
        m_controlService = nullptr;
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_controller->state() != QLowEnergyController::UnconnectedState)
            m_controller->disconnectFromDevice();
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}

void BleTacxFecSensor::scheduleReconnect()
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
    const int delay = std::min(2000 << std::min(n, 4), 30000);
    qCInfo(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: auto-reconnect attempt %1 in %2 ms%3")
                                   .arg(m_attemptCount)
                                   .arg(delay)
                                   .arg(linkDuration >= 0 ? QStringLiteral(" (link lasted %1 ms)").arg(linkDuration)
                                                          : QString());
    m_reconnectTimer->start(delay);
}

void BleTacxFecSensor::onConnectWatchdog()
{
    if (!m_reconnectEnabled)
        return;
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState
        && m_controller->state() != QLowEnergyController::ConnectingState)
        return;
    qCWarning(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: connect timed out after %1 ms — aborting and retrying")
                                      .arg(CONNECT_WATCHDOG_MS);
    internalTeardown();
    scheduleReconnect();
}

void BleTacxFecSensor::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: service discovered uuid=" << gatt::text(uuid);
    if (uuid == gatt::TACX_FEC_SERVICE) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: FE-C control service matched, opening";
        m_controlService = m_controller->createServiceObject(uuid, this);
        if (!m_controlService) {
            m_setUpFailed = true;
            emit error(tr("Failed to open the Tacx FE-C service."));
            return;
        }
        connect(m_controlService, &GattService::stateChanged, this, &BleTacxFecSensor::onServiceStateChanged);
        connect(m_controlService, &GattService::characteristicChanged, this, &BleTacxFecSensor::onCharacteristicChanged);
        connect(m_controlService, &GattService::characteristicWritten, this,
                &BleTacxFecSensor::onControlCharacteristicWritten);
        connect(m_controlService, &GattService::errorOccurred, this, &BleTacxFecSensor::onControlServiceError);
        m_controlService->discoverDetails();
    } else if (uuid == gatt::CYCLING_POWER_SERVICE) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: Cycling Power service matched, opening for power/cadence";
        m_powerService = m_controller->createServiceObject(uuid, this);
        if (!m_powerService) {
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: failed to open Cycling Power service — no power from trainer";
            return;
        }
        connect(m_powerService, &GattService::stateChanged, this, &BleTacxFecSensor::onPowerServiceStateChanged);
        connect(m_powerService, &GattService::characteristicChanged, this, &BleTacxFecSensor::onCharacteristicChanged);
        connect(m_powerService, &GattService::errorOccurred, this, [](QLowEnergyService::ServiceError e) {
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: power service error" << enumName(e);
        });
        m_powerService->discoverDetails();
    }
}

void BleTacxFecSensor::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: service state ->" << enumName(state);
    if (state != QLowEnergyService::RemoteServiceDiscovered || !m_controlService)
        return;
    const auto characteristics = m_controlService->characteristics();
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: service has %1 characteristic(s):")
                                    .arg(characteristics.size());
    for (const auto& c : characteristics)
        qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC:   char uuid=%1 props=0x%2")
                                        .arg(gatt::text(c.uuid))
                                        .arg(int(c.properties), 2, 16, QLatin1Char('0'));
    const auto fec2 = m_controlService->characteristic(gatt::TACX_FEC2);
    const auto fec3 = m_controlService->characteristic(gatt::TACX_FEC3);
    const GattCharacteristicInfo write = has(fec2, WRITE_PROPERTIES) ? fec2
        : has(fec3, WRITE_PROPERTIES)                               ? fec3
                                                                    : GattCharacteristicInfo {};
    const GattCharacteristicInfo notify = has(fec3, NOTIFY_PROPERTIES) ? fec3
        : has(fec2, NOTIFY_PROPERTIES)                                 ? fec2
                                                                       : GattCharacteristicInfo {};
    if (!write.isValid()) {
        m_setUpFailed = true;
        const QString text = tr("No writable Tacx FE-C control characteristic (fec2/fec3).");
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC:" << text;
        emit error(text);
        return;
    }
    m_writeCharacteristic = write.uuid;
    qCInfo(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: control write -> %1 ; notify <- %2")
                                   .arg(gatt::text(write.uuid),
                                        notify.isValid() ? gatt::text(notify.uuid) : QStringLiteral("(none)"));
    if (notify.isValid()) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: enabling FE-C command-status notifications";
        enableNotifications(m_controlService, notify);
    } else {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: no notify characteristic — command status unavailable";
    }
    emit connected();
    if (m_controlWanted) {
        qCInfo(lcBle).noquote() << "BLE-Tacx-FEC: (re)starting control after service discovery";
        requestControl();
    }
}

void BleTacxFecSensor::onPowerServiceStateChanged(QLowEnergyService::ServiceState state)
{
    if (state != QLowEnergyService::RemoteServiceDiscovered || !m_powerService) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: power service state ->" << enumName(state);
        return;
    }
    const auto measurement = m_powerService->characteristic(gatt::CYCLING_POWER_MEASUREMENT);
    if (!measurement.isValid()) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: Cycling Power Measurement (0x2A63) missing — no power from trainer";
        return;
    }
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: enabling Cycling Power Measurement notifications";
    resetCrankDecoder();
    if (!measurement.hasDescriptor(gatt::CCCD)) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: CCCD missing for Cycling Power Measurement";
        return;
    }
    m_powerService->writeDescriptor(measurement.uuid, gatt::CCCD, QByteArray::fromHex("0100"));
}

void BleTacxFecSensor::enableNotifications(GattService* service, const GattCharacteristicInfo& characteristic)
{
    if (!characteristic.hasDescriptor(gatt::CCCD)) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: CCCD missing for" << gatt::text(characteristic.uuid);
        return;
    }
    service->writeDescriptor(characteristic.uuid, gatt::CCCD, QByteArray::fromHex("0100"));
}

void BleTacxFecSensor::onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: notify char=%1 payload=%2")
                                    .arg(gatt::text(characteristic), gatt::spacedHex(value));
    const bool power = characteristic == gatt::CYCLING_POWER_MEASUREMENT;
    sensorlog::logBle(sensorlog::Direction::In, power ? gatt::CYCLING_POWER_SERVICE : gatt::TACX_FEC_SERVICE,
                      characteristic, sensorlog::FrameKind::SteadyStateData, value);
    if (power)
        parseCyclingPowerMeasurement(value);
}

void BleTacxFecSensor::parseCyclingPowerMeasurement(const QByteArray& payload)
{
    const auto measurement = decode::cyclingPower(payload);
    if (!measurement)
        return;
    if (measurement->unsignedWatts <= 4000)
        emit instantaneousPowerUpdated(measurement->unsignedWatts);
    if (!measurement->crank)
        return;
    const auto& crank = *measurement->crank;
    if (m_crankSampleValid) {
        if (const auto rpm = decode::crankRate(m_previousCrank, crank); rpm && *rpm < 251)
            emit cadenceRpmUpdated(*rpm);
        if (crank.revolutions != m_previousCrank.revolutions || !m_coastingTimer.isValid()) {
            m_coastingTimer.start();
            m_coastingReported = false;
        } else if (!m_coastingReported && m_coastingTimer.elapsed() >= COASTING_MS) {
            m_coastingReported = true;
            qCInfo(lcBle).noquote() << "BLE-Tacx-FEC: crank unchanged for" << COASTING_MS << "ms -> cadence 0 (coasting)";
            emit cadenceRpmUpdated(0);
        }
    }
    m_previousCrank = crank;
    m_crankSampleValid = true;
}

void BleTacxFecSensor::requestControl()
{
    m_controlWanted = true;
    if (!m_controlService || m_writeCharacteristic.isNull()
        || !m_controlService->characteristic(m_writeCharacteristic).isValid())
        return;
    m_inControl = true;
    sendUserConfiguration();
    writeControlPage(velomira::ant::fec::windResistancePage(0.58));
    emit controlGranted();
    sendCurrentControl();
    m_resendTimer->start();
}

void BleTacxFecSensor::sendCurrentControl()
{
    if (!m_inControl)
        return;
    if (m_controlMode == 1)
        writeControlPage(velomira::ant::fec::targetPowerPage(m_targetWatts));
    else
        writeControlPage(velomira::ant::fec::trackResistancePage(m_gradePercent, velomira::model::crrDefault()));
}

void BleTacxFecSensor::sendUserConfiguration()
{
    if (m_riderWeightKg > 0)
        writeControlPage(velomira::ant::fec::userConfigurationPage(m_riderWeightKg, m_bikeWeightKg));
}

void BleTacxFecSensor::setTargetPower(int watts)
{
    m_controlMode = 1;
    m_targetWatts = watts;
    if (!m_inControl) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: setTargetPower before control — call requestControl() first";
        return;
    }
    writeControlPage(velomira::ant::fec::targetPowerPage(watts));
    m_resendTimer->start();
}

void BleTacxFecSensor::setSimulationParameters(double gradePercent)
{
    m_controlMode = 0;
    m_gradePercent = gradePercent;
    if (!m_inControl) {
        qCWarning(lcBle).noquote()
            << "BLE-Tacx-FEC: setSimulationParameters before control — call requestControl() first";
        return;
    }
    writeControlPage(velomira::ant::fec::trackResistancePage(gradePercent, velomira::model::crrDefault()));
    m_resendTimer->start();
}

void BleTacxFecSensor::setWeight(double riderKg, double bikeKg)
{
    m_riderWeightKg = riderKg;
    m_bikeWeightKg = bikeKg;
    if (m_inControl)
        sendUserConfiguration();
}

void BleTacxFecSensor::setRoadSurface(velomira::model::RoadSurface surface)
{
    if (m_inControl)
        writeControlPage(velomira::ant::fec::roadSurfacePage(surface));
}

void BleTacxFecSensor::stopOrPause()
{
    if (m_inControl) {
        m_controlMode = 0;
        m_gradePercent = 0;
        writeControlPage(velomira::ant::fec::trackResistancePage(0, velomira::model::crrDefault()));
    }
    m_resendTimer->stop();
}

void BleTacxFecSensor::writeControlPage(const QByteArray& page)
{
    if (!m_controlService) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: writeControlPage with no service";
        return;
    }
    const auto characteristic = m_controlService->characteristic(m_writeCharacteristic);
    if (!characteristic.isValid()) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: writeControlPage but FE-C write characteristic not available";
        return;
    }
    const QByteArray frame = fec::wrapAntMessage(page);
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: writing FE-C page 0x%1 message=%2")
                                    .arg(page.isEmpty() ? 0 : quint8(page.at(0)), 2, 16, QLatin1Char('0'))
                                    .arg(gatt::spacedHex(frame));
    sensorlog::logBle(sensorlog::Direction::Out, gatt::TACX_FEC_SERVICE, m_writeCharacteristic,
                      sensorlog::FrameKind::Command, frame);
    const auto mode = (characteristic.properties & QLowEnergyCharacteristic::Write)
        ? QLowEnergyService::WriteWithResponse
        : QLowEnergyService::WriteWithoutResponse;
    m_controlService->writeCharacteristic(m_writeCharacteristic, frame, mode);
}

void BleTacxFecSensor::onControlCharacteristicWritten(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: char written uuid=%1 value=%2")
                                    .arg(gatt::text(characteristic), gatt::spacedHex(value));
    if (characteristic != m_writeCharacteristic)
        return;
    m_refusedCount = 0;
    m_refusalTimer.invalidate();
    if (m_controlProblemReported) {
        m_controlProblemReported = false;
        qCInfo(lcBle).noquote() << "BLE-Tacx-FEC: trainer accepting resistance commands again";
        emit controlProblemChanged(false);
    }
}

void BleTacxFecSensor::onControlServiceError(QLowEnergyService::ServiceError error)
{
    qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: control service error" << enumName(error);
    if (error != QLowEnergyService::CharacteristicWriteError)
        return;
    ++m_refusedCount;
    if (!m_refusalTimer.isValid())
        m_refusalTimer.start();
    if (!m_controlProblemReported && m_refusedCount >= 3 && m_refusalTimer.elapsed() >= 10000) {
        m_controlProblemReported = true;
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC:" << m_refusedCount << "FE-C pages refused in a row over"
                                   << m_refusalTimer.elapsed() << "ms -> rider warned: resistance is not being applied";
        emit controlProblemChanged(true);
    }
}

} // namespace velomira::ble
