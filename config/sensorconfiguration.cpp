/*
 * Describes the configured sensors, stores them in named groups and finds those that keep failing.
 * Each group is a QSettings group below "configurations" with an array of sensors and the values
 * of its simulation setting; the selected group is remembered by name beside them. Reading goes
 * through readSingleGroupFromSettings, which turns a group that may not be used into an invalid
 * value, and readFromSettings drops those. Stale sensors are looked up in the selected group by
 * Bluetooth address, and removing one writes the whole group again. No group is cached, so each
 * call sees the current store.
 */
#include "config/sensorconfiguration.h"

#include "config/settingsgroups.h"
#include "config/settingskeys.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>

#include <algorithm>
#include <array>
#include <utility>

namespace velomira::config {

namespace {

using velomira::ant::AntSensorType;
using velomira::ant::ProductInformation;

// These three names are part of the stored format; changing one hides the groups, selection or
// sensors already saved.
const QString kConfigurations = QStringLiteral("configurations");
const QString kSelected = QStringLiteral("selectedConfiguration");
const QString kSensors = QStringLiteral("sensors");

// Turns the status into its enumerator name for the log lines, so a failed write can be read there
// without looking up a number.
const char* statusName(QSettings::Status status)
{
    return QMetaEnum::fromType<QSettings::Status>().valueToKey(status);
}

// The group of a sensor-group name under "configurations"; an unescaped group
// of an earlier version is read where it exists.
QString storedGroupName(QSettings& settings, const QString& name)
{
    // The settings object must already stand in "configurations", since childGroups() looks only
    // at the current group. The order matters: the escaped group wins when both forms exist, and
    // the escaped form is also the answer when neither does. A name with a slash never matches
    // unescaped, because child group names hold none.
    const QString escaped = escapeKeyComponent(name);
    if (escaped == name || settings.childGroups().contains(escaped))
        return escaped;
    return settings.childGroups().contains(name) ? name : escaped;
}

} // namespace

// Compares the start of the name without regard to case, so a match further inside the name does
// not count.
int SensorConfiguration::manufacturerForBleName(const QString& name)
{
    // Prefixes must be in lower case, as they are compared with the lower-cased name. None is the
    // start of another, so their order does not affect the result.
    static const std::array<std::pair<const char*, int>, 12> prefixes{{
        {"wahoo", 32},
        {"kickr", 32},
        {"tacx", 89},
        {"elite", 86},
        {"saris", 9},
        {"cycleops", 9},
        {"hammer", 9},
        {"stages", 69},
        {"wattbike", 73},
        {"bkool", 67},
        {"zwift", 260},
        {"garmin", 1},
    }};
    const QString lower = name.toLower();
    for (const auto& [prefix, manufacturer] : prefixes) {
        if (lower.startsWith(QLatin1String(prefix)))
            return manufacturer;
    }
    return 0;
}

// The Bluetooth fields keep their empty defaults, and staleSensorsInSelectedGroup relies on the
// empty address to pass over ANT+ sensors.
SensorConfiguration::SensorConfiguration(AntSensorType sensorType, int deviceNumber,
                                         const ProductInformation& productInformation)
    : m_source(ANT)
    , m_sensorType(sensorType)
    , m_deviceNumber(deviceNumber)
    , m_productInformation(productInformation)
{
}

// The advertised name yields only the manufacturer, so the model id is set to 0. The device number
// also stays 0, which isValid() ignores for Bluetooth.
SensorConfiguration::SensorConfiguration(AntSensorType sensorType, const QString& bleAddress, const QString& bleName,
                                         BleTrainerProtocol protocol)
    : m_source(BLE)
    , m_sensorType(sensorType)
    , m_productInformation(manufacturerForBleName(bleName), 0)
    , m_bleAddress(bleAddress)
    , m_bleName(bleName)
    , m_bleTrainerProtocol(protocol)
{
}

// Each source is checked by the one thing needed to reach the sensor: the address for Bluetooth, a
// device number other than 0 for ANT+. A missing Bluetooth name does not matter.
bool SensorConfiguration::isValid() const
{
    if (m_sensorType == AntSensorType::NONE)
        return false;
    return m_source == BLE ? !m_bleAddress.isEmpty() : m_deviceNumber != 0;
}

bool operator==(const SensorConfiguration& a, const SensorConfiguration& b)
{
    // Product information is compared by vendor and model id only.
    return a.m_source == b.m_source && a.m_sensorType == b.m_sensorType && a.m_deviceNumber == b.m_deviceNumber
        && a.m_productInformation.vendorId() == b.m_productInformation.vendorId()
        && a.m_productInformation.modelId() == b.m_productInformation.modelId() && a.m_bleAddress == b.m_bleAddress
        && a.m_bleName == b.m_bleName && a.m_bleTrainerProtocol == b.m_bleTrainerProtocol;
}

NamedSensorConfigurationGroup::NamedSensorConfigurationGroup(const QString& name, const SensorMap& sensors,
                                                             SimulationSetting setting)
    : m_name(name)
    , m_sensors(sensors)
    , m_simulationSetting(setting)
{
}

// Without a sensor of this type the result is a default configuration, whose type NONE makes it
// invalid; callers can test isValid().
SensorConfiguration NamedSensorConfigurationGroup::sensorConfigurationForSensorType(AntSensorType type) const
{
    const auto it = m_sensors.find(type);
    return it == m_sensors.end() ? SensorConfiguration() : it->second;
}

// A combined speed and cadence sensor counts as well as a pure cadence sensor.
bool NamedSensorConfigurationGroup::hasCadenceSensor() const
{
    return m_sensors.count(AntSensorType::CADENCE) > 0 || m_sensors.count(AntSensorType::SPEED_AND_CADENCE) > 0;
}

ProductInformation NamedSensorConfigurationGroup::smartTrainerProductInformation() const
{
    const auto it = m_sensors.find(AntSensorType::SMART_TRAINER);
    return it == m_sensors.end() ? ProductInformation() : it->second.productInformation();
}

// Moves the settings object into the group and its array and back out again, so the caller can go
// on with the next name. An unusable group comes back as a default value, whose null name makes
// isValid() false.
NamedSensorConfigurationGroup NamedSensorConfigurationGroup::readSingleGroupFromSettings(QSettings& settings,
                                                                                         const QString& name,
                                                                                         bool fixedPowerAllowed)
{
    settings.beginGroup(storedGroupName(settings, name));
    SensorMap sensors;
    // Gives 0 for a group without a sensor array; the loop is then skipped and the group has no
    // sensors.
    const int size = settings.beginReadArray(kSensors);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        // Matches the writing side, which stores the type as an unsigned byte from 0 to 255; the
        // mask keeps just those eight bits.
        const auto type = AntSensorType(settings.value(QStringLiteral("sensorType")).toInt() & 0xFF);
        const int source = settings.value(QStringLiteral("source"), 0).toInt();
        // The source defaults to 0, which is ANT, so an entry without this key is read as an ANT+
        // sensor. In either branch a later entry of the same type replaces the earlier one in the
        // map.
        if (source == BLE) {
            sensors[type] = SensorConfiguration(type, settings.value(QStringLiteral("bleAddress")).toString(),
                                                settings.value(QStringLiteral("bleName")).toString(),
                                                BleTrainerProtocol(settings.value(QStringLiteral("bleProtocol"), 0).toInt()));
        } else {
            const ProductInformation product(settings.value(QStringLiteral("vendorId")).toInt(),
                                             settings.value(QStringLiteral("modelId")).toInt());
            sensors[type] = SensorConfiguration(type, settings.value(QStringLiteral("deviceNumber")).toInt(), product);
        }
    }
    settings.endArray();

    // A missing value reads as 0, which is FIXED_POWER, so such a group is usable only with the
    // fixed-power permission.
    const int setting = settings.value(QStringLiteral("simulationSetting"), 0).toInt();
    NamedSensorConfigurationGroup group(name, sensors, SimulationSetting(setting));
    // The enum has no value 3; a group stored with it is given up as a whole.
    if (setting == 3) {
        group = NamedSensorConfigurationGroup();
    } else if (setting == VIRTUAL_POWER) {
        group.setTrainer(velomira::model::VirtualPowerTrainer(settings.value(QStringLiteral("trainer")).toInt()));
        group.setWheelCircumferenceInMM(settings.value(QStringLiteral("wheelCircumference")).toInt());
    } else if (setting == FIXED_POWER) {
        // Without the permission the whole group is dropped, not just its power value, so it is
        // neither listed nor returned as the selected one.
        if (fixedPowerAllowed)
            group.setFixedPower(settings.value(QStringLiteral("fixedPower")).toInt());
        else
            group = NamedSensorConfigurationGroup();
    }
    // Must be reached for dropped groups too: without it the next group of the loop in
    // readFromSettings would be looked up inside this one.
    settings.endGroup();
    return group;
}

std::map<QString, NamedSensorConfigurationGroup> NamedSensorConfigurationGroup::readFromSettings(bool fixedPowerAllowed)
{
    std::map<QString, NamedSensorConfigurationGroup> groups;
    QSettings settings;
    settings.beginGroup(sensorConfigurationGroup());
    settings.beginGroup(kConfigurations);
    for (const QString& stored : settings.childGroups()) {
        const QString name = unescapeKeyComponent(stored);
        NamedSensorConfigurationGroup group = readSingleGroupFromSettings(settings, name, fixedPowerAllowed);
        // If the escaped and the unescaped form of one name are both stored, storedGroupName picks
        // the escaped group in both rounds. The second emplace then changes nothing and loses
        // nothing.
        if (group.isValid())
            groups.emplace(name, group);
    }
    return groups;
}

NamedSensorConfigurationGroup NamedSensorConfigurationGroup::selectedConfigurationGroup(bool fixedPowerAllowed)
{
    QSettings settings;
    settings.beginGroup(sensorConfigurationGroup());
    const QString selected = settings.value(kSelected, QString()).toString();
    settings.endGroup();
    // Reads all usable groups and looks the name up among them. A selection that names a removed
    // group, or a fixed-power group without permission, therefore ends as an invalid group.
    const auto groups = readFromSettings(fixedPowerAllowed);
    const auto it = groups.find(selected);
    return it == groups.end() ? NamedSensorConfigurationGroup() : it->second;
}

// Stores the name as a value, so it needs no escaping. Whether such a group exists is not checked
// here; selectedConfigurationGroup finds out on reading.
void NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(const QString& name)
{
    QSettings settings;
    settings.beginGroup(sensorConfigurationGroup());
    settings.setValue(kSelected, name);
    settings.endGroup();
    // Writes pending changes out now, so that the status logged next covers this write.
    settings.sync();
    qInfo().noquote() << "SENSORCFG: saveSelectedConfigurationGroup name=" << name << "settingsStatus="
                      << statusName(settings.status());
}

void NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(const NamedSensorConfigurationGroup& group)
{
    QSettings settings;
    settings.beginGroup(sensorConfigurationGroup());
    settings.beginGroup(kConfigurations);
    // A group written over an older one must not keep the older one's extra
    // sensors or the values of another simulation setting.
    const QString stored = storedGroupName(settings, group.name());
    // The old group may be the unescaped one while writing goes to the escaped name, so saving a
    // group again also moves it to the escaped form.
    if (settings.childGroups().contains(stored))
        settings.remove(stored);
    settings.beginGroup(escapeKeyComponent(group.name()));
    settings.beginWriteArray(kSensors, int(group.m_sensors.size()));
    int index = 0;
    for (const auto& [type, sensor] : group.m_sensors) {
        settings.setArrayIndex(index++);
        // The cast to an unsigned byte keeps the stored number within 0 to 255, as the reading
        // side expects.
        settings.setValue(QStringLiteral("sensorType"), uint(quint8(type)));
        settings.setValue(QStringLiteral("source"), int(sensor.source()));
        // Each source writes only its own fields, and the reader chooses by "source" which of them
        // to load.
        if (sensor.source() == BLE) {
            settings.setValue(QStringLiteral("bleAddress"), sensor.bleAddress());
            settings.setValue(QStringLiteral("bleName"), sensor.bleName());
            settings.setValue(QStringLiteral("bleProtocol"), int(sensor.bleTrainerProtocol()));
            settings.remove(QStringLiteral("deviceNumber"));
            settings.remove(QStringLiteral("vendorId"));
            settings.remove(QStringLiteral("modelId"));
        } else {
            settings.setValue(QStringLiteral("deviceNumber"), sensor.deviceNumber());
            settings.setValue(QStringLiteral("vendorId"), sensor.productInformation().vendorId());
            settings.setValue(QStringLiteral("modelId"), sensor.productInformation().modelId());
            settings.remove(QStringLiteral("bleAddress"));
            settings.remove(QStringLiteral("bleName"));
        }
    }
    settings.endArray();
    settings.setValue(QStringLiteral("simulationSetting"), int(group.m_simulationSetting));
    // Only the values of the active setting are stored. A fixed power held by a group set to
    // VIRTUAL_POWER, for example, is not written and reads back as 0.
    if (group.m_simulationSetting == VIRTUAL_POWER) {
        settings.setValue(QStringLiteral("trainer"), int(group.m_trainer));
        settings.setValue(QStringLiteral("wheelCircumference"), group.m_wheelCircumference);
    } else if (group.m_simulationSetting == FIXED_POWER) {
        settings.setValue(QStringLiteral("fixedPower"), group.m_fixedPower);
    }
    // Closes the three groups in turn: the named one, "configurations" and the sensor
    // configuration group.
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    settings.sync();
    qInfo().noquote() << "SENSORCFG: addNamedSensorConfigurationGroup name=" << group.name()
                      << "sensors=" << group.m_sensors.size() << "simSetting=" << int(group.m_simulationSetting)
                      << "fixedPower=" << group.m_fixedPower << "settingsStatus=" << statusName(settings.status());
}

// Leaves the stored selection untouched; an unknown name changes nothing.
void NamedSensorConfigurationGroup::removeConfigurationGroup(const QString& name)
{
    QSettings settings;
    settings.beginGroup(sensorConfigurationGroup());
    settings.beginGroup(kConfigurations);
    const QString stored = storedGroupName(settings, name);
    // Only a group that exists as it is: a name cannot remove another group.
    if (settings.childGroups().contains(stored))
        settings.remove(stored);
}

QString staleSensorDisplayName(AntSensorType type)
{
    // The macro only marks the text for the translation tools and yields it unchanged; the lookup
    // happens at the end with the same context, "StaleSensors", which must match in both places.
    // Types without a case of their own keep the general "Sensor".
    const char* text = QT_TRANSLATE_NOOP("StaleSensors", "Sensor");
    switch (type) {
    case AntSensorType::POWER:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Power meter");
        break;
    case AntSensorType::SMART_TRAINER:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Smart trainer");
        break;
    case AntSensorType::HEART_RATE:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Heart rate monitor");
        break;
    case AntSensorType::SPEED_AND_CADENCE:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Speed and cadence sensor");
        break;
    case AntSensorType::CADENCE:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Cadence sensor");
        break;
    case AntSensorType::SPEED:
        text = QT_TRANSLATE_NOOP("StaleSensors", "Speed sensor");
        break;
    default:
        break;
    }
    return QCoreApplication::translate("StaleSensors", text);
}

std::vector<StaleSensor> staleSensorsInSelectedGroup()
{
    std::vector<StaleSensor> stale;
    // Passes true so that a fixed-power group is not dropped: its sensors are to be checked
    // whatever the rider's permission.
    const NamedSensorConfigurationGroup group = NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
    if (!group.isValid())
        return stale;
    SensorHealthSettings health;
    for (const auto& [type, sensor] : group.sensorConfigurations()) {
        // Health records are looked up by Bluetooth address, so sensors without one, such as ANT+
        // sensors, are passed over.
        if (sensor.bleAddress().isEmpty())
            continue;
        if (health.remindSuppressed(sensor.bleAddress()))
            continue;
        const int failed = health.failedSessions(sensor.bleAddress());
        // Nine failed sessions are not yet reported, ten are.
        if (failed > 9)
            stale.push_back({type, staleSensorDisplayName(type), sensor.bleName(), sensor.bleAddress(), failed});
    }
    return stale;
}

bool removeSensorFromSelectedGroup(AntSensorType type)
{
    // Passes true here as well, so the sensors reported by staleSensorsInSelectedGroup can be
    // removed from a fixed-power group too.
    const NamedSensorConfigurationGroup group = NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
    if (!group.isValid())
        return false;
    SensorMap sensors = group.sensorConfigurations();
    const auto it = sensors.find(type);
    if (it == sensors.end())
        return false;
    // Copied before the erase, which makes the iterator invalid; the address is still needed for
    // the health record and the log.
    const QString address = it->second.bleAddress();
    sensors.erase(it);
    NamedSensorConfigurationGroup changed(group.name(), sensors, group.simulationSetting());
    // The constructor takes only name, sensors and setting, so these three values have to be
    // carried over by hand; left out, the saved group would fall back to their defaults.
    changed.setFixedPower(group.fixedPower());
    changed.setTrainer(group.trainer());
    changed.setWheelCircumferenceInMM(group.wheelCircumferenceInMM());
    // Saving under the same name replaces the stored group, so the removed sensor's entry goes,
    // and the selection, kept by name, still points to it.
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(changed);
    SensorHealthSettings().forget(address);
    qCInfo(lcConfig).noquote() << "Removed stale sensor from configuration group" << group.name() << ":"
                               << staleSensorDisplayName(type) << "at" << address;
    return true;
}

} // namespace velomira::config
