/*
 * Keeps the rider's live session in step with the server over the live client: it sends the
 * profile, ride and samples, and turns incoming payloads into a session table, live competitors
 * and Qt signals. Payloads arrive at onLiveMessageReceived, which picks a handler by type; the
 * handlers update m_sessions or m_activity first and emit afterwards, so slots read the new state.
 * Competitors, updates and outgoing samples need a running activity, while the session table and
 * the positions replies do not. A competitor can only be built for a session already in
 * m_sessions. Local times gain m_serverTimeOffset on the way out in samples and lose it again when
 * received histories are converted.
 */
#include "network/livesessionmanager.h"

#include "config/version.h"
#include "util/logging.h"
#include "util/texthelpers.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QSysInfo>
#include <set>

using velomira::model::Competitor;
using velomira::config::FullUserProfile;

namespace velomira::network {

using velomira::model::ActivitySample;
using velomira::model::LiveCompetitorServerSample;
using velomira::model::LiveServerSample;
using velomira::model::LiveSession;
using namespace std::chrono_literals;

namespace {

// Least distance in time between a new sample and the last but one in the history before the
// history grows; setUpdatedSample applies it.
constexpr auto kHistorySpan = std::chrono::microseconds(10'000'000);
// Samples of this age or older are left out when the history is sent again after a reconnect.
constexpr auto kHistoryAge = std::chrono::hours(4);
// Added to a session id to form the competitor id: ids 1 to 89996 become 10001 to 99996, just
// below the reserved ones.
constexpr int kLiveIdBase = 10000;
constexpr int kFirstReservedId = 99997; // the pacer; the ghost and this rider follow
// Weight given to competitors built from a positions reply, since no weight is read from that
// message.
constexpr double kCurrentPositionsWeight = 9.0;

QJsonObject createMessage(const QJsonObject& payload)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("live")}, {QStringLiteral("payload"), payload}};
}

// A missing key, a string or a number with a fraction reads as 0, so callers look up session 0
// rather than fail.
qint64 readId(const QJsonObject& object, const QString& key)
{
    return object.value(key).toInteger(0);
}

// Hundredths as a whole number, cut towards zero and not rounded: 12.345 becomes 1234.
int centi(double value)
{
    return static_cast<int>(value * 100.0);
}

// The cast is explicit because chrono does not convert a finer clock tick to microseconds by
// itself; the remainder is cut off.
velomira::util::time::TimestampType toRaceTime(std::chrono::system_clock::time_point time)
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(time);
}

// A time stamp of the server as a race time. Unreadable text reads as the
// epoch, as everywhere; a time the system clock cannot hold is none at all.
std::optional<velomira::util::time::TimestampType> serverTimestamp(const QString& text)
{
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    // An engaged optional holding the epoch, so callers that test only for nullopt carry on with
    // it.
    if (!dateTime.isValid())
        return velomira::util::time::TimestampType{};
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    // Checked while still in milliseconds, because the conversion to a finer clock tick multiplies
    // the value and could overflow.
    if (!fitsSystemClock(ms))
        return std::nullopt;
    return velomira::util::time::TimestampType{std::chrono::milliseconds(ms)};
}

} // namespace

// Queued connections run the handlers from the event loop and not inside the client's emit, so a
// handler may send through the client without re-entering it.
LiveSessionManager::LiveSessionManager(VmraLiveClient& client, QObject* parent) : QObject(parent), m_client(client)
{
    connect(&m_client, &VmraLiveClient::connected, this, &LiveSessionManager::onConnected, Qt::QueuedConnection);
    connect(&m_client, &VmraLiveClient::disconnected, this, &LiveSessionManager::onDisconnected,
            Qt::QueuedConnection);
    connect(&m_client, &VmraLiveClient::serverTimeOffsetChanged, this,
            &LiveSessionManager::onServerTimeOffsetReceived, Qt::QueuedConnection);
    connect(&m_client, &VmraLiveClient::liveMessageReceived, this, &LiveSessionManager::onLiveMessageReceived,
            Qt::QueuedConnection);
}

std::vector<LiveSession> LiveSessionManager::liveSessions() const
{
    std::vector<LiveSession> result;
    result.reserve(m_sessions.size());
    for (const auto& entry : m_sessions)
        result.push_back(entry.second);
    return result;
}

// Ordered by session id, the key of the map, and empty without an activity.
std::vector<Competitor> LiveSessionManager::competitors() const
{
    std::vector<Competitor> result;
    if (!m_activity)
        return result;
    for (const auto& entry : m_activity->competitors)
        result.push_back(entry.second);
    return result;
}

// Only the latest reply is kept, so asking for another ride gives an empty list even if its
// positions were received earlier.
std::vector<LiveCompetitorServerSample> LiveSessionManager::currentPositionsForRide(int rideId) const
{
    return rideId == m_currentPositionsRideId ? m_currentPositions : std::vector<LiveCompetitorServerSample>{};
}

std::vector<ActivitySample> LiveSessionManager::history() const
{
    return m_activity ? m_activity->history : std::vector<ActivitySample>{};
}

// Looks up or assigns the competitor id for the session. Entries in m_competitorIds are not
// erased, so a session that leaves and returns, or appears both in a positions reply and in the
// ride, keeps its id as long as this manager lives.
Competitor LiveSessionManager::createLiveCompetitor(const LiveSession& session, double riderWeight)
{
    const qint64 sessionId = session.id();
    auto it = m_competitorIds.find(sessionId);
    if (it == m_competitorIds.end()) {
        // The usual id keeps a session recognisable; where it would meet the
        // race's own ids or wrap, a spare id above them is taken instead.
        int id = 0;
        // Session 89996 still gets 99996; session 89997 would get 99997, a reserved id, and so
        // takes the next spare one, the first being 100000. Zero and negative ids take the spare
        // path too.
        if (sessionId > 0 && sessionId < kFirstReservedId - kLiveIdBase)
            id = static_cast<int>(sessionId) + kLiveIdBase;
        else
            id = m_nextSpareCompetitorId++;
        it = m_competitorIds.emplace(sessionId, id).first;
    }
    // C++ gives a negative remainder for a negative id, hence the second step: -1 % 11 is -1, plus
    // 11 is 10. The result 0 to 10 selects one of the consecutive Qt colours from red to
    // darkMagenta.
    const int colourIndex = static_cast<int>(((sessionId % 11) + 11) % 11);
    return Competitor(it->second, session.name(), riderWeight, QDate::currentDate(),
                      QColor(static_cast<Qt::GlobalColor>(Qt::red + colourIndex)), Competitor::LIVE);
}

// Does not look at the connection state; onConnected sends the profile and the running activity
// again, which covers what was sent while offline.
void LiveSessionManager::send(const QJsonObject& payload)
{
    m_client.sendTextMessage(createMessage(payload));
}

// The offset is server time minus local time: with +250 ms, a local 12:00:00.000 is sent as
// 12:00:00.250.
QString LiveSessionManager::serverTimestampString(TimestampType time) const
{
    return velomira::util::time::timestampToString(time + m_serverTimeOffset);
}

// --- rider and activity ---

void LiveSessionManager::onUserProfileChanged(FullUserProfile userProfile)
{
    m_userId = userProfile.id();
    m_userName = userProfile.name();
    m_activitySharingEnabled = userProfile.apiUserProfile().activitySharingEnabled();
    sendUserInformation();
}

// Sends the stored fields rather than taking a profile, so that onConnected can repeat it without
// one.
void LiveSessionManager::sendUserInformation()
{
    send(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("session")},
        {QStringLiteral("userId"), m_userId},
        {QStringLiteral("username"), m_userName},
        {QStringLiteral("activitySharingEnabled"), m_activitySharingEnabled},
        {QStringLiteral("webRidingEnabled"), true},
        {QStringLiteral("version"), velomira::config::currentApplicationVersion().toString()},
        {QStringLiteral("os"), QSysInfo::prettyProductName()},
    });
}

// Without sharing no m_activity is created, and the sample, update and competitor methods then
// return early, so nothing of the ride is sent. A new start replaces the previous activity along
// with its history and competitors.
void LiveSessionManager::setActivityStarted(int rideId, double riderWeight)
{
    if (!m_activitySharingEnabled)
        return;
    m_activity = CurrentActivity{rideId, riderWeight, {}, {}, {}};
    sendActivityStarted();
}

// Runs at the start of a ride and again after a reconnect. The time stamp is the moment of
// sending, so on a reconnect it is later than the real start.
void LiveSessionManager::sendActivityStarted()
{
    if (!m_activity)
        return;
    QJsonObject payload{
        {QStringLiteral("type"), QStringLiteral("activityStarted")},
        {QStringLiteral("timestamp"), serverTimestampString(std::chrono::system_clock::now())},
        {QStringLiteral("rideId"), m_activity->rideId},
        {QStringLiteral("riderWeight"), m_activity->riderWeight},
    };
    // At a fresh start the history is empty and the key is left out. The test is also a
    // precondition of historicalSamplesToJson, which reads the front element.
    if (!m_activity->history.empty())
        payload.insert(QStringLiteral("historicalSamples"), historicalSamplesToJson());
    send(payload);
}

// Builds two parallel arrays, where index i of both describes the same sample. Requires an
// activity with at least one sample.
QJsonObject LiveSessionManager::historicalSamplesToJson() const
{
    const auto& history = m_activity->history;
    const auto first = history.front().timestamp();
    const auto now = std::chrono::system_clock::now();
    QJsonArray offsets;
    QJsonArray distances;
    // Offsets count from the first sample even when that one is itself too old to be sent. Five
    // hours into a ride, samples from the first hour are skipped, and one taken two hours after
    // the start goes out with offset 7200000.
    for (const ActivitySample& sample : history) {
        if (now - sample.timestamp() >= kHistoryAge)
            continue;
        offsets.append(static_cast<qint64>(
            std::chrono::duration_cast<std::chrono::milliseconds>(sample.timestamp() - first).count()));
        distances.append(centi(sample.distanceOnTrack()));
    }
    return QJsonObject{
        {QStringLiteral("startTimestamp"), velomira::util::time::timestampToString(first)},
        {QStringLiteral("offsets"), offsets},
        {QStringLiteral("dtrCm"), distances},
    };
}

// Adds a sample to the thinned history and sends it at once; the thinning affects only what is
// kept, not what is sent live.
void LiveSessionManager::setUpdatedSample(ActivitySample sample)
{
    if (!m_activity)
        return;
    auto& history = m_activity->history;
    // Compares with the last but one entry, because the last is provisional and is overwritten
    // until the gap reaches ten seconds. With one sample a second, seconds 0 to 9 leave [0, 9];
    // second 10 is appended, then 11 to 18 replace it, giving [0, 9, 18]. Comparing with the last
    // entry would never let the gap build up.
    if (history.size() >= 2 && sample.timestamp() - history[history.size() - 2].timestamp() < kHistorySpan)
        history.back() = sample;
    else
        history.push_back(sample);
    sendLastSample();
}

// Speed is sent as 0 for samples that are not of type RIDE, whatever speed they hold.
QJsonObject LiveSessionManager::sampleToJson(const ActivitySample& sample) const
{
    return QJsonObject{
        {QStringLiteral("ts"), serverTimestampString(sample.timestamp())},
        {QStringLiteral("dtrCm"), centi(sample.distanceOnTrack())},
        {QStringLiteral("spdCm"), sample.type() == ActivitySample::RIDE ? centi(sample.speed()) : 0},
        {QStringLiteral("pwr"), sample.power()},
    };
}

// Relies on the newest sample being the last one, which both branches of setUpdatedSample ensure.
void LiveSessionManager::sendLastSample()
{
    if (!m_activity || m_activity->history.empty())
        return;
    QJsonObject payload = sampleToJson(m_activity->history.back());
    payload.insert(QStringLiteral("type"), QStringLiteral("sample"));
    send(payload);
}

// The early return keeps a second call, or the end of a ride that was not shared, from sending an
// end message without a matching start.
void LiveSessionManager::setCurrentActivityEnded()
{
    if (!m_activity)
        return;
    m_activity.reset();
    sendActivityEnded();
}

void LiveSessionManager::sendActivityEnded()
{
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("activityEnded")}});
}

int LiveSessionManager::nrOfSessionsOnRide(int rideId) const
{
    int count = 0;
    // Sessions without a ride count as ride 0.
    for (const auto& entry : m_sessions)
        count += entry.second.rideId().value_or(0) == rideId ? 1 : 0;
    return count;
}

// With no known session on the ride no request goes out, so no currentPositionsReceived follows
// and callers must not wait for one.
void LiveSessionManager::requestCurrentPositionsOnRide(int rideId)
{
    if (nrOfSessionsOnRide(rideId) == 0)
        return;
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("currentPositionsRequest")},
                     {QStringLiteral("rideId"), rideId}});
}

// --- connection ---

void LiveSessionManager::onConnected()
{
    // An id of 0 means that no profile has been set yet; onUserProfileChanged sends it later. The
    // profile goes before the activity so that the server knows the rider when the ride is
    // announced.
    if (m_userId > 0)
        sendUserInformation();
    if (m_activity)
        sendActivityStarted();
}

// Drops what the server had told us, but keeps m_activity with its ride and history, because
// onConnected sends both again.
void LiveSessionManager::onDisconnected()
{
    // Collected before the table is cleared; the set makes sure a ride with several sessions is
    // reported as 0 just once.
    std::set<int> rides;
    for (const auto& entry : m_sessions) {
        if (entry.second.rideId())
            rides.insert(*entry.second.rideId());
    }
    m_sessions.clear();
    emit liveSessionsChanged({});
    for (int rideId : rides)
        emit nrOfSessionsForRideChanged(rideId, 0);
    if (!m_activity)
        return;
    // Moved into a local map so that slots calling competitors() during the loop already see none,
    // and cannot disturb the iteration. The clear() after it is needed because a moved-from map
    // has no guaranteed content.
    const auto competitors = std::move(m_activity->competitors);
    m_activity->competitors.clear();
    for (const auto& entry : competitors)
        emit competitorRemoved(entry.second);
    m_activity->lastSamples.clear();
    emit samplesReceived({});
}

void LiveSessionManager::onServerTimeOffsetReceived(std::chrono::milliseconds serverTimeOffset)
{
    // The flag limits the log line to the first offset; later ones are taken over silently.
    if (!m_initialOffsetReceived) {
        qCDebug(lcNet) << "Initial server time offset received" << serverTimeOffset.count() << "ms";
        m_initialOffsetReceived = true;
    }
    m_serverTimeOffset = serverTimeOffset;
}

// --- received payloads ---

void LiveSessionManager::onLiveMessageReceived(QJsonObject payload)
{
    const QString type = payload.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("session")) {
        m_ownSessionId = readId(payload, QStringLiteral("sessionId"));
    } else if (type == QStringLiteral("update")) {
        handleUpdate(payload);
    } else if (type == QStringLiteral("allSessions")) {
        handleAllSessions(payload);
    } else if (type == QStringLiteral("sessionRemoved")) {
        handleSessionRemoved(payload);
    } else if (type == QStringLiteral("sessionAdded")) {
        handleSessionAdded(payload);
    } else if (type == QStringLiteral("sessionUpdated")) {
        handleSessionUpdated(payload);
    } else if (type == QStringLiteral("competitorAdded")) {
        handleCompetitorAdded(payload);
    } else if (type == QStringLiteral("competitorRemoved")) {
        handleCompetitorRemoved(payload);
    } else if (type == QStringLiteral("currentPositionsReply")) {
        handleCurrentPositionsReply(payload);
    } else {
        qCWarning(lcNet) << "Unknown message received" << payload;
    }
}

// Turns one batch of samples into competitor samples. The batch shares a base time that is passed
// to fromJson along with the server offset.
void LiveSessionManager::handleUpdate(const QJsonObject& payload)
{
    if (!m_activity)
        return;
    const auto base = serverTimestamp(payload.value(QStringLiteral("timestamp")).toString());
    if (!base) {
        qCWarning(lcNet) << "Ignoring an update with a time stamp beyond the clock:"
                         << payload.value(QStringLiteral("timestamp")).toString();
        return;
    }
    std::vector<LiveCompetitorServerSample> samples;
    for (const QJsonValue& value : payload.value(QStringLiteral("samples")).toArray()) {
        const LiveServerSample sample = LiveServerSample::fromJson(value.toObject(), *base, m_serverTimeOffset);
        if (!sample.isValid())
            continue;
        // Samples of riders not yet announced by competitorAdded are dropped, not stored for
        // later.
        const auto competitor = m_activity->competitors.find(sample.sessionId());
        if (competitor == m_activity->competitors.end())
            continue;
        samples.emplace_back(competitor->second, sample);
    }
    // Replaces the previous batch as a whole, and an empty batch is emitted as well.
    m_activity->lastSamples = samples;
    emit samplesReceived(samples);
}

// Fills the session table, which is empty after a disconnect. The signals wait until the loop is
// done, so slots see the full list, and the tally gives one signal per ride instead of one per
// session.
void LiveSessionManager::handleAllSessions(const QJsonObject& payload)
{
    std::map<int, int> counts;
    for (const LiveSession& session : LiveSession::fromJson(payload.value(QStringLiteral("sessions")).toArray())) {
        // Leaves out the rider's own sessions by user, which also covers the same user on another
        // device. Before a profile is set the id is 0 and nothing is filtered.
        if (m_userId > 0 && session.userId() == m_userId)
            continue;
        m_sessions.emplace(session.id(), session);
        if (session.rideId())
            ++counts[*session.rideId()];
    }
    emit liveSessionsChanged(liveSessions());
    for (const auto& [rideId, count] : counts)
        emit nrOfSessionsForRideChanged(rideId, count);
}

// Touches only the session table; a competitor made from this session stays until
// competitorRemoved arrives.
void LiveSessionManager::handleSessionRemoved(const QJsonObject& payload)
{
    const qint64 sessionId = readId(payload, QStringLiteral("sid"));
    std::optional<int> rideId;
    const auto it = m_sessions.find(sessionId);
    if (it != m_sessions.end()) {
        // Read before the erase, which invalidates the iterator; the count further down is taken
        // afterwards and so excludes this session.
        rideId = it->second.rideId();
        m_sessions.erase(it);
    }
    emit liveSessionsChanged(liveSessions());
    if (rideId)
        emit nrOfSessionsForRideChanged(*rideId, nrOfSessionsOnRide(*rideId));
}

void LiveSessionManager::handleSessionAdded(const QJsonObject& payload)
{
    const LiveSession session = LiveSession::fromJson(payload);
    if (!session.isValid() || (m_userId > 0 && session.userId() == m_userId))
        return;
    // A repeated id overwrites its entry, and since the count is taken from the table, the session
    // is not counted twice.
    m_sessions[session.id()] = session;
    emit liveSessionsChanged(liveSessions());
    if (session.rideId())
        emit nrOfSessionsForRideChanged(*session.rideId(), nrOfSessionsOnRide(*session.rideId()));
}

// Only known sessions are updated, so the rider's own ones, filtered out on arrival, are not let
// in here.
void LiveSessionManager::handleSessionUpdated(const QJsonObject& payload)
{
    const LiveSession session = LiveSession::fromJson(payload);
    if (!session.isValid())
        return;
    const auto it = m_sessions.find(session.id());
    if (it == m_sessions.end())
        return;
    // Kept before the entry is overwritten, as both rides need a new count. If a session moves
    // from ride 12 with three sessions to ride 15 with one, the signals are (12, 2) and (15, 2).
    const std::optional<int> oldRide = it->second.rideId();
    const std::optional<int> newRide = session.rideId();
    it->second = session;
    emit liveSessionsChanged(liveSessions());
    if (oldRide == newRide)
        return;
    if (oldRide)
        emit nrOfSessionsForRideChanged(*oldRide, nrOfSessionsOnRide(*oldRide));
    if (newRide)
        emit nrOfSessionsForRideChanged(*newRide, nrOfSessionsOnRide(*newRide));
}

// Reverses the parallel-array format of historicalSamplesToJson. A message without a history gives
// empty arrays and thus an empty result without a warning.
std::vector<LiveServerSample> LiveSessionManager::convertHistoricalSamplesFromJson(qint64 sessionId,
                                                                                  const QJsonObject& object) const
{
    const auto start = serverTimestamp(object.value(QStringLiteral("startTimestamp")).toString());
    if (!start) {
        qCWarning(lcNet) << "Ignoring the history of session" << sessionId << "- its start is beyond the clock:"
                         << object.value(QStringLiteral("startTimestamp")).toString();
        return {};
    }
    const QJsonArray offsets = object.value(QStringLiteral("offsets")).toArray();
    const QJsonArray distances = object.value(QStringLiteral("dtrCm")).toArray();
    // The shorter array decides, so an entry without a partner is ignored and no index runs out of
    // range.
    const auto n = std::min(offsets.size(), distances.size());
    std::vector<LiveServerSample> samples;
    samples.reserve(static_cast<std::size_t>(n));
    const qint64 startMs = std::chrono::duration_cast<std::chrono::milliseconds>(start->time_since_epoch()).count();
    qsizetype ignored = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Both terms lie within the clock's range, so the sum cannot overflow.
        const qint64 offset = offsets.at(i).toInteger();
        // The offset is tested first, and the short circuit means the sum is formed only from two
        // values in range.
        if (!fitsSystemClock(offset) || !fitsSystemClock(startMs + offset)) {
            ++ignored;
            continue;
        }
        // Back to local time: start 10:00:00.000, offset 20000 and a server 500 ms ahead give
        // 10:00:19.500. A distance of 123456 becomes 1234.56; speed and power are 0 because the
        // history does not carry them.
        const auto time = *start + std::chrono::milliseconds(offset) - m_serverTimeOffset;
        samples.push_back(LiveServerSample::create(time, sessionId, distances.at(i).toDouble() * 0.01, 0.0, 0));
    }
    if (ignored > 0)
        qCWarning(lcNet) << "Ignored" << ignored << "historical samples of session" << sessionId
                         << "whose offsets reach beyond the clock";
    return samples;
}

void LiveSessionManager::handleCompetitorAdded(const QJsonObject& payload)
{
    const qint64 sessionId = readId(payload, QStringLiteral("sessionId"));
    const double riderWeight = payload.value(QStringLiteral("riderWeight")).toDouble();
    const auto historicalSamples =
        convertHistoricalSamplesFromJson(sessionId, payload.value(QStringLiteral("historicalSamples")).toObject());
    handleNewCompetitor(sessionId, riderWeight, historicalSamples);
    // Emitted even if handleNewCompetitor turned the rider away; the list is then simply
    // unchanged, or empty without an activity.
    emit competitorsChanged(competitors());
}

void LiveSessionManager::handleNewCompetitor(qint64 sessionId, double riderWeight,
                                             const std::vector<LiveServerSample>& historicalSamples)
{
    if (!m_activity)
        return;
    // The session supplies the name, so a rider whose session is unknown, including a filtered own
    // one, does not become a competitor.
    const auto session = m_sessions.find(sessionId);
    if (session == m_sessions.end())
        return;
    const Competitor competitor = createLiveCompetitor(session->second, riderWeight);
    // A repeated announcement replaces the entry and keeps the same competitor id.
    m_activity->competitors[sessionId] = competitor;
    emit competitorAdded(competitor, historicalSamples);
}

void LiveSessionManager::handleCompetitorRemoved(const QJsonObject& payload)
{
    if (!m_activity)
        return;
    const auto it = m_activity->competitors.find(readId(payload, QStringLiteral("sessionId")));
    if (it == m_activity->competitors.end())
        return;
    // Copied because the erase destroys the map's element, while the signal still has to carry it.
    const Competitor competitor = it->second;
    m_activity->competitors.erase(it);
    emit competitorRemoved(competitor);
    emit competitorsChanged(competitors());
}

void LiveSessionManager::handleCurrentPositionsReply(const QJsonObject& payload)
{
    const int rideId = payload.value(QStringLiteral("rideId")).toInt(0);
    std::vector<LiveCompetitorServerSample> positions;
    // One local time for the whole reply, so all positions count as simultaneous; no server offset
    // applies to it.
    const auto now = toRaceTime(std::chrono::system_clock::now());
    for (const QJsonValue& value : payload.value(QStringLiteral("positions")).toArray()) {
        const QJsonObject position = value.toObject();
        const qint64 sessionId = readId(position, QStringLiteral("sid"));
        const auto session = m_sessions.find(sessionId);
        if (session == m_sessions.end())
            continue;
        const Competitor competitor = createLiveCompetitor(session->second, kCurrentPositionsWeight);
        positions.emplace_back(competitor,
                               LiveServerSample::create(now, sessionId,
                                                        position.value(QStringLiteral("dtrCm")).toInt(0) / 100.0,
                                                        0.0, 0));
    }
    // Stored before the signal, so a slot may call currentPositionsForRide and get this reply.
    m_currentPositionsRideId = rideId;
    m_currentPositions = positions;
    emit currentPositionsReceived(rideId, positions);
}

} // namespace velomira::network
