/*
 * Runs a race on a thread of its own: it collects the rider's, recorded, live and pacer positions
 * in a race state and emits positions every 250 ms and the ranking every second. The calls meant
 * for other threads just post an event, and event() applies it on the race thread, so the state
 * needs no lock for them. Methods in the race thread section touch the state directly and must run
 * on that thread. Recorded samples hold times relative to their own start, so those added before
 * the start wait until setRaceStarted can give them real time stamps.
 */
#include "ride/race/race.h"

#include "ride/storage/fitridereader.h"
#include "ride/race/linearracestate.h"
#include "ride/race/loopracestate.h"
#include "ride/storage/tcxridereader.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QThread>
#include <cmath>

using velomira::model::Competitor;
using velomira::model::RideStartModel;

namespace velomira::ride {

using velomira::model::ActivitySample;
using velomira::model::LiveCompetitorServerSample;
using velomira::model::LiveServerSample;
using velomira::model::RacePosition;

namespace {

// The race's posted events; their type numbers are registered with Qt once
// each, so they cannot collide with the events of any other part.
enum class RaceEvent {
    SIMULATION_TIME,
    ADD_COMPETITOR,
    ADD_COMPETITOR_RIDE_FILE,
    RIDER_UPDATE,
    ADD_PACER,
    REMOVE_PACER,
    UPDATE_PACER,
    LIVE_COMPETITOR_SERVER_SAMPLES,
};

// Kind keeps events with equal payloads apart. ADD_PACER and UPDATE_PACER both carry an int and
// without it would be the same type with the same event number.
template<RaceEvent Kind, typename Payload>
class PayloadEvent : public QEvent
{
public:
    static QEvent::Type eventType()
    {
        // One static per instantiation, so each kind registers its number on first use and keeps
        // it from then on.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    explicit PayloadEvent(Payload payload)
        : QEvent(eventType()), payload(std::move(payload))
    {
    }
    Payload payload;
};

struct CompetitorFile
{
    Competitor competitor;
    QString path;
};

// The samples travel with the event, so the race thread works on its own data and not on the
// caller's.
struct CompetitorSamples
{
    Competitor competitor;
    std::vector<ActivitySample> samples;
};

using SimulationTimeEvent = PayloadEvent<RaceEvent::SIMULATION_TIME, Race::TimestampType>;
using AddCompetitorEvent = PayloadEvent<RaceEvent::ADD_COMPETITOR, CompetitorFile>;
using AddCompetitorRideFileEvent = PayloadEvent<RaceEvent::ADD_COMPETITOR_RIDE_FILE, CompetitorSamples>;
using RiderUpdateEvent = PayloadEvent<RaceEvent::RIDER_UPDATE, RacePosition>;
using AddPacerEvent = PayloadEvent<RaceEvent::ADD_PACER, int>;
using RemovePacerEvent = PayloadEvent<RaceEvent::REMOVE_PACER, bool>;
using UpdatePacerEvent = PayloadEvent<RaceEvent::UPDATE_PACER, int>;
using LiveCompetitorServerSamplesEvent =
    PayloadEvent<RaceEvent::LIVE_COMPETITOR_SERVER_SAMPLES, std::vector<LiveCompetitorServerSample>>;

// Ignores case, so "RIDE.FIT" counts as a .fit file too.
bool hasSuffix(const QString& path, const QString& suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive);
}

// Cuts as many characters as the new suffix has, so the path must already end in a suffix of that
// length: "a.tcx" with ".fit" becomes "a.fit".
QString withSuffix(const QString& path, const QString& suffix)
{
    return path.left(path.size() - suffix.size()) + suffix;
}

} // namespace

// The simulation time starts at the system clock, so a pacer added before the first
// setSimulationTime still gets a usable time stamp.
Race::Race(const QString& riderName, const RideStartModel& startModel,
           const velomira::config::UserSimulationSettings& settings, QObject* parent)
    : QObject(parent),
      m_ride(startModel.rlv()),
      m_course(startModel.course()),
      m_startModel(startModel),
      m_pacerCreator(new velomira::util::PacerCreator(settings.totalWeight(m_ride.rideType()), this)),
      m_thisRider(THIS_RIDER_ID, riderName, settings.userWeight(), QDate::currentDate(), QColor(Qt::black),
                  Competitor::THIS_RIDER),
      m_pacerSlopePowerFactor(static_cast<int>(settings.pacerSlopePowerFactor())),
      m_simulationTime(std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now())),
      m_positionsTimer(new QTimer(this)),
      m_rankingTimer(new QTimer(this))
{
    // The choice between loop and linear is made once here. After this the race state is used
    // through its abstract interface; the one other loop check is the lap wrap in updatePacer.
    if (startModel.loopRide()) {
        const Competitor ghost(FASTEST_LAP_GHOST_ID, tr("Fastest lap"), settings.userWeight(), QDate::currentDate(),
                               QColor(QStringLiteral("orangered")), Competitor::FASTEST_LAP_GHOST);
        m_raceState = std::make_unique<LoopRaceState>(m_ride, ghost);
    } else {
        m_raceState = std::make_unique<LinearRaceState>(m_ride, m_course);
    }
    // Enters the rider with an empty track before the first update arrives; initializePacer asks
    // for this track and handles it being empty.
    m_raceState->setPositionsForCompetitor(m_thisRider, {});

    connect(m_positionsTimer, &QTimer::timeout, this, &Race::determinePositions);
    connect(m_rankingTimer, &QTimer::timeout, this, &Race::determineRanking);
    // The timers are children of the race, so they move with it in startRaceThread, and Qt
    // restarts running timers in the new thread. Their slots then run on the race thread.
    m_positionsTimer->start(250);
    m_rankingTimer->start(1000);
}

Race::~Race() = default;

// The race must have no parent, because Qt does not move an object that has one. Once the thread
// finishes, race and thread delete themselves, so the caller ends the thread with quit() and must
// neither delete nor use the two pointers afterwards.
QThread* Race::startRaceThread(Race* race)
{
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("RaceRankingThread"));
    race->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, race, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
    return thread;
}

// --- calls from other threads: copy the arguments into an event ---

void Race::setSimulationTime(TimestampType simulationTime)
{
    // postEvent takes ownership of the event, which must therefore be on the heap. Events posted
    // from one thread at equal priority arrive in order, so an addPacer followed by
    // updatePacerPower is handled in that sequence.
    QCoreApplication::postEvent(this, new SimulationTimeEvent(simulationTime));
}

void Race::setRiderUpdate(RacePosition racePosition)
{
    QCoreApplication::postEvent(this, new RiderUpdateEvent(racePosition));
}

void Race::addCompetitorUsingActivityFile(Competitor competitor, QString activityFilePath)
{
    QCoreApplication::postEvent(this, new AddCompetitorEvent({competitor, activityFilePath}));
}

void Race::addCompetitorSamples(Competitor competitor, std::vector<ActivitySample> samples)
{
    QCoreApplication::postEvent(this, new AddCompetitorRideFileEvent({competitor, std::move(samples)}));
}

void Race::setLiveSamplesReceived(std::vector<LiveCompetitorServerSample> samples)
{
    QCoreApplication::postEvent(this, new LiveCompetitorServerSamplesEvent(std::move(samples)));
}

void Race::addPacer(int powerWatts)
{
    QCoreApplication::postEvent(this, new AddPacerEvent(powerWatts));
}

void Race::removePacer()
{
    // The flag merely fills the payload the template requires; event() does not read it.
    QCoreApplication::postEvent(this, new RemovePacerEvent(true));
}

void Race::updatePacerPower(int powerWatts)
{
    QCoreApplication::postEvent(this, new UpdatePacerEvent(powerWatts));
}

bool Race::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    // An if chain and not a switch, because the event numbers are known only at run time.
    if (type == SimulationTimeEvent::eventType()) {
        m_simulationTime = static_cast<SimulationTimeEvent*>(event)->payload;
    } else if (type == AddCompetitorEvent::eventType()) {
        // A reference into the event, which Qt deletes after delivery. Whatever has to last longer
        // must be copied by the handler.
        const auto& payload = static_cast<AddCompetitorEvent*>(event)->payload;
        addCompetitorPositions(payload.competitor, payload.path);
    } else if (type == AddCompetitorRideFileEvent::eventType()) {
        const auto& payload = static_cast<AddCompetitorRideFileEvent*>(event)->payload;
        addCompetitorPositions(payload.competitor, payload.samples);
    } else if (type == RiderUpdateEvent::eventType()) {
        m_raceState->addPositionForCompetitor(m_thisRider, static_cast<RiderUpdateEvent*>(event)->payload);
    } else if (type == AddPacerEvent::eventType()) {
        initializePacer(static_cast<AddPacerEvent*>(event)->payload);
    } else if (type == RemovePacerEvent::eventType()) {
        doRemovePacer();
    } else if (type == UpdatePacerEvent::eventType()) {
        qCDebug(lcRide) << "Recalculating pacer";
        doUpdatePacerPower(static_cast<UpdatePacerEvent*>(event)->payload);
    } else if (type == LiveCompetitorServerSamplesEvent::eventType()) {
        addLiveSamples(static_cast<LiveCompetitorServerSamplesEvent*>(event)->payload);
    } else {
        // Everything else has to reach QObject, which handles queued slot calls and the deferred
        // delete that ends the race object.
        return QObject::event(event);
    }
    return true;
}

// --- race thread ---

RacePosition Race::positionAt(TimestampType timestamp, double distance, int power, double speed) const
{
    // Altitude and location are looked up in the ride by distance, so every position built here
    // lies on the ride's own track, whatever the source recorded.
    return RacePosition(timestamp, distance, m_ride.altitudeForDistance(distance), power, speed,
                        m_ride.positionForDistance(distance));
}

std::vector<RacePosition> Race::recordedPositions(const std::vector<ActivitySample>& samples) const
{
    std::vector<RacePosition> positions;
    positions.reserve(samples.size());
    for (const ActivitySample& sample : samples) {
        // Turns time since the start of the recording into race time: with a race start of
        // 10:00:00, a sample at 90 s gets 10:01:30. This needs m_raceStartTime to be set already.
        positions.push_back(positionAt(m_raceStartTime + std::chrono::duration_cast<DurationType>(sample.time()),
                                       sample.distanceOnTrack(), sample.power(), sample.speed()));
    }
    return positions;
}

void Race::addCompetitorPositions(const Competitor& competitor, const QString& activityFilePath)
{
    const QString fit = QStringLiteral(".fit");
    const QString tcx = QStringLiteral(".tcx");
    const double startDistance = m_course.start();
    // Each file is read by its own format; a missing file falls back to its
    // sibling of the other format.
    QString path = activityFilePath;
    // If "a.tcx" is missing, "a.fit" is tried, and the other way round. With neither present, or
    // with another suffix on a missing file, no competitor is added.
    if (!QFileInfo::exists(path)) {
        if (hasSuffix(path, tcx))
            path = withSuffix(path, fit);
        else if (hasSuffix(path, fit))
            path = withSuffix(path, tcx);
        else
            return;
        if (!QFileInfo::exists(path))
            return;
    }
    // The suffix is tested again because the fallback may have changed the path. A path that does
    // not end in .fit goes to the TCX reader.
    const RideFileTrack track = hasSuffix(path, fit) ? FitRideReader().readRideFromFit(path, startDistance)
                                                     : TcxRideReader().readRideFromTcx(path, startDistance);
    if (!track.samples.empty())
        addCompetitorPositions(competitor, track.samples);
}

void Race::addCompetitorPositions(const Competitor& competitor, const std::vector<ActivitySample>& samples)
{
    // In a running race the start time is known, so the track can be stamped and stored at once.
    if (m_raceState->state() == AbstractRaceState::STARTED) {
        if (!samples.empty())
            m_raceState->setPositionsForCompetitor(competitor, recordedPositions(samples));
        return;
    }
    // Before the start there is no time to stamp with. The competitor is entered with an empty
    // track and the samples are kept for setRaceStarted; adding the same competitor again replaces
    // the earlier samples.
    m_raceState->setPositionsForCompetitor(competitor, {});
    m_pendingRecordedCompetitors[competitor] = samples;
}

void Race::setRaceStarted()
{
    m_raceState->setRaceStarted(m_simulationTime);
    m_raceState->setState(AbstractRaceState::STARTED);
    // Must be set before the loop below, since recordedPositions adds each sample's time to it.
    m_raceStartTime = m_simulationTime;
    if (m_pacer.isValid()) {
        // Moves the waiting pacer's time stamp to the start, so that updatePacer does not count
        // time spent before the start as riding time.
        m_pacerLastPosition = m_pacerLastPosition.withTime(m_simulationTime);
        m_raceState->addPositionForCompetitor(m_pacer, m_pacerLastPosition);
    }
    for (const auto& [competitor, samples] : m_pendingRecordedCompetitors)
        m_raceState->setPositionsForCompetitor(competitor, recordedPositions(samples));
}

void Race::setRaceFinished()
{
    qCDebug(lcRide) << "Race is finished";
    m_raceState->setState(AbstractRaceState::FINISHED);
}

// Live samples carry their own time stamps, which are used as they are and not shifted by the race
// start as recorded ones are.
void Race::addLiveCompetitor(Competitor competitor, std::vector<LiveServerSample> historicalSamples)
{
    for (const LiveServerSample& sample : historicalSamples) {
        m_raceState->addPositionForCompetitor(competitor, positionAt(sample.timestamp(), sample.distanceOnTrack(),
                                                                     sample.powerWatts(), sample.speed()));
    }
    qCDebug(lcRide) << "Live competitor" << competitor.name() << "added, with" << historicalSamples.size()
                    << "historical positions.";
}

void Race::addLiveSamples(const std::vector<LiveCompetitorServerSample>& samples)
{
    for (const LiveCompetitorServerSample& sample : samples) {
        m_raceState->addPositionForCompetitor(sample.competitor(),
                                              positionAt(sample.timestamp(), sample.distanceOnTrack(),
                                                         sample.powerWatts(), sample.speed()));
    }
}

void Race::removeLiveCompetitor(Competitor competitor)
{
    m_raceState->removeCompetitor(competitor);
    qCDebug(lcRide) << "Live competitor removed" << competitor.name();
    emit competitorRemoved(competitor);
}

// The name contains the power, so a new base power calls for a new Competitor. The pacer gets the
// rider's weight and starts with its dynamic watts equal to the base power.
Competitor Race::createPacer(int powerWatts) const
{
    Competitor pacer(PACER_ID, tr("Coach %1W").arg(powerWatts), m_thisRider.weightInKg(), QDate::currentDate(),
                     QColor(QStringLiteral("orange")), Competitor::PACER);
    pacer.setPacerDynamicWatts(powerWatts);
    return pacer;
}

void Race::initializePacer(int powerWatts)
{
    qCDebug(lcRide) << "Adding pacer to race";
    const Competitor pacer = createPacer(powerWatts);
    // One pacer at a time: the old one leaves the state before the new one takes its place.
    if (m_pacer.isValid())
        m_raceState->removeCompetitor(m_pacer);
    m_pacer = pacer;
    m_pacerBasePower = powerWatts;
    m_pacerLastPosition = RacePosition::INVALID_RACE_POSTION;
    m_pacerTimeRemainder = DurationType::zero();

    // A copy on purpose, because the loop below adds to the same state this track comes from.
    const auto riderPositions = m_raceState->positionsForCompetitor(m_thisRider);
    if (!riderPositions.empty()) {
        // The pacer takes over the rider's whole track. It thus starts beside the rider with the
        // same speed, and has past positions from which gaps can be measured.
        for (const RacePosition& position : riderPositions)
            m_raceState->addPositionForCompetitor(m_pacer, position);
        m_pacerLastPosition = riderPositions.back();
    } else {
        // Without a rider position the pacer waits at the start of the course with speed 0.
        m_pacerLastPosition = positionAt(m_simulationTime, m_course.start(), m_pacerBasePower, 0.0);
        m_raceState->addPositionForCompetitor(m_pacer, m_pacerLastPosition);
    }
}

void Race::doRemovePacer()
{
    qCDebug(lcRide) << "Removing pacer from race";
    // Kept for the signal, as m_pacer is cleared before it is emitted.
    const Competitor old = m_pacer;
    m_raceState->removeCompetitor(m_pacer);
    // A default competitor makes the isValid() test in determinePositions fail, which stops the
    // pacer updates.
    m_pacer = Competitor();
    m_pacerBasePower = 0;
    m_pacerLastPosition = RacePosition::INVALID_RACE_POSTION;
    m_pacerTimeRemainder = DurationType::zero();
    emit competitorRemoved(old);
}

void Race::doUpdatePacerPower(int powerWatts)
{
    // The ride context never changes the power of a pacer that does not ride.
    if (!m_pacer.isValid())
        return;
    const Competitor pacer = createPacer(powerWatts);
    // Replaces the competitor in the state and leaves m_pacerLastPosition alone, so the pacer
    // rides on from the same place at the same speed with the new power.
    m_raceState->replaceCompetitor(m_pacer, pacer);
    m_pacer = pacer;
    m_pacerBasePower = powerWatts;
    m_pacerTimeRemainder = DurationType::zero();
}

void Race::updatePacer()
{
    if (m_raceState->state() == AbstractRaceState::NOT_STARTED) {
        // Before the start the pacer stays in place, but its time stamp follows the clock so that
        // no riding time builds up.
        m_pacerLastPosition = m_pacerLastPosition.withTime(m_simulationTime);
    } else if (m_pacerLastPosition.distance() < m_ride.totalDistance()) {
        const double slope = m_ride.slopeForDistance(m_pacerLastPosition.distance());
        // The slope changes the power in percent of the base. With a factor of 10 and 200 W, a 5 %
        // climb gives 150 %, or 300 W, and a 3 % descent 70 %, or 140 W. Steep descents can give
        // zero or less, which nextPosition raises to its minimum for the physics.
        const int power = static_cast<int>((m_pacerSlopePowerFactor * slope + 100.0) * m_pacerBasePower / 100.0);
        if (m_pacer.pacerDynamicWatts() != power)
            m_pacer.setPacerDynamicWatts(power);
        // The last time stamp already stands where the previous steps ended, so
        // the time not yet ridden is simply the distance to the clock.
        const DurationType elapsed = std::min(m_simulationTime - m_pacerLastPosition.timestamp(),
                                              MAX_PACER_TIME_PER_TICK);
        auto [position, rest] = m_pacerCreator->nextPosition(power, m_pacerLastPosition, slope, elapsed, m_ride);
        // Starts a new lap: on a 10000 m loop, 10004 becomes 4. One subtraction is enough because
        // a tick covers far less than a lap.
        if (m_startModel.loopRide() && position.distance() > m_ride.totalDistance())
            position = position.withDistance(position.distance() - m_ride.totalDistance());
        m_pacerLastPosition = position;
        m_pacerTimeRemainder = m_simulationTime - position.timestamp();
        Q_UNUSED(rest);
    }
    m_raceState->addPositionForCompetitor(m_pacer, m_pacerLastPosition);
}

void Race::determinePositions()
{
    // The pacer moves first, so that the positions determined next already include its step up to
    // the current simulation time.
    if (m_pacer.isValid())
        updatePacer();
    const auto positions = m_raceState->determinePositions(m_simulationTime);
    for (const auto& [competitor, pair] : positions)
        emit competitorUpdated(competitor, pair.first, pair.second);
}

// Uses the same simulation time as determinePositions and not the system clock, so positions and
// gaps refer to one race clock.
void Race::determineRanking()
{
    emit rankingUpdated(m_raceState->determineRanking(m_thisRider, m_simulationTime));
}

} // namespace velomira::ride
