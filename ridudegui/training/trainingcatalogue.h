#pragma once

#include "ridudegui/training/trainingcommon.h"

#include <QElapsedTimer>
#include <QHash>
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

// The Training back-end's catalogue: the plans by category, and the one plan
// the plan view shows. At most one request of each kind is in flight; an
// answer counts only while its reply is still the current one.
class TrainingCatalogue : public QObject
{
    Q_OBJECT

public:
    TrainingCatalogue(network::VelomiraApiClient& api, trainingcommon::RowIndexer rows, QObject* parent = nullptr);

    QVariantList categories() const { return m_categories; }
    QVariantMap plan() const { return m_plan; }
    QVariantList planWeeks() const { return m_planWeeks; }
    bool planOpen() const { return m_planOpen; }
    bool planLoading() const { return m_planLoading; }
    bool planFailed() const { return m_planFailed; }
    bool requesting() const { return m_plansReply != nullptr; }
    // Whether the catalogue is missing or older than its freshness window.
    bool due() const;
    void setWindow(qint64 ms) { m_windowMs = ms; }
    void invalidate() { m_loaded = false; }
    void load();
    // The name of a category that holds plans; empty for any other.
    QString categoryName(int id) const;
    // Whether the last answer named the category, with or without plans.
    bool namedCategory(int id, QString* name) const;

    // False when the slug was refused and nothing changed.
    bool openPlan(const QString& slug);
    void closePlan();

    // A slug may go into a request path only when it is letters, digits, '_' and
    // '-'.
    static bool isValidSlug(const QString& slug);
    static QString hoursTextFor(double hours);

signals:
    // A catalogue answer was taken over.
    void loaded();
    void stateChanged();
    void planChanged();

private:
    void onPlansFinished();
    void onPlanFinished(network::JsonReply* reply);
    void abortPlanRequest();

    network::VelomiraApiClient& m_api;
    trainingcommon::RowIndexer m_rows;
    QPointer<network::JsonReply> m_plansReply;
    QPointer<network::JsonReply> m_planReply;
    bool m_loaded = false;
    QElapsedTimer m_clock;
    qint64 m_windowMs = 1800000;
    QVariantList m_categories;
    QHash<int, QString> m_answerNames;
    QVariantMap m_plan;
    QVariantList m_planWeeks;
    bool m_planOpen = false;
    bool m_planLoading = false;
    bool m_planFailed = false;
};

} // namespace velomira::ridudegui
