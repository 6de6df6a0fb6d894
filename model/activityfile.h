#pragma once

#include "model/activitysample.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <cstddef>
#include <iterator>
#include <utility>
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

    // Every sample of every lap, in order, read in place: a long ride holds tens of thousands of
    // samples, and a copy of them for each question was most of the cost of reading a ride file.
    // It refers to the activity, so it must not outlive it; toVector() gives a list of one's own.
    class SampleView {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = velomira::model::ActivitySample;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = const value_type&;

            const_iterator() = default;
            reference operator*() const { return (*m_lap).samples[m_index]; }
            pointer operator->() const { return &**this; }
            const_iterator& operator++()
            {
                ++m_index;
                skipEmpty();
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const const_iterator& other) const
            {
                return m_lap == other.m_lap && m_index == other.m_index;
            }

        private:
            friend class SampleView;
            using LapIterator = std::vector<Lap>::const_iterator;
            const_iterator(LapIterator lap, LapIterator end) : m_lap(lap), m_end(end) { skipEmpty(); }
            void skipEmpty()
            {
                while (m_lap != m_end && m_index >= m_lap->samples.size()) {
                    ++m_lap;
                    m_index = 0;
                }
            }

            LapIterator m_lap;
            LapIterator m_end;
            std::size_t m_index = 0;
        };
        using iterator = const_iterator;
        using value_type = velomira::model::ActivitySample;

        explicit SampleView(const std::vector<Lap>& laps) : m_laps(&laps) {}

        const_iterator begin() const { return const_iterator(m_laps->begin(), m_laps->end()); }
        const_iterator end() const { return const_iterator(m_laps->end(), m_laps->end()); }
        std::size_t size() const;
        bool empty() const { return begin() == end(); }
        // Meant for a view that is not empty; an empty one gives a default sample.
        const velomira::model::ActivitySample& front() const;
        const velomira::model::ActivitySample& back() const;
        std::vector<velomira::model::ActivitySample> toVector() const
        {
            std::vector<velomira::model::ActivitySample> all;
            all.reserve(size());
            all.insert(all.end(), begin(), end());
            return all;
        }
        operator std::vector<velomira::model::ActivitySample>() const { return toVector(); }

    private:
        const std::vector<Lap>* m_laps;
    };

    ActivityFile();
    ActivityFile(const QString& rideName, const QString& courseName, bool realActivity);
    ActivityFile(const QString& rideName, const QString& courseName, const QDateTime& startTime, bool realActivity);

    static ActivityFileBuilder builder();
    ActivityFileBuilder toBuilder() const&;
    ActivityFileBuilder toBuilder() &&;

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
    SampleView samples() const { return SampleView(m_laps); }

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
    explicit ActivityFileBuilder(ActivityFile&& activity) : m_activity(std::move(activity)) {}

    ActivityFileBuilder& startTime(const QDateTime& startTime);
    ActivityFileBuilder& rideName(const QString& rideName);
    ActivityFileBuilder& courseName(const QString& courseName);
    // Replaces every lap; an empty list gives an activity without laps.
    ActivityFileBuilder& laps(const std::vector<ActivityFile::Lap>& laps);
    ActivityFileBuilder& laps(std::vector<ActivityFile::Lap>&& laps);
    ActivityFileBuilder& realActivity(bool realActivity);

    ActivityFile build() const& { return m_activity; }
    ActivityFile build() && { return std::move(m_activity); }

private:
    ActivityFile m_activity;
};

// Joins the recordings of consecutive ride-queue segments, handed in ride order,
// into one activity whose ride times rise strictly and whose distances add up.
ActivityFile mergeContiguousActivities(const std::vector<ActivityFile>& parts);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::ActivityFile)
