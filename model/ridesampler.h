#pragma once

#include "model/activityfile.h"
#include "model/activitysample.h"
#include "model/ridestartmodel.h"

#include <QObject>
#include <QTimer>

namespace velomira::model {

class Simulation;

// Records a ride: once a second the rider's state becomes a sample, which is
// appended to the recording when its phase is recorded and always emitted.
// Laps open at interval marks, loop passes and the start and end of the course.
// GUI thread only; the simulation is not owned and must outlive the sampler.
class RideSampler : public QObject
{
    Q_OBJECT

public:
    RideSampler(const RideStartModel& startModel, const Simulation& simulation, bool realActivity,
                QObject* parent = nullptr);

    const ActivityFile& activityFile() const { return m_activityFile; }
    // The recording as a ride ended at this moment holds it: the rider's state
    // now as its last sample, when the phase is recorded.
    ActivityFile activityFileNow() const;
    // The rider ended the ride part earlier than now, at the moment of the
    // recording given (activityFileNow() then): the recording becomes that one,
    // and what was recorded since counts with the cool-down. The ride's finish
    // that follows adds no sample of its own.
    void endRideAt(const ActivityFile& atEnd);

signals:
    void sampleTaken(velomira::model::ActivitySample sample);

public slots:
    void onIntervalMarked();
    void onRrIntervalMeasured(int rrMs);

private slots:
    void onStartFinishPassed();
    void onRideStarted();
    void onRideFinished(bool riddenToEnd);
    void onActivityFinished();
    void takeSample();

private:
    void takeSampleWithSampleType(ActivitySample::Type type);
    ActivitySample sampleNow(ActivitySample::Type type) const;

    RideStartModel m_startModel;
    const Simulation& m_simulation;
    QTimer m_timer;
    ActivityFile m_activityFile;
    bool m_rideEnded = false;
};

} // namespace velomira::model
