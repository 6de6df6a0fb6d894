#pragma once

#include "config/activitymetrics.h"
#include "model/ridestartmodel.h"
#include "ride/session/ridequeue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace velomira::ride {
class RideContext;
class RideSaverInterface;
}

namespace velomira::maingui {

// One ride of a queue the rider may rate at the end.
struct QueueRideToRate
{
    int rideId = 0;
    QString name;
    bool favorite = false;
};

// The sums of a queue's saved segments, for the summary at its end.
struct QueueTotals
{
    int segmentsRidden = 0;
    double distanceMeters = 0.0;
    double elevationGainMeters = 0.0;
    qint64 durationSeconds = 0;
    double energyKilojoules = 0.0;
};

// Puts rides on the shell's screen and takes them down again: one ride at a
// time, a single ride or the segments of a ride queue one after another. The
// shell window is driven through its root properties; the ride's native
// objects are freed only on the next turn of the event loop, after the shell
// has unloaded the ride scene that binds to them.
class RideHost : public QObject
{
    Q_OBJECT

public:
    using RideFactory = std::function<velomira::ride::RideContext*(const velomira::model::RideStartModel&, QObject*)>;

    RideHost(RideFactory createRide, QObject* parent = nullptr);
    ~RideHost() override;

    // The shell window's root object; while it is null no ride starts.
    void setShellRoot(QObject* root) { m_root = root; }
    // The pre-download manager's ride mode.
    void setRideModeListener(std::function<void(bool)> listener) { m_rideMode = std::move(listener); }

    bool rideMounted() const { return m_ride != nullptr; }
    bool queueRunning() const { return m_queueRunning; }
    velomira::ride::RideContext* rideContext() const { return m_ride.get(); }
    velomira::ride::RideQueue* queue() const { return m_queue.get(); }
    const QueueTotals& queueTotals() const { return m_totals; }
    const QList<QueueRideToRate>& ridesToRate() const { return m_ridesToRate; }

    // Starts a single ride; ignored while a ride or a queue is on, or without a shell.
    bool startSingleRide(const velomira::model::RideStartModel& model);
    // Starts a queue of at least two segments; the same conditions.
    bool startQueue(const QList<velomira::ride::QueueSegment>& segments, bool mergeConsented);
    // Applies a sensor profile change now, or after the ride (or the queue).
    void requestSensorReload();

signals:
    // The hubs are to follow the rider's sensor profile now.
    void sensorReloadDue();
    // A queue is about to mount its first segment.
    void queueStarted(QList<velomira::ride::QueueSegment> segments, bool mergeConsented);
    // A queue segment's saver, before it starts its work, while the rider agreed to merged uploads.
    void queueSegmentSaverCreated(int segmentIndex, velomira::ride::RideSaverInterface* saver);
    // The queue has ended; the totals and the rides to rate go with it.
    void queueCompleted(velomira::maingui::QueueTotals totals, QList<velomira::maingui::QueueRideToRate> rides);

private slots:
    void onToggleFullscreen();
    void onQueueTotalsShownChanged(bool shown);

private:
    bool mountRideContext(const velomira::model::RideStartModel& model, bool isQueueSegment,
                          const QString& badgeText);
    void wireSegment(velomira::ride::RideContext* ride);
    void startCurrentQueueSegment();
    void onRideStopped();
    void teardown();
    void completeQueue();
    void setRoot(const char* name, const QVariant& value);
    QVariant root(const char* name) const;
    void setRideMode(bool active);

    RideFactory m_createRide;
    QPointer<QObject> m_root;
    std::function<void(bool)> m_rideMode;
    std::unique_ptr<velomira::ride::RideContext> m_ride;
    std::unique_ptr<velomira::ride::RideQueue> m_queue;
    bool m_sensorsReloadPending = false;
    bool m_queueRunning = false;
    bool m_endQueueRequested = false;
    bool m_skipNextRequested = false;
    bool m_queueTotalsShown = false;
    bool m_mergeConsented = false;
    QueueTotals m_totals;
    velomira::config::QueueFigures m_figures;
    QList<QueueRideToRate> m_ridesToRate;
};

} // namespace velomira::maingui

Q_DECLARE_METATYPE(velomira::maingui::QueueTotals)
Q_DECLARE_METATYPE(velomira::maingui::QueueRideToRate)
