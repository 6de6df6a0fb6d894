/*
 * Takes one ride at a time from a start model to a mounted screen and down again, and runs the
 * segments of a queue through the same path. A start request builds the context, starts it, passes
 * its scene to the shell through root properties and then waits for rideStopped. That signal only
 * clears the shell; the context is freed in a deferred teardown, which then mounts the next
 * segment, completes the queue or leaves the host idle. A sensor reload asked for during a ride is
 * held back until no ride is mounted.
 */
#include "maingui/ridehost.h"

#include "ride/session/ridecontext.h"
#include "ride/session/ridescreen.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTimer>
#include <QUrl>

#include "util/logging.h"

using velomira::model::RideStartModel;
using velomira::ride::RideContext;

namespace velomira::maingui {

namespace {

// The ride screen of the shell grows its queue and scene calls with the
// screen; a screen without them simply shows less.
bool hasMethod(QObject* object, const char* name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        // Only the bare name is compared, so one overload is enough for a match, whatever its
        // arguments.
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

// The direct connection runs the method before this returns. Without the name check, invokeMethod
// would log a warning for each screen that lacks the method.
void callIfPresent(QObject* object, const char* method, QGenericArgument a = QGenericArgument(),
                   QGenericArgument b = QGenericArgument())
{
    if (hasMethod(object, method))
        QMetaObject::invokeMethod(object, method, Qt::DirectConnection, a, b);
}

bool hasSignal(QObject* object, const char* signature)
{
    // The meta-object keeps signatures in normalized form, so the text is brought to that form
    // before the lookup; -1 means not found.
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

} // namespace

RideHost::RideHost(RideFactory createRide, QObject* parent) : QObject(parent), m_createRide(std::move(createRide)) {}

RideHost::~RideHost()
{
    // Freed here, while the totals, figures and rating list still exist. They are declared after
    // m_ride and would otherwise be destroyed before it, although the lambdas of wireSegment write
    // to them.
    m_queue.reset();
    m_ride.reset();
}

void RideHost::setRoot(const char* name, const QVariant& value)
{
    // m_root is a QPointer, so it turns null when the shell window is destroyed and later writes
    // are dropped.
    if (m_root)
        m_root->setProperty(name, value);
}

QVariant RideHost::root(const char* name) const { return m_root ? m_root->property(name) : QVariant(); }

void RideHost::setRideMode(bool active)
{
    if (m_rideMode)
        m_rideMode(active);
}

bool RideHost::startSingleRide(const RideStartModel& model)
{
    // m_queueRunning is tested besides m_ride because a running queue has no ride for a moment:
    // while queueStarted is emitted and between two segments.
    if (!m_root || m_ride || m_queueRunning)
        return false;
    return mountRideContext(model, false, {});
}

bool RideHost::startQueue(const QList<velomira::ride::QueueSegment>& segments, bool mergeConsented)
{
    if (!m_root || m_ride || m_queueRunning || segments.size() < 2)
        return false;
    setRoot("trainingPick", false);
    qCInfo(lcRide).noquote() << "Queue start:" << segments.size() << "segment(s); third-party merge"
                              << (mergeConsented ? "ACCEPTED by the rider" : "off");
    m_queue = std::make_unique<velomira::ride::RideQueue>(segments);
    m_mergeConsented = mergeConsented;
    m_queueRunning = true;
    // Clears what an earlier queue left behind. The totals outlive their queue, so that
    // queueTotals() can still be read after its end, and are zeroed only here.
    m_endQueueRequested = false;
    m_skipNextRequested = false;
    m_totals = {};
    m_ridesToRate.clear();
    m_figures = {};
    m_queueTotalsShown = false;
    emit queueStarted(segments, mergeConsented);
    startCurrentQueueSegment();
    return true;
}

void RideHost::startCurrentQueueSegment()
{
    if (!m_queue || m_queue->count() == 0 || m_queue->currentIndex() >= m_queue->count())
        return;
    // The answer of the previous segment must not end the queue during this one.
    m_endQueueRequested = false;
    const velomira::ride::QueueSegment& segment = m_queue->currentSegment();
    RideStartModel model = RideStartModel::forSimModeRide(segment.ride, segment.course, {}, false, 0, false);
    // Only the first segment of a queue has a warm-up.
    model.skipWarmUp = m_queue->currentIndex() > 0;
    const QString badge = tr("Segment %1 of %2").arg(m_queue->humanCurrentPosition()).arg(m_queue->count());
    mountRideContext(model, true, badge);
}

bool RideHost::mountRideContext(const RideStartModel& model, bool isQueueSegment, const QString& badgeText)
{
    if (!m_root)
        return false;
    m_ride.reset(m_createRide(model, this));
    if (!m_ride)
        return false;
    RideContext* ride = m_ride.get();
    // Wired before start(), so that the ride starts with its queue fields filled in and signals
    // sent during the start already reach the host.
    if (isQueueSegment)
        wireSegment(ride);

    QObject* screen = ride->start();
    if (!screen) {
        m_ride.reset();
        if (isQueueSegment)
            completeQueue();
        // completeQueue emits queueCompleted, and a slot may mount a new ride at once, so m_ride
        // is tested again before the reload is let through.
        if (!m_ride && m_sensorsReloadPending)
            requestSensorReload();
        return false;
    }

    callIfPresent(screen, "setQueueBadgeText", Q_ARG(QString, badgeText));
    if (isQueueSegment && m_queue) {
        callIfPresent(screen, "setQueueProgress", Q_ARG(int, m_queue->humanCurrentPosition()),
                      Q_ARG(int, m_queue->count()));
        callIfPresent(screen, "setQueueTotalsShown", Q_ARG(bool, m_queueTotalsShown));
        // The screen is known here only as a QObject, so its optional signals are looked up and
        // connected by signature text.
        if (hasSignal(screen, "queueTotalsShownChanged(bool)"))
            connect(screen, SIGNAL(queueTotalsShownChanged(bool)), this, SLOT(onQueueTotalsShownChanged(bool)));
    }
    // The scene is made with the screen's objects, so they go before its source.
    QVariantMap sceneProperties;
    if (hasMethod(screen, "rideSceneProperties"))
        QMetaObject::invokeMethod(screen, "rideSceneProperties", Qt::DirectConnection,
                                  Q_RETURN_ARG(QVariantMap, sceneProperties));
    setRoot("rideSceneProperties", sceneProperties);
    QUrl sceneUrl;
    if (hasMethod(screen, "rideSceneUrl"))
        QMetaObject::invokeMethod(screen, "rideSceneUrl", Qt::DirectConnection, Q_RETURN_ARG(QUrl, sceneUrl));
    setRoot("rideSceneSource", sceneUrl.toString());
    // Later segments of a queue keep the window mode the rider chose.
    if (!(isQueueSegment && m_queue && m_queue->currentIndex() > 0))
        setRoot("rideFullScreen", true);
    setRoot("rideActive", true);
    setRideMode(true);
    // Ends the transition that onRideStopped began when it set this to true between two segments.
    setRoot("queueAdvancing", false);
    if (hasSignal(screen, "toggleFullscreen()"))
        connect(screen, SIGNAL(toggleFullscreen()), this, SLOT(onToggleFullscreen()));
    connect(ride, &RideContext::rideStopped, this, &RideHost::onRideStopped);
    return true;
}

void RideHost::onToggleFullscreen() { setRoot("rideFullScreen", !root("rideFullScreen").toBool()); }

void RideHost::onQueueTotalsShownChanged(bool shown) { m_queueTotalsShown = shown; }

void RideHost::wireSegment(RideContext* ride)
{
    ride->queueMode = true;
    if (m_queue) {
        // With 3 segments, index 1 gives 2 < 3 and a next segment; index 2 gives 3 < 3 and none.
        ride->hasNextSegment = m_queue->currentIndex() + 1 < m_queue->count();
        ride->queueSegmentNumber = m_queue->humanCurrentPosition();
        ride->queueSegmentCount = m_queue->count();
        ride->queueNextRideName = m_queue->nextRideName();
        // A copy of the figures summed over the earlier segments. The distance and climb to go
        // cover only the segments after this one, so the ride has to add its own remainder.
        velomira::config::QueueFigures base = m_figures;
        base.distanceToGo = m_queue->distanceAfterCurrentMeters();
        base.elevationToGo = m_queue->elevationAfterCurrentMeters();
        ride->queueBase = base;
    }

    connect(ride, &RideContext::segmentTotals, this,
            [this](double distance, double elevationGain, qlonglong duration, int averagePower) {
                ++m_totals.segmentsRidden;
                m_totals.distanceMeters += distance;
                m_totals.elevationGainMeters += elevationGain;
                m_totals.durationSeconds += duration;
                // Watts times seconds are joules: 3600 s at 200 W give 720000 J, or 720 kJ.
                m_totals.energyKilojoules += double(qint64(duration) * qint64(averagePower)) / 1000.0;
            });
    connect(ride, &RideContext::segmentRide, this, [this](int rideId, const QString& name, bool rateable) {
        if (rideId <= 0 || !rateable)
            return;
        // A ride that occurs twice in the queue is listed once, under the name that came first.
        for (const QueueRideToRate& entry : std::as_const(m_ridesToRate)) {
            if (entry.rideId == rideId)
                return;
        }
        m_ridesToRate.append({rideId, name, false});
    });
    connect(ride, &RideContext::segmentFigures, this,
            [this](const velomira::config::QueueFigures& segment) { m_figures.add(segment); });
    connect(ride, &RideContext::skipNextRequested, this, [this] { m_skipNextRequested = true; });
    // Has to arrive before rideStopped, since onRideStopped reads the flag to decide whether the
    // shell stays in ride mode.
    connect(ride, &RideContext::segmentEnded, this, [this](bool endQueue) { m_endQueueRequested = endQueue; });
    connect(ride, &RideContext::activitySaverCreated, this, [this](velomira::ride::RideSaverInterface* saver) {
        if (saver && m_queue && m_mergeConsented)
            emit queueSegmentSaverCreated(m_queue->currentIndex(), saver);
    });
}

void RideHost::onRideStopped()
{
    // A skip request is not considered here. If it uses up the queue after all, teardown finds no
    // segment left and completeQueue resets the shell.
    const bool advancing =
        m_queueRunning && !m_endQueueRequested && m_queue && m_queue->currentIndex() + 1 < m_queue->count();
    setRoot("queueAdvancing", advancing);
    setRoot("rideActive", false);
    if (!advancing)
        setRideMode(false);
    // The source is emptied first, so the scene is told to go before the objects it binds to are
    // taken from the properties.
    setRoot("rideSceneSource", QString());
    setRoot("rideSceneProperties", QVariantMap());
    if (!advancing)
        setRoot("normalPage", m_queueRunning ? 0 : root("originPage").toInt());
    // The ride is the sender of the signal being handled, so deleting it here would destroy it in
    // the middle of its own call.
    QTimer::singleShot(0, this, &RideHost::teardown);
}

void RideHost::teardown()
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(lcGui) << "RIDE TEARDOWN: deferred RideContext.reset() begin";
    m_ride.reset();
    qCInfo(lcGui) << "RIDE TEARDOWN: deferred RideContext.reset() done in" << timer.elapsed() << "ms";

    if (m_queueRunning && m_queue) {
        if (m_endQueueRequested) {
            m_queue->end();
        } else {
            m_queue->advance();
            // The skip comes on top of the advance, and only if the advance has left a segment to
            // skip.
            if (m_skipNextRequested && m_queue->currentIndex() < m_queue->count())
                m_queue->skip();
        }
        m_skipNextRequested = false;
        if (m_queue->currentIndex() < m_queue->count())
            startCurrentQueueSegment();
        else
            completeQueue();
    }
    // If the next segment has just been mounted, the reload stays pending, so a change made during
    // a queue waits for the queue's end.
    if (!m_ride && m_sensorsReloadPending) {
        qCInfo(lcGui) << "ride ended -- applying the sensor profile change made during it";
        requestSensorReload();
    }
}

void RideHost::completeQueue()
{
    m_queueRunning = false;
    m_endQueueRequested = false;
    m_queue.reset();
    setRideMode(false);
    setRoot("rideActive", false);
    setRoot("queueAdvancing", false);
    setRoot("rideSceneSource", QString());
    setRoot("rideSceneProperties", QVariantMap());
    setRoot("normalPage", 0);
    const QueueTotals totals = m_totals;
    // The list is copied before the member is cleared. The signal goes out last, when the host is
    // idle again, so a slot may start the next ride or queue directly.
    const QList<QueueRideToRate> rides = m_ridesToRate;
    m_ridesToRate.clear();
    emit queueCompleted(totals, rides);
}

void RideHost::requestSensorReload()
{
    if (!m_ride) {
        // Cleared before the signal, so that a request made by a slot is not wiped afterwards.
        m_sensorsReloadPending = false;
        emit sensorReloadDue();
        return;
    }
    if (!m_sensorsReloadPending)
        qCInfo(lcGui) << "sensor profile changed during a ride -- reloading sensors when the ride ends";
    // Several changes during one ride set the same flag and lead to one reload.
    m_sensorsReloadPending = true;
}

} // namespace velomira::maingui
