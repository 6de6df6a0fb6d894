#include "ridudegui/setup/addsensorconfigdialogbackend.h"

#include "ant/channelid.h"
#include "ant/continuousscanningantcentraldispatch.h"
#include "ble/bledevicediscovery.h"
#include "model/sensortypes.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace velomira::ridudegui {

using velomira::ant::AntSensorType;
using velomira::ant::ProductInformation;
using namespace velomira::config;

namespace {

constexpr std::array<AntSensorType, 5> kRoleTypes{AntSensorType::SMART_TRAINER, AntSensorType::POWER,
                                                  AntSensorType::CADENCE, AntSensorType::SPEED,
                                                  AntSensorType::HEART_RATE};

const QBluetoothUuid kFecOverBle(QStringLiteral("{6e40fec1-b5a3-f393-e0a9-e50e24dcca9e}"));

int roleOf(AntSensorType type)
{
    for (int role = 0; role < int(kRoleTypes.size()); ++role)
        if (kRoleTypes[size_t(role)] == type)
            return role;
    return -1;
}

QString deviceIdentifier(const QBluetoothDeviceInfo& info)
{
    if (!info.deviceUuid().isNull())
        return info.deviceUuid().toString(QUuid::WithBraces);
    return info.address().toString();
}

QString bleLabel(const QString& address, const QString& name)
{
    const QString shown = name.isEmpty() ? AddSensorConfigDialogBackend::tr("(unnamed)") : name;
    if (address.startsWith(QLatin1Char('{')))
        return QStringLiteral("[BLE] %1").arg(shown);
    return QStringLiteral("[BLE] %1  -  %2").arg(shown, address);
}

QString roadFeel()
{
    return AddSensorConfigDialogBackend::tr("  (Tacx road feel)");
}

QString vendorLabel(const ProductInformation& info, int deviceNumber)
{
    return QStringLiteral("%1 - ANT+ Id: %2").arg(info.vendorName()).arg(deviceNumber);
}

const QString kSmartTrainerSuffix = QStringLiteral(" (Smart Trainer)");
const QString kAntPrefix = QStringLiteral("[ANT+] ");

} // namespace

const QMap<QString, int>& AddSensorConfigDialogBackend::WHEEL_CIRCUMFERENCES()
{
    static const QMap<QString, int> table{
        {QStringLiteral("20-622 (700x20C)"), 2086}, {QStringLiteral("23-571 (650x23C)"), 1939},
        {QStringLiteral("23-622 (700x23C)"), 2096}, {QStringLiteral("25-571 (650x25C)"), 1951},
        {QStringLiteral("25-622 (700x25C)"), 2105}, {QStringLiteral("28-571 (650x28C)"), 1970},
        {QStringLiteral("28-622 (700x28C)"), 2136}, {QStringLiteral("30-622 (700x30C)"), 2146},
        {QStringLiteral("32-622 (700x32C)"), 2155},
    };
    return table;
}

AddSensorConfigDialogBackend::AddSensorConfigDialogBackend(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                                                           const FullUserProfile& profile,
                                                           const QString& configurationName, QObject* parent,
                                                           velomira::ble::BleContext* bleContext)
    : QObject(parent), m_dispatch(dispatch), m_profile(profile), m_editedName(configurationName),
      m_fixedPowerVisible(profile.hasFixedPowerPermission())
{
    m_firstEntry.fill(tr("Searching…"));

    if (m_dispatch) {
        connect(m_dispatch, &velomira::ant::ContinuousScanningAntCentralDispatch::sensorFound, this,
                &AddSensorConfigDialogBackend::onSensorFound);
        connect(m_dispatch, &velomira::ant::ContinuousScanningAntCentralDispatch::productInformationReceived, this,
                &AddSensorConfigDialogBackend::onProductInfo);
        connect(m_dispatch, &velomira::ant::ContinuousScanningAntCentralDispatch::antAdapterPresentChanged, this,
                [this] {
                    emit antStickChanged();
                    // A stick plugged in later searches the lists still empty.
                    if (m_dispatch->antAdapterPresent()) {
                        for (std::size_t role = 0; role < m_firstEntry.size(); ++role) {
                            if (m_options[role].isEmpty())
                                m_firstEntry[role] = tr("Searching…");
                        }
                        emit combosChanged();
                    }
                    checkNoStick();
                });
        m_dispatch->searchForSensors();
    }
    // The creator wires the warning after construction.
    QTimer::singleShot(0, this, &AddSensorConfigDialogBackend::checkNoStick);

    m_discovery = new velomira::ble::BleDeviceDiscovery(this, bleContext);
    m_discovery->setAcceptedServiceUuids({QBluetoothUuid(quint16(0x180D)), QBluetoothUuid(quint16(0x1818)),
                                          QBluetoothUuid(quint16(0x1816)), QBluetoothUuid(quint16(0x1826)),
                                          kFecOverBle});
    connect(m_discovery, &velomira::ble::BleDeviceDiscovery::deviceDiscovered, this,
            &AddSensorConfigDialogBackend::onBleDeviceDiscovered);
    m_discovery->start(velomira::ble::BleDeviceDiscovery::DEFAULT_TIMEOUT_MS);
    // With neither a Bluetooth adapter nor an ANT+ stick nothing can be
    // found: the lists say so at once instead of searching.
    if (!m_discovery->hasAdapter() && !(m_dispatch && m_dispatch->antAdapterPresent()))
        m_firstEntry.fill(tr("No Bluetooth adapter or ANT+ stick found"));

    if (!m_editedName.isEmpty())
        loadEditModeConfiguration();
}

AddSensorConfigDialogBackend::~AddSensorConfigDialogBackend() = default;

bool AddSensorConfigDialogBackend::fixedModeBlocked() const
{
    return m_mode == FIXED_POWER && !m_profile.hasFixedPowerPermission();
}

bool AddSensorConfigDialogBackend::saveButtonEnabled() const
{
    return !m_configurationName.isEmpty() && !fixedModeBlocked();
}

QString AddSensorConfigDialogBackend::saveBlockedReason() const
{
    if (m_configurationName.isEmpty())
        return tr("Set a name for the configuration");
    if (fixedModeBlocked())
        return tr("Choose a power meter, smart trainer or speed sensor: fixed power is not available for your account");
    return {};
}

QString AddSensorConfigDialogBackend::antUsbStickStatusText() const
{
    return m_dispatch && m_dispatch->antAdapterPresent() ? tr("Found") : tr("Not Found");
}

QString AddSensorConfigDialogBackend::simulationMode() const
{
    switch (m_mode) {
    case VIRTUAL_POWER:
        return QStringLiteral("virtual");
    case MEASURED_POWER:
        return QStringLiteral("direct");
    default:
        return QStringLiteral("fixed");
    }
}

bool AddSensorConfigDialogBackend::directPowerEnabled() const
{
    return m_index[SMART_TRAINER] > 0 || m_index[POWER_METER] > 0;
}

bool AddSensorConfigDialogBackend::virtualPowerEnabled() const
{
    return m_index[SPEED] > 0 && !directPowerEnabled();
}

QString AddSensorConfigDialogBackend::virtualPowerTooltip() const
{
    return directPowerEnabled() ? tr("No virtual power needed, because a power sensor is paired.") : QString();
}

QStringList AddSensorConfigDialogBackend::virtualPowerOptions() const
{
    return TRAINER_MODEL_NAMES.values();
}

QStringList AddSensorConfigDialogBackend::wheelCircumferenceOptions() const
{
    QStringList list;
    for (auto it = WHEEL_CIRCUMFERENCES().cbegin(); it != WHEEL_CIRCUMFERENCES().cend(); ++it)
        list << QStringLiteral("%1 %2 mm").arg(it.key()).arg(it.value());
    return list;
}

QStringList AddSensorConfigDialogBackend::optionsAsLabels(ComboIndex role) const
{
    QStringList list{m_firstEntry[role]};
    for (const auto& option : m_options[role])
        list << option.label;
    return list;
}

void AddSensorConfigDialogBackend::setConfigurationName(const QString& name)
{
    if (name == m_configurationName)
        return;
    m_configurationName = name;
    emit configurationNameChanged();
    emit saveButtonEnabledChanged();
}

void AddSensorConfigDialogBackend::setSensorIndex(ComboIndex role, int index)
{
    if (m_index[role] == index)
        return;
    m_index[role] = index;
    deriveMode();
    emit simulationChanged();
    emit combosChanged();
}

void AddSensorConfigDialogBackend::setHeartRateIndex(int index)
{
    if (m_index[HEART_RATE] == index)
        return;
    m_index[HEART_RATE] = index;
    emit combosChanged();
}

void AddSensorConfigDialogBackend::setMode(SimulationSetting mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit simulationChanged();
    emit saveButtonEnabledChanged();
}

void AddSensorConfigDialogBackend::setSimulationMode(const QString& mode)
{
    setMode(mode == QLatin1String("virtual") ? VIRTUAL_POWER
            : mode == QLatin1String("direct") ? MEASURED_POWER
                                              : FIXED_POWER);
}

void AddSensorConfigDialogBackend::deriveMode()
{
    if (directPowerEnabled())
        setMode(MEASURED_POWER);
    else if (m_index[SPEED] > 0)
        setMode(VIRTUAL_POWER);
    else if (m_profile.hasFixedPowerPermission())
        setMode(FIXED_POWER);
}

void AddSensorConfigDialogBackend::setFixedPower(int watts)
{
    if (watts == m_fixedPower)
        return;
    m_fixedPower = watts;
    emit fixedPowerChanged();
}

void AddSensorConfigDialogBackend::setVirtualPowerIndex(int index)
{
    if (index == m_virtualPowerIndex)
        return;
    m_virtualPowerIndex = index;
    emit virtualPowerIndexChanged();
}

void AddSensorConfigDialogBackend::setWheelOverride(bool on)
{
    if (on == m_wheelOverride)
        return;
    m_wheelOverride = on;
    emit wheelChanged();
}

void AddSensorConfigDialogBackend::setWheelCircumferenceIndex(int index)
{
    if (index == m_wheelCircumferenceIndex)
        return;
    m_wheelCircumferenceIndex = index;
    emit wheelChanged();
}

void AddSensorConfigDialogBackend::setCustomWheelSize(int millimetres)
{
    if (millimetres == m_customWheelSize)
        return;
    m_customWheelSize = millimetres;
    emit wheelChanged();
}

void AddSensorConfigDialogBackend::checkNoStick()
{
    // Bluetooth sensors need no stick: the warning is for computers that have neither.
    if (m_noStickWarned || !m_dispatch || m_dispatch->antAdapterPresent() || m_profile.hasFixedPowerPermission()
        || (m_discovery && m_discovery->hasAdapter()))
        return;
    m_noStickWarned = true;
    emit noAntStickWarningRequested();
}

void AddSensorConfigDialogBackend::appendOption(ComboIndex role, const SensorOption& option)
{
    m_options[role].append(option);
    m_firstEntry[role] = tr("Don't use");
    emit combosChanged();
}

void AddSensorConfigDialogBackend::onSensorFound(int deviceNumber, AntSensorType type)
{
    auto& seen = m_seenAnt[type];
    if (seen.contains(deviceNumber))
        return;
    seen.insert(deviceNumber);
    const int role = roleOf(type);
    if (role < 0)
        return;
    SensorOption option;
    option.deviceNumber = deviceNumber;
    option.label = kAntPrefix + QString::number(deviceNumber);
    const auto key = std::make_pair(deviceNumber, type);
    if (m_productInformation.contains(key))
        option.label = vendorLabel(m_productInformation.value(key), deviceNumber);
    appendOption(ComboIndex(role), option);

    if (type == AntSensorType::SMART_TRAINER) {
        for (auto& power : m_options[POWER_METER])
            if (power.source == ANT && power.deviceNumber == deviceNumber && !power.label.endsWith(kSmartTrainerSuffix))
                power.label += kSmartTrainerSuffix;
        emit combosChanged();
    }
}

void AddSensorConfigDialogBackend::onProductInfo(const velomira::ant::ChannelId& channelId,
                                                 const ProductInformation& info)
{
    if (info.vendorId() == 0)
        return;
    const int deviceNumber = channelId.deviceNumber();
    const AntSensorType type = channelId.antSensorType();
    m_productInformation.insert(std::make_pair(deviceNumber, type), info);
    const int role = roleOf(type);
    if (role < 0)
        return;
    for (auto& option : m_options[size_t(role)]) {
        if (option.source != ANT || option.deviceNumber != deviceNumber)
            continue;
        option.label = vendorLabel(info, deviceNumber);
        if (m_seenAnt.value(AntSensorType::SMART_TRAINER).contains(deviceNumber) && role == POWER_METER)
            option.label += kSmartTrainerSuffix;
        emit combosChanged();
        return;
    }
}

void AddSensorConfigDialogBackend::onBleDeviceDiscovered(const QBluetoothDeviceInfo& info)
{
    const QString id = deviceIdentifier(info);
    if (m_seenBle.contains(id))
        return;
    m_seenBle.insert(id);
    routeDeviceByServices(info, info.serviceUuids());
}

void AddSensorConfigDialogBackend::routeDeviceByServices(const QBluetoothDeviceInfo& info,
                                                         const QList<QBluetoothUuid>& services)
{
    const QString address = deviceIdentifier(info);
    const QString base = bleLabel(address, info.name());
    struct Route
    {
        QBluetoothUuid service;
        ComboIndex role;
        BleTrainerProtocol protocol;
        QString label;
    };
    const QList<Route> routes{
        {QBluetoothUuid(quint16(0x180D)), HEART_RATE, FTMS, base},
        {QBluetoothUuid(quint16(0x1818)), POWER_METER, FTMS, base},
        {QBluetoothUuid(quint16(0x1816)), CADENCE, FTMS, base},
        {QBluetoothUuid(quint16(0x1816)), SPEED, FTMS, base},
        {QBluetoothUuid(quint16(0x1826)), SMART_TRAINER, FTMS, base},
        {kFecOverBle, SMART_TRAINER, TACX_FEC, base + roadFeel()},
    };
    for (const auto& route : routes) {
        if (!services.contains(route.service))
            continue;
        const auto& list = m_options[route.role];
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const SensorOption& o) {
            return o.source == BLE && o.bleAddress == address && o.bleTrainerProtocol == route.protocol;
        });
        if (!known)
            appendOption(route.role, {BLE, 0, address, info.name(), route.protocol, route.label});
    }
}

int AddSensorConfigDialogBackend::suggestedTrainerIndex() const
{
    const int power = m_index[POWER_METER];
    if (power <= 0 || m_index[SMART_TRAINER] != 0 || power > m_options[POWER_METER].size()
        || m_options[SMART_TRAINER].isEmpty())
        return -1;
    const SensorOption& p = m_options[POWER_METER].at(power - 1);
    const auto& trainers = m_options[SMART_TRAINER];
    for (int i = 0; i < trainers.size(); ++i) {
        const SensorOption& t = trainers.at(i);
        if (t.source != p.source)
            continue;
        if (p.source == BLE ? (!p.bleAddress.isEmpty() && t.bleAddress == p.bleAddress)
                            : (p.deviceNumber != 0 && t.deviceNumber == p.deviceNumber))
            return i + 1;
    }
    return -1;
}

QString AddSensorConfigDialogBackend::trainerSuggestionName() const
{
    const int index = suggestedTrainerIndex();
    if (index < 0)
        return {};
    const QString name = m_options[SMART_TRAINER].at(index - 1).bleName.trimmed();
    return name.isEmpty() ? tr("This device") : name;
}

void AddSensorConfigDialogBackend::useSuggestedTrainer()
{
    const int index = suggestedTrainerIndex();
    if (index < 0)
        return;
    m_index[SMART_TRAINER] = index;
    m_index[POWER_METER] = 0;
    deriveMode();
    emit simulationChanged();
    emit combosChanged();
}

void AddSensorConfigDialogBackend::loadEditModeConfiguration()
{
    m_configurationName = m_editedName;
    emit configurationNameChanged();
    emit saveButtonEnabledChanged();

    const bool permission = m_profile.hasFixedPowerPermission();
    const auto groups = NamedSensorConfigurationGroup::readFromSettings(permission);
    const auto found = groups.find(m_editedName);
    const NamedSensorConfigurationGroup group =
        found == groups.end() ? NamedSensorConfigurationGroup() : found->second;

    for (int role = 0; role < int(kRoleTypes.size()); ++role) {
        const AntSensorType type = kRoleTypes[size_t(role)];
        const SensorConfiguration sensor = group.sensorConfigurationForSensorType(type);
        if (!sensor.isValid())
            continue;
        auto& list = m_options[size_t(role)];
        if (sensor.source() == BLE) {
            QString label = bleLabel(sensor.bleAddress(), sensor.bleName());
            if (role == SMART_TRAINER && sensor.bleTrainerProtocol() == TACX_FEC)
                label += roadFeel();
            list.append({BLE, 0, sensor.bleAddress(), sensor.bleName(), sensor.bleTrainerProtocol(), label});
            m_index[size_t(role)] = int(list.size());
        } else {
            const int number = sensor.deviceNumber();
            const ProductInformation info = sensor.productInformation();
            m_productInformation.insert(std::make_pair(number, type), info);
            m_seenAnt[type].insert(number);
            const QString label = vendorLabel(info, number);
            int existing = -1;
            for (int i = 0; i < list.size(); ++i)
                if (list.at(i).source == ANT && list.at(i).deviceNumber == number) {
                    existing = i;
                    break;
                }
            if (existing >= 0) {
                SensorOption& option = list[existing];
                if (info.vendorId() != 0 && option.label.startsWith(kAntPrefix)) {
                    const bool trainer = option.label.endsWith(kSmartTrainerSuffix);
                    option.label = label + (trainer ? kSmartTrainerSuffix : QString());
                }
                m_index[size_t(role)] = existing + 1;
            } else {
                SensorOption option;
                option.deviceNumber = number;
                option.label = info.vendorId() != 0 ? label : kAntPrefix + QString::number(number);
                list.append(option);
                m_index[size_t(role)] = int(list.size());
            }
        }
        m_firstEntry[size_t(role)] = tr("Don't use");
    }
    emit combosChanged();
    deriveMode();
    emit simulationChanged();

    if (permission && group.fixedPower() > 0) {
        m_fixedPower = group.fixedPower();
        emit fixedPowerChanged();
    }
    if (group.wheelCircumferenceInMM() > 0) {
        m_wheelOverride = true;
        m_customWheelSize = group.wheelCircumferenceInMM();
        emit wheelChanged();
    }
    const auto models = TRAINER_MODEL_NAMES.keys();
    const int trainerIndex = int(models.indexOf(group.trainer()));
    if (trainerIndex >= 0) {
        m_virtualPowerIndex = trainerIndex;
        emit virtualPowerIndexChanged();
    }
}

void AddSensorConfigDialogBackend::saveConfiguration()
{
    if (!saveButtonEnabled())
        return;
    // Another group under the typed name would be replaced: the rider is asked first.
    const auto groups = NamedSensorConfigurationGroup::readFromSettings(m_profile.hasFixedPowerPermission());
    if (m_configurationName != m_editedName && groups.count(m_configurationName) > 0) {
        m_overwriteName = m_configurationName;
        emit overwriteNameChanged();
        return;
    }
    writeConfiguration();
}

void AddSensorConfigDialogBackend::confirmOverwrite()
{
    if (m_overwriteName.isEmpty())
        return;
    m_overwriteName.clear();
    emit overwriteNameChanged();
    if (saveButtonEnabled())
        writeConfiguration();
}

void AddSensorConfigDialogBackend::cancelOverwrite()
{
    if (m_overwriteName.isEmpty())
        return;
    m_overwriteName.clear();
    emit overwriteNameChanged();
}

void AddSensorConfigDialogBackend::writeConfiguration()
{
    if (!m_editedName.isEmpty())
        NamedSensorConfigurationGroup::removeConfigurationGroup(m_editedName);

    SensorMap sensors;
    for (int role = 0; role < int(kRoleTypes.size()); ++role) {
        const int k = m_index[size_t(role)];
        if (k < 1 || k > m_options[size_t(role)].size())
            continue;
        const SensorOption& option = m_options[size_t(role)].at(k - 1);
        const AntSensorType type = kRoleTypes[size_t(role)];
        sensors[type] = option.source == BLE
                            ? SensorConfiguration(type, option.bleAddress, option.bleName, option.bleTrainerProtocol)
                            : SensorConfiguration(type, option.deviceNumber,
                                                  m_productInformation.value(std::make_pair(option.deviceNumber, type)));
    }
    NamedSensorConfigurationGroup group(m_configurationName, sensors, m_mode);
    if (m_mode == VIRTUAL_POWER) {
        const auto models = TRAINER_MODEL_NAMES.keys();
        if (m_virtualPowerIndex >= 0 && m_virtualPowerIndex < models.size())
            group.setTrainer(models.at(m_virtualPowerIndex));
        int wheel = 2096;
        if (m_wheelOverride)
            wheel = m_customWheelSize;
        else if (m_wheelCircumferenceIndex >= 0 && m_wheelCircumferenceIndex < WHEEL_CIRCUMFERENCES().size())
            wheel = std::next(WHEEL_CIRCUMFERENCES().cbegin(), m_wheelCircumferenceIndex).value();
        group.setWheelCircumferenceInMM(wheel);
    } else if (m_mode == FIXED_POWER) {
        group.setFixedPower(m_fixedPower);
    }
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(m_configurationName);
    emit shouldClose();
}

void AddSensorConfigDialogBackend::cancelDialog()
{
    emit shouldClose();
}

} // namespace velomira::ridudegui
