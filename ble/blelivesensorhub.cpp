/*
 * Turns the selected sensor configuration into a set of Bluetooth links and brings them up one at
 * a time. buildConnectionsFromConfig() creates the links, wires their readings to the hub's
 * signals and queues one connect step per link; startConnectStep() then walks that queue. A step
 * ends when its link reports connected or error, or when the cap timer fires, and the end of the
 * queue arms the first rescue check. m_currentConnectStep ties these callbacks together: signals
 * carrying another index are ignored. A reload has to tear down before it builds, because both
 * work on the same link pointers, records and flags.
 */
#include "ble/blelivesensorhub.h"

#include "ble/blecyclingpowersensor.h"
#include "ble/blecyclingspeedcadencesensor.h"
#include "ble/bledevicediscovery.h"
#include "ble/blefitnessmachinesensor.h"
#include "ble/bleheartratesensor.h"
#include "ble/bletacxfecsensor.h"
#include "config/sensorconfiguration.h"
#include "util/logging.h"

#include <QUuid>

namespace velomira::ble {

using velomira::ant::AntSensorType;
using velomira::config::SensorConfiguration;

namespace {

// Yields the entry for a type only if it is valid and its source is BLE. Otherwise the result is a
// default-constructed entry, which callers recognise through isValid(), so a sensor of the same
// type on another source never leads to a Bluetooth link.
SensorConfiguration bluetoothEntry(const velomira::config::SensorMap& sensors, AntSensorType type)
{
    const auto it = sensors.find(type);
    if (it == sensors.end() || !it->second.isValid() || it->second.source() != velomira::config::BLE)
        return {};
    return it->second;
}

// Builds the device description from stored text, so a link can be attempted without scanning
// first. The address comes in two forms: a MAC address, or a UUID on Apple platforms, which hide
// the MAC. Text such as "AA:BB:CC:DD:EE:FF" parses to a null QUuid and therefore takes the
// QBluetoothAddress branch.
QBluetoothDeviceInfo deviceInfoFor(const SensorConfiguration& entry)
{
    const QString address = entry.bleAddress();
    const QUuid uuid(address);
    QBluetoothDeviceInfo info = uuid.isNull() ? QBluetoothDeviceInfo(QBluetoothAddress(address), entry.bleName(), 0)
                                              : QBluetoothDeviceInfo(QBluetoothUuid(uuid), entry.bleName(), 0);
    // A hand-built info starts with an unknown core configuration; only a scan would fill it in,
    // so the low-energy flag is set here.
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

} // namespace

BleLiveSensorHub::BleLiveSensorHub(QObject* parent, BleContext* context)
    : ISensorHub(parent)
    , m_context(BleContext::orSystem(context))
    , m_connectStepTimer(m_context.clock().createTimer(this))
    , m_rescueTimer(m_context.clock().createTimer(this))
{
    m_connectStepTimer->setSingleShot(true);
    m_rescueTimer->setSingleShot(true);
    connect(m_connectStepTimer, &BleTimer::timeout, this, &BleLiveSensorHub::onConnectStepTimeout);
    connect(m_rescueTimer, &BleTimer::timeout, this, &BleLiveSensorHub::maybeStartRescueScan);
    reloadConfiguration();
}

BleLiveSensorHub::~BleLiveSensorHub() = default;

// Also serves as the constructor's first build, when the teardown finds no links to release.
void BleLiveSensorHub::reloadConfiguration()
{
    teardownConnections();
    buildConnectionsFromConfig();
    warnAboutStaleSensors();
}

// Returns a deferred connect, so creating a link and starting it stay separate. The index is only
// known when the step runs and is bound into both handlers. Whichever signal comes first settles
// the step; the other handler stays armed and may fire much later, when onConnectStepSettled()
// drops it because its index is out of date.
template <typename Link>
std::function<void(int)> BleLiveSensorHub::connectStep(Link* link, const QString& name, const QString& address,
                                                       const QBluetoothDeviceInfo& info)
{
    return [this, link, name, address, info](int index) {
        // Both handlers are attached before connectToDevice(), so an outcome reported during that
        // call is not missed.
        connect(link, &Link::connected, this, [this, index] { onConnectStepSettled(index); }, Qt::SingleShotConnection);
        connect(link, &Link::error, this, [this, index] { onConnectStepSettled(index); }, Qt::SingleShotConnection);
        qCDebug(lcRide).noquote() << "BleLiveSensorHub: connecting BLE" << name << "to" << address;
        link->connectToDevice(info);
    };
}

void BleLiveSensorHub::buildConnectionsFromConfig()
{
    const auto group = velomira::config::NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
    const auto& sensors = group.sensorConfigurations();

    const auto heartRateEntry = bluetoothEntry(sensors, AntSensorType::HEART_RATE);
    const auto anyHeartRate = sensors.find(AntSensorType::HEART_RATE);
    // True for a valid heart-rate sensor of any source, not just Bluetooth. The trainer's own
    // heart-rate reading is forwarded only while this is false, so it can't mix with that of a
    // dedicated strap.
    m_heartRateConfigured = heartRateEntry.isValid()
        || (anyHeartRate != sensors.end() && anyHeartRate->second.isValid());
    const auto trainerEntry = bluetoothEntry(sensors, AntSensorType::SMART_TRAINER);
    const auto powerEntry = bluetoothEntry(sensors, AntSensorType::POWER);
    // One speed/cadence link delivers both readings, so one entry is enough. CADENCE wins; the
    // SPEED entry is looked at only when CADENCE has no valid Bluetooth entry.
    auto cadenceEntry = bluetoothEntry(sensors, AntSensorType::CADENCE);
    if (!cadenceEntry.isValid())
        cadenceEntry = bluetoothEntry(sensors, AntSensorType::SPEED);

    if (heartRateEntry.isValid() || trainerEntry.isValid() || powerEntry.isValid() || cadenceEntry.isValid()) {
        if (m_context.backend().localAdapters().isEmpty()) {
            // Nothing can connect; links would only fill the log with failed attempts.
            if (!m_noAdapterReported) {
                m_noAdapterReported = true;
                qCWarning(lcRide).noquote()
                    << "BleLiveSensorHub: no Bluetooth adapter found -- the Bluetooth sensors of this configuration "
                       "stay unconnected";
            }
            m_heartRateConfigured = false;
            // The teardown emptied m_connectSteps, so index 0 is already past the end and this
            // call only arms the rescue timer.
            startConnectStep(0);
            return;
        }
    }

    std::function<void(int)> trainerStep, powerStep, cadenceStep, heartRateStep;

    if (heartRateEntry.isValid()) {
        auto* link = new BleHeartRateSensor(this, &m_context);
        m_heartRate = link;
        connect(link, &BleHeartRateSensor::heartRateUpdated, this,
                [this](int bpm) { emit heartRateReceived(0, AntSensorType::HEART_RATE, bpm); });
        connect(link, &BleHeartRateSensor::rrIntervalUpdated, this,
                [this](int rr) { emit rrIntervalReceived(0, AntSensorType::HEART_RATE, rr); });
        heartRateStep = connectStep(link, QStringLiteral("HR"), heartRateEntry.bleAddress(), deviceInfoFor(heartRateEntry));
        // The callbacks read the member through this instead of capturing the link. Once teardown
        // has nulled the member they return false and don't touch a deleted object.
        m_connections << ConnectionRecord {QStringLiteral("HR"), heartRateEntry.bleAddress(),
                                           [this] { return m_heartRate && m_heartRate->isConnected(); },
                                           [this](const QBluetoothDeviceInfo& i) {
                                               return m_heartRate && m_heartRate->adoptDiscoveredDevice(i);
                                           },
                                           [this] { return m_heartRate && m_heartRate->isNotResponding(); }};
        watchNotResponding(link, tr("Your heart-rate strap"));
    }

    if (powerEntry.isValid()) {
        // Power and trainer on one address means one physical device, so no second link is opened.
        // Addresses are compared without regard to case, so "aa:bb" and "AA:BB" count as equal.
        // m_powerFromTrainer makes the trainer handlers below emit their readings a second time as
        // POWER.
        if (trainerEntry.isValid() && powerEntry.bleAddress().compare(trainerEntry.bleAddress(), Qt::CaseInsensitive) == 0) {
            m_powerFromTrainer = true;
            qCInfo(lcRide).noquote() << "BleLiveSensorHub: POWER shares the trainer device" << powerEntry.bleAddress()
                                     << "-- sourcing power/cadence from the single FTMS connection (no 2nd BLE link)";
        } else {
            auto* link = new BleCyclingPowerSensor(this, &m_context);
            m_power = link;
            connect(link, &BleCyclingPowerSensor::powerWattsUpdated, this,
                    [this](int watts) { emit powerReceived(0, AntSensorType::POWER, watts); });
            connect(link, &BleCyclingPowerSensor::cadenceRpmUpdated, this,
                    [this](int rpm) { emit cadenceReceived(0, AntSensorType::POWER, rpm); });
            connect(link, &BleCyclingPowerSensor::pedalBalanceUpdated, this,
                    [this](int left) { emit pedalBalanceReceived(0, AntSensorType::POWER, left); });
            powerStep = connectStep(link, QStringLiteral("Power"), powerEntry.bleAddress(), deviceInfoFor(powerEntry));
            m_connections << ConnectionRecord {QStringLiteral("Power"), powerEntry.bleAddress(),
                                               [this] { return m_power && m_power->isConnected(); },
                                               [this](const QBluetoothDeviceInfo& i) {
                                                   return m_power && m_power->adoptDiscoveredDevice(i);
                                               },
                                               [this] { return m_power && m_power->isNotResponding(); }};
            watchNotResponding(link, tr("Your power meter"));
            // A released link lives on until its deferred deletion, so the handler checks m_power
            // before asking for its name.
            connect(link, &BleSensorBase::trainerControlServiceSeen, this, [this] {
                if (m_power)
                    emit powerDeviceIsTrainer(displayNameOf(m_power));
            });
        }
    }

    // A shared device normally needs no link of its own, as the trainer link already emits
    // cadence, under SMART_TRAINER. It forwards no wheel speed, however; wheelSpeedReceived comes
    // from the speed/cadence link. With VIRTUAL_POWER that link is therefore created even when the
    // addresses match.
    if (cadenceEntry.isValid() && trainerEntry.isValid()
        && cadenceEntry.bleAddress().compare(trainerEntry.bleAddress(), Qt::CaseInsensitive) == 0
        && group.simulationSetting() != velomira::config::VIRTUAL_POWER) {
        qCInfo(lcRide).noquote() << "BleLiveSensorHub: CADENCE/SPEED shares the trainer device"
                                 << cadenceEntry.bleAddress()
                                 << "-- sourcing cadence from the single trainer connection (no 2nd BLE link)";
    } else if (cadenceEntry.isValid()) {
        auto* link = new BleCyclingSpeedCadenceSensor(this, &m_context);
        m_speedCadence = link;
        connect(link, &BleCyclingSpeedCadenceSensor::cadenceRpmUpdated, this,
                [this](int rpm) { emit cadenceReceived(0, AntSensorType::CADENCE, rpm); });
        connect(link, &BleCyclingSpeedCadenceSensor::wheelRpmUpdated, this,
                [this](int rpm) { emit wheelSpeedReceived(0, AntSensorType::SPEED, rpm); });
        cadenceStep = connectStep(link, QStringLiteral("CSC"), cadenceEntry.bleAddress(), deviceInfoFor(cadenceEntry));
        m_connections << ConnectionRecord {QStringLiteral("CSC"), cadenceEntry.bleAddress(),
                                           [this] { return m_speedCadence && m_speedCadence->isConnected(); },
                                           [this](const QBluetoothDeviceInfo& i) {
                                               return m_speedCadence && m_speedCadence->adoptDiscoveredDevice(i);
                                           },
                                           [this] { return m_speedCadence && m_speedCadence->isNotResponding(); }};
        watchNotResponding(link, tr("Your speed / cadence sensor"));
    }

    if (trainerEntry.isValid()) {
        // Generic because the two trainer classes offer the same two signals; Link recovers the
        // class so that its signals can be named. With m_powerFromTrainer set, a reading of 200 W
        // goes out twice, first as SMART_TRAINER and then as POWER, so listeners for either type
        // are served.
        auto forwardTrainerReadings = [this](auto* link) {
            using Link = std::remove_pointer_t<decltype(link)>;
            connect(link, &Link::instantaneousPowerUpdated, this, [this](int watts) {
                emit powerReceived(0, AntSensorType::SMART_TRAINER, watts);
                if (m_powerFromTrainer)
                    emit powerReceived(0, AntSensorType::POWER, watts);
            });
            connect(link, &Link::cadenceRpmUpdated, this, [this](int rpm) {
                emit cadenceReceived(0, AntSensorType::SMART_TRAINER, rpm);
                if (m_powerFromTrainer)
                    emit cadenceReceived(0, AntSensorType::POWER, rpm);
            });
        };
        const auto info = deviceInfoFor(trainerEntry);
        const QString address = trainerEntry.bleAddress();
        if (trainerEntry.bleTrainerProtocol() == velomira::config::TACX_FEC) {
            auto* link = new BleTacxFecSensor(this, &m_context);
            m_tacxFec = link;
            forwardTrainerReadings(link);
            trainerStep = connectStep(link, QStringLiteral("Tacx FE-C"), address, info);
            // The empty last member means trainers have no not-responding state here. Test it
            // before calling, since invoking an empty std::function throws std::bad_function_call.
            m_connections << ConnectionRecord {QStringLiteral("Tacx FE-C trainer"), address,
                                               [this] { return m_tacxFec && m_tacxFec->isConnected(); },
                                               [this](const QBluetoothDeviceInfo& i) {
                                                   return m_tacxFec && m_tacxFec->adoptDiscoveredDevice(i);
                                               },
                                               {}};
        } else {
            auto* link = new BleFitnessMachineSensor(this, &m_context);
            m_fitnessMachine = link;
            forwardTrainerReadings(link);
            // Only this trainer protocol forwards heart rate. The flag is read for each reading,
            // not when the handler is connected.
            connect(link, &BleFitnessMachineSensor::heartRateBpmUpdated, this, [this](int bpm) {
                if (!m_heartRateConfigured)
                    emit heartRateReceived(0, AntSensorType::HEART_RATE, bpm);
            });
            trainerStep = connectStep(link, QStringLiteral("FTMS"), address, info);
            m_connections << ConnectionRecord {QStringLiteral("FTMS trainer"), address,
                                               [this] { return m_fitnessMachine && m_fitnessMachine->isConnected(); },
                                               [this](const QBluetoothDeviceInfo& i) {
                                                   return m_fitnessMachine && m_fitnessMachine->adoptDiscoveredDevice(i);
                                               },
                                               {}};
        }
    }

    m_connectSteps.clear();
    // This list sets the connect order, which differs from the creation order above: trainer
    // first, heart rate last. Steps of sensors that aren't configured are empty functions and are
    // skipped, so the indices stay contiguous.
    for (const auto& step : {trainerStep, powerStep, cadenceStep, heartRateStep}) {
        if (step)
            m_connectSteps << step;
    }
    m_currentConnectStep = -1;
    startConnectStep(0);
}

// Any index outside the queue, including 0 for an empty one, means the sequence is over and starts
// the countdown to the first rescue check. With four steps that all run into the 13 s cap, that
// check comes after 4 x 13 + 30 = 82 s.
void BleLiveSensorHub::startConnectStep(int index)
{
    // Set before the step runs, because the settle handlers compare their index with it.
    m_currentConnectStep = index;
    if (index >= 0 && index < m_connectSteps.size()) {
        // Held as a copy, so the callable outlives a change to the list while it runs.
        const auto step = m_connectSteps.at(index);
        step(index);
        // The cap is one second longer than the link's own 12 s connect watchdog, so a hanging
        // connect meets the watchdog first.
        m_connectStepTimer->start(CONNECT_STEP_CAP_MS);
    } else {
        m_rescueTimer->start(FIRST_RESCUE_CHECK_MS);
    }
}

// Success and failure both advance the queue, so one absent sensor doesn't block the rest.
// Example: step 1 connects and the current index becomes 2; if that link reports an error an hour
// later, it arrives with index 1 and is dropped instead of skipping a step.
void BleLiveSensorHub::onConnectStepSettled(int index)
{
    if (index != m_currentConnectStep)
        return;
    m_connectStepTimer->stop();
    startConnectStep(m_currentConnectStep + 1);
}

// Moves on without cancelling the slow link, which may still connect later. Its signal then
// carries an old index and leaves the sequence alone.
void BleLiveSensorHub::onConnectStepTimeout()
{
    qCDebug(lcRide).noquote() << "BleLiveSensorHub: connect step" << m_currentConnectStep
                              << "did not settle within the cap -- moving to the next sensor";
    startConnectStep(m_currentConnectStep + 1);
}

// False both before a sequence (-1) and after it, when the index equals the number of steps.
bool BleLiveSensorHub::connectSequenceRunning() const
{
    return m_currentConnectStep >= 0 && m_currentConnectStep < m_connectSteps.size();
}

void BleLiveSensorHub::teardownConnections()
{
    // Has to come first: the records and links that tell which sensors connected are gone further
    // down.
    recordSessionSensorHealth();
    m_connectStepTimer->stop();
    m_connectSteps.clear();
    // Reset before the links are closed, so a signal emitted while disconnecting matches no step
    // and can't start the next one.
    m_currentConnectStep = -1;
    m_rescueTimer->stop();
    if (m_rescueScanner)
        m_rescueScanner->stop();
    m_rescueScanActive = false;
    m_connections.clear();

    // Deletion is deferred because a reload may be running inside a slot called by one of these
    // links. Nulling the pointer at once makes the hub's handlers and accessors treat the link as
    // gone.
    auto release = [](auto*& link) {
        if (!link)
            return;
        link->disconnectFromDevice();
        link->deleteLater();
        link = nullptr;
    };
    release(m_heartRate);
    release(m_power);
    release(m_speedCadence);
    release(m_fitnessMachine);
    release(m_tacxFec);
    m_heartRateConfigured = false;
    m_powerFromTrainer = false;
}

} // namespace velomira::ble
