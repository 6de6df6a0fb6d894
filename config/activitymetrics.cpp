/*
 * Turns the signals of the simulation and its rider into the figures of a ride display: distance,
 * time, climb, laps and averaged measures. Values arrive through connectSimulation and go straight
 * to the setters or, while paced, wait in m_held until publish applies them. Ride and lap figures
 * are differences between running totals and stored starting points, which onWarmupFinished and
 * onLapMarked move. For a queue of rides, segmentFigures yields the share of one ride, and the
 * queue getters add the live ride to the base given to setQueueBase.
 */
#include "config/activitymetrics.h"

#include "config/velomirasettings.h"
#include "model/averagespeed.h"
#include "model/cyclist.h"
#include "model/simulation.h"
#include "model/unitconverter.h"

#include <algorithm>

using velomira::model::Cyclist;
using velomira::model::GeoPosition;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::UnitConverter;

namespace velomira::config {

using namespace std::chrono_literals;

namespace {

constexpr qint64 kDayMs = 86'400'000;
// Speed, power, slope, distance and time are always shown; heart rate and
// cadence add their dials once a reading comes.
constexpr int kAlwaysShownDials = 5;

// QTime holds less than one day; a negative count or one of 86,400,000 and more gives an invalid
// time.
QTime fromMs(qint64 ms)
{
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

using Feed = LiveMeasureRow::Feed;

// The table is read by position, so its rows must stand in the order that indexOf gives.
const LiveMeasureRow& rowOf(LiveMeasure measure)
{
    return kLiveMeasures[indexOf(measure)];
}

} // namespace

// The sums are values multiplied by milliseconds, so plain addition weights each segment by its
// length. distanceToGo and elevationToGo are not touched.
void QueueFigures::add(const QueueFigures& segment)
{
    distance += segment.distance;
    elevationGain += segment.elevationGain;
    durationMs += segment.durationMs;
    for (std::size_t i = 0; i < kLiveMeasureCount; ++i) {
        sums[i] += segment.sums[i];
        sumMs[i] += segment.sumMs[i];
    }
}

ActivityMetrics::ActivityMetrics(QObject* parent)
    : ActivityMetrics(RideStartModel(), nullptr, VelomiraSettings(), 300.0, parent)
{
}

ActivityMetrics::ActivityMetrics(const RideStartModel& startModel, const velomira::model::Simulation* simulation,
                                 const VelomiraSettings& settings, double ftp, QObject* parent)
    : QObject(parent)
    , m_startModel(startModel)
    , m_simulation(simulation)
    , m_unitConverter(new UnitConverter(this))
    , m_ftp(ftp)
{
    const std::chrono::milliseconds powerAveraging(settings.powerAveragingForDisplayMilliseconds());
    for (const LiveMeasureRow& row : kLiveMeasures) {
        // A row with a window of its own keeps it; the others take the power averaging setting. A
        // setting of 3000 gives such a row a window of 3 s and an interval of 1 s, a setting of 0
        // makes both zero.
        const std::chrono::milliseconds window = row.window > 0ms ? row.window : powerAveraging;
        // Unsmoothed, each reading is shown as it comes.
        const std::chrono::milliseconds interval = window > 0ms ? 1000ms : 0ms;
        m_measures[indexOf(row.id)] = new Measure(row.quantity, row.averagedOutside, window, interval, this);
    }

    const RealLifeVideo rlv = m_startModel.rlv();
    const velomira::model::Course course = m_startModel.course();
    if (m_startModel.loopRide()) {
        m_courseDistance = rlv.totalDistance();
        m_courseElevationGain = rlv.profile().elevationGain();
    } else {
        // The end of the course is stored, not its length, because the distance to go is reckoned
        // from the position on the track. On a course from 2000 to 12000 a rider at 2000 has 12000
        // - 2000 = 10000 to go.
        m_courseDistance = course.end();
        m_courseElevationGain = rlv.profile().elevationGain(course.start(), course.end());
    }

    if (m_simulation)
        connectSimulation();

    m_distanceToGo = std::max(0.0, m_courseDistance - m_distanceOnTrack.value());
    connect(powerMeasure(), &Measure::currentValueChanged, this, &ActivityMetrics::relativePowerValueChanged);
    // From here on each change of a ride figure also announces the queue figures, though
    // notifyQueueFigures stays silent until setQueueBase has been called.
    connect(this, &ActivityMetrics::rideTimeChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::distanceTravelledChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::distanceToGoChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::elevationGainChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::elevationToGoChanged, this, &ActivityMetrics::notifyQueueFigures);
    for (Measure* measure : m_measures)
        connect(measure, &Measure::averageValueChanged, this, &ActivityMetrics::notifyQueueFigures);
}

ActivityMetrics::~ActivityMetrics() = default;

template <typename Value>
std::function<void(Value)> ActivityMetrics::pacedSetter(int order, void (ActivityMetrics::*setter)(Value))
{
    // m_paced is read when a value arrives, not when the signal is connected. A held value
    // replaces the earlier one under the same order number, so each setter needs a number of its
    // own or it would displace another's value.
    return [this, order, setter](Value value) {
        if (m_paced)
            m_held[order] = [this, setter, value] { (this->*setter)(value); };
        else
            (this->*setter)(value);
    };
}

void ActivityMetrics::connectSimulation()
{
    using velomira::model::Simulation;
    // A lap or a reset counts from the figures as they are now, held ones too.
    const auto current = [this](void (ActivityMetrics::*step)()) {
        return [this, step] {
            publish();
            (this->*step)();
        };
    };
    // The numbers are also the order in which publish applies held values. The ride time has the
    // lowest, so that setDistanceTravelled works out average speeds with the matching time.
    connect(m_simulation, &Simulation::rideTimeChanged, this, pacedSetter<QTime>(0, &ActivityMetrics::setRideTime));
    connect(m_simulation, &Simulation::intervalMarked, this, current(&ActivityMetrics::onLapMarked));
    connect(m_simulation, &Simulation::startFinishPassed, this, current(&ActivityMetrics::onLapMarked));
    connect(m_simulation, &Simulation::warmUpStarted, this, current(&ActivityMetrics::reset));
    connect(m_simulation, &Simulation::rideStarted, this, current(&ActivityMetrics::reset));
    connect(m_simulation, &Simulation::warmUpFinished, this, current(&ActivityMetrics::onWarmupFinished));
    connect(m_simulation, &Simulation::currentSlopeChanged, this, pacedSetter<double>(1, &ActivityMetrics::setSlope));

    const Cyclist& cyclist = m_simulation->cyclist();
    // Each figure is first set from the rider's present state and then follows its signal, so it
    // does not wait for the next change.
    for (const LiveMeasureRow& row : kLiveMeasures) {
        takeReading(row.id, row.current(cyclist));
        row.follow(cyclist, this, [this, id = row.id](double value) { takeReading(id, value); });
    }
    setDistanceTravelled(cyclist.distanceTravelled());
    connect(&cyclist, &Cyclist::distanceTravelledChanged, this,
            pacedSetter<double>(2, &ActivityMetrics::setDistanceTravelled));
    setDistanceOnTrack(cyclist.distanceOnTrack());
    connect(&cyclist, &Cyclist::distanceOnTrackChanged, this,
            pacedSetter<double>(3, &ActivityMetrics::setDistanceOnTrack));
    setElevation(cyclist.altitude());
    connect(&cyclist, &Cyclist::altitudeChanged, this, pacedSetter<double>(4, &ActivityMetrics::setElevation));
    setGeoPosition(cyclist.geoPosition());
    connect(&cyclist, &Cyclist::geoPositionChanged, this,
            pacedSetter<GeoPosition>(5, &ActivityMetrics::setGeoPosition));
}

void ActivityMetrics::setPaced(bool paced)
{
    // Held values go out before the flag is cleared; otherwise a later publish would put them over
    // newer ones that had gone straight to the setters.
    if (!paced)
        publish();
    m_paced = paced;
    for (Measure* measure : m_measures)
        measure->setPaced(paced);
}

void ActivityMetrics::publish()
{
    // Counted before and after, so several measures coming alive in one step raise a single
    // signal.
    const int dials = numberOfActiveDials();
    std::map<int, std::function<void()>> held;
    // The map is emptied before the setters run, so a value that arrives during the loop is held
    // for the next round and does not disturb the iteration.
    held.swap(m_held);
    for (const auto& [order, apply] : held)
        apply();
    for (Measure* measure : m_measures)
        measure->publishPending();
    if (numberOfActiveDials() != dials)
        emit numberOfActiveDialsChanged();
}

bool ActivityMetrics::simulationActive() const
{
    return m_simulation && m_simulation->isActive();
}

double ActivityMetrics::riderDistanceTravelled() const
{
    return m_simulation ? m_simulation->cyclist().distanceTravelled() : m_lastRiderDistance;
}

qint64 ActivityMetrics::rideMs() const
{
    // The result is negative when the current time lies before the ride's start, which is why
    // users of the sum clamp it to zero.
    return m_rideStart.msecsTo(m_current);
}

void ActivityMetrics::setQueueBase(const QueueFigures& base)
{
    m_queueBase = base;
    m_queueActive = true;
    emit queueFiguresChanged();
}

QueueFigures ActivityMetrics::segmentFigures()
{
    publish();
    QueueFigures figures;
    figures.distance = std::max(0.0, distanceTravelled());
    figures.elevationGain = std::max(0.0, elevationGain());
    figures.durationMs = std::max<qint64>(0, rideMs());
    for (const LiveMeasureRow& row : kLiveMeasures) {
        const double average = measure(row.id)->averageValue();
        // Speed is left out because queueAverage derives it from distance and time. An average of
        // zero or less adds neither sum nor time, so it does not pull the queue's average down.
        // 200 W over 600,000 ms gives a sum of 120,000,000.
        if (!row.averagedOutside && figures.durationMs > 0 && average > 0) {
            figures.sum(row.id) = average * double(figures.durationMs);
            figures.sumDurationMs(row.id) = figures.durationMs;
        }
    }
    return figures;
}

QTime ActivityMetrics::rideTime() const
{
    return fromMs(rideMs());
}

QVariantMap ActivityMetrics::measures() const
{
    QVariantMap byName;
    for (const LiveMeasureRow& row : kLiveMeasures)
        byName.insert(QLatin1String(row.name), QVariant::fromValue<QObject*>(measure(row.id)));
    return byName;
}

int ActivityMetrics::numberOfActiveDials() const
{
    int dials = kAlwaysShownDials;
    // A negative current value means that no reading has come, so zero already counts as a reading
    // and adds the dial.
    for (const LiveMeasureRow& row : kLiveMeasures)
        dials += row.addsDial && measure(row.id)->currentValue() >= 0 ? 1 : 0;
    return dials;
}

double ActivityMetrics::distanceTravelled() const
{
    if (!m_simulation)
        return 10.0;
    return riderDistanceTravelled() - m_rideStartDistance;
}

double ActivityMetrics::lapDistanceTravelled() const
{
    if (!m_simulation)
        return 5.0;
    return riderDistanceTravelled() - m_lapStartDistance;
}

double ActivityMetrics::relativePowerValue() const
{
    // Without a usable FTP there is no relative power to show.
    if (!(m_ftp > 0.0))
        return 0.0;
    return std::min(2.0, powerMeasure()->currentValue() / m_ftp);
}

double ActivityMetrics::queueDistanceTravelled() const
{
    // Clamped before the addition, so a ride distance below zero cannot reduce what earlier
    // segments brought in.
    return m_queueBase.distance + std::max(0.0, distanceTravelled());
}

double ActivityMetrics::queueDistanceToGo() const
{
    return std::max(0.0, distanceToGo()) + m_queueBase.distanceToGo;
}

double ActivityMetrics::queueElevationGain() const
{
    return m_queueBase.elevationGain + std::max(0.0, elevationGain());
}

double ActivityMetrics::queueElevationToGo() const
{
    return std::max(0.0, elevationToGo()) + m_queueBase.elevationToGo;
}

QString ActivityMetrics::queueRideDurationString() const
{
    // The remainder keeps the total within what a QTime can hold: 23 hours plus 2 hours comes out
    // as 1 hour.
    const qint64 total = (m_queueBase.durationMs + std::max<qint64>(0, rideMs())) % kDayMs;
    return m_unitConverter->durationString(fromMs(total), true);
}

double ActivityMetrics::queueAverage(LiveMeasure id) const
{
    const qint64 ms = std::max<qint64>(0, rideMs());
    if (rowOf(id).averagedOutside) {
        // The speed's: the queue's whole distance over its whole time.
        const qint64 total = m_queueBase.durationMs + ms;
        return total == 0 ? 0.0 : queueDistanceTravelled() / (double(total) * 0.001);
    }
    // The live ride joins the stored sums weighted by its time. A base of 120,000,000 over 600,000
    // ms and a live average of 100 over 300,000 ms give 150,000,000 / 900,000, about 166.7. With
    // no time on either side the live average is returned as it is.
    const double average = measure(id)->averageValue();
    const bool counts = average > 0 && ms > 0;
    const std::size_t i = indexOf(id);
    const qint64 duration = m_queueBase.sumMs[i] + (counts ? ms : 0);
    if (duration <= 0)
        return average;
    return (m_queueBase.sums[i] + (counts ? double(ms) * average : 0.0)) / double(duration);
}

QVariantMap ActivityMetrics::queueAverages() const
{
    QVariantMap byName;
    for (const LiveMeasureRow& row : kLiveMeasures)
        byName.insert(QLatin1String(row.name), queueAverage(row.id));
    return byName;
}

void ActivityMetrics::notifyQueueFigures()
{
    if (m_queueActive)
        emit queueFiguresChanged();
}

void ActivityMetrics::updateElevationToGo()
{
    m_elevationToGo = std::max(0.0, m_courseElevationGain - m_elevationGain.value());
}

void ActivityMetrics::setDistanceTravelled(double distance)
{
    m_lastRiderDistance = distance;
    const double ride = distance - m_rideStartDistance;
    const double lap = distance - m_lapStartDistance;
    emit distanceTravelledChanged(ride);
    emit lapDistanceTravelledChanged(lap);
    // The averages divide by the time in m_current, so the ride time has to be up to date before
    // the distance is.
    const qint64 rideMilliseconds = rideMs();
    Measure* speed = speedMeasure();
    speed->setAverageValue(velomira::model::averageSpeed(ride, rideMilliseconds));
    const qint64 lapMilliseconds = m_lapStart.msecsTo(m_current);
    speed->setLapAverageValue(velomira::model::averageSpeed(lap, lapMilliseconds));
}

void ActivityMetrics::setDistanceOnTrack(double distance)
{
    m_distanceOnTrack = distance;
    m_distanceToGo = std::max(0.0, m_courseDistance - distance);
}

void ActivityMetrics::setElevation(double elevation)
{
    // Only rises are added, and the first altitude merely sets the level to measure from.
    // Altitudes of 100, 105, 103 and 108 give 5 + 5 = 10, because a drop also moves the level that
    // the next rise is measured from.
    if (m_elevationSeen) {
        if (elevation > m_elevation.value()) {
            m_elevationGain = m_elevationGain.value() + (elevation - m_elevation.value());
            updateElevationToGo();
        }
    } else {
        emit elevationGainChanged();
        m_elevationSeen = true;
        updateElevationToGo();
    }
    m_elevation = elevation;
}

void ActivityMetrics::setSlope(double slope)
{
    m_slope = slope;
}

void ActivityMetrics::setGeoPosition(GeoPosition position)
{
    m_geoPosition = position;
}

void ActivityMetrics::setRideTime(QTime time)
{
    // Stored first, since rideTime() and the lap time below are differences from m_current. The
    // text signals go out only when the text itself differs, while the time signals go out on each
    // call.
    m_current = time;
    emit rideTimeChanged(rideTime());
    const QString rideText = m_unitConverter->durationString(rideTime(), true);
    if (rideText != m_rideDurationString) {
        m_rideDurationString = rideText;
        emit rideDurationStringChanged(m_rideDurationString);
    }
    const QTime lapTime = fromMs(m_lapStart.msecsTo(m_current));
    emit lapRunTimeChanged(lapTime);
    const QString lapText = m_unitConverter->durationString(lapTime, true);
    if (lapText != m_lapDurationString) {
        m_lapDurationString = lapText;
        emit lapDurationStringChanged(m_lapDurationString);
    }
}

void ActivityMetrics::setRideDurationString(QString text)
{
    if (text == m_rideDurationString)
        return;
    m_rideDurationString = text;
    emit rideDurationStringChanged(m_rideDurationString);
}

void ActivityMetrics::setLapDurationString(QString text)
{
    if (text == m_lapDurationString)
        return;
    m_lapDurationString = text;
    emit lapDurationStringChanged(m_lapDurationString);
}

void ActivityMetrics::setShowElevationGain(bool show)
{
    m_showElevationGain = show;
    emit showElevationGainChanged(show);
}

void ActivityMetrics::onLapMarked()
{
    ++m_lapCount;
    // Taken before m_lapStart moves, as the finished lap would otherwise come out as zero.
    const qint64 lapMs = m_lapStart.msecsTo(m_current);
    m_lapStartDistance = riderDistanceTravelled();
    m_lapStart = m_current;
    for (Measure* measure : m_measures)
        measure->resetLapAverage();
    emit lapMarked(m_lapCount, fromMs(lapMs));
}

void ActivityMetrics::takeReading(LiveMeasure id, double value)
{
    const LiveMeasureRow& row = rowOf(id);
    const bool riding = simulationActive();
    if (row.feed == Feed::WhileRiding && !riding)
        return;
    Measure* target = measure(id);
    // Read before the new value is set, so that the signal marks the step from no reading to a
    // reading. A WhileRiding value has already been dropped by now if no ride is active, and a
    // ZeroUnlessRiding one is replaced by zero below.
    const bool wasInactive = target->currentValue() < 0;
    target->setCurrentValue(row.feed == Feed::ZeroUnlessRiding && !riding ? 0.0 : value);
    // Paced, the count changes when the held value is published.
    if (row.addsDial && value >= 0 && wasInactive && !m_paced)
        emit numberOfActiveDialsChanged();
}

void ActivityMetrics::resetAllAverages()
{
    for (Measure* measure : m_measures)
        measure->resetAverages();
}

void ActivityMetrics::onWarmupFinished()
{
    // The ride starts at the time already elapsed, not at zero: after a warm-up of 600,000 ms a
    // time of 00:12:30 shows as 00:02:30. Both starting points must be set before setRideTime,
    // which computes its texts from them.
    const QTime start = fromMs(m_simulation ? m_simulation->totalRideTime() : 0);
    m_rideStart = start;
    m_lapStart = start;
    setRideTime(start);
    m_rideStartDistance = riderDistanceTravelled();
    m_lapStartDistance = m_rideStartDistance;
    emit distanceTravelledChanged(0.0);
    emit lapDistanceTravelledChanged(0.0);
    speedMeasure()->setAverageValue(0.0);
    speedMeasure()->setLapAverageValue(0.0);
    resetAllAverages();
    emit metricsReset();
}

void ActivityMetrics::reset()
{
    // Only the averages start afresh here; the starting points, the lap count and the elevation
    // gain stay as they are.
    resetAllAverages();
    emit metricsReset();
}

} // namespace velomira::config
