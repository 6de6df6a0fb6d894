#pragma once

#include "config/saveduserprofile.h"
#include "model/activitysample.h"
#include "model/competitor.h"
#include "model/livesession.h"
#include "network/vmraliveclient.h"

#include <QJsonObject>
#include <QObject>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace velomira::network {

// Speaks the live-riding protocol inside the live client's envelope: who this
// rider is, the rider's web ride and samples, the server's table of live
// sessions and, during a ride, the other riders on it as live competitors.
// Lives on the GUI thread; the client is not owned and must outlive it.
class LiveSessionManager : public QObject
{
    Q_OBJECT

public:
    using TimestampType = std::chrono::system_clock::time_point;

    // Competitor ids of live riders start here when a session's usual id
    // (session id + 10000) would reach the race's own ids (this rider, the
    // fastest-lap ghost, the pacer) or leave the 32-bit range.
    static constexpr int FIRST_SPARE_COMPETITOR_ID = 100000;

    LiveSessionManager(VmraLiveClient& client, QObject* parent = nullptr);

    std::vector<velomira::model::LiveSession> liveSessions() const;
    std::vector<velomira::model::Competitor> competitors() const;
    std::vector<velomira::model::LiveCompetitorServerSample> currentPositionsForRide(int rideId) const;

    // Thinned as the protocol keeps it: the newest sample last, the others
    // about ten seconds apart. Empty without a running activity.
    std::vector<velomira::model::ActivitySample> history() const;
    std::optional<qint64> ownSessionId() const { return m_ownSessionId; }
    std::chrono::milliseconds serverTimeOffset() const { return m_serverTimeOffset; }

    // The live competitor of a session: a stable id per session, never one of
    // the race's own ids.
    velomira::model::Competitor createLiveCompetitor(const velomira::model::LiveSession& session, double riderWeight);

public slots:
    void onUserProfileChanged(velomira::config::FullUserProfile userProfile);
    void setActivityStarted(int rideId, double riderWeight);
    void setUpdatedSample(velomira::model::ActivitySample sample);
    void setCurrentActivityEnded();
    void requestCurrentPositionsOnRide(int rideId);

signals:
    void liveSessionsChanged(std::vector<velomira::model::LiveSession> liveSessions);
    void samplesReceived(std::vector<velomira::model::LiveCompetitorServerSample> samples);
    void competitorsChanged(std::vector<velomira::model::Competitor> competitors);
    void competitorAdded(velomira::model::Competitor competitor, std::vector<velomira::model::LiveServerSample> historicalSamples);
    void competitorRemoved(velomira::model::Competitor competitor);
    void nrOfSessionsForRideChanged(int rideId, int nrOfSessions);
    void currentPositionsReceived(int rideId, std::vector<velomira::model::LiveCompetitorServerSample> samples);

private slots:
    void onConnected();
    void onDisconnected();
    void onServerTimeOffsetReceived(std::chrono::milliseconds serverTimeOffset);
    void onLiveMessageReceived(QJsonObject payload);
    void sendUserInformation();
    void sendActivityStarted();
    void sendLastSample();
    void sendActivityEnded();

private:
    struct CurrentActivity
    {
        int rideId = 0;
        double riderWeight = 0.0;
        std::vector<velomira::model::ActivitySample> history;
        std::map<qint64, velomira::model::Competitor> competitors;
        std::vector<velomira::model::LiveCompetitorServerSample> lastSamples;
    };

    void send(const QJsonObject& payload);
    QString serverTimestampString(TimestampType time) const;
    QJsonObject sampleToJson(const velomira::model::ActivitySample& sample) const;
    QJsonObject historicalSamplesToJson() const;
    std::vector<velomira::model::LiveServerSample> convertHistoricalSamplesFromJson(qint64 sessionId,
                                                                                   const QJsonObject& object) const;
    int nrOfSessionsOnRide(int rideId) const;

    void handleUpdate(const QJsonObject& payload);
    void handleAllSessions(const QJsonObject& payload);
    void handleSessionRemoved(const QJsonObject& payload);
    void handleSessionAdded(const QJsonObject& payload);
    void handleSessionUpdated(const QJsonObject& payload);
    void handleCompetitorAdded(const QJsonObject& payload);
    void handleNewCompetitor(qint64 sessionId, double riderWeight,
                             const std::vector<velomira::model::LiveServerSample>& historicalSamples);
    void handleCompetitorRemoved(const QJsonObject& payload);
    void handleCurrentPositionsReply(const QJsonObject& payload);

    VmraLiveClient& m_client;
    QString m_userName;
    int m_userId = 0;
    bool m_activitySharingEnabled = false;
    std::optional<CurrentActivity> m_activity;
    int m_currentPositionsRideId = 0;
    std::vector<velomira::model::LiveCompetitorServerSample> m_currentPositions;
    std::optional<qint64> m_ownSessionId;
    std::map<qint64, velomira::model::LiveSession> m_sessions;
    bool m_initialOffsetReceived = false;
    std::chrono::milliseconds m_serverTimeOffset{0};
    std::map<qint64, int> m_competitorIds;
    int m_nextSpareCompetitorId = FIRST_SPARE_COMPETITOR_ID;
};

} // namespace velomira::network
