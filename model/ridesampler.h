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

    RideStartModel m_startModel;
    const Simulation& m_simulation;
    QTimer m_timer;
    ActivityFile m_activityFile;
};

} // namespace velomira::model
