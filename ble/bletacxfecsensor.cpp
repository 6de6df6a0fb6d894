/*
 * Drives a trainer by writing FE-C pages to its control service and reads power and cadence from
 * its Cycling Power service. Each service is opened when it is discovered and becomes usable once
 * its details are known; only the control service is required. The setters store the wanted mode
 * and value before they check for control, so a request made early is sent when requestControl
 * succeeds. Every page leaves through writeControlPage, and the outcome of the writes feeds the
 * base class's watch on refused commands. Losing the link stops the repeats but keeps the request
 * for control, which is taken up again after the next service discovery.
 */
#include "ble/bletacxfecsensor.h"

#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "sensor/fecpages.h"
#include "util/logging.h"

#include <QMetaEnum>

namespace velomira::ble {

namespace {

// Works for enums registered with Qt's meta-object system. A value without a key gives an empty
// string.
template <typename E>
QString tacxEnumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

constexpr auto WRITE_PROPERTIES = QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse;
constexpr auto NOTIFY_PROPERTIES = QLowEnergyCharacteristic::Notify | QLowEnergyCharacteristic::Indicate;

// One of the given properties is enough: a characteristic that offers only WriteNoResponse still
// passes for WRITE_PROPERTIES.
bool has(const GattCharacteristicInfo& c, QLowEnergyCharacteristic::PropertyTypes properties)
{
    return c.isValid() && (c.properties & properties);
}

} // namespace

BleTacxFecSensor::BleTacxFecSensor(QObject* parent, BleContext* context)
    : BleTrainerLink(gatt::TACX_FEC_SERVICE, parent, context)
    , m_crankCadence(this->context().clock())
    , m_resendTimer(this->context().clock().createTimer(this))
{
    // Repeats until stopped. Each tick goes through sendCurrentControl, so it sends the mode and
    // value that hold at that moment, not those from when the timer was started.
    m_resendTimer->setSingleShot(false);
    m_resendTimer->setInterval(RESEND_MS);
    connect(m_resendTimer, &BleTimer::timeout, this, &BleTacxFecSensor::sendCurrentControl);
}

BleTacxFecSensor::~BleTacxFecSensor()
{
    // The services go with the children, after this object's own members;
    // their last signals must not reach a link that is half destroyed.
    if (m_controlService)
        disconnect(m_controlService, nullptr, this, nullptr);
    if (m_powerService)
        disconnect(m_powerService, nullptr, this, nullptr);
}

QString BleTacxFecSensor::missingServiceMessage() const
{
    return tr("Device does not expose the Tacx FE-C service (6e40fec1).");
}

void BleTacxFecSensor::linkLost()
{
    // The base class clears m_inControl, so even a tick that still came through would send
    // nothing.
    BleTrainerLink::linkLost();
    m_resendTimer->stop();
}

void BleTacxFecSensor::resetCrankDecoder()
{
    m_crankCadence.reset();
}

// The crank decoder is reset along with the power service, so the first sample of the next
// connection is not compared with the last one of this connection.
void BleTacxFecSensor::releaseServices()
{
    releaseService(m_powerService);
    resetCrankDecoder();
    releaseService(m_controlService);
}

void BleTacxFecSensor::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: service discovered uuid=" << gatt::text(uuid);
    if (uuid == gatt::TACX_FEC_SERVICE) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: FE-C control service matched, opening";
        m_controlService = controller()->createServiceObject(uuid, this);
        // Without the control service the link has no use, so the whole set-up fails. The power
        // service below is optional: failing to open it is only logged, and control goes on
        // without readings.
        if (!m_controlService) {
            markSetUpFailed();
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
        m_powerService = controller()->createServiceObject(uuid, this);
        if (!m_powerService) {
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: failed to open Cycling Power service — no power from trainer";
            return;
        }
        connect(m_powerService, &GattService::stateChanged, this, &BleTacxFecSensor::onPowerServiceStateChanged);
        connect(m_powerService, &GattService::characteristicChanged, this, &BleTacxFecSensor::onCharacteristicChanged);
        connect(m_powerService, &GattService::errorOccurred, this, [](QLowEnergyService::ServiceError e) {
            qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: power service error" << tacxEnumName(e);
        });
        m_powerService->discoverDetails();
    }
}

void BleTacxFecSensor::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: service state ->" << tacxEnumName(state);
    // The characteristics can be looked up only after their details were discovered, so earlier
    // states are just logged.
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
    // Writing prefers fec2 and notifying prefers fec3, each falling back to the other according to
    // the properties actually offered. If fec2 can only notify and fec3 can only be written, the
    // roles are swapped.
    const GattCharacteristicInfo write = has(fec2, WRITE_PROPERTIES) ? fec2
        : has(fec3, WRITE_PROPERTIES)                               ? fec3
                                                                    : GattCharacteristicInfo {};
    const GattCharacteristicInfo notify = has(fec3, NOTIFY_PROPERTIES) ? fec3
        : has(fec2, NOTIFY_PROPERTIES)                                 ? fec2
                                                                       : GattCharacteristicInfo {};
    // A missing write characteristic ends the set-up, while a missing notify characteristic only
    // costs the command status.
    if (!write.isValid()) {
        openingFailed(tr("No writable Tacx FE-C control characteristic (fec2/fec3)."));
        return;
    }
    // Must be stored before requestControl runs below, since that returns early while this UUID is
    // null.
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
    // m_controlWanted outlives a lost link, so this serves both a request made before the service
    // was ready and a reconnection.
    if (m_controlWanted) {
        qCInfo(lcBle).noquote() << "BLE-Tacx-FEC: (re)starting control after service discovery";
        requestControl();
    }
}

void BleTacxFecSensor::onPowerServiceStateChanged(QLowEnergyService::ServiceState state)
{
    if (state != QLowEnergyService::RemoteServiceDiscovered || !m_powerService) {
        qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: power service state ->" << tacxEnumName(state);
        return;
    }
    const auto measurement = m_powerService->characteristic(gatt::CYCLING_POWER_MEASUREMENT);
    if (!measurement.isValid()) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: Cycling Power Measurement (0x2A63) missing — no power from trainer";
        return;
    }
    qCDebug(lcBle).noquote() << "BLE-Tacx-FEC: enabling Cycling Power Measurement notifications";
    // Reset before notifications are switched on, so the first measurement only serves as the base
    // for the next one.
    resetCrankDecoder();
    if (!measurement.hasDescriptor(gatt::CCCD)) {
        qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: CCCD missing for Cycling Power Measurement";
        return;
    }
    // The bytes 01 00 are the little-endian value 0x0001, the notification bit of the client
    // characteristic configuration descriptor.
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

// Both services deliver here and the signal names only the characteristic, so the service for the
// log is derived from it. Command-status frames from the FE-C service are logged but not decoded.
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
    // A reading above 4000 W is dropped, but the crank data of the same payload is still used.
    if (measurement->unsignedWatts <= 4000)
        emit instantaneousPowerUpdated(measurement->unsignedWatts);
    if (!measurement->crank)
        return;
    const auto cadence = m_crankCadence.add(*measurement->crank);
    // A rate of 250 rpm passes and 251 does not. A reading may carry both a rate and the start of
    // coasting; the 0 below is emitted last, so it is the value that stands.
    if (cadence.rpm && *cadence.rpm < 251)
        emit cadenceRpmUpdated(*cadence.rpm);
    if (cadence.coastingStarted) {
        qCInfo(lcBle).noquote() << "BLE-Tacx-FEC: crank unchanged for" << COASTING_MS << "ms -> cadence 0 (coasting)";
        emit cadenceRpmUpdated(0);
    }
}

// The wish is recorded first, so a call made too early is repeated by onServiceStateChanged.
// Control is not negotiated: it counts as granted once the write characteristic is there.
// controlGranted goes out before the current page is sent, so a directly connected slot can still
// choose the target that sendCurrentControl then sends.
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
    // Mode 1 holds a target power; otherwise the grade is simulated. Before a setter has been
    // called this sends a grade of 0.
    if (m_controlMode == 1)
        writeControlPage(velomira::ant::fec::targetPowerPage(m_targetWatts));
    else
        writeControlPage(velomira::ant::fec::trackResistancePage(m_gradePercent, velomira::model::crrDefault()));
}

void BleTacxFecSensor::sendUserConfiguration()
{
    // A rider weight of 0 means not set yet, and no configuration page is sent. The bike's preset
    // weight alone does not cause one.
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
    // Starting a running timer restarts its interval, so the next repeat comes a full RESEND_MS
    // after this page. It also brings the repeats back after stopOrPause.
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

// Weights given before control are kept and sent by requestControl. The road surface below is not
// kept: without control that call sends nothing.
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

// Sends the flat-road page once and ends the repeats. Control itself is kept, so the next setter
// call writes at once and starts the timer again.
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
    // Callers pass the bare page; the ANT message around it is added only here. The frame is
    // logged before the write, so the log shows what was attempted, not what the trainer accepted.
    const QByteArray frame = fec::wrapAntMessage(page);
    qCDebug(lcBle).noquote() << QStringLiteral("BLE-Tacx-FEC: writing FE-C page 0x%1 message=%2")
                                    .arg(page.isEmpty() ? 0 : quint8(page.at(0)), 2, 16, QLatin1Char('0'))
                                    .arg(gatt::spacedHex(frame));
    sensorlog::logBle(sensorlog::Direction::Out, gatt::TACX_FEC_SERVICE, m_writeCharacteristic,
                      sensorlog::FrameKind::Command, frame);
    // A write with response is preferred because Qt confirms only that kind, and
    // noteCommandAccepted depends on the confirmation.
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
    noteCommandAccepted(QStringLiteral("FE-C page written"));
}

void BleTacxFecSensor::onControlServiceError(QLowEnergyService::ServiceError error)
{
    qCWarning(lcBle).noquote() << "BLE-Tacx-FEC: control service error" << tacxEnumName(error);
    // Only a failed characteristic write counts as a refused command. Other errors, such as a
    // failed descriptor write, say nothing about resistance and are just logged.
    if (error != QLowEnergyService::CharacteristicWriteError)
        return;
    noteCommandRefused(QStringLiteral("FE-C page write failed"));
}

} // namespace velomira::ble
