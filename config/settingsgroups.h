#pragma once

#include <QSettings>
#include <QString>

namespace velomira::config {


// Group names shared by the settings classes that meet in one store.
const QString& vazeZuziduGroup();
const QString& preDownloadGroup();
const QString& workoutsGroup();
const QString& sensorConfigurationGroup();
const QString& sensorHealthGroup();


// Each class below is a settings object on the default store that keeps the
// keys of one group.

class VazeZuziduSettings : public QSettings
{
public:
    VazeZuziduSettings();

    bool showWattbikeIndicator() const;
    void setShowWattbikeIndicator(bool show);
};

class PreDownloadSettings : public QSettings
{
public:
    PreDownloadSettings();

    // An empty stored folder counts as no folder at all.
    QString downloadFolder() const;
    void setDownloadFolder(QString folder);
};

class WorkoutSettings : public QSettings
{
public:
    WorkoutSettings();

    bool playBeepsForIntervalChanges() const;
    void setPlayBeepsForIntervalChanges(bool play);
    bool showIntervalList() const;
    void setShowIntervalList(bool show);
};

// The segment picks this installation's ANT channel numbers, so that several
// computers in one room do not disturb each other.
class AntChannelSettings : public QSettings
{
public:
    AntChannelSettings();

    QString antChannel() const;
    void setAntChannel(QString segment);

    int CHANNEL_NUMBER() const;
    int SEND_CHANNEL_NUMBER() const;
    int PAIRED_FE_C_SEND_CHANNEL_NUMBER() const;
};

// Per-sensor health record, keyed by any text naming a configured sensor
// (a Bluetooth address for the stale-sensor check).
class SensorHealthSettings : public QSettings
{
public:
    SensorHealthSettings();

    int failedSessions(const QString& sensor);
    void setFailedSessions(const QString& sensor, int count);
    bool remindSuppressed(const QString& sensor);
    void setRemindSuppressed(const QString& sensor, bool suppressed);
    void forget(const QString& sensor);

private:
    static QString sanitisedKey(const QString& sensor);
};

} // namespace velomira::config
