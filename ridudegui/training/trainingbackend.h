#pragma once

#include "model/workout.h"
#include "network/jsonreplies.h"
#include "ridudegui/training/workoutrows.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace velomira::config {
class FullUserProfile;
}
namespace velomira::network {
class VelomiraApiClient;
}
namespace velomira::util {
class WorkoutManager;
}

namespace velomira::ridudegui {

// The Training section's one back-end: the rider's plan with its sessions,
// the plans catalogue, one plan for the plan view and the plan actions, each
// loaded only while a page that shows it is on screen. GUI thread only; at
// most one request of each kind is in flight, and an answer counts only while
// its reply is still the current one of its kind.
class TrainingBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap myPlan READ myPlan NOTIFY myPlanChanged)
    Q_PROPERTY(QVariantMap nextSession READ nextSession NOTIFY myPlanChanged)
    Q_PROPERTY(QVariantList schedule READ schedule NOTIFY myPlanChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY catalogueChanged)
    Q_PROPERTY(QVariantMap plan READ plan NOTIFY planChanged)
    Q_PROPERTY(QVariantList planWeeks READ planWeeks NOTIFY planChanged)
    Q_PROPERTY(bool planOpen READ planOpen NOTIFY planChanged)
    Q_PROPERTY(bool planLoading READ planLoading NOTIFY planChanged)
    Q_PROPERTY(bool planFailed READ planFailed NOTIFY planChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString actionError READ actionError NOTIFY stateChanged)
    Q_PROPERTY(int ftp READ ftp NOTIFY stateChanged)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY pendingChanged)
    Q_PROPERTY(QVariantList workouts READ workouts NOTIFY workoutsChanged)
    Q_PROPERTY(QString myWorkoutsFolder READ myWorkoutsFolder NOTIFY stateChanged)

public:
    using ProfileSource = std::function<const config::FullUserProfile&()>;

    // The owner connects the account handler's completed logins to onLoginCompleted
    // and the client's activitySaved() is followed here.
    TrainingBackend(network::VelomiraApiClient& api, ProfileSource profile, QObject* parent = nullptr);
    ~TrainingBackend() override;

    QVariantMap myPlan() const { return m_myPlan; }
    QVariantMap nextSession() const { return m_nextSession; }
    QVariantList schedule() const { return m_schedule; }
    QVariantList categories() const { return m_categories; }
    QVariantMap plan() const { return m_plan; }
    QVariantList planWeeks() const { return m_planWeeks; }
    bool planOpen() const { return m_planOpen; }
    bool planLoading() const { return m_planLoading; }
    bool planFailed() const { return m_planFailed; }
    bool loading() const { return m_mineReply || m_plansReply; }
    bool loaded() const { return m_loaded; }
    bool failed() const { return m_mineFailed && !m_loaded; }
    bool busy() const { return m_actionReply != nullptr; }
    QString actionError() const { return m_actionError; }
    int ftp() const;
    QString pendingTitle() const { return m_pendingTitle; }
    QVariantList workouts() const { return m_workouts; }
    QString myWorkoutsFolder() const;

    // The library and the rider's own files come from here; their changes
    // rebuild the workout rows. Not owned.
    void setWorkoutManager(util::WorkoutManager* manager);

    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void setHomeActive(bool active);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openPlan(const QString& slug);
    Q_INVOKABLE void closePlan();
    Q_INVOKABLE void startPlan(const QString& startDate, const QVariantList& days, const QString& policy);
    Q_INVOKABLE void skipSession(int userSessionId);
    Q_INVOKABLE void completeOutdoors(int userSessionId, const QString& workoutName);
    Q_INVOKABLE void unskipSession(int userSessionId);
    Q_INVOKABLE void saveSettings(const QString& policy, const QVariantList& days);
    Q_INVOKABLE void stopPlan();
    Q_INVOKABLE void clearActionError();
    Q_INVOKABLE bool rideSession(int userSessionId);
    Q_INVOKABLE bool rideWorkout(const QString& key);
    Q_INVOKABLE void cancelPendingRide();
    Q_INVOKABLE void openUrl(const QString& url);
    Q_INVOKABLE QStringList dayNames() const;
    Q_INVOKABLE QString dateLabel(int offsetDays) const;
    Q_INVOKABLE QString isoDate(int offsetDays) const;

    // A slug may go into a request path only when it is letters, digits, '_' and '-'.
    static bool isValidSlug(const QString& slug);
    static QString hoursTextFor(double hours);
    static QString durationText(int seconds);
    // A service entry's workout, and its row with the service's own figures
    // (empty when the entry holds no workout).
    static model::Workout serverWorkout(const QJsonObject& entry);
    QVariantMap workoutRow(const QJsonObject& entry) const;
    QVariantMap workoutRowFor(const model::Workout& workout, const QString& key, const QString& source,
                              const QString& typeName, const QString& tssText) const;
    // Two points per interval: small whatever the workout's length.
    QVariantMap graphFor(const model::Workout& workout) const;
    static QVariantMap graphFor(const model::Workout& workout, int ftp);
    // Takes over the workout manager's training library and rebuilds the rows.
    void applyLibrary();
    // The rider-facing message of a refused or failed action.
    static QString actionMessage(int statusCode);
    // Hands the workout waiting for a road to the ride; false when none waits.
    bool takePendingRide(model::Workout* workout, int* userSessionId);
    // Whether a link may be opened: https on the web site's domain or a subdomain of it.
    static bool isSiteLink(const QUrl& url);
    // The freshness windows, changeable so that tests need not wait.
    void setWindows(qint64 myPlanMs, qint64 catalogueMs);

public slots:
    void onLoginCompleted(const velomira::config::FullUserProfile& profile);
    // Rebuilds the rows in the background, at most one build at a time and
    // none while nothing they are made of changed.
    void rebuildWorkouts();

signals:
    void myPlanChanged();
    void catalogueChanged();
    void planChanged();
    void stateChanged();
    void pendingChanged();
    void rideWorkoutRequested();
    void planStarted();
    void workoutsChanged();

private:
    void ensureFresh();
    void markStale();
    void forgetRider();
    void loadMine();
    void onMineFinished(network::JsonReply* reply);
    void loadPlans();
    void onPlansFinished();
    void onPlanFinished(network::JsonReply* reply);
    void abortPlanRequest();
    void sendAction(network::JsonReply* reply, const QString& name);
    void onActionFinished(network::JsonReply* reply, const QString& name);
    void reloadAfterAction();
    void sendSessionAction(int userSessionId, const QString& name);
    void askOutdoors(int userSessionId, const QString& workoutName);
    QVariantMap sessionMap(const QJsonObject& session, const QHash<int, QVariantMap>& rows,
                           const QDate& today) const;
    struct RowInputs;
    static QVariantList buildRows(const RowInputs& inputs);
    void onRowsBuilt();
    void markRowsDirty();
    void indexWorkouts(const QJsonArray& entries, QHash<int, QVariantMap>* rows);
    void setPending(const model::Workout& workout, int userSessionId);

    network::VelomiraApiClient& m_api;
    ProfileSource m_profile;
    QPointer<network::JsonReply> m_mineReply;
    QPointer<network::JsonReply> m_plansReply;
    QPointer<network::JsonReply> m_planReply;
    QPointer<network::JsonReply> m_actionReply;
    bool m_active = false;
    bool m_homeActive = false;
    bool m_loaded = false;
    bool m_mineFailed = false;
    bool m_stale = false;
    // Marks counted so that a mark set while a request is in flight survives its answer.
    int m_staleMarks = 0;
    int m_staleMarksSent = 0;
    bool m_catalogueLoaded = false;
    bool m_outdoorsAsked = false;
    QElapsedTimer m_mineClock;
    QElapsedTimer m_catalogueClock;
    qint64 m_myPlanWindowMs = 300000;
    qint64 m_catalogueWindowMs = 1800000;
    int m_riderId = 0;
    QVariantMap m_myPlan;
    QVariantMap m_nextSession;
    QVariantList m_schedule;
    QJsonArray m_planSessions;
    QVariantList m_categories;
    QVariantMap m_plan;
    QVariantList m_planWeeks;
    bool m_planOpen = false;
    bool m_planLoading = false;
    bool m_planFailed = false;
    QString m_actionError;
    QMap<int, model::Workout> m_workoutIndex;
    model::Workout m_pendingWorkout = model::Workout::createEmptyWorkout();
    int m_pendingSessionId = 0;
    QString m_pendingTitle;

    QPointer<util::WorkoutManager> m_workoutManager;
    QJsonArray m_library;
    int m_libraryGeneration = 0;
    std::vector<model::Workout> m_localWorkouts;
    QVariantList m_workouts;
    // Rows are rebuilt only after one of their inputs changed; a change during
    // a build asks for one more.
    bool m_rowsDirty = true;
    bool m_rowsAgain = false;
    int m_rowsFtp = 0;
    std::shared_ptr<RowInputs> m_pendingLocal;
    QFutureWatcher<QVariantList> m_rowsWatcher;
};

} // namespace velomira::ridudegui
