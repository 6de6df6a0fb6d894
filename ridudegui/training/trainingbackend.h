#pragma once

#include "model/workout.h"
#include "network/jsonreplies.h"
#include "ridudegui/controls/workoutrows.h"
#include "ridudegui/training/trainingactions.h"
#include "ridudegui/training/trainingcatalogue.h"
#include "ridudegui/training/trainingmyplan.h"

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

// The Training section's one back-end, as QML sees it: the rider's plan with
// its sessions (TrainingMyPlan), the plans catalogue with one plan for the
// plan view (TrainingCatalogue) and the plan actions (TrainingActions), each
// loaded only while a page that shows it is on screen; it keeps the workout
// rows and the workout that waits for a road itself. GUI thread only.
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
    // A rider is signed in, so there is a training state to ask the service for.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString actionError READ actionError NOTIFY stateChanged)
    Q_PROPERTY(int ftp READ ftp NOTIFY stateChanged)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY pendingChanged)
    Q_PROPERTY(QVariantList workouts READ workouts NOTIFY workoutsChanged)
    Q_PROPERTY(QString myWorkoutsFolder READ myWorkoutsFolder NOTIFY stateChanged)
    Q_PROPERTY(QString refusedFilesMessage READ refusedFilesMessage NOTIFY refusedFilesMessageChanged)

public:
    using ProfileSource = std::function<const config::FullUserProfile&()>;

    // The owner connects the account handler's completed logins to onLoginCompleted
    // and the client's activitySaved() is followed here.
    TrainingBackend(network::VelomiraApiClient& api, ProfileSource profile, QObject* parent = nullptr);
    ~TrainingBackend() override;

    QVariantMap myPlan() const { return m_mine.plan(); }
    QVariantMap nextSession() const { return m_mine.nextSession(); }
    QVariantList schedule() const { return m_mine.schedule(); }
    QVariantList categories() const { return m_catalogue.categories(); }
    QVariantMap plan() const { return m_catalogue.plan(); }
    QVariantList planWeeks() const { return m_catalogue.planWeeks(); }
    bool planOpen() const { return m_catalogue.planOpen(); }
    bool planLoading() const { return m_catalogue.planLoading(); }
    bool planFailed() const { return m_catalogue.planFailed(); }
    // My plan, the catalogue or, on the Training page, the training library is on its way.
    bool loading() const;
    bool loaded() const { return m_mine.loaded(); }
    bool failed() const { return m_mine.failed(); }
    bool signedIn() const;
    bool busy() const { return m_actions.busy(); }
    QString actionError() const { return m_actions.error(); }
    int ftp() const;
    QString pendingTitle() const { return m_pendingTitle; }
    QVariantList workouts() const { return m_workouts; }
    QString myWorkoutsFolder() const;
    // The files of the rider's workouts folder that could not be read, each with its reason;
    // empty when none was refused.
    QString refusedFilesMessage() const;

    // The library and the rider's own files come from here; their changes
    // rebuild the workout rows. Not owned.
    void setWorkoutManager(util::WorkoutManager* manager);

    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void setHomeActive(bool active);
    Q_INVOKABLE void refresh();
    // The rider asked to sign in from the page; the window opens the dialog.
    Q_INVOKABLE void requestSignIn() { emit signInRequested(); }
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
    void signInRequested();
    void pendingChanged();
    void rideWorkoutRequested();
    void planStarted();
    void workoutsChanged();
    void refusedFilesMessageChanged();

private:
    void ensureFresh();
    void noticeFtpChange();
    void markStale();
    void forgetRider();
    void reloadAfterAction();
    void onCatalogueLoaded();
    void onActionSucceeded(const QString& name);
    struct RowInputs;
    static QVariantList buildRows(const RowInputs& inputs);
    void onRowsBuilt();
    void markRowsDirty();
    QHash<int, QVariantMap> indexWorkouts(const QJsonArray& entries);
    void setPending(const model::Workout& workout, int userSessionId);

    network::VelomiraApiClient& m_api;
    ProfileSource m_profile;
    TrainingCatalogue m_catalogue;
    TrainingMyPlan m_mine;
    TrainingActions m_actions;
    bool m_active = false;
    bool m_homeActive = false;
    int m_riderId = 0;
    QMap<int, model::Workout> m_workoutIndex;
    model::Workout m_pendingWorkout = model::Workout::createEmptyWorkout();
    int m_pendingSessionId = 0;
    QString m_pendingTitle;

    QPointer<util::WorkoutManager> m_workoutManager;
    QJsonArray m_library;
    int m_libraryGeneration = 0;
    // Set by refresh(): the next check reloads the library whatever its age.
    bool m_libraryRefreshForced = false;
    static constexpr qint64 kLibraryWindowMs = 1800000;
    std::vector<model::Workout> m_localWorkouts;
    QVariantList m_workouts;
    // Rows are rebuilt only after one of their inputs changed; a change during
    // a build asks for one more.
    bool m_rowsDirty = true;
    bool m_rowsAgain = false;
    int m_rowsFtp = 0;
    // The FTP the page last read: a rider's own FTP set in Settings changes it
    // without a signal, so a page coming on screen checks it.
    int m_shownFtp = 0;
    std::shared_ptr<RowInputs> m_pendingLocal;
    QFutureWatcher<QVariantList> m_rowsWatcher;
};

} // namespace velomira::ridudegui
