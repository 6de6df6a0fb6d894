#pragma once

#include "ridudegui/training/trainingcommon.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QDate;
class QJsonObject;

namespace velomira::network {
class JsonReply;
class VelomiraApiClient;
} // namespace velomira::network

namespace velomira::ridudegui {

// The Training back-end's part for the plan the rider follows: the plan with
// its sessions, the next session and the week-by-week schedule. At most one
// request is in flight; an answer counts only while its reply is the current
// one.
class TrainingMyPlan : public QObject
{
    Q_OBJECT

public:
    using CategoryName = std::function<QString(int id)>;

    TrainingMyPlan(network::VelomiraApiClient& api, trainingcommon::RowIndexer rows, CategoryName categoryName,
                   QObject* parent = nullptr);

    QVariantMap plan() const { return m_myPlan; }
    QVariantMap nextSession() const { return m_nextSession; }
    QVariantList schedule() const { return m_schedule; }
    // The service's sessions of the plan, as answered.
    const QJsonArray& sessions() const { return m_planSessions; }
    bool requesting() const { return m_reply != nullptr; }
    bool loaded() const { return m_loaded; }
    bool failed() const { return m_failed && !m_loaded; }
    // Whether the plan is missing, marked stale or older than its freshness
    // window.
    bool due() const;
    void setWindow(qint64 ms) { m_windowMs = ms; }
    void markStale();
    void load();
    // Drops the plan of a rider who is no longer signed in.
    void forget();
    void setCategoryName(const QString& name);

signals:
    void changed();
    void stateChanged();
    // A plan answer was taken over.
    void answered();

private:
    void onFinished(network::JsonReply* reply);
    QVariantMap sessionMap(const QJsonObject& session, const QHash<int, QVariantMap>& rows, const QDate& today) const;

    network::VelomiraApiClient& m_api;
    trainingcommon::RowIndexer m_rows;
    CategoryName m_categoryName;
    QPointer<network::JsonReply> m_reply;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_stale = false;
    // Marks counted so that a mark set while a request is in flight survives its
    // answer.
    int m_staleMarks = 0;
    int m_staleMarksSent = 0;
    QElapsedTimer m_clock;
    qint64 m_windowMs = 300000;
    QVariantMap m_myPlan;
    QVariantMap m_nextSession;
    QVariantList m_schedule;
    QJsonArray m_planSessions;
};

} // namespace velomira::ridudegui
