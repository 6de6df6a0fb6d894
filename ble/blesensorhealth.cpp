// The rescue scans, not-responding reports and session health of
// BleLiveSensorHub.
#include "ble/blecyclingpowersensor.h"
#include "ble/blecyclingspeedcadencesensor.h"
#include "ble/bledevicediscovery.h"
#include "ble/blefitnessmachinesensor.h"
#include "ble/bleheartratesensor.h"
#include "ble/blelivesensorhub.h"
#include "ble/bletacxfecsensor.h"
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "util/logging.h"

#include <QVariant>

using velomira::config::SensorHealthSettings;

namespace velomira::ble {

namespace {
// Key of the dynamic property through which watchNotResponding hands a name to displayNameOf. Both
// must use this constant, or the fallback comes back empty.
const char* const FALLBACK_NAME_PROPERTY = "velomiraFallbackName";
}

// The name is looked up when the signal fires, not here, so a device name that is known by then
// wins over the fallback. Call this once per link: a second call connects again and every report
// would go out twice.
void BleLiveSensorHub::watchNotResponding(BleSensorBase* link, const QString& fallbackName)
{
    link->setProperty(FALLBACK_NAME_PROPERTY, fallbackName);
    connect(link, &BleSensorBase::notResponding, this, [this, link] { emit sensorNotResponding(displayNameOf(link)); });
}

// The name is trimmed first, so one made only of blanks counts as empty and gives way to the
// fallback. A link that never went through watchNotResponding has no such property and yields an
// empty string.
QString BleLiveSensorHub::displayNameOf(const BleSensorBase* link)
{
    const QString name = link->deviceInfo().name().trimmed();
    return name.isEmpty() ? link->property(FALLBACK_NAME_PROPERTY).toString() : name;
}

QStringList BleLiveSensorHub::notRespondingSensorNames() const
{
    QStringList names;
    // The casts give the list a single element type. Links that do not exist are null here and are
    // skipped.
    for (const BleSensorBase* link : {static_cast<BleSensorBase*>(m_heartRate), static_cast<BleSensorBase*>(m_power),
                                      static_cast<BleSensorBase*>(m_speedCadence)}) {
        if (link && link->isNotResponding())
            names << displayNameOf(link);
    }
    return names;
}

QString BleLiveSensorHub::powerDeviceTrainerName() const
{
    return m_power && m_power->offersTrainerControl() ? displayNameOf(m_power) : QString();
}

// A link that reports both connecting and connected counts as done, so it does not hold back a
// rescue scan.
bool BleLiveSensorHub::anySensorConnecting() const
{
    auto connecting = [](const auto* link) { return link && link->isConnecting() && !link->isConnected(); };
    return connecting(m_heartRate) || connecting(m_power) || connecting(m_speedCadence) || connecting(m_tacxFec)
        || connecting(m_fitnessMachine);
}

// A sensor flagged as not responding is not missing, so it alone never keeps the scans going. The
// isNotResponding callback is optional and has to be tested before it is called.
bool BleLiveSensorHub::isMissing(const ConnectionRecord& record) const
{
    return !record.isConnected() && !(record.isNotResponding && record.isNotResponding());
}

void BleLiveSensorHub::maybeStartRescueScan()
{
    if (m_rescueScanActive || m_connections.isEmpty())
        return;
    // While links are still connecting it is too early to say who is missing, so only the timer is
    // set and the question is put off.
    if (connectSequenceRunning() || anySensorConnecting()) {
        m_rescueTimer->start(RESCUE_RECHECK_WHILE_CONNECTING_MS);
        return;
    }
    QStringList missing;
    for (const auto& record : std::as_const(m_connections)) {
        if (isMissing(record))
            missing << record.label;
    }
    // With nobody missing the timer is stopped, which ends the cycle of scans until something
    // starts it again.
    if (missing.isEmpty()) {
        m_rescueTimer->stop();
        return;
    }
    qCInfo(lcRide).noquote() << "BleLiveSensorHub: rescue scan -- still missing" << missing.join(QStringLiteral(", "))
                             << "; connecting by stored address has not worked, looking for them advertising";
    // The scanner is created and connected once, then reused. Connecting it on every scan would
    // deliver each discovery several times.
    if (!m_rescueScanner) {
        m_rescueScanner = new BleDeviceDiscovery(this, &m_context);
        connect(m_rescueScanner, &BleDeviceDiscovery::deviceDiscovered, this,
                &BleLiveSensorHub::onRescueDeviceDiscovered);
        connect(m_rescueScanner, &BleDeviceDiscovery::scanFinished, this, &BleLiveSensorHub::onRescueScanFinished);
        connect(m_rescueScanner, &BleDeviceDiscovery::scanError, this, &BleLiveSensorHub::onRescueScanError);
    }
    // Set before start(), because onRescueScanFinished ignores any scan that ends while this flag
    // is false.
    m_rescueScanActive = true;
    m_rescueScanner->start(RESCUE_SCAN_TIMEOUT_MS);
}

void BleLiveSensorHub::onRescueDeviceDiscovered(const QBluetoothDeviceInfo& info)
{
    const QString address = info.address().toString();
    const QString identifier = info.deviceUuid().toString();
    // A copy: adopting a device may run the links' code, which must not
    // change the list being walked.
    const auto records = m_connections;
    for (const auto& record : records) {
        if (record.isConnected() || (record.isNotResponding && record.isNotResponding()) || !record.adoptDevice
            || record.address.isEmpty())
            continue;
        // A stored address may be a Bluetooth address or the device UUID that Apple platforms give
        // instead, so both are compared, ignoring case.
        const bool matches = record.address.compare(address, Qt::CaseInsensitive) == 0
            || record.address.compare(identifier, Qt::CaseInsensitive) == 0;
        if (!matches)
            continue;
        // A find puts the retry interval back to the fast one. The loop then goes on, so several
        // records with the same address each get the discovered info.
        m_rescueAttempts = 0;
        const bool reconnecting = record.adoptDevice(info);
        qCInfo(lcRide).noquote() << "BleLiveSensorHub: rescue scan found" << record.label << "at" << address
                                 << (reconnecting ? "-- reconnecting with the DISCOVERED device info"
                                                  : "-- already connecting, took the discovered info and left it alone");
    }
}

void BleLiveSensorHub::onRescueScanFinished()
{
    // A scan stopped by a teardown belongs to the previous configuration.
    if (!m_rescueScanActive)
        return;
    m_rescueScanActive = false;
    bool anyMissing = false;
    for (const auto& record : std::as_const(m_connections))
        anyMissing = anyMissing || isMissing(record);
    if (!anyMissing)
        return;
    // The count is read before it is raised: the first scan that leaves a sensor missing sees n =
    // 0. Values below FAST_RESCUE_ATTEMPTS choose the short interval, and from that value on the
    // long one applies. The message tests for equality, so it appears once until a find resets the
    // count.
    const int n = m_rescueAttempts++;
    if (n == FAST_RESCUE_ATTEMPTS)
        qCInfo(lcRide).noquote() << "BleLiveSensorHub: rescue scan has found nothing in" << FAST_RESCUE_ATTEMPTS
                                 << "tries; still looking, but every" << SLOW_RESCUE_INTERVAL_MS / 1000
                                 << "s from now on";
    m_rescueTimer->start(n < FAST_RESCUE_ATTEMPTS ? RESCUE_INTERVAL_MS : SLOW_RESCUE_INTERVAL_MS);
}

void BleLiveSensorHub::onRescueScanError(const QString& message)
{
    qCWarning(lcRide).noquote() << "BleLiveSensorHub: rescue scan error:" << message;
    m_rescueScanActive = false;
}

void BleLiveSensorHub::recordSessionSensorHealth()
{
    bool anyConnected = false;
    for (const auto& record : std::as_const(m_connections))
        anyConnected = anyConnected || record.isConnected();
    // A session in which nothing connected says nothing about a single sensor, so no count
    // changes. This reads the live connection state and therefore has to run before the links are
    // taken down.
    if (!anyConnected)
        return;
    SensorHealthSettings health;
    for (const auto& record : std::as_const(m_connections)) {
        if (record.address.isEmpty())
            continue;
        if (!record.isConnected()) {
            // The count covers consecutive sessions: a sensor with 2 misses goes to 3 when it is
            // absent again, and back to 0 as soon as it connects.
            const int n = health.failedSessions(record.address) + 1;
            health.setFailedSessions(record.address, n);
            qCInfo(lcRide).noquote() << "BleLiveSensorHub:" << record.label << "at" << record.address
                                     << "did not connect in a session where other sensors did --" << n
                                     << "session(s) in a row";
        } else if (health.failedSessions(record.address) != 0) {
            health.setFailedSessions(record.address, 0);
        }
    }
}

void BleLiveSensorHub::warnAboutStaleSensors()
{
    const auto stale = velomira::config::staleSensorsInSelectedGroup();
    for (const auto& sensor : stale)
        qCWarning(lcRide).noquote() << "BleLiveSensorHub: STALE SENSOR --" << sensor.displayName << sensor.bleName
                                    << "at" << sensor.bleAddress << "has failed to connect in" << sensor.failedSessions
                                    << "consecutive sessions where other sensors did";
}

} // namespace velomira::ble
