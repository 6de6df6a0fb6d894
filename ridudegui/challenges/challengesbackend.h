#pragma once

#include "ridudegui/controls/serviceanswers.h"

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace velomira::network {
class JsonReply;
}

namespace velomira::ridudegui {

// The Challenges section's state: the rider's current, upcoming and past
// challenges, and one challenge open in place with its rides and leaderboards.
class ChallengesBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList live READ live NOTIFY listChanged)
    Q_PROPERTY(QVariantList upcoming READ upcoming NOTIFY listChanged)
    Q_PROPERTY(QVariantList past READ past NOTIFY listChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // A rider is signed in, so there is something to ask the service for.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap challenge READ challenge NOTIFY detailChanged)
    Q_PROPERTY(QVariantList rides READ rides NOTIFY detailChanged)
    Q_PROPERTY(QVariantMap fastest READ fastest NOTIFY detailChanged)
    Q_PROPERTY(QVariantMap distance READ distance NOTIFY detailChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailChanged)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY detailChanged)
    Q_PROPERTY(bool detailFailed READ detailFailed NOTIFY detailChanged)

public:
    ChallengesBackend(SectionServices services, QObject* parent = nullptr);
    ~ChallengesBackend() override;

    QVariantList live() const { return m_live; }
    QVariantList upcoming() const { return m_upcoming; }
    QVariantList past() const { return m_past; }
    bool loading() const { return !m_listReply.isNull(); }
    bool loaded() const { return m_loaded; }
    bool signedIn() const { return profileValid(); }
    bool failed() const { return m_listFailed && !m_loaded; }
    QVariantMap challenge() const { return m_challenge; }
    QVariantList rides() const { return m_rides; }
    QVariantMap fastest() const { return m_fastest; }
    QVariantMap distance() const { return m_distance; }
    bool detailOpen() const { return m_detailOpen; }
    bool detailLoading() const { return m_detailLoading; }
    bool detailFailed() const { return m_detailFailed; }

    QVariantMap challengeRow(const QJsonObject& obj, const QString& status) const;
    QVariantMap leaderboard(const QJsonObject& board) const;
    QVariantMap leaderboardRow(const QJsonObject& entry) const;
    void setClock(std::function<qint64()> elapsedMs) { m_elapsedMs = std::move(elapsedMs); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    Q_INVOKABLE void refresh();
    // The rider asked to sign in from the page; the window opens the dialog.
    Q_INVOKABLE void requestSignIn() { emit signInRequested(); }
    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void openChallenge(int challengeId);
    // Asks again for the challenge that could not be loaded.
    Q_INVOKABLE void retryChallenge();
    Q_INVOKABLE void closeChallenge();
    Q_INVOKABLE bool openRide(int rideId);
    Q_INVOKABLE void openUrl(const QString& url);

public slots:
    void onUserLoginCompleted();
    void onActivitySaved();
    // Distances and climbs in miles and feet, or in kilometres and metres:
    // the open challenge is written again at once.
    void setImperial(bool imperial);

signals:
    void listChanged();
    void stateChanged();
    void signInRequested();
    void detailChanged();
    void openRideRequested(velomira::model::RealLifeVideo rlv);

private:
    void ensureFresh();
    void forgetRider();
    void fetchDetail(int challengeId, bool reset);
    void abortDetail();
    void onListFinished();
    void onDetailFinished();
    void showDetail(const QJsonObject& challenge);
    bool profileValid() const;
    RealLifeVideo rideForId(int rideId) const;

    SectionServices m_services;
    std::function<qint64()> m_elapsedMs;
    std::function<QDate()> m_today;
    QVariantList m_live, m_upcoming, m_past, m_rides;
    QVariantMap m_challenge, m_fastest, m_distance;
    // The open challenge as answered, written again when the units change.
    QJsonObject m_detailAnswer;
    bool m_loaded = false, m_listFailed = false, m_active = false, m_listStale = false, m_detailStale = false;
    bool m_detailOpen = false, m_detailLoading = false, m_detailFailed = false;
    qint64 m_loadedAt = -1;
    int m_riderId = 0;
    int m_detailId = 0;
    QPointer<velomira::network::JsonReply> m_listReply;
    QPointer<velomira::network::JsonReply> m_detailReply;
};

} // namespace velomira::ridudegui
