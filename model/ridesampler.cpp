#include "model/ridesampler.h"

#include "model/cyclist.h"
#include "model/simulation.h"

#include <chrono>

namespace velomira::model {
namespace {

constexpr std::chrono::milliseconds samplingInterval(1000);

ActivitySample::Type sampleTypeForState(SimulationState state)
{
    switch (state) {
    case SimulationState::WARMING_UP:
        return ActivitySample::WARM_UP;
    case SimulationState::RIDING:
        return ActivitySample::RIDE;
    case SimulationState::COOLING_DOWN:
        return ActivitySample::COOL_DOWN;
    default:
        return ActivitySample::NOT_RECORDED;
    }
}

} // namespace

RideSampler::RideSampler(const RideStartModel& startModel, const Simulation& simulation,
                         bool realActivity, QObject* parent)
    : QObject(parent), m_startModel(startModel), m_simulation(simulation),
      m_activityFile(startModel.rlv().name(), startModel.course().name(), realActivity)
{
    m_timer.setInterval(samplingInterval);
    connect(&m_timer, &QTimer::timeout, this, &RideSampler::takeSample);
    connect(&simulation, &Simulation::intervalMarked, this, &RideSampler::onIntervalMarked);
    connect(&simulation, &Simulation::startFinishPassed, this, &RideSampler::onStartFinishPassed);
    connect(&simulation, &Simulation::rideStarted, this, &RideSampler::onRideStarted);
    connect(&simulation, &Simulation::rideFinished, this, &RideSampler::onRideFinished);
    connect(&simulation, &Simulation::activityFinished, this, &RideSampler::onActivityFinished);
    m_timer.start();
}

void RideSampler::takeSampleWithSampleType(ActivitySample::Type type)
{
    const Cyclist& cyclist = m_simulation.cyclist();
    const auto rideTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_simulation.totalRideDuration());
    const ActivitySample sample = ActivitySample::builder(rideTime)
                                      .type(type)
                                      .altitude(cyclist.altitude())
                                      .distance(cyclist.distanceTravelled())
                                      .distanceOnTrack(cyclist.distanceOnTrack())
                                      .speed(cyclist.speed())
                                      .geoPosition(cyclist.geoPosition())
                                      .cadence(cyclist.cadence())
                                      .heartRate(cyclist.heartRate())
                                      .power(cyclist.power())
                                      .pedalBalance(cyclist.pedalBalance())
                                      .nrOfLapsCompleted(cyclist.nrOfLapsDone())
                                      .build();
    if (type != ActivitySample::NOT_RECORDED)
        m_activityFile.addSample(sample);
    emit sampleTaken(sample);
}

void RideSampler::takeSample()
{
    takeSampleWithSampleType(sampleTypeForState(m_simulation.simulationState()));
}

void RideSampler::onIntervalMarked()
{
    if (m_simulation.simulationState() != SimulationState::RIDING)
        return;
    takeSampleWithSampleType(ActivitySample::RIDE);
    m_activityFile.markLap(ActivityFile::Lap::MANUAL);
}

void RideSampler::onStartFinishPassed()
{
    if (m_simulation.simulationState() != SimulationState::RIDING)
        return;
    takeSampleWithSampleType(ActivitySample::RIDE);
    m_activityFile.markLap(ActivityFile::Lap::LOCATION);
}

void RideSampler::onRideStarted()
{
    // Closes the warm-up lap.
    m_activityFile.markLap(m_startModel.course().start() > 0 ? ActivityFile::Lap::MANUAL
                                                             : ActivityFile::Lap::LOCATION);
    takeSampleWithSampleType(ActivitySample::RIDE);
}

void RideSampler::onRideFinished(bool riddenToEnd)
{
    takeSampleWithSampleType(ActivitySample::RIDE);
    m_activityFile.markLap(riddenToEnd ? ActivityFile::Lap::MANUAL : ActivityFile::Lap::LOCATION);
}

void RideSampler::onActivityFinished()
{
    takeSample();
    m_timer.stop();
}

void RideSampler::onRrIntervalMeasured(int rrMs)
{
    if (m_simulation.isActive())
        m_activityFile.addRrInterval(rrMs);
}

} // namespace velomira::model
