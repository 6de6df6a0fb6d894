#pragma once

#include "model/activitysample.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <vector>

namespace velomira::model {

class Course;

class ActivityFileBuilder;

// The recording of one ride: a small header, the samples grouped into laps and
// the heart-rate RR intervals. Every figure is derived from the samples when asked.
class ActivityFile {
public:
    struct Lap {
        // What opened the lap; the values are stored in activity files.
        enum TriggerMethod { MANUAL = 0, LOCATION = 1 };

        std::vector<velomira::model::ActivitySample> samples;
        TriggerMethod triggerMethod = LOCATION;
    };

    // Answered for a lap index outside the laps.
    static const Lap EMPTY_LAP;

    ActivityFile();
    ActivityFile(const QString& rideName, const QString& courseName, bool realActivity);
    ActivityFile(const QString& rideName, const QString& courseName, const QDateTime& startTime, bool realActivity);

    static ActivityFileBuilder builder();
    ActivityFileBuilder toBuilder() const;

    // Recording, by the ride sampler only.
    void addSample(const velomira::model::ActivitySample& sample);
    void addRrInterval(int milliseconds);
    void markLap(Lap::TriggerMethod method);

    QDateTime startTime() const { return m_startTime; }
    QString rideName() const { return m_rideName; }
    QString courseName() const { return m_courseName; }
    const std::vector<Lap>& laps() const { return m_laps; }
    const std::vector<quint16>& rrIntervalsMs() const { return m_rrIntervalsMs; }
    bool realActivity() const { return m_realActivity; }
    int nrOfLaps() const { return static_cast<int>(m_laps.size()); }
    const Lap& lap(int n) const;
    std::vector<velomira::model::ActivitySample> samples() const;

    double startDistance() const;
    double endDistance() const;
    double totalDistance() const;
    qint64 totalDuration() const;
    double elevationGain() const;
    double elevationLoss() const;
    int averagePower() const;
    int averageCadence() const;
    int averageHeartRate() const;
    int maximumPower() const;
    int maximumCadence() const;
    int maximumHeartRate() const;
    qint64 lapDurationInMilliSeconds(int n) const;
    double lapDistance(int n) const;
    QDateTime lapStartTime(int n) const;
    double maximumSpeedInMps(int n) const;
    int maximumHeartRate(int n) const;
    bool isMultiTrackLapActivity() const;
    bool isEmpty() const;
    bool isFullRide(const velomira::model::Course& course) const;
    // A copy without warm-up and cool-down, its times and distances counted from the ride's start.
    ActivityFile onlyForRidePart() const;

private:
    friend class ActivityFileBuilder;

    const velomira::model::ActivitySample* firstSample() const;
    const velomira::model::ActivitySample* lastSample() const;

    QDateTime m_startTime;
    QString m_rideName;
    QString m_courseName;
    std::vector<Lap> m_laps;
    std::vector<quint16> m_rrIntervalsMs;
    bool m_realActivity = true;
};

class ActivityFileBuilder {
public:
    explicit ActivityFileBuilder(const ActivityFile& activity) : m_activity(activity) {}

    ActivityFileBuilder& startTime(const QDateTime& startTime);
    ActivityFileBuilder& rideName(const QString& rideName);
    ActivityFileBuilder& courseName(const QString& courseName);
    // Replaces every lap; an empty list gives an activity without laps.
    ActivityFileBuilder& laps(const std::vector<ActivityFile::Lap>& laps);
    ActivityFileBuilder& realActivity(bool realActivity);

    ActivityFile build() const { return m_activity; }

private:
    ActivityFile m_activity;
};

// Joins the recordings of consecutive ride-queue segments, handed in ride order,
// into one activity whose ride times rise strictly and whose distances add up.
ActivityFile mergeContiguousActivities(const std::vector<ActivityFile>& parts);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::ActivityFile)
