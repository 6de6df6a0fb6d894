#include "config/activitymetrics.h"

#include "config/velomirasettings.h"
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
using velomira::model::quantities::Quantity;

namespace {

constexpr qint64 kDayMs = 86'400'000;

QTime fromMs(qint64 ms)
{
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

} // namespace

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
    const int powerAveragingMs = settings.powerAveragingForDisplayMilliseconds();
    m_heartRate = new Measure(Quantity::HeartRate, false, 1000ms, 1000ms, this);
    m_power = new Measure(Quantity::Power, false, std::chrono::milliseconds(powerAveragingMs),
                          powerAveragingMs == 0 ? 0ms : 1000ms, this);
    m_cadence = new Measure(Quantity::Cadence, false, 1000ms, 1000ms, this);
    m_speed = new Measure(Quantity::Speed, true, 1000ms, 1000ms, this);
    m_balance = new Measure(Quantity::None, false, 3000ms, 1000ms, this);

    const RealLifeVideo rlv = m_startModel.rlv();
    const velomira::model::Course course = m_startModel.course();
    if (m_startModel.loopRide()) {
        m_courseDistance = rlv.totalDistance();
        m_courseElevationGain = rlv.profile().elevationGain();
    } else {
        m_courseDistance = course.end();
        m_courseElevationGain = rlv.profile().elevationGain(course.start(), course.end());
    }

    if (m_simulation)
        connectSimulation();

    m_distanceToGo = std::max(0.0, m_courseDistance - m_distanceOnTrack.value());
    connect(m_power, &Measure::currentValueChanged, this, &ActivityMetrics::relativePowerValueChanged);
    connect(this, &ActivityMetrics::rideTimeChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::distanceTravelledChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::distanceToGoChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::elevationGainChanged, this, &ActivityMetrics::notifyQueueFigures);
    connect(this, &ActivityMetrics::elevationToGoChanged, this, &ActivityMetrics::notifyQueueFigures);
    for (Measure* measure : {m_power, m_heartRate, m_cadence, m_balance})
        connect(measure, &Measure::averageValueChanged, this, &ActivityMetrics::notifyQueueFigures);
}

ActivityMetrics::~ActivityMetrics() = default;

template <typename Value>
std::function<void(Value)> ActivityMetrics::pacedSetter(int order, void (ActivityMetrics::*setter)(Value))
{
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
    connect(m_simulation, &Simulation::rideTimeChanged, this, pacedSetter<QTime>(0, &ActivityMetrics::setRideTime));
    connect(m_simulation, &Simulation::intervalMarked, this, current(&ActivityMetrics::onLapMarked));
    connect(m_simulation, &Simulation::startFinishPassed, this, current(&ActivityMetrics::onLapMarked));
    connect(m_simulation, &Simulation::warmUpStarted, this, current(&ActivityMetrics::reset));
    connect(m_simulation, &Simulation::rideStarted, this, current(&ActivityMetrics::reset));
    connect(m_simulation, &Simulation::warmUpFinished, this, current(&ActivityMetrics::onWarmupFinished));
    connect(m_simulation, &Simulation::currentSlopeChanged, this, pacedSetter<double>(1, &ActivityMetrics::setSlope));

    const Cyclist& cyclist = m_simulation->cyclist();
    onCyclistPowerChanged(cyclist.power());
    connect(&cyclist, &Cyclist::powerChanged, this, &ActivityMetrics::onCyclistPowerChanged);
    onCyclistCadenceChanged(cyclist.cadence());
    connect(&cyclist, &Cyclist::cadenceChanged, this, &ActivityMetrics::onCyclistCadenceChanged);
    onCyclistHeartRateChanged(cyclist.heartRate());
    connect(&cyclist, &Cyclist::heartRateChanged, this, &ActivityMetrics::onCyclistHeartRateChanged);
    onCyclistSpeedChanged(cyclist.speed());
    connect(&cyclist, &Cyclist::speedChanged, this, &ActivityMetrics::onCyclistSpeedChanged);
    onCyclistPedalBalanceChanged(cyclist.pedalBalance());
    connect(&cyclist, &Cyclist::pedalBalanceChanged, this, &ActivityMetrics::onCyclistPedalBalanceChanged);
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
    if (!paced)
        publish();
    m_paced = paced;
    for (Measure* measure : {m_heartRate, m_power, m_cadence, m_speed, m_balance})
        measure->setPaced(paced);
}

void ActivityMetrics::publish()
{
    const int dials = numberOfActiveDials();
    std::map<int, std::function<void()>> held;
    held.swap(m_held);
    for (const auto& [order, apply] : held)
        apply();
    for (Measure* measure : {m_heartRate, m_power, m_cadence, m_speed, m_balance})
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
    const auto fill = [&figures](const Measure* measure, double& sum, qint64& duration) {
        const double average = measure->averageValue();
        if (figures.durationMs > 0 && average > 0) {
            sum = average * double(figures.durationMs);
            duration = figures.durationMs;
        }
    };
    fill(m_power, figures.powerSum, figures.powerDurationMs);
    fill(m_heartRate, figures.heartRateSum, figures.heartRateDurationMs);
    fill(m_cadence, figures.cadenceSum, figures.cadenceDurationMs);
    fill(m_balance, figures.balanceSum, figures.balanceDurationMs);
    return figures;
}

QTime ActivityMetrics::rideTime() const
{
    return fromMs(rideMs());
}

int ActivityMetrics::numberOfActiveDials() const
{
    return 5 + (m_heartRate->currentValue() >= 0 ? 1 : 0) + (m_cadence->currentValue() >= 0 ? 1 : 0);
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
    return std::min(2.0, m_power->currentValue() / m_ftp);
}

double ActivityMetrics::queueDistanceTravelled() const
{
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
    const qint64 total = (m_queueBase.durationMs + std::max<qint64>(0, rideMs())) % kDayMs;
    return m_unitConverter->durationString(fromMs(total), true);
}

double ActivityMetrics::queueAverageSpeed() const
{
    const qint64 total = m_queueBase.durationMs + std::max<qint64>(0, rideMs());
    if (total == 0)
        return 0.0;
    return (m_queueBase.distance + std::max(0.0, distanceTravelled())) / (double(total) * 0.001);
}

double ActivityMetrics::queueAverage(const Measure* measure, double baseSum, qint64 baseDurationMs) const
{
    const double average = measure->averageValue();
    const qint64 ms = rideMs();
    const bool counts = average > 0 && ms > 0;
    const qint64 duration = baseDurationMs + (counts ? ms : 0);
    if (duration <= 0)
        return average;
    return (baseSum + (counts ? double(ms) * average : 0.0)) / double(duration);
}

double ActivityMetrics::queueAveragePower() const
{
    return queueAverage(m_power, m_queueBase.powerSum, m_queueBase.powerDurationMs);
}

double ActivityMetrics::queueAverageHeartRate() const
{
    return queueAverage(m_heartRate, m_queueBase.heartRateSum, m_queueBase.heartRateDurationMs);
}

double ActivityMetrics::queueAverageCadence() const
{
    return queueAverage(m_cadence, m_queueBase.cadenceSum, m_queueBase.cadenceDurationMs);
}

double ActivityMetrics::queueAverageBalance() const
{
    return queueAverage(m_balance, m_queueBase.balanceSum, m_queueBase.balanceDurationMs);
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
    const qint64 rideMilliseconds = rideMs();
    m_speed->setAverageValue(rideMilliseconds > 0 ? ride / (double(rideMilliseconds) * 0.001) : 0.0);
    const qint64 lapMilliseconds = m_lapStart.msecsTo(m_current);
    m_speed->setLapAverageValue(lapMilliseconds > 0 ? lap / (double(lapMilliseconds) * 0.001) : 0.0);
}

void ActivityMetrics::setDistanceOnTrack(double distance)
{
    m_distanceOnTrack = distance;
    m_distanceToGo = std::max(0.0, m_courseDistance - distance);
}

void ActivityMetrics::setElevation(double elevation)
{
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
    const qint64 lapMs = m_lapStart.msecsTo(m_current);
    m_lapStartDistance = riderDistanceTravelled();
    m_lapStart = m_current;
    for (Measure* measure : {m_heartRate, m_power, m_cadence, m_speed, m_balance})
        measure->resetLapAverage();
    emit lapMarked(m_lapCount, fromMs(lapMs));
}

void ActivityMetrics::onCyclistPowerChanged(int powerWatts)
{
    if (simulationActive())
        m_power->setCurrentValue(powerWatts);
}

void ActivityMetrics::onCyclistCadenceChanged(int rpm)
{
    if (!simulationActive())
        return;
    const bool wasInactive = m_cadence->currentValue() < 0;
    m_cadence->setCurrentValue(rpm);
    // Paced, the count changes when the held value is published.
    if (rpm >= 0 && wasInactive && !m_paced)
        emit numberOfActiveDialsChanged();
}

void ActivityMetrics::onCyclistHeartRateChanged(int bpm)
{
    const bool wasInactive = m_heartRate->currentValue() < 0;
    m_heartRate->setCurrentValue(bpm);
    if (bpm >= 0 && wasInactive && !m_paced)
        emit numberOfActiveDialsChanged();
}

void ActivityMetrics::onCyclistSpeedChanged(double speed)
{
    m_speed->setCurrentValue(simulationActive() ? speed : 0.0);
}

void ActivityMetrics::onCyclistPedalBalanceChanged(int leftPercent)
{
    if (simulationActive())
        m_balance->setCurrentValue(leftPercent);
}

void ActivityMetrics::resetAllAverages()
{
    for (Measure* measure : {m_heartRate, m_power, m_cadence, m_speed, m_balance})
        measure->resetAverages();
}

void ActivityMetrics::onWarmupFinished()
{
    const QTime start = fromMs(m_simulation ? m_simulation->totalRideTime() : 0);
    m_rideStart = start;
    m_lapStart = start;
    setRideTime(start);
    m_rideStartDistance = riderDistanceTravelled();
    m_lapStartDistance = m_rideStartDistance;
    emit distanceTravelledChanged(0.0);
    emit lapDistanceTravelledChanged(0.0);
    m_speed->setAverageValue(0.0);
    m_speed->setLapAverageValue(0.0);
    resetAllAverages();
    emit metricsReset();
}

void ActivityMetrics::reset()
{
    resetAllAverages();
    emit metricsReset();
}

} // namespace velomira::config
