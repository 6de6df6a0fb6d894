/*
 * Drives a LiveSessionManager through a client that records outgoing messages in a list and emits
 * incoming ones as signals on demand. A typical test sets the rider's profile, starts an activity
 * and delivers the session list, since later competitor and position messages refer to sessions by
 * id. It then checks the recorded payloads, the manager's signals and its getters. Signal spies
 * are often created only after this preparation, so that they count just the step under test. Each
 * test and data row starts with a new client and manager.
 */
#include "network/livesessionmanager.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using velomira::config::ApiUserProfile;
using velomira::model::Competitor;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;

using velomira::model::ActivitySample;
using velomira::model::LiveCompetitorServerSample;
using velomira::model::LiveSession;
using velomira::network::LiveSessionManager;
using velomira::network::VmraLiveClient;
using namespace std::chrono_literals;

namespace {

// Records what the manager sends and plays the connection's signals.
class RecordingLiveClient : public VmraLiveClient
{
    Q_OBJECT

public:
    // Returning true reports each send as successful. The whole message is stored, including the
    // envelope that payloads() later unwraps.
    bool sendTextMessage(QJsonObject textMessage) override
    {
        sent.append(textMessage);
        return true;
    }

    // Looks at two type fields: the envelope must say "live" and the payload inside must carry the
    // requested type. Results keep the order of sending. Messages with another envelope are
    // skipped, so only the size of sent shows that nothing else went out.
    QList<QJsonObject> payloads(const QString& type) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject& message : sent) {
            const QJsonObject payload = message.value("payload").toObject();
            if (message.value("type").toString() == "live" && payload.value("type").toString() == type)
                result.append(payload);
        }
        return result;
    }

    // Takes the bare payload, without the envelope that outgoing messages have. Processing events
    // afterwards lets queued work run before the caller checks results.
    void deliver(const QJsonObject& payload)
    {
        emit liveMessageReceived(payload);
        QCoreApplication::processEvents();
    }

    QList<QJsonObject> sent;
};

// The user id decides which session counts as the rider's own: with profile(42, ...) it is the one
// whose uid is 42.
FullUserProfile profile(int userId, bool sharing)
{
    const QJsonObject user{{"userID", userId}, {"userName", "Rider"}, {"jwt_token", ""}};
    const ApiUserProfile api = ApiUserProfile::fromJson(user).withActivitySharingEnabled(sharing);
    return FullUserProfile(api, SavedUserProfile());
}

// A rideId of 0 or less leaves the key out altogether, which stands for a session that is on no
// ride.
QJsonObject session(qint64 sid, qint64 uid, const QString& name, int rideId)
{
    QJsonObject object{{"sid", sid}, {"uid", uid}, {"name", name}};
    if (rideId > 0)
        object.insert("rideId", rideId);
    return object;
}

QJsonObject allSessions(const QJsonArray& sessions)
{
    return {{"type", "allSessions"}, {"sessions", sessions}};
}

} // namespace

class TestLiveSessionManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_client = std::make_unique<RecordingLiveClient>();
        m_manager = std::make_unique<LiveSessionManager>(*m_client);
    }

    // With sharing off, starting, riding and ending an activity must send nothing, yet the
    // sessions of others are still received.
    void riderWhoDoesNotShareSendsOnlyTheSession()
    {
        m_manager->onUserProfileChanged(profile(42, false));
        m_manager->setActivityStarted(12, 75.0);
        m_manager->setUpdatedSample(ActivitySample::builder(1000ms).distanceOnTrack(10).build());
        m_manager->setCurrentActivityEnded();
        m_client->deliver(allSessions({session(5, 7, "Other", 12)}));

        QCOMPARE(m_client->payloads("session").size(), 1);
        const QJsonObject info = m_client->payloads("session").first();
        QCOMPARE(info.value("userId").toInt(), 42);
        QCOMPARE(info.value("activitySharingEnabled").toBool(), false);
        QCOMPARE(info.value("webRidingEnabled").toBool(), true);
        // Counts messages of every type, so it also rules out activity and sample messages that
        // the filtered checks above would not show.
        QCOMPARE(m_client->sent.size(), 1);
        QCOMPARE(m_manager->liveSessions().size(), std::size_t(1));
    }

    void sharingRiderSendsActivityAndSamples()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(12, 75.5);
        // The values are chosen to tell truncation from rounding: 12.345 m is 1234.5 cm and must
        // be sent as 1234, and 8.129 gives 812.9, sent as 812.
        m_manager->setUpdatedSample(
            ActivitySample::builder(1000ms).distanceOnTrack(12.345).speed(8.129).power(210).build());
        // A warm-up sample is still sent, but with speed 0 in place of the 8 set here, as the
        // check on samples[1] shows.
        m_manager->setUpdatedSample(ActivitySample::builder(2000ms)
                                        .type(ActivitySample::WARM_UP)
                                        .distanceOnTrack(20)
                                        .speed(8)
                                        .power(200)
                                        .build());
        m_manager->setCurrentActivityEnded();

        const auto started = m_client->payloads("activityStarted");
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().value("rideId").toInt(), 12);
        QCOMPARE(started.first().value("riderWeight").toDouble(), 75.5);
        // The activity was announced before its first sample, so there was no history to attach.
        QVERIFY(!started.first().contains("historicalSamples"));
        const auto samples = m_client->payloads("sample");
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples[0].value("dtrCm").toInt(), 1234);
        QCOMPARE(samples[0].value("spdCm").toInt(), 812);
        QCOMPARE(samples[0].value("pwr").toInt(), 210);
        QCOMPARE(samples[1].value("spdCm").toInt(), 0);
        QCOMPARE(m_client->payloads("activityEnded").size(), 1);
    }

    void reconnectSendsSessionAndHistory()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(12, 75.0);
        m_manager->setUpdatedSample(ActivitySample::builder(1000ms).distanceOnTrack(10).build());
        // Drops the messages from the normal start, so the counts below cover only what the
        // reconnect sends again.
        m_client->sent.clear();
        emit m_client->connected();
        QCoreApplication::processEvents();
        QCOMPARE(m_client->payloads("session").size(), 1);
        const auto started = m_client->payloads("activityStarted");
        QCOMPARE(started.size(), 1);
        const QJsonObject history = started.first().value("historicalSamples").toObject();
        // The one sample at 10 m becomes 1000 cm. Its offset is 0 although it was built with 1000
        // ms, so offsets are not plain activity times.
        QCOMPARE(history.value("dtrCm").toArray(), QJsonArray({1000}));
        QCOMPARE(history.value("offsets").toArray(), QJsonArray({0}));
        QVERIFY(!history.value("startTimestamp").toString().isEmpty());
    }

    void allSessionsLeavesOutOwnSessionAndCountsRides()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        QSignalSpy counts(m_manager.get(), &LiveSessionManager::nrOfSessionsForRideChanged);
        // Session 1 has the rider's own uid 42 and is left out, so ids 2, 3 and 4 remain. Ride 12
        // is then counted as 2, not 3, and session 4 has no ride, which leaves a single count
        // signal.
        m_client->deliver(allSessions({session(1, 42, "Me", 12), session(2, 7, "A", 12), session(3, 8, "B", 12),
                                       session(4, 9, "C", 0)}));
        const auto sessions = m_manager->liveSessions();
        QCOMPARE(sessions.size(), std::size_t(3));
        QCOMPARE(sessions.front().id(), 2);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first(), (QVariantList{12, 2}));
    }

    void sessionUpdatedMovesRideCounts()
    {
        // Both sessions start on ride 12. The spies are created after this delivery, so its
        // signals are not counted.
        m_client->deliver(allSessions({session(2, 7, "A", 12), session(3, 8, "B", 12)}));
        QSignalSpy counts(m_manager.get(), &LiveSessionManager::nrOfSessionsForRideChanged);
        QSignalSpy changed(m_manager.get(), &LiveSessionManager::liveSessionsChanged);

        // An update carries the session's fields at the top level of the payload, next to the
        // type.
        QJsonObject moved = session(2, 7, "A", 15);
        moved.insert("type", "sessionUpdated");
        m_client->deliver(moved);
        // Moving one of two sessions from ride 12 to ride 15 reports both rides, the one it left
        // first: 12 drops to 1, then 15 rises to 1.
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0], (QVariantList{12, 1}));
        QCOMPARE(counts[1], (QVariantList{15, 1}));

        QJsonObject renamed = session(2, 7, "A2", 15);
        renamed.insert("type", "sessionUpdated");
        m_client->deliver(renamed);
        // A new name on the same ride changes the list but no ride count, so only the second spy
        // grows.
        QCOMPARE(counts.size(), 2);
        QCOMPARE(changed.size(), 2);

        // An update for an id that is not in the list is ignored and does not add a session.
        QJsonObject unknown = session(99, 7, "X", 15);
        unknown.insert("type", "sessionUpdated");
        m_client->deliver(unknown);
        QCOMPARE(changed.size(), 2);
    }

    void disconnectClearsSessionsAndCompetitors()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(3, 70);
        // The sessions are on two different rides so that the disconnect has to reset more than
        // one count.
        m_client->deliver(allSessions({session(2, 7, "A", 3), session(5, 8, "B", 7)}));
        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 2}, {"riderWeight", 80.0}});
        QCOMPARE(m_manager->competitors().size(), std::size_t(1));

        QSignalSpy changed(m_manager.get(), &LiveSessionManager::liveSessionsChanged);
        QSignalSpy counts(m_manager.get(), &LiveSessionManager::nrOfSessionsForRideChanged);
        QSignalSpy removed(m_manager.get(), &LiveSessionManager::competitorRemoved);
        QSignalSpy samples(m_manager.get(), &LiveSessionManager::samplesReceived);
        emit m_client->disconnected();
        QCoreApplication::processEvents();
        // The loss of the connection is announced as one change with an empty list, not one change
        // per session.
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().first().value<std::vector<LiveSession>>().empty());
        // Both rides that had sessions are reported with 0, including ride 7, which is not the
        // rider's own. Without these signals a listener would keep the old counts.
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0], (QVariantList{3, 0}));
        QCOMPARE(counts[1], (QVariantList{7, 0}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(samples.size(), 1);
        QVERIFY(m_manager->competitors().empty());
    }

    void competitorsWithHistoryAndUpdates()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(3, 70);
        m_client->deliver(allSessions({session(25, 7, "A", 3), session(27, 8, "B", 3)}));

        QSignalSpy added(m_manager.get(), &LiveSessionManager::competitorAdded);
        // Three offsets meet only two distances. Samples are built from complete pairs, so the
        // third offset is dropped and two samples are expected.
        const QJsonObject history{{"startTimestamp", "2024-03-01T17:05:09.042Z"},
                                  {"offsets", QJsonArray{0, 1000, 2000}},
                                  {"dtrCm", QJsonArray{100, 550}}};
        m_client->deliver(
            {{"type", "competitorAdded"}, {"sessionId", 25}, {"riderWeight", 80.0}, {"historicalSamples", history}});
        QCOMPARE(added.size(), 1);
        const auto competitor = added.first().first().value<Competitor>();
        // The usual competitor id is the session id plus 10000, here 25 + 10000.
        QCOMPARE(competitor.id(), 10025);
        QCOMPARE(competitor.color(), QColor(Qt::cyan));
        QCOMPARE(competitor.type(), Competitor::LIVE);
        const auto samples = added.first().at(1).value<std::vector<velomira::model::LiveServerSample>>();
        QCOMPARE(samples.size(), std::size_t(2));
        // Distances arrive in centimetres and are exposed in metres: 550 becomes 5.5.
        QCOMPARE(samples[1].distanceOnTrack(), 5.5);

        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 27}, {"riderWeight", 60.0}});
        // The second competitor gets a different colour from the first, so the two can be told
        // apart.
        QCOMPARE(m_manager->competitors().back().color(), QColor(Qt::yellow));

        QSignalSpy received(m_manager.get(), &LiveSessionManager::samplesReceived);
        // Session 99 belongs to no competitor, so its sample is dropped while the one for session
        // 25 in the same update still gets through.
        m_client->deliver({{"type", "update"},
                           {"timestamp", "2024-03-01T17:05:09.042Z"},
                           {"samples", QJsonArray{QJsonObject{{"sid", 25}, {"off", 500}, {"dtrCm", 1000},
                                                              {"spdCm", 800}, {"pwr", 250}},
                                                  QJsonObject{{"sid", 99}, {"off", 500}, {"dtrCm", 1000},
                                                              {"spdCm", 800}, {"pwr", 250}}}}});
        QCOMPARE(received.size(), 1);
        const auto live = received.first().first().value<std::vector<LiveCompetitorServerSample>>();
        QCOMPARE(live.size(), std::size_t(1));
        QCOMPARE(live.front().competitor().id(), 10025);
        QCOMPARE(live.front().powerWatts(), 250);

        // An update without samples still emits the signal, with an empty list.
        m_client->deliver({{"type", "update"}, {"timestamp", "2024-03-01T17:05:09.042Z"}, {"samples", QJsonArray{}}});
        QCOMPARE(received.size(), 2);
        QVERIFY(received.last().first().value<std::vector<LiveCompetitorServerSample>>().empty());
    }

    void timesBeyondTheClockAreIgnored()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(3, 70);
        m_client->deliver(allSessions({session(25, 7, "A", 3)}));
        QSignalSpy added(m_manager.get(), &LiveSessionManager::competitorAdded);
        QSignalSpy received(m_manager.get(), &LiveSessionManager::samplesReceived);

        // Offsets past what 64 bits of microseconds hold, and a start the
        // nanosecond system clock cannot hold.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignored 2 historical samples of session 25"));
        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 25}, {"riderWeight", 80.0},
                           {"historicalSamples", QJsonObject{{"startTimestamp", "2024-03-01T17:05:09.042Z"},
                                                             {"offsets", QJsonArray{0, 9.0e15, -9.0e15, 1000}},
                                                             {"dtrCm", QJsonArray{100, 200, 300, 550}}}}});
        QCOMPARE(added.size(), 1);
        const auto samples = added.first().at(1).value<std::vector<velomira::model::LiveServerSample>>();
        // Only the offsets 0 and 1000 survive. Distances stay paired by index when entries are
        // skipped, so the second remaining sample has the fourth distance, 550 cm, and not 200.
        QCOMPARE(samples.size(), std::size_t(2));
        QCOMPARE(samples[1].distanceOnTrack(), 5.5);

        // The expectation has to be set before the delivery that logs the warning. Qt Test also
        // fails the test if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignoring the history of session 25"));
        // Signed 64-bit nanoseconds counted from 1970 end in the year 2262, so a start in 9999
        // does not fit. The history is discarded but the competitor is still announced, with no
        // samples.
        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 25}, {"riderWeight", 80.0},
                           {"historicalSamples", QJsonObject{{"startTimestamp", "9999-12-31T23:59:59.999Z"},
                                                             {"offsets", QJsonArray{0}}, {"dtrCm", QJsonArray{100}}}}});
        QCOMPARE(added.size(), 2);
        QVERIFY(added.last().at(1).value<std::vector<velomira::model::LiveServerSample>>().empty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignoring an update with a time stamp beyond the clock"));
        // The year 1000 lies before 1677, the lower end of the same range. An update has a single
        // time stamp for all its samples, so it is dropped as a whole and no signal follows.
        m_client->deliver({{"type", "update"},
                           {"timestamp", "1000-01-01T00:00:00.000Z"},
                           {"samples", QJsonArray{QJsonObject{{"sid", 25}, {"off", 500}, {"dtrCm", 1000}}}}});
        QCOMPARE(received.size(), 0);
    }

    // No activity has been started here, so the competitor is not added. The manager still reports
    // its list once, and that list is empty.
    void competitorBeforeActivityAddsNothing()
    {
        m_client->deliver(allSessions({session(25, 7, "A", 3)}));
        QSignalSpy changed(m_manager.get(), &LiveSessionManager::competitorsChanged);
        QSignalSpy added(m_manager.get(), &LiveSessionManager::competitorAdded);
        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 25}, {"riderWeight", 80.0}});
        QCOMPARE(added.size(), 0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().first().value<std::vector<Competitor>>().empty());
    }

    void liveCompetitorIdsNeverMeetTheRaceIds_data()
    {
        QTest::addColumn<qint64>("sessionId");
        // The first three rows are ids for which adding 10000 would give 99997, 99998 and 99999,
        // the values the test requires live competitors to avoid.
        QTest::newRow("pacer") << qint64(89997);
        QTest::newRow("ghost") << qint64(89998);
        QTest::newRow("this rider") << qint64(89999);
        // Cut to 32 bits this id would be 25 and would collide with the ordinary session 25 used
        // in the test.
        QTest::newRow("beyond 32 bits") << qint64(4294967296LL + 25);
        // Adding 10000 here would pass the largest 32-bit int by 5000.
        QTest::newRow("near the 32-bit end") << qint64(2147483647LL - 5000);
    }

    void liveCompetitorIdsNeverMeetTheRaceIds()
    {
        QFETCH(qint64, sessionId);
        const LiveSession first(sessionId, 7, QStringLiteral("A"), 3);
        const LiveSession usual(25, 8, QStringLiteral("B"), 3);
        // The neighbouring session can need a spare id as well: in the "pacer" row it is 89998,
        // which would map to 99998. Two such sessions must not share one.
        const LiveSession other(sessionId + 1, 9, QStringLiteral("C"), 3);
        const int id = m_manager->createLiveCompetitor(first, 70).id();
        QVERIFY(id >= LiveSessionManager::FIRST_SPARE_COMPETITOR_ID);
        // Asking again for the same session must return the same id, so a spare id is remembered
        // rather than handed out anew.
        QCOMPARE(m_manager->createLiveCompetitor(first, 70).id(), id);
        QCOMPARE(m_manager->createLiveCompetitor(usual, 70).id(), 10025);
        const int otherId = m_manager->createLiveCompetitor(other, 70).id();
        QVERIFY(otherId != id);
        QVERIFY(otherId != 99997 && otherId != 99998 && otherId != 99999);
    }

    void removals()
    {
        m_manager->onUserProfileChanged(profile(42, true));
        m_manager->setActivityStarted(3, 70);
        m_client->deliver(allSessions({session(25, 7, "A", 3), session(26, 8, "B", 3)}));
        m_client->deliver({{"type", "competitorAdded"}, {"sessionId", 25}, {"riderWeight", 80.0}});

        QSignalSpy removed(m_manager.get(), &LiveSessionManager::competitorRemoved);
        QSignalSpy changed(m_manager.get(), &LiveSessionManager::competitorsChanged);
        // Session 26 is in the list but was never added as a competitor, so its removal emits
        // nothing.
        m_client->deliver({{"type", "competitorRemoved"}, {"sessionId", 26}});
        QCOMPARE(removed.size(), 0);
        m_client->deliver({{"type", "competitorRemoved"}, {"sessionId", 25}});
        QCOMPARE(removed.size(), 1);
        // This spy has watched both removals, so a count of 1 also shows that the first one did
        // not report a change.
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_manager->competitors().empty());

        QSignalSpy counts(m_manager.get(), &LiveSessionManager::nrOfSessionsForRideChanged);
        // This message names the session with "sid", whereas the competitor messages use
        // "sessionId". Removing one of two sessions on ride 3 leaves a count of 1.
        m_client->deliver({{"type", "sessionRemoved"}, {"sid", 25}});
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first(), (QVariantList{3, 1}));
        QCOMPARE(m_manager->liveSessions().size(), std::size_t(1));
    }

    void currentPositions()
    {
        m_client->deliver(allSessions({session(25, 7, "A", 3)}));
        // No known session is on ride 4, so no request is sent. Ride 3 has one, and its request
        // goes out.
        m_manager->requestCurrentPositionsOnRide(4);
        QCOMPARE(m_client->payloads("currentPositionsRequest").size(), 0);
        m_manager->requestCurrentPositionsOnRide(3);
        QCOMPARE(m_client->payloads("currentPositionsRequest").size(), 1);

        QSignalSpy received(m_manager.get(), &LiveSessionManager::currentPositionsReceived);
        // Session 26 is not in the session list, so its position is left out of the result. The
        // other one is converted from 12345 cm to 123.45 m.
        m_client->deliver({{"type", "currentPositionsReply"},
                           {"rideId", 3},
                           {"positions", QJsonArray{QJsonObject{{"sid", 25}, {"dtrCm", 12345}},
                                                    QJsonObject{{"sid", 26}, {"dtrCm", 1}}}}});
        QCOMPARE(received.size(), 1);
        const auto positions = m_manager->currentPositionsForRide(3);
        QCOMPARE(positions.size(), std::size_t(1));
        QCOMPARE(positions.front().distanceOnTrack(), 123.45);
        // Neither the session nor the reply carries a rider weight, so 9.0 is a value the manager
        // supplies itself.
        QCOMPARE(positions.front().competitor().weightInKg(), 9.0);
        QVERIFY(m_manager->currentPositionsForRide(4).empty());
    }

private:
    velomira::test::TestEnvironment m_environment;
    std::unique_ptr<RecordingLiveClient> m_client;
    // Declared after the client because it was constructed with a reference to it. Members are
    // destroyed in reverse order, so the manager goes first when the test object ends.
    std::unique_ptr<LiveSessionManager> m_manager;
};

QTEST_GUILESS_MAIN(TestLiveSessionManager)
#include "tst_livesessionmanager.moc"
