/*
 * Takes a link from service discovery to a stream of payloads for the subclass.
 * onServiceDiscovered() opens the wanted service and asks for its details, onServiceStateChanged()
 * checks the measurement characteristic and enables its notifications, and
 * onCharacteristicChanged() passes the data to onPayload(). reconnectDelayMs() slows the retries
 * of a silent sensor and raises the not-responding flag, which also blocks adoption from a scan
 * until the link is requested anew or set up again.
 */
#include "ble/blesensorbase.h"

#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "util/logging.h"

#include <QMetaEnum>

namespace velomira::ble {

namespace {

// A value without a key gives a null pointer from valueToKey(), which becomes an empty string in
// the log.
template <typename E>
QString sensorEnumName(E value)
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
    : BleLinkBase(service, parent, context)
    , m_serviceUuid(service)
    , m_measurementUuid(measurement)
{
}

BleSensorBase::~BleSensorBase()
{
    // The service goes with the children, after this object's own members;
    // its last signals must not reach a link that is half destroyed.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
}

QString BleSensorBase::missingServiceMessage() const
{
    return tr("Device does not expose service %1.").arg(gatt::text(m_serviceUuid));
}

void BleSensorBase::releaseServices()
{
    releaseService(m_service);
}

// Not a pure query: the first call past the fast attempts also sets the flag, logs and emits
// notResponding(). Attempts count from 0, so 0 to 9 use the base delay. Attempt 10 and later wait
// 120 s if this object has ever been set up, else 300 s; for a sensor never reached the result is
// 300000 ms.
int BleSensorBase::reconnectDelayMs(int attempt)
{
    if (attempt < 10)
        return BleLinkBase::reconnectDelayMs(attempt);
    const int seconds = m_everConnected ? 120 : 300;
    if (!m_notRespondingReported) {
        m_notRespondingReported = true;
        qCWarning(lcBle).noquote()
            << QStringLiteral("%1 %2 has %3 in %4 attempts -- not responding; retrying every %5 s, no more rescue "
                              "scans for it")
                   .arg(prefix(), deviceInfo().name(),
                        m_everConnected ? QStringLiteral("not reconnected since its last link")
                                        : QStringLiteral("not connected once"))
                   .arg(10)
                   .arg(seconds);
        emit notResponding();
    }
    return seconds * 1000;
}

// Runs for each service the device reports, not just the wanted one.
void BleSensorBase::onServiceDiscovered(const QBluetoothUuid& uuid)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 service discovered uuid=%2").arg(prefix(), gatt::text(uuid));
    // Checked before the early return below, since the trainer service is usually not the one this
    // link opens. The flag is not cleared on reconnect, so the signal comes at most once per link
    // object.
    if (!m_trainerControlSeen && isTrainerControlService(uuid)) {
        m_trainerControlSeen = true;
        qCInfo(lcBle).noquote() << QStringLiteral("%1 %2 also offers trainer control (%3)")
                                       .arg(prefix(), deviceInfo().name(), gatt::text(uuid));
        emit trainerControlServiceSeen();
    }
    if (uuid != m_serviceUuid)
        return;
    qCDebug(lcBle).noquote() << prefix() << "target service matched, opening";
    m_service = controller()->createServiceObject(uuid, this);
    if (!m_service) {
        openingFailed(tr("Failed to open service."));
        return;
    }
    // Handlers are attached before discoverDetails(), so no state change it causes is lost.
    connect(m_service, &GattService::stateChanged, this, &BleSensorBase::onServiceStateChanged);
    connect(m_service, &GattService::characteristicChanged, this, &BleSensorBase::onCharacteristicChanged);
    connect(m_service, &GattService::descriptorWritten, this, [this](const QBluetoothUuid& d, const QByteArray& v) {
        qCDebug(lcBle).noquote() << QStringLiteral("%1 descriptor written uuid=%2 value=0x%3")
                                        .arg(prefix(), gatt::text(d), QString::fromLatin1(v.toHex()));
    });
    connect(m_service, &GattService::errorOccurred, this, [this](QLowEnergyService::ServiceError e) {
        qCWarning(lcBle).noquote() << QStringLiteral("%1 service error %2").arg(prefix(), sensorEnumName(e));
    });
    m_service->discoverDetails();
}

// Ignores the intermediate states; the characteristics can be read only once the details are
// discovered.
void BleSensorBase::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 service state -> %2").arg(prefix(), sensorEnumName(state));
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
    // Without this descriptor notifications can't be switched on, so the link would stay open but
    // deliver nothing.
    if (!measurement.hasDescriptor(gatt::CCCD)) {
        openingFailed(tr("CCCD descriptor missing."));
        return;
    }
    qCDebug(lcBle).noquote() << prefix() << "writing CCCD 0x0100 to enable notifications";
    // The value is little-endian: bytes 01 00 are the number 1, the notification bit.
    m_service->writeDescriptor(m_measurementUuid, gatt::CCCD, QByteArray::fromHex("0100"));
    // Both flags are updated before connected() goes out, so its listeners already see
    // isNotResponding() as false. From here on the longer retry delay is 120 s instead of 300 s.
    m_everConnected = true;
    if (m_notRespondingReported) {
        m_notRespondingReported = false;
        qCInfo(lcBle).noquote() << prefix() << "responding again";
    }
    // Sent when the write has been requested, not confirmed; descriptorWritten is merely logged.
    emit connected();
}

// Logs whatever arrives but decodes only the measurement. Empty values are dropped, so onPayload()
// can rely on at least one byte; longer minimum lengths are the decoder's to check.
void BleSensorBase::onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    qCDebug(lcBle).noquote() << QStringLiteral("%1 notify char=%2 payload=%3")
                                    .arg(prefix(), gatt::text(characteristic), gatt::spacedHex(value));
    sensorlog::logBle(sensorlog::Direction::In, m_serviceUuid, characteristic, sensorlog::FrameKind::SteadyStateData,
                      value);
    if (characteristic == m_measurementUuid && !value.isEmpty())
        onPayload(value);
}

} // namespace velomira::ble
