/*
 * Stores small settings under fixed QSettings groups, one group for each settings class. Most
 * getters go through readInGroup(), which opens its own QSettings, while their setters write
 * through the object itself. The sensor health methods instead open and close their group on the
 * object for both reading and writing, so they are not const. Each group opened is closed again
 * before the method returns, which keeps later keys from gaining a stray prefix.
 */
#include "config/settingsgroups.h"

#include <QStandardPaths>

namespace velomira::config {


// The name is part of every stored key, so changing it would leave values already saved under the
// old name unread. The static is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const QString& vazeZuziduGroup()
{
    static const QString name = QStringLiteral("vazeZuzidu");
    return name;
}

const QString& preDownloadGroup()
{
    static const QString name = QStringLiteral("preDownload");
    return name;
}

const QString& workoutsGroup()
{
    static const QString name = QStringLiteral("workouts");
    return name;
}

const QString& sensorConfigurationGroup()
{
    static const QString name = QStringLiteral("Sensor_Configuration");
    return name;
}

const QString& sensorHealthGroup()
{
    static const QString name = QStringLiteral("sensorHealth");
    return name;
}


using namespace velomira::config;

namespace {

// beginGroup() changes the object it is called on, so a local QSettings lets const getters use
// this. It starts at the root, whatever group the caller has open.
QVariant readInGroup(const QString& group, const QString& key, const QVariant& fallback)
{
    QSettings settings;
    settings.beginGroup(group);
    QVariant value = settings.value(key, fallback);
    settings.endGroup();
    return value;
}

// The group is added to any group already open on `settings`, while readInGroup() looks from the
// root: call this with no group open, or the getter will not find the value.
void writeInGroup(QSettings& settings, const QString& group, const QString& key, const QVariant& value)
{
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

} // namespace

VazeZuziduSettings::VazeZuziduSettings() = default;

bool VazeZuziduSettings::showWattbikeIndicator() const
{
    return readInGroup(vazeZuziduGroup(), QStringLiteral("wattbikeShowIndicator"), false).toBool();
}

void VazeZuziduSettings::setShowWattbikeIndicator(bool show)
{
    writeInGroup(*this, vazeZuziduGroup(), QStringLiteral("wattbikeShowIndicator"), show);
}

PreDownloadSettings::PreDownloadSettings() = default;

QString PreDownloadSettings::downloadFolder() const
{
    const QString folder = readInGroup(preDownloadGroup(), QStringLiteral("downloadFolder"), QString()).toString();
    // An empty stored path counts as unset, so saving an empty string brings the default under the
    // documents folder back.
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/")
        + QStringLiteral("Velomira/Download");
}

void PreDownloadSettings::setDownloadFolder(QString folder)
{
    writeInGroup(*this, preDownloadGroup(), QStringLiteral("downloadFolder"), folder);
}

WorkoutSettings::WorkoutSettings() = default;

bool WorkoutSettings::playBeepsForIntervalChanges() const
{
    return readInGroup(workoutsGroup(), QStringLiteral("playBeeps"), true).toBool();
}

void WorkoutSettings::setPlayBeepsForIntervalChanges(bool play)
{
    writeInGroup(*this, workoutsGroup(), QStringLiteral("playBeeps"), play);
}

bool WorkoutSettings::showIntervalList() const
{
    return readInGroup(workoutsGroup(), QStringLiteral("showIntervalList"), true).toBool();
}

void WorkoutSettings::setShowIntervalList(bool show)
{
    writeInGroup(*this, workoutsGroup(), QStringLiteral("showIntervalList"), show);
}

AntChannelSettings::AntChannelSettings() = default;

QString AntChannelSettings::antChannel() const
{
    return readInGroup(sensorConfigurationGroup(), QStringLiteral("antChannelSegment"), QStringLiteral("default"))
        .toString();
}

void AntChannelSettings::setAntChannel(QString segment)
{
    writeInGroup(*this, sensorConfigurationGroup(), QStringLiteral("antChannelSegment"), segment);
}

int AntChannelSettings::CHANNEL_NUMBER() const
{
    return 0;
}

// Reads the segment afresh on each call, so a change counts from the next call. Any text other
// than "default" and "alt1" gives 5; with the paired channel below, the segments use 1 and 2, 3
// and 4, or 5 and 6.
int AntChannelSettings::SEND_CHANNEL_NUMBER() const
{
    const QString segment = antChannel();
    if (segment == QLatin1String("default"))
        return 1;
    if (segment == QLatin1String("alt1"))
        return 3;
    return 5;
}

int AntChannelSettings::PAIRED_FE_C_SEND_CHANNEL_NUMBER() const
{
    const QString segment = antChannel();
    if (segment == QLatin1String("default"))
        return 2;
    if (segment == QLatin1String("alt1"))
        return 4;
    return 6;
}

SensorHealthSettings::SensorHealthSettings() = default;

// QSettings takes "/" as a group separator, so "a/b" becomes "a_b" to stay one level. Every method
// must use this same form to reach the same entry.
QString SensorHealthSettings::sanitisedKey(const QString& sensor)
{
    QString key = sensor;
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    return key;
}

int SensorHealthSettings::failedSessions(const QString& sensor)
{
    if (sensor.isEmpty())
        return 0;
    beginGroup(sensorHealthGroup());
    const int count = value(sanitisedKey(sensor) + QStringLiteral("/failedSessions"), 0).toInt();
    endGroup();
    return count;
}

void SensorHealthSettings::setFailedSessions(const QString& sensor, int count)
{
    if (sensor.isEmpty())
        return;
    beginGroup(sensorHealthGroup());
    setValue(sanitisedKey(sensor) + QStringLiteral("/failedSessions"), count);
    endGroup();
}

bool SensorHealthSettings::remindSuppressed(const QString& sensor)
{
    if (sensor.isEmpty())
        return false;
    beginGroup(sensorHealthGroup());
    const bool suppressed = value(sanitisedKey(sensor) + QStringLiteral("/neverRemind"), false).toBool();
    endGroup();
    return suppressed;
}

void SensorHealthSettings::setRemindSuppressed(const QString& sensor, bool suppressed)
{
    if (sensor.isEmpty())
        return;
    beginGroup(sensorHealthGroup());
    setValue(sanitisedKey(sensor) + QStringLiteral("/neverRemind"), suppressed);
    endGroup();
}

void SensorHealthSettings::forget(const QString& sensor)
{
    // Inside a group, remove() with an empty key deletes everything in that group, so without this
    // check every sensor's entry would go.
    if (sensor.isEmpty())
        return;
    beginGroup(sensorHealthGroup());
    // Removes the keys below the sensor's name as well, so the failure count and the reminder
    // choice both return to their defaults.
    remove(sanitisedKey(sensor));
    endGroup();
}

} // namespace velomira::config
