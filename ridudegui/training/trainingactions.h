#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace velomira::network {
class JsonReply;
class VelomiraApiClient;
} // namespace velomira::network

namespace velomira::ridudegui {

// The Training back-end's plan actions: start a plan, change its settings,
// skip, unskip or mark a session done outdoors, and stop the plan. At most one
// action is in flight; a refused or failed one leaves a message for the rider.
class TrainingActions : public QObject
{
    Q_OBJECT

public:
    explicit TrainingActions(network::VelomiraApiClient& api, QObject* parent = nullptr);

    bool busy() const { return m_reply != nullptr; }
    QString error() const { return m_error; }
    void clearError();
    // Forgets the message without telling anyone; the caller reports the change.
    void dropError() { m_error.clear(); }

    // `plan` is the plan view's plan, `myPlan` the plan the rider follows.
    void start(const QVariantMap& plan, const QString& startDate, const QVariantList& days, const QString& policy);
    void saveSettings(const QVariantMap& myPlan, const QString& policy, const QVariantList& days);
    void skip(int userSessionId);
    void unskip(int userSessionId);
    void completeOutdoors(int userSessionId, const QString& workoutName);
    void stop();

    // The rider-facing message of a refused or failed action.
    static QString message(int statusCode);

signals:
    void stateChanged();
    void succeeded(const QString& name);
    // The service refused an action because the plan changed under it.
    void outdated();

private:
    void send(network::JsonReply* reply, const QString& name);
    void onFinished(network::JsonReply* reply, const QString& name);
    void sendSessionAction(int userSessionId, const QString& name);
    void askOutdoors(int userSessionId, const QString& workoutName);

    network::VelomiraApiClient& m_api;
    QPointer<network::JsonReply> m_reply;
    QString m_error;
    bool m_outdoorsAsked = false;
};

} // namespace velomira::ridudegui
