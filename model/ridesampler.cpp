/*
 * Turns the state of a running simulation into a recording of samples, laps and heartbeat
 * intervals. A timer and the simulation's signals both lead to takeSampleWithSampleType, which
 * stores and announces one sample; the signal handlers add the lap marks around it. To end a ride
 * at an earlier moment, the caller keeps a copy from activityFileNow, passes it to endRideAt, and
 * the next finish signal is then swallowed through m_rideEnded.
 */
#include "model/ridesampler.h"

#include "model/cyclist.h"
#include "model/simulation.h"

#include <chrono>
#include <utility>
#include <vector>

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
    // Other phases still produce samples for listeners, but the recording leaves them out.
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
    // Sampling runs from construction, not from the ride's start; the first timed sample comes one
    // interval later.
    m_timer.start();
}

ActivitySample RideSampler::sampleNow(ActivitySample::Type type) const
{
    const Cyclist& cyclist = m_simulation.cyclist();
    const auto rideTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_simulation.totalRideDuration());
    return ActivitySample::builder(rideTime)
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
}

void RideSampler::takeSampleWithSampleType(ActivitySample::Type type)
{
    const ActivitySample sample = sampleNow(type);
    // Stored before the signal goes out, so a directly connected slot already finds a recorded
    // sample in activityFile().
    if (type != ActivitySample::NOT_RECORDED)
        m_activityFile.addSample(sample);
    emit sampleTaken(sample);
}

ActivityFile RideSampler::activityFileNow() const
{
    // Works on a copy: the recording stays as it is and no signal is emitted.
    ActivityFile now = m_activityFile;
    const ActivitySample::Type type = sampleTypeForState(m_simulation.simulationState());
    if (type != ActivitySample::NOT_RECORDED)
        now.addSample(sampleNow(type));
    return now;
}

void RideSampler::endRideAt(const ActivityFile& atEnd)
{
    const auto end = std::chrono::milliseconds(atEnd.totalDuration());
    std::vector<ActivitySample> since;
    for (const ActivitySample& sample : m_activityFile.samples()) {
        // Strictly later, because the given recording already covers its own end. If it lasts
        // 60000 ms, a sample at 60000 is left out here and one at 61000 is kept as cool-down.
        if (sample.time() > end)
            since.push_back(sample.toBuilder().type(ActivitySample::COOL_DOWN).build());
    }
    // Copied before the assignment below replaces the recording. Only samples and these intervals
    // are carried over; laps marked since that moment are not.
    const std::vector<quint16> rrIntervals = m_activityFile.rrIntervalsMs();
    m_activityFile = atEnd;
    // As a ride that was not ridden to its end closes its lap.
    m_activityFile.markLap(ActivityFile::Lap::LOCATION);
    for (const ActivitySample& sample : since)
        m_activityFile.addSample(sample);
    // Relies on the given recording being an earlier state of this one, so its intervals are the
    // first part of the list. With 100 there and 130 here, indexes 100 to 129 are appended.
    for (std::size_t i = atEnd.rrIntervalsMs().size(); i < rrIntervals.size(); ++i)
        m_activityFile.addRrInterval(rrIntervals[i]);
    m_rideEnded = true;
}

void RideSampler::takeSample()
{
    takeSampleWithSampleType(sampleTypeForState(m_simulation.simulationState()));
}

void RideSampler::onIntervalMarked()
{
    if (m_simulation.simulationState() != SimulationState::RIDING)
        return;
    // The sample comes before the mark, so the lap that closes includes the rider's state at that
    // moment.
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
    // Taken after the mark, unlike at the other laps, so that it belongs to the ride's first lap.
    // The type is passed outright and does not depend on the state the simulation reports during
    // the signal.
    takeSampleWithSampleType(ActivitySample::RIDE);
}

void RideSampler::onRideFinished(bool riddenToEnd)
{
    // Reads and clears the flag in one go, so endRideAt suppresses one finish only; its lap is
    // already closed.
    if (std::exchange(m_rideEnded, false))
        return;
    takeSampleWithSampleType(ActivitySample::RIDE);
    m_activityFile.markLap(riddenToEnd ? ActivityFile::Lap::MANUAL : ActivityFile::Lap::LOCATION);
}

void RideSampler::onActivityFinished()
{
    // One last sample by phase before the timer stops; nothing in this class starts it again.
    takeSample();
    m_timer.stop();
}

void RideSampler::onRrIntervalMeasured(int rrMs)
{
    if (m_simulation.isActive())
        m_activityFile.addRrInterval(rrMs);
}

} // namespace velomira::model
