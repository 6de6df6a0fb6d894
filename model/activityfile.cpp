#include "model/activityfile.h"

#include "model/course.h"
#include "util/logging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velomira::model {

using velomira::model::ActivitySample;

namespace {

constexpr double FULL_RIDE_TOLERANCE_METERS = 50.0;

template <typename Value, typename Samples>
Value maximumOf(const Samples& samples, Value (ActivitySample::*field)() const)
{
    Value maximum{};
    for (const ActivitySample& sample : samples) {
        maximum = std::max(maximum, (sample.*field)());
    }
    return maximum;
}

// The mean as the written FIT file and the live figures give it: rounded, half
// away from zero, over the samples that count (a figure below 0 counts as 0;
// a heart rate counts only where there is one).
int averageOf(const ActivityFile::SampleView& samples, int (ActivitySample::*field)() const, bool onlyMeasured)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (const ActivitySample& sample : samples) {
        const int value = (sample.*field)();
        if (onlyMeasured && value <= 0)
            continue;
        sum += std::max(0, value);
        ++count;
    }
    return count == 0 ? 0 : static_cast<int>(std::llround(double(sum) / double(count)));
}

// Altitude differences between consecutive samples: sign +1 sums the climbs, -1 the descents.
double altitudeChange(const ActivityFile::SampleView& samples, double sign)
{
    double total = 0.0;
    const ActivitySample* previous = nullptr;
    for (const ActivitySample& sample : samples) {
        if (previous)
            total += std::max(0.0, sign * (sample.altitude() - previous->altitude()));
        previous = &sample;
    }
    return total;
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

const ActivityFile::Lap ActivityFile::EMPTY_LAP{};

ActivityFile::ActivityFile() : ActivityFile(QString(), QString(), true)
{
}

ActivityFile::ActivityFile(const QString& rideName, const QString& courseName, bool realActivity)
    : ActivityFile(rideName, courseName, QDateTime::currentDateTimeUtc(), realActivity)
{
}

ActivityFile::ActivityFile(const QString& rideName, const QString& courseName, const QDateTime& startTime,
                           bool realActivity)
    : m_startTime(startTime), m_rideName(rideName), m_courseName(courseName), m_laps{Lap{}},
      m_realActivity(realActivity)
{
}

ActivityFileBuilder ActivityFile::builder()
{
    return ActivityFileBuilder(ActivityFile());
}

ActivityFileBuilder ActivityFile::toBuilder() const&
{
    return ActivityFileBuilder(*this);
}

ActivityFileBuilder ActivityFile::toBuilder() &&
{
    return ActivityFileBuilder(std::move(*this));
}

std::size_t ActivityFile::SampleView::size() const
{
    std::size_t count = 0;
    for (const Lap& lap : *m_laps)
        count += lap.samples.size();
    return count;
}

namespace {
const ActivitySample& noSample()
{
    static const ActivitySample empty;
    return empty;
}
} // namespace

const ActivitySample& ActivityFile::SampleView::front() const
{
    return empty() ? noSample() : *begin();
}

const ActivitySample& ActivityFile::SampleView::back() const
{
    for (auto lap = m_laps->rbegin(); lap != m_laps->rend(); ++lap) {
        if (!lap->samples.empty())
            return lap->samples.back();
    }
    return noSample();
}

void ActivityFile::addSample(const ActivitySample& sample)
{
    // Copies from the builder or the readers may hold no lap at all.
    if (m_laps.empty()) {
        m_laps.push_back(Lap{});
    }
    Lap& last = m_laps.back();
    if (!last.samples.empty() && last.samples.back() == sample) {
        return;
    }
    last.samples.push_back(sample);
}

void ActivityFile::addRrInterval(int milliseconds)
{
    if (milliseconds >= 1 && milliseconds <= 65534) {
        m_rrIntervalsMs.push_back(static_cast<quint16>(milliseconds));
    }
}

void ActivityFile::markLap(Lap::TriggerMethod method)
{
    if (!m_laps.empty() && m_laps.back().samples.empty()) {
        m_laps.back().triggerMethod = method;
        return;
    }
    m_laps.push_back(Lap{{}, method});
}

const ActivityFile::Lap& ActivityFile::lap(int n) const
{
    if (n < 0 || n >= nrOfLaps()) {
        return EMPTY_LAP;
    }
    return m_laps[static_cast<std::size_t>(n)];
}

const ActivitySample* ActivityFile::firstSample() const
{
    if (m_laps.empty() || m_laps.front().samples.empty()) {
        return nullptr;
    }
    return &m_laps.front().samples.front();
}

const ActivitySample* ActivityFile::lastSample() const
{
    for (auto lap = m_laps.rbegin(); lap != m_laps.rend(); ++lap) {
        if (!lap->samples.empty()) {
            return &lap->samples.back();
        }
    }
    return nullptr;
}

double ActivityFile::startDistance() const
{
    const ActivitySample* first = firstSample();
    return first ? first->distanceOnTrack() : 0.0;
}

double ActivityFile::endDistance() const
{
    const ActivitySample* last = lastSample();
    return last ? last->distanceOnTrack() : 0.0;
}

double ActivityFile::totalDistance() const
{
    const ActivitySample* last = lastSample();
    return last ? last->distance() : 0.0;
}

qint64 ActivityFile::totalDuration() const
{
    const ActivitySample* last = lastSample();
    return last ? last->time().count() : 0;
}

double ActivityFile::elevationGain() const
{
    return altitudeChange(samples(), 1.0);
}

double ActivityFile::elevationLoss() const
{
    return altitudeChange(samples(), -1.0);
}

int ActivityFile::averagePower() const
{
    return averageOf(samples(), &ActivitySample::power, false);
}

int ActivityFile::averageCadence() const
{
    return averageOf(samples(), &ActivitySample::cadence, false);
}

int ActivityFile::averageHeartRate() const
{
    return averageOf(samples(), &ActivitySample::heartRate, true);
}

int ActivityFile::maximumPower() const
{
    return maximumOf(samples(), &ActivitySample::power);
}

int ActivityFile::maximumCadence() const
{
    return maximumOf(samples(), &ActivitySample::cadence);
}

int ActivityFile::maximumHeartRate() const
{
    return maximumOf(samples(), &ActivitySample::heartRate);
}

qint64 ActivityFile::lapDurationInMilliSeconds(int n) const
{
    const std::vector<ActivitySample>& lapSamples = lap(n).samples;
    if (lapSamples.empty()) {
        return 0;
    }
    return (lapSamples.back().time() - lapSamples.front().time()).count();
}

double ActivityFile::lapDistance(int n) const
{
    const std::vector<ActivitySample>& lapSamples = lap(n).samples;
    if (lapSamples.empty()) {
        return 0.0;
    }
    return lapSamples.back().distance() - lapSamples.front().distance();
}

QDateTime ActivityFile::lapStartTime(int n) const
{
    const std::vector<ActivitySample>& lapSamples = lap(n).samples;
    if (lapSamples.empty()) {
        return m_startTime;
    }
    return m_startTime.addMSecs(lapSamples.front().time().count());
}

double ActivityFile::maximumSpeedInMps(int n) const
{
    return maximumOf(lap(n).samples, &ActivitySample::speed);
}

int ActivityFile::maximumHeartRate(int n) const
{
    return maximumOf(lap(n).samples, &ActivitySample::heartRate);
}

bool ActivityFile::isMultiTrackLapActivity() const
{
    const ActivitySample* last = lastSample();
    return last && last->nrOfLapsCompleted() > 0;
}

bool ActivityFile::isEmpty() const
{
    return std::all_of(m_laps.begin(), m_laps.end(), [](const Lap& lap) { return lap.samples.empty(); });
}

bool ActivityFile::isFullRide(const velomira::model::Course& course) const
{
    if (isMultiTrackLapActivity()) {
        qCInfo(lcUtil) << "isFullRide=false (multi-track-lap activity, laps=" << lastSample()->nrOfLapsCompleted()
                       << ")";
        return false;
    }
    const double rideStart = startDistance();
    const double rideEnd = endDistance();
    const double ridden = rideEnd - rideStart;
    const double courseLength = course.end() - course.start();
    const double shortfall = courseLength - ridden;

    const bool distanceOk = FULL_RIDE_TOLERANCE_METERS > shortfall;
    const bool notResume = course.type() != velomira::model::Course::RESUMABLE_RIDE;
    const bool startMatch = qFuzzyCompare(rideStart, course.start());
    const bool result = distanceOk && notResume && startMatch;

    qCInfo(lcUtil) << "isFullRide=" << boolText(result) << " | real=" << boolText(m_realActivity)
                   << "(informational; not a gate since 1.0.0.0)"
                   << " notResume=" << boolText(notResume) << "(courseType=" << static_cast<int>(course.type()) << ")"
                   << " startMatch=" << boolText(startMatch) << "(rideStart=" << rideStart
                   << " courseStart=" << course.start() << ")"
                   << " distOk=" << boolText(distanceOk) << "(ridden=" << ridden << " courseDist=" << courseLength
                   << " shortfall=" << shortfall << " tol=" << 50 << ")";
    return result;
}

ActivityFile ActivityFile::onlyForRidePart() const
{
    std::vector<Lap> rideLaps;
    for (const Lap& lap : m_laps) {
        Lap rideLap{{}, lap.triggerMethod};
        std::copy_if(lap.samples.begin(), lap.samples.end(), std::back_inserter(rideLap.samples),
                     [](const ActivitySample& sample) { return sample.type() == ActivitySample::RIDE; });
        if (!rideLap.samples.empty()) {
            rideLaps.push_back(std::move(rideLap));
        }
    }

    std::chrono::milliseconds baseTime{0};
    double baseDistance = 0.0;
    [&] {
        for (const Lap& lap : rideLaps) {
            for (const ActivitySample& sample : lap.samples) {
                if (sample.distance() >= 0.0) {
                    baseTime = sample.time();
                    baseDistance = sample.distance();
                    return;
                }
            }
        }
    }();

    for (Lap& lap : rideLaps) {
        for (ActivitySample& sample : lap.samples) {
            sample = sample.toBuilder().time(sample.time() - baseTime).distance(sample.distance() - baseDistance).build();
        }
    }

    ActivityFile ridePart(m_rideName, m_courseName, m_startTime.addMSecs(baseTime.count()), m_realActivity);
    ridePart.m_laps = std::move(rideLaps);
    ridePart.m_rrIntervalsMs = m_rrIntervalsMs;
    return ridePart;
}

ActivityFileBuilder& ActivityFileBuilder::startTime(const QDateTime& startTime)
{
    m_activity.m_startTime = startTime;
    return *this;
}

ActivityFileBuilder& ActivityFileBuilder::rideName(const QString& rideName)
{
    m_activity.m_rideName = rideName;
    return *this;
}

ActivityFileBuilder& ActivityFileBuilder::courseName(const QString& courseName)
{
    m_activity.m_courseName = courseName;
    return *this;
}

ActivityFileBuilder& ActivityFileBuilder::laps(const std::vector<ActivityFile::Lap>& laps)
{
    m_activity.m_laps = laps;
    return *this;
}

ActivityFileBuilder& ActivityFileBuilder::laps(std::vector<ActivityFile::Lap>&& laps)
{
    m_activity.m_laps = std::move(laps);
    return *this;
}

ActivityFileBuilder& ActivityFileBuilder::realActivity(bool realActivity)
{
    m_activity.m_realActivity = realActivity;
    return *this;
}


ActivityFile mergeContiguousActivities(const std::vector<ActivityFile>& parts)
{
    if (parts.empty()) {
        return ActivityFile();
    }
    if (parts.size() == 1) {
        return parts.front();
    }

    const QDateTime origin = parts.front().startTime();
    double distanceOffset = 0.0;
    qint64 previousTime = std::numeric_limits<qint64>::min();
    std::vector<ActivityFile::Lap> mergedLaps;

    for (const ActivityFile& part : parts) {
        qint64 offset = origin.msecsTo(part.startTime());
        if (offset < 0) {
            qCWarning(lcRide) << "mergeContiguousActivities: part " << part.rideName()
                              << " starts BEFORE the merged origin (" << offset
                              << " ms); clamping. The parts were not handed over in ride order.";
            offset = 0;
        }
        for (const ActivityFile::Lap& lap : part.laps()) {
            ActivityFile::Lap mergedLap{{}, lap.triggerMethod};
            for (const ActivitySample& sample : lap.samples) {
                const qint64 time = std::max(previousTime + 1, offset + sample.time().count());
                previousTime = time;
                mergedLap.samples.push_back(sample.toBuilder()
                                                .time(std::chrono::milliseconds(time))
                                                .distance(sample.distance() + distanceOffset)
                                                .build());
            }
            if (!mergedLap.samples.empty()) {
                mergedLaps.push_back(std::move(mergedLap));
            }
        }
        distanceOffset += part.totalDistance();
    }

    const ActivityFile& first = parts.front();
    ActivityFile merged = ActivityFile(first.rideName(), first.courseName(), first.startTime(), first.realActivity())
                              .toBuilder()
                              .laps(std::move(mergedLaps))
                              .build();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (const quint16 interval : parts[i].rrIntervalsMs()) {
            merged.addRrInterval(interval);
        }
    }
    return merged;
}

} // namespace velomira::model
