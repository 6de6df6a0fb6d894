/*
 * Drives a trainer's Fitness Machine Service: it opens the service, subscribes to its
 * characteristics, turns bike data into signals and sends control commands one at a time. Commands
 * go through writeControlPoint, which either writes at once or queues behind m_outstandingCommand.
 * An answer, a write error or the timeout ends the outstanding procedure in
 * finishControlPointProcedure, which sends the next waiting command. Releasing the service empties
 * the queue, but m_controlWanted survives, so control is requested again on the next connection.
 */
#include "ble/blefitnessmachinesensor.h"

#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "util/logging.h"

#include <QMetaEnum>

namespace velomira::ble {

namespace {

// A value the enum does not know gives an empty string, as valueToKey returns null for it.
template <typename E>
QString ftmsEnumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Two hex digits for the log, such as 05 for a first byte of 5, and 00 for an empty command. The
// cast to quint8 keeps bytes from 0x80 up from being sign-extended to a long negative value.
QString opCodeText(const QByteArray& command)
{
    return QStringLiteral("%1").arg(command.isEmpty() ? 0 : quint8(command.at(0)), 2, 16, QLatin1Char('0'));
}

// Target power and simulation count as one kind, because each sets the trainer's load and so makes
// a waiting command of the other kind obsolete.
bool isResistanceCommand(const QByteArray& command)
{
    return !command.isEmpty()
        && (quint8(command.at(0)) == ftms::SET_TARGET_POWER || quint8(command.at(0)) == ftms::SET_SIMULATION);
}

} // namespace

BleFitnessMachineSensor::BleFitnessMachineSensor(QObject* parent, BleContext* context)
    : BleTrainerLink(gatt::FITNESS_MACHINE_SERVICE, parent, context)
    , m_controlPointTimer(this->context().clock().createTimer(this))
{
    m_controlPointTimer->setSingleShot(true);
    connect(m_controlPointTimer, &BleTimer::timeout, this, &BleFitnessMachineSensor::onControlPointTimeout);
}

BleFitnessMachineSensor::~BleFitnessMachineSensor()
{
    // The service goes with the children, after this object's own members;
    // its last signals must not reach a link that is half destroyed.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
}

QString BleFitnessMachineSensor::missingServiceMessage() const
{
    return tr("Device does not expose Fitness Machine Service (0x1826).");
}

// The procedures go first: a command left outstanding would make every command on the next
// connection wait, and a running timer would fire for a link that is gone.
void BleFitnessMachineSensor::releaseServices()
{
    forgetControlPointProcedures();
    releaseService(m_service);
}

// Runs for each service the controller finds and ignores all but the fitness machine one. Until
// m_service is set here, primaryService() returns null, which the base takes as a missing service
// once discovery has finished.
void BleFitnessMachineSensor::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << "BLE-FTMS: service discovered uuid=" << gatt::text(uuid);
    if (uuid != gatt::FITNESS_MACHINE_SERVICE)
        return;
    qCDebug(lcBle).noquote() << "BLE-FTMS: FTMS service matched, opening";
    m_service = controller()->createServiceObject(uuid, this);
    if (!m_service) {
        markSetUpFailed();
        emit error(tr("Failed to open Fitness Machine Service."));
        return;
    }
    // Connected before discoverDetails, so that no state change or error of the discovery is
    // missed.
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

// Does its work once the service's details are known; earlier states are only logged. Indoor Bike
// Data is required and its absence fails the opening, while a missing Status or Control Point
// characteristic only costs functions.
void BleFitnessMachineSensor::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << "BLE-FTMS: service state ->" << ftmsEnumName(state);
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
        openingFailed(tr("Indoor Bike Data characteristic (0x2AD2) missing."));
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
    // Covers a reconnect and also a request made before the service was ready, as requestControl
    // sets the flag even when nothing could be written. It comes after the Control Point
    // subscription because the trainer's answer arrives as an indication.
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
    // The descriptor takes a 16-bit little-endian value: bytes 01 00 are 0x0001 for notifications,
    // bytes 02 00 are 0x0002 for indications.
    m_service->writeDescriptor(characteristic.uuid, gatt::CCCD, QByteArray::fromHex(indicate ? "0200" : "0100"));
}

// Every frame is logged, but only bike data and Control Point answers are decoded; Status frames
// end in the log.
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

// Each field is optional in a frame, and an absent one emits nothing, so listeners keep their last
// value instead of seeing a false 0.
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

// Records the result of the command and then frees the Control Point for the next one. Payloads
// that do not decode as a response are ignored and leave the outstanding procedure waiting for its
// answer or the timeout.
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
            noteCommandAccepted(QStringLiteral("control granted"));
            // Listeners may send a command from this signal. The request is still outstanding
            // here, so a setTargetPower(200) made now is queued and goes out through
            // finishControlPointProcedure below.
            emit controlGranted();
        } else {
            noteControlDenied(resultText);
        }
        break;
    case ftms::SET_TARGET_POWER:
        noteCommandResult(response->succeeded(), QStringLiteral("set target power"));
        break;
    case ftms::SET_SIMULATION:
        noteCommandResult(response->succeeded(), QStringLiteral("set simulation"));
        break;
    default:
        break;
    }
    // Only the answer to the outstanding command frees the Control Point. If target power timed
    // out and simulation was written next, a late answer to target power is still noted above but
    // does not end the simulation procedure.
    if (!m_outstandingCommand.isEmpty() && quint8(m_outstandingCommand.at(0)) == response->requestOpCode)
        finishControlPointProcedure();
}

void BleFitnessMachineSensor::onServiceError(QLowEnergyService::ServiceError error)
{
    qCWarning(lcBle).noquote() << "BLE-FTMS: service error" << ftmsEnumName(error);
    // A failed write will get no answer from the trainer, so it counts as a refusal and the queue
    // moves on at once instead of waiting for the timeout. Other service errors are only logged.
    if (error == QLowEnergyService::CharacteristicWriteError) {
        noteCommandRefused(QStringLiteral("control point write failed"));
        finishControlPointProcedure();
    }
}

// The flag is set before the write and stays set when the write is not possible, which lets
// onServiceStateChanged repeat the request later.
void BleFitnessMachineSensor::requestControl()
{
    m_controlWanted = true;
    writeControlPoint(ftms::requestControlCommand());
}

// Lack of control only causes a warning; the command is still written or queued, and the trainer's
// answer decides.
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

// The single way to the Control Point. Without the service or the characteristic the command is
// dropped, not kept for later. While a procedure is outstanding the command is queued, otherwise
// it is written and becomes the outstanding one.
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
        // With 200 W outstanding and 210 W waiting, a 3 % simulation removes the 210 W and takes
        // its place at the end of the queue. A waiting control request is untouched, as other
        // commands are removed only when their bytes are identical.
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
    // The command is recorded and the timer started before the write, so that an error or answer
    // raised during the write finds the procedure it belongs to.
    m_outstandingCommand = command;
    m_controlPointTimer->start(CONTROL_POINT_TIMEOUT_MS);
    m_service->writeCharacteristic(gatt::FITNESS_MACHINE_CONTROL_POINT, command, QLowEnergyService::WriteWithResponse);
}

// The outstanding command must be cleared before the next write, or writeControlPoint would see
// the Control Point as busy and put the command back in the queue. Each call sends at most one
// waiting command; its own end brings the next.
void BleFitnessMachineSensor::finishControlPointProcedure()
{
    m_controlPointTimer->stop();
    m_outstandingCommand.clear();
    if (!m_waitingCommands.isEmpty())
        writeControlPoint(m_waitingCommands.takeFirst());
}

// Unlike finishControlPointProcedure, this drops the waiting commands instead of sending one.
void BleFitnessMachineSensor::forgetControlPointProcedures()
{
    m_controlPointTimer->stop();
    m_outstandingCommand.clear();
    m_waitingCommands.clear();
}

// The log text needs m_outstandingCommand, so it is written before the procedure is finished and
// the command cleared.
void BleFitnessMachineSensor::onControlPointTimeout()
{
    qCWarning(lcBle).noquote()
        << QStringLiteral("BLE-FTMS: no answer to control point opcode 0x%1 within %2 ms -- not counted as a refusal")
               .arg(opCodeText(m_outstandingCommand))
               .arg(CONTROL_POINT_TIMEOUT_MS);
    finishControlPointProcedure();
}

} // namespace velomira::ble
