#include "ble/blefitnessmachinesensor.h"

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

QString opCodeText(const QByteArray& command)
{
    return QStringLiteral("%1").arg(command.isEmpty() ? 0 : quint8(command.at(0)), 2, 16, QLatin1Char('0'));
}

bool isResistanceCommand(const QByteArray& command)
{
    return !command.isEmpty()
        && (quint8(command.at(0)) == ftms::SET_TARGET_POWER || quint8(command.at(0)) == ftms::SET_SIMULATION);
}

} // namespace

BleFitnessMachineSensor::BleFitnessMachineSensor(QObject* parent, BleContext* context)
    : QObject(parent)
    , m_context(BleContext::orSystem(context))
    , m_refusalTimer(&m_context.clock())
    , m_linkTimer(&m_context.clock())
    , m_connectWatchdog(m_context.clock().createTimer(this))
    , m_reconnectTimer(m_context.clock().createTimer(this))
    , m_controlPointTimer(m_context.clock().createTimer(this))
{
    m_connectWatchdog->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    m_controlPointTimer->setSingleShot(true);
    connect(m_connectWatchdog, &BleTimer::timeout, this, &BleFitnessMachineSensor::onConnectWatchdog);
    connect(m_reconnectTimer, &BleTimer::timeout, this, [this] {
        if (m_reconnectEnabled)
            openController();
    });
    connect(m_controlPointTimer, &BleTimer::timeout, this, &BleFitnessMachineSensor::onControlPointTimeout);
}

BleFitnessMachineSensor::~BleFitnessMachineSensor()
{
    // The children go after this object's own members; their last signals
    // must not reach a link that is half destroyed.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void BleFitnessMachineSensor::connectToDevice(const QBluetoothDeviceInfo& device)
{
    m_device = device;
    m_reconnectEnabled = true;
    m_attemptCount = 0;
    openController();
}

bool BleFitnessMachineSensor::adoptDiscoveredDevice(const QBluetoothDeviceInfo& device)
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

void BleFitnessMachineSensor::disconnectFromDevice()
{
    m_reconnectEnabled = false;
    m_connectWatchdog->stop();
    m_reconnectTimer->stop();
    internalTeardown();
    m_inControl = false;
}

bool BleFitnessMachineSensor::isConnected() const
{
    return m_controller && m_controller->state() == QLowEnergyController::DiscoveredState && m_service
        && m_service->state() == QLowEnergyService::RemoteServiceDiscovered;
}

bool BleFitnessMachineSensor::isConnecting() const
{
    if (!m_controller || m_setUpFailed)
        return false;
    if (m_controller->state() != QLowEnergyController::UnconnectedState)
        return true;
    return m_connectWatchdog->isActive();
}

void BleFitnessMachineSensor::openController()
{
    internalTeardown();
    m_linkTimer.invalidate();
    m_inControl = false;
    m_setUpFailed = false;

    qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: connecting (attempt %1) name=%2 address=%3")
                                    .arg(m_attemptCount)
                                    .arg(m_device.name(), m_device.address().toString());

    auto* controller = m_context.backend().createCentral(m_device, this);
    m_controller = controller;
    connect(controller, &GattController::stateChanged, this, [](QLowEnergyController::ControllerState state) {
        qCDebug(lcBle).noquote() << "BLE-FTMS: controller state ->" << enumName(state);
    });
    connect(controller, &GattController::connected, this, [this, controller] {
        if (controller != m_controller)
            return;
        m_connectWatchdog->stop();
        m_linkTimer.start();
        qCDebug(lcBle).noquote() << "BLE-FTMS: connected, discovering services";
        controller->discoverServices();
    });
    connect(controller, &GattController::disconnected, this, [this, controller] {
        if (controller != m_controller)
            return;
        m_inControl = false;
        qCWarning(lcBle).noquote() << "BLE-FTMS: disconnected";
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
        qCDebug(lcBle).noquote() << "BLE-FTMS: service discovery finished";
        if (!m_service) {
            m_setUpFailed = true;
            const QString text = tr("Device does not expose Fitness Machine Service (0x1826).");
            qCWarning(lcBle).noquote() << "BLE-FTMS:" << text;
            emit error(text);
        }
    });
    connect(controller, &GattController::errorOccurred, this, [this, controller](QLowEnergyController::Error code) {
        if (controller != m_controller) {
            qCWarning(lcBle).noquote() << "BLE-FTMS: late error from an abandoned connect" << enumName(code) << "("
                                       << controller->errorString() << ") -- ignored";
            return;
        }
        const QString text = controller->errorString();
        qCWarning(lcBle).noquote() << "BLE-FTMS: controller error" << enumName(code) << "(" << text << ")";
        emit error(text);
        const auto state = controller->state();
        if (code == QLowEnergyController::InvalidBluetoothAdapterError
            && state != QLowEnergyController::UnconnectedState && state != QLowEnergyController::ConnectingState) {
            m_inControl = false;
            qCWarning(lcBle).noquote() << "BLE-FTMS: Bluetooth adapter lost -- dropping the link, will reconnect";
            emit disconnected();
            internalTeardown();
            if (m_reconnectEnabled)
                scheduleReconnect();
        }
    });

    m_connectWatchdog->start(CONNECT_WATCHDOG_MS);
    controller->connectToDevice();
}

void BleFitnessMachineSensor::internalTeardown()
{
    forgetControlPointProcedures();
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

void BleFitnessMachineSensor::scheduleReconnect()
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
    qCInfo(lcBle).noquote() << QStringLiteral("BLE-FTMS: auto-reconnect attempt %1 in %2 ms%3")
                                   .arg(m_attemptCount)
                                   .arg(delay)
                                   .arg(linkDuration >= 0 ? QStringLiteral(" (link lasted %1 ms)").arg(linkDuration)
                                                          : QString());
    m_reconnectTimer->start(delay);
}

void BleFitnessMachineSensor::onConnectWatchdog()
{
    if (!m_reconnectEnabled)
        return;
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState
        && m_controller->state() != QLowEnergyController::ConnectingState)
        return;
    qCWarning(lcBle).noquote()
        << QStringLiteral("BLE-FTMS: connect timed out after %1 ms — aborting and retrying").arg(CONNECT_WATCHDOG_MS);
    internalTeardown();
    scheduleReconnect();
}

void BleFitnessMachineSensor::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << "BLE-FTMS: service discovered uuid=" << gatt::text(uuid);
    if (uuid != gatt::FITNESS_MACHINE_SERVICE)
        return;
    qCDebug(lcBle).noquote() << "BLE-FTMS: FTMS service matched, opening";
    m_service = m_controller->createServiceObject(uuid, this);
    if (!m_service) {
        m_setUpFailed = true;
        emit error(tr("Failed to open Fitness Machine Service."));
        return;
    }
    connect(m_service, &GattService::stateChanged, this, &BleFitnessMachineSensor::onServiceStateChanged);
    connect(m_service, &GattService::characteristicChanged, this, &BleFitnessMachineSensor::onCharacteristicChanged);
    connect(m_service, &GattService::descriptorWritten, this, [](const QBluetoothUuid& d, const QByteArray& v) {
        qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: descriptor written uuid=%1 value=0x%2")
                                        .arg(gatt::text(d), QString::fromLatin1(v.toHex()));
    });
    connect(m_service, &GattService::characteristicWritten, this, [](const QBluetoothUuid& c, const QByteArray& v) {
        qCDebug(lcBle).noquote()
            << QStringLiteral("BLE-FTMS: char written uuid=%1 value=%2").arg(gatt::text(c), gatt::spacedHex(v));
    });
    connect(m_service, &GattService::errorOccurred, this, &BleFitnessMachineSensor::onServiceError);
    m_service->discoverDetails();
}

void BleFitnessMachineSensor::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << "BLE-FTMS: service state ->" << enumName(state);
    if (state != QLowEnergyService::RemoteServiceDiscovered || !m_service)
        return;
    const auto characteristics = m_service->characteristics();
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: service has %1 characteristic(s):").arg(characteristics.size());
    for (const auto& c : characteristics)
        qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS:   char uuid=%1 props=0x%2")
                                        .arg(gatt::text(c.uuid))
                                        .arg(int(c.properties), 2, 16, QLatin1Char('0'));
    const auto bikeData = m_service->characteristic(gatt::INDOOR_BIKE_DATA);
    const auto status = m_service->characteristic(gatt::FITNESS_MACHINE_STATUS);
    const auto controlPoint = m_service->characteristic(gatt::FITNESS_MACHINE_CONTROL_POINT);
    if (!bikeData.isValid()) {
        m_setUpFailed = true;
        const QString text = tr("Indoor Bike Data characteristic (0x2AD2) missing.");
        qCWarning(lcBle).noquote() << "BLE-FTMS:" << text;
        emit error(text);
        return;
    }
    qCDebug(lcBle).noquote() << "BLE-FTMS: enabling Indoor Bike Data notifications";
    enableNotificationsOrIndications(bikeData, false);
    if (status.isValid()) {
        qCDebug(lcBle).noquote() << "BLE-FTMS: enabling Status indications";
        enableNotificationsOrIndications(status, true);
    } else {
        qCWarning(lcBle).noquote()
            << "BLE-FTMS: Status characteristic (0x2ADA) missing — control state feedback will be limited";
    }
    if (controlPoint.isValid()) {
        qCDebug(lcBle).noquote() << "BLE-FTMS: enabling Control Point indications";
        enableNotificationsOrIndications(controlPoint, true);
    } else {
        qCWarning(lcBle).noquote() << "BLE-FTMS: Control Point characteristic (0x2AD9) missing — ERG/SIM control disabled";
    }
    emit connected();
    if (m_controlWanted && controlPoint.isValid()) {
        qCInfo(lcBle).noquote() << "BLE-FTMS: re-requesting control after reconnect";
        requestControl();
    }
}

void BleFitnessMachineSensor::enableNotificationsOrIndications(const GattCharacteristicInfo& characteristic,
                                                               bool indicate)
{
    if (!characteristic.hasDescriptor(gatt::CCCD)) {
        qCWarning(lcBle).noquote() << "BLE-FTMS: CCCD missing for" << gatt::text(characteristic.uuid);
        return;
    }
    m_service->writeDescriptor(characteristic.uuid, gatt::CCCD, QByteArray::fromHex(indicate ? "0200" : "0100"));
}

void BleFitnessMachineSensor::onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: notify/indicate char=%1 payload=%2")
                                    .arg(gatt::text(characteristic), gatt::spacedHex(value));
    sensorlog::logBle(sensorlog::Direction::In, gatt::FITNESS_MACHINE_SERVICE, characteristic,
                      sensorlog::FrameKind::SteadyStateData, value);
    if (characteristic == gatt::INDOOR_BIKE_DATA)
        parseIndoorBikeData(value);
    else if (characteristic == gatt::FITNESS_MACHINE_CONTROL_POINT)
        parseControlPointResponse(value);
}

void BleFitnessMachineSensor::parseIndoorBikeData(const QByteArray& payload)
{
    const auto data = decode::indoorBikeData(payload);
    if (data.speedKmh)
        emit speedKmhUpdated(*data.speedKmh);
    if (data.cadenceRpm)
        emit cadenceRpmUpdated(*data.cadenceRpm);
    if (data.totalDistanceMetres)
        emit totalDistanceMetresUpdated(*data.totalDistanceMetres);
    if (data.powerWatts)
        emit instantaneousPowerUpdated(*data.powerWatts);
    if (data.heartRateBpm)
        emit heartRateBpmUpdated(*data.heartRateBpm);
    if (data.elapsedSeconds)
        emit elapsedTimeUpdated(*data.elapsedSeconds);
}

void BleFitnessMachineSensor::parseControlPointResponse(const QByteArray& payload)
{
    const auto response = decode::controlPointResponse(payload);
    if (!response)
        return;
    const QString resultText = decode::controlPointResultText(response->resultCode);
    qCDebug(lcBle).noquote() << "BLE-FTMS: control response — op" << QString::number(response->requestOpCode, 16)
                             << "result" << QString::number(response->resultCode, 16) << "(" << resultText << ")";
    switch (response->requestOpCode) {
    case ftms::REQUEST_CONTROL:
        if (response->succeeded()) {
            m_inControl = true;
            noteControlResult(true, "control granted");
            emit controlGranted();
        } else {
            m_inControl = false;
            emit controlDenied(resultText);
            if (!m_refusalTimer.isValid())
                m_refusalTimer.start();
            if (!m_controlProblemReported) {
                m_controlProblemReported = true;
                qCWarning(lcBle).noquote() << "BLE-FTMS: trainer DENIED control (" << resultText
                                           << ") -> rider warned: resistance is not being applied";
                emit controlProblemChanged(true);
            }
        }
        break;
    case ftms::SET_TARGET_POWER:
        noteControlResult(response->succeeded(), "set target power");
        break;
    case ftms::SET_SIMULATION:
        noteControlResult(response->succeeded(), "set simulation");
        break;
    default:
        break;
    }
    if (!m_outstandingCommand.isEmpty() && quint8(m_outstandingCommand.at(0)) == response->requestOpCode)
        finishControlPointProcedure();
}

void BleFitnessMachineSensor::noteControlResult(bool ok, const char* what)
{
    if (ok) {
        m_refusedCount = 0;
        m_refusalTimer.invalidate();
        if (m_controlProblemReported) {
            m_controlProblemReported = false;
            qCInfo(lcBle).noquote() << "BLE-FTMS: trainer accepting resistance commands again (" << what << ")";
            emit controlProblemChanged(false);
        }
        return;
    }
    ++m_refusedCount;
    if (!m_refusalTimer.isValid())
        m_refusalTimer.start();
    if (!m_controlProblemReported && m_refusedCount >= 3 && m_refusalTimer.elapsed() >= 10000) {
        m_controlProblemReported = true;
        qCWarning(lcBle).noquote() << "BLE-FTMS:" << m_refusedCount << "resistance commands refused in a row over"
                                   << m_refusalTimer.elapsed() << "ms (last:" << what
                                   << ") -> rider warned: resistance is not being applied";
        emit controlProblemChanged(true);
    }
}

void BleFitnessMachineSensor::onServiceError(QLowEnergyService::ServiceError error)
{
    qCWarning(lcBle).noquote() << "BLE-FTMS: service error" << enumName(error);
    if (error == QLowEnergyService::CharacteristicWriteError) {
        noteControlResult(false, "control point write failed");
        finishControlPointProcedure();
    }
}

void BleFitnessMachineSensor::requestControl()
{
    m_controlWanted = true;
    writeControlPoint(ftms::requestControlCommand());
}

void BleFitnessMachineSensor::setTargetPower(int watts)
{
    if (!m_inControl)
        qCWarning(lcBle).noquote() << "BLE-FTMS: setTargetPower called without control — call requestControl() first";
    writeControlPoint(ftms::targetPowerCommand(watts));
}

void BleFitnessMachineSensor::setSimulationParameters(double gradePercent)
{
    if (!m_inControl)
        qCWarning(lcBle).noquote()
            << "BLE-FTMS: setSimulationParameters called without control — call requestControl() first";
    writeControlPoint(ftms::simulationCommand(gradePercent));
}

void BleFitnessMachineSensor::stopOrPause()
{
    writeControlPoint(ftms::stopCommand());
}

void BleFitnessMachineSensor::writeControlPoint(const QByteArray& command)
{
    if (!m_service) {
        qCWarning(lcBle).noquote() << "BLE-FTMS: writeControlPoint with no service";
        return;
    }
    if (!m_service->characteristic(gatt::FITNESS_MACHINE_CONTROL_POINT).isValid()) {
        qCWarning(lcBle).noquote() << "BLE-FTMS: writeControlPoint but Control Point characteristic not available";
        return;
    }
    if (!m_outstandingCommand.isEmpty()) {
        // The trainer answers one procedure at a time; the latest resistance
        // wish is the only one worth sending once it is free again.
        const bool resistance = isResistanceCommand(command);
        m_waitingCommands.removeIf([&](const QByteArray& waiting) {
            return resistance ? isResistanceCommand(waiting) : waiting == command;
        });
        m_waitingCommands << command;
        qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: control point busy with opcode 0x%1 -- opcode 0x%2 waits")
                                        .arg(opCodeText(m_outstandingCommand), opCodeText(command));
        return;
    }
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-FTMS: writing Control Point opcode=0x%1 payload=%2")
                                    .arg(opCodeText(command), gatt::spacedHex(command));
    sensorlog::logBle(sensorlog::Direction::Out, gatt::FITNESS_MACHINE_SERVICE, gatt::FITNESS_MACHINE_CONTROL_POINT,
                      sensorlog::FrameKind::Command, command);
    m_outstandingCommand = command;
    m_controlPointTimer->start(CONTROL_POINT_TIMEOUT_MS);
    m_service->writeCharacteristic(gatt::FITNESS_MACHINE_CONTROL_POINT, command, QLowEnergyService::WriteWithResponse);
}

void BleFitnessMachineSensor::finishControlPointProcedure()
{
    m_controlPointTimer->stop();
    m_outstandingCommand.clear();
    if (!m_waitingCommands.isEmpty())
        writeControlPoint(m_waitingCommands.takeFirst());
}

void BleFitnessMachineSensor::forgetControlPointProcedures()
{
    m_controlPointTimer->stop();
    m_outstandingCommand.clear();
    m_waitingCommands.clear();
}

void BleFitnessMachineSensor::onControlPointTimeout()
{
    qCWarning(lcBle).noquote()
        << QStringLiteral("BLE-FTMS: no answer to control point opcode 0x%1 within %2 ms -- not counted as a refusal")
               .arg(opCodeText(m_outstandingCommand))
               .arg(CONTROL_POINT_TIMEOUT_MS);
    finishControlPointProcedure();
}

} // namespace velomira::ble
