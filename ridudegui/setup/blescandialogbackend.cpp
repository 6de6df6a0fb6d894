#include "ridudegui/setup/blescandialogbackend.h"

#include "ble/blecyclingpowersensor.h"
#include "ble/blecyclingspeedcadencesensor.h"
#include "ble/bledevicediscovery.h"
#include "ble/blefitnessmachinesensor.h"
#include "ble/bleheartratesensor.h"
#include "config/sensorconfiguration.h"
#include "generalgui/quantityprinter.h"
#include "util/logging.h"

#include <QBluetoothLocalDevice>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSysInfo>

namespace velomira::ridudegui {

namespace {

const QString kDash = QStringLiteral("\u2014");
const QBluetoothUuid kHeartRate(quint16(0x180D));
const QBluetoothUuid kCyclingPower(quint16(0x1818));
const QBluetoothUuid kSpeedCadence(quint16(0x1816));
const QBluetoothUuid kFitnessMachine(quint16(0x1826));

QString identityOf(const QBluetoothDeviceInfo& info)
{
    if (!info.deviceUuid().isNull())
        return info.deviceUuid().toString();
    return info.address().toString();
}

} // namespace

BleScanDialogBackend::BleScanDialogBackend(QObject* parent, velomira::ble::BleContext* context)
    : QObject(parent), m_context(context), m_discovery(new velomira::ble::BleDeviceDiscovery(this, context)),
      m_status(tr("Idle."))
{
    for (auto& value : m_values)
        value = kDash;

    m_savedLoggingRules = qgetenv("QT_LOGGING_RULES");
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.bluetooth=true\nqt.bluetooth.windows=true\nqt.bluetooth.winrt=true"));

    qCDebug(lcGui).noquote() << "=== BLE test dialog opened ===";
    qCDebug(lcGui).noquote() << "OS:" << QSysInfo::prettyProductName() << "kernel" << QSysInfo::kernelVersion();
    const auto adapters = QBluetoothLocalDevice::allDevices();
    qCDebug(lcGui).noquote() << "BT adapters present:" << adapters.size();
    if (!adapters.isEmpty()) {
        const QBluetoothLocalDevice first(adapters.first().address());
        qCDebug(lcGui).noquote() << "Adapter host mode:"
                                 << QMetaEnum::fromType<QBluetoothLocalDevice::HostMode>().valueToKey(first.hostMode());
    }

    connect(m_discovery, &velomira::ble::BleDeviceDiscovery::deviceDiscovered, this,
            &BleScanDialogBackend::onDeviceDiscovered);
    connect(m_discovery, &velomira::ble::BleDeviceDiscovery::scanFinished, this, [this] {
        setStatus(tr("Scan finished — %1 device(s).", nullptr, int(m_devices.size())).arg(m_devices.size()));
        m_scanEnabled = true;
        emit uiStateChanged();
    });
    connect(m_discovery, &velomira::ble::BleDeviceDiscovery::scanError, this, [this](const QString& message) {
        setStatus(tr("Scan error: %1").arg(message));
        m_scanEnabled = true;
        emit uiStateChanged();
    });

    setConnected(false);
    m_panelVisible = false;
    emit ftmsStateChanged();
    applyServiceFilter();

    m_hasAdapter = m_discovery->hasAdapter();
    if (!m_hasAdapter)
        m_status = noAdapterText();
}

QString BleScanDialogBackend::noAdapterText()
{
    return tr("No Bluetooth adapter found: there is nothing to scan with. Plug one in or switch Bluetooth on, "
              "then open this test again.");
}

BleScanDialogBackend::~BleScanDialogBackend()
{
    qCDebug(lcGui).noquote() << "=== BLE test dialog closed ===";
    QLoggingCategory::setFilterRules(QString::fromLocal8Bit(m_savedLoggingRules));
    destroyActiveSensor();
}

QVariantList BleScanDialogBackend::modeOptions() const
{
    return {tr("Fitness Sensors"), tr("Heart Rate"), tr("Power"), tr("Speed & Cadence"), tr("Smart Trainer (FTMS)")};
}

QVariantList BleScanDialogBackend::devices() const
{
    QVariantList list;
    for (const auto& device : m_devices) {
        QString text = device.name().isEmpty() ? tr("(unnamed)") : device.name();
        if (!device.address().isNull())
            text = tr("%1  —  %2").arg(text, device.address().toString());
        list << QVariantMap{{QStringLiteral("displayText"), text},
                            {QStringLiteral("address"), device.address().toString()}};
    }
    return list;
}

void BleScanDialogBackend::setMode(int modeIndex)
{
    if (modeIndex == m_mode)
        return;
    m_mode = modeIndex;
    emit currentModeChanged();
    if (m_mode != FitnessSensors) {
        createSensorForExplicitMode(m_mode);
    } else {
        destroyActiveSensor();
        setConnected(false);
        m_panelVisible = false;
        emit ftmsStateChanged();
    }
    applyServiceFilter();
}

void BleScanDialogBackend::setShowAll(bool show)
{
    if (show == m_showAll)
        return;
    m_showAll = show;
    applyServiceFilter();
    emit showAllChanged();
    if (scanButtonEnabled() && !m_discovery->isScanning())
        startScan();
}

void BleScanDialogBackend::setCurrentDeviceIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    m_connectEnabled = index >= 0 && !m_disconnectEnabled;
    emit currentDeviceIndexChanged();
    emit uiStateChanged();
}

void BleScanDialogBackend::applyServiceFilter()
{
    QList<QBluetoothUuid> services;
    if (!m_showAll) {
        switch (m_mode) {
        case HeartRate:
            services = {kHeartRate};
            break;
        case Power:
            services = {kCyclingPower};
            break;
        case SpeedCadence:
            services = {kSpeedCadence};
            break;
        case FitnessMachine:
            services = {kFitnessMachine};
            break;
        default:
            services = {kHeartRate, kCyclingPower, kSpeedCadence, kFitnessMachine};
        }
    }
    m_discovery->setAcceptedServiceUuids(services);
}

void BleScanDialogBackend::startScan()
{
    if (!m_hasAdapter)
        return;
    m_devices.clear();
    m_listed.clear();
    m_currentIndex = -1;
    m_connectEnabled = false;
    emit devicesChanged();
    emit currentDeviceIndexChanged();
    setStatus(tr("Scanning…"));
    m_scanEnabled = false;
    emit uiStateChanged();
    m_discovery->start(velomira::ble::BleDeviceDiscovery::DEFAULT_TIMEOUT_MS);
}

void BleScanDialogBackend::onDeviceDiscovered(const QBluetoothDeviceInfo& info)
{
    const QString identity = identityOf(info);
    if (m_listed.contains(identity))
        return;
    m_listed.insert(identity, int(m_devices.size()));
    m_devices.append(info);
    emit devicesChanged();
}

int BleScanDialogBackend::detectModeForDevice(const QBluetoothDeviceInfo& info)
{
    const auto services = info.serviceUuids();
    if (services.contains(kFitnessMachine))
        return FitnessMachine;
    if (services.contains(kCyclingPower))
        return Power;
    if (services.contains(kHeartRate))
        return HeartRate;
    if (services.contains(kSpeedCadence))
        return SpeedCadence;
    return FitnessSensors;
}

bool BleScanDialogBackend::deviceIsInActiveProfile(const QBluetoothDeviceInfo& device) const
{
    const QString identity = identityOf(device);
    if (identity.isEmpty())
        return false;
    const auto group = velomira::config::NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
    for (const auto& [type, sensor] : group.sensorConfigurations()) {
        if (sensor.isValid() && sensor.source() == velomira::config::BLE
            && sensor.bleAddress().compare(identity, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void BleScanDialogBackend::connectToCurrent()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_devices.size())
        return;
    const QBluetoothDeviceInfo device = m_devices.at(m_currentIndex);
    if (deviceIsInActiveProfile(device)) {
        const QString name = device.name().isEmpty() ? tr("This device") : device.name();
        setStatus(tr("“%1” is already connected through your active Sensor Configuration, and Bluetooth LE allows "
                     "only one connection per device. To test it here, switch to a configuration without it in "
                     "Settings → Sensors, then reopen this dialog.")
                      .arg(name));
        return;
    }
    int mode = m_mode;
    if (mode == FitnessSensors) {
        mode = detectModeForDevice(device);
        if (mode == FitnessSensors) {
            setStatus(tr("Cannot determine sensor type for selected device. Pick a specific Type instead."));
            return;
        }
        createSensorForExplicitMode(mode);
    }
    setStatus(tr("Connecting to %1…").arg(device.name()));
    m_connectEnabled = false;
    emit uiStateChanged();
    switch (mode) {
    case HeartRate:
        if (m_heartRate)
            m_heartRate->connectToDevice(device);
        break;
    case Power:
        if (m_power)
            m_power->connectToDevice(device);
        break;
    case SpeedCadence:
        if (m_speedCadence)
            m_speedCadence->connectToDevice(device);
        break;
    case FitnessMachine:
        if (m_fitnessMachine)
            m_fitnessMachine->connectToDevice(device);
        break;
    default:
        break;
    }
}

void BleScanDialogBackend::disconnectFromCurrent()
{
    if (m_heartRate)
        m_heartRate->disconnectFromDevice();
    if (m_power)
        m_power->disconnectFromDevice();
    if (m_speedCadence)
        m_speedCadence->disconnectFromDevice();
    if (m_fitnessMachine)
        m_fitnessMachine->disconnectFromDevice();
    setConnected(false);
}

void BleScanDialogBackend::saveToConfiguration()
{
    if (!m_hasAdapter)
        return;
    qCDebug(lcGui).noquote()
        << "BleScanDialog: user requested Save to Sensor Configuration -- closing with chain into AddSensorConfig";
    emit saveToConfigurationRequested();
}

void BleScanDialogBackend::cancelDialog()
{
    emit shouldClose();
}

void BleScanDialogBackend::requestControl()
{
    if (m_fitnessMachine)
        m_fitnessMachine->requestControl();
}

void BleScanDialogBackend::setTargetPower(int watts)
{
    if (!m_fitnessMachine)
        return;
    if (!m_controlGranted) {
        setStatus(tr("Press “Request Control” first — the trainer must grant control before ERG target power "
                     "takes effect."));
        return;
    }
    m_fitnessMachine->setTargetPower(watts);
}

void BleScanDialogBackend::setGrade(double percent)
{
    if (!m_fitnessMachine)
        return;
    if (!m_controlGranted) {
        setStatus(tr("Press “Request Control” first — the trainer must grant control before SIM grade takes effect."));
        return;
    }
    m_fitnessMachine->setSimulationParameters(percent);
}

void BleScanDialogBackend::stopTrainer()
{
    if (m_fitnessMachine)
        m_fitnessMachine->stopOrPause();
}

template <typename Client>
void BleScanDialogBackend::wireLink(Client* client, const QString& connectedText)
{
    connect(client, &Client::connected, this, [this, connectedText] {
        setStatus(connectedText);
        m_connectEnabled = false;
        m_disconnectEnabled = true;
        if (m_fitnessMachine) {
            m_panelVisible = true;
            m_panelEnabled = true;
            m_controlGranted = false;
            emit ftmsStateChanged();
        }
        emit uiStateChanged();
    });
    connect(client, &Client::disconnected, this, [this] {
        setStatus(tr("Disconnected."));
        setConnected(false);
    });
    connect(client, &Client::error, this, [this](const QString& message) {
        setStatus(tr("Sensor error: %1").arg(message));
        setConnected(false);
    });
}

void BleScanDialogBackend::createSensorForExplicitMode(int mode)
{
    using namespace velomira::ble;
    destroyActiveSensor();
    setConnected(false);
    m_panelVisible = mode == FitnessMachine;
    emit ftmsStateChanged();
    const auto number = [this](Value which) { return [this, which](int v) { setValue(which, QString::number(v)); }; };
    switch (mode) {
    case HeartRate:
        m_heartRate = new BleHeartRateSensor(this, m_context);
        connect(m_heartRate, &BleHeartRateSensor::heartRateUpdated, this, number(BPM));
        wireLink(m_heartRate, tr("Connected — waiting for HR notifications…"));
        break;
    case Power:
        m_power = new BleCyclingPowerSensor(this, m_context);
        connect(m_power, &BleCyclingPowerSensor::powerWattsUpdated, this, number(POWER));
        connect(m_power, &BleCyclingPowerSensor::cadenceRpmUpdated, this, number(CADENCE));
        wireLink(m_power, tr("Connected — waiting for power notifications…"));
        break;
    case SpeedCadence:
        m_speedCadence = new BleCyclingSpeedCadenceSensor(this, m_context);
        connect(m_speedCadence, &BleCyclingSpeedCadenceSensor::cadenceRpmUpdated, this, number(CADENCE));
        connect(m_speedCadence, &BleCyclingSpeedCadenceSensor::wheelRpmUpdated, this, number(WHEEL));
        wireLink(m_speedCadence, tr("Connected — waiting for CSC notifications…"));
        break;
    case FitnessMachine:
        m_fitnessMachine = new BleFitnessMachineSensor(this, m_context);
        connect(m_fitnessMachine, &BleFitnessMachineSensor::instantaneousPowerUpdated, this, number(POWER));
        connect(m_fitnessMachine, &BleFitnessMachineSensor::cadenceRpmUpdated, this, number(CADENCE));
        connect(m_fitnessMachine, &BleFitnessMachineSensor::heartRateBpmUpdated, this, number(BPM));
        connect(m_fitnessMachine, &BleFitnessMachineSensor::elapsedTimeUpdated, this, number(ELAPSED));
        connect(m_fitnessMachine, &BleFitnessMachineSensor::speedKmhUpdated, this, [this](double kmh) {
            setValue(SPEED, velomira::generalgui::QuantityPrinter().printSpeed(kmh / 3.6, 0));
        });
        connect(m_fitnessMachine, &BleFitnessMachineSensor::totalDistanceMetresUpdated, this, [this](uint metres) {
            setValue(DISTANCE, velomira::generalgui::QuantityPrinter().printDistance(
                                   double(metres), velomira::generalgui::QuantityPrinter::HighPrecision, 0));
        });
        connect(m_fitnessMachine, &BleFitnessMachineSensor::controlGranted, this, [this] {
            m_controlGranted = true;
            setStatus(tr("Trainer control granted — ERG / SIM commands will now take effect."));
        });
        connect(m_fitnessMachine, &BleFitnessMachineSensor::controlDenied, this, [this](const QString& reason) {
            m_controlGranted = false;
            setStatus(tr("Trainer control denied: %1").arg(reason));
        });
        wireLink(m_fitnessMachine, tr("Connected — subscribed to FTMS characteristics."));
        break;
    default:
        break;
    }
}

void BleScanDialogBackend::destroyActiveSensor()
{
    const auto drop = [](auto*& client) {
        if (!client)
            return;
        client->disconnectFromDevice();
        client->deleteLater();
        client = nullptr;
    };
    drop(m_heartRate);
    drop(m_power);
    drop(m_speedCadence);
    drop(m_fitnessMachine);
}

void BleScanDialogBackend::setConnected(bool connected)
{
    m_disconnectEnabled = connected;
    m_connectEnabled = !connected && m_currentIndex >= 0;
    if (m_fitnessMachine) {
        m_panelVisible = true;
        m_panelEnabled = connected;
        m_controlGranted = false;
        emit ftmsStateChanged();
    }
    if (!connected) {
        for (auto& value : m_values)
            value = kDash;
        emit metricsChanged();
    }
    emit uiStateChanged();
}

void BleScanDialogBackend::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    qCDebug(lcGui).noquote() << "BLE-test:" << ('"' + text + '"');
    emit statusTextChanged();
}

void BleScanDialogBackend::setValue(Value which, const QString& text)
{
    m_values[which] = text;
    emit metricsChanged();
}

QString BleScanDialogBackend::speedCaption() const
{
    return tr("Speed (%1)").arg(velomira::generalgui::QuantityPrinter().unitString(velomira::model::quantities::Speed));
}

QString BleScanDialogBackend::distanceCaption() const
{
    return tr("Distance (%1)")
        .arg(velomira::generalgui::QuantityPrinter().unitForDistance(
            velomira::generalgui::QuantityPrinter::HighPrecision, 0.0));
}

} // namespace velomira::ridudegui
