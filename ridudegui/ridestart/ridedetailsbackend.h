/*
 * Holds the state behind a QML page on which a ride is prepared, and names the services that state
 * is drawn from. Setters and slots take in the ride, course, workout and competitor picks;
 * property getters read the stored fields, and the NOTIFY signals tell QML when to read them
 * again. Several properties share one signal, so the fields behind it must be up to date before it
 * is emitted. Coach and workout exclude each other, since both answers derive from m_workout. The
 * windows for choosing a workout and loading a competitor are plugged in as std::function runners.
 */
#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/ridestartmodel.h"
#include "model/workout.h"

#include "model/activitysummary.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

#include <QAbstractItemModel>
// Only pointers to these types are used below, so forward declarations suffice and a change in
// their headers does not rebuild every includer of this one.
class QSortFilterProxyModel;
class QTimer;
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::network {
class LiveSessionManager;
class VelomiraAccountHandler;
class VelomiraApiClient;
}
namespace velomira::video {
class PreDownloadLookup;
class Thumbnailer;
}
namespace velomira::util {
class RideEtaEstimator;
class WorkoutManager;
}
namespace velomira::ride {
class ActivityDatabase;
}
namespace velomira::maingui {
class LiveCompetitorsTableModel;
}

namespace velomira::ridudegui {

// What the ride-start page reads besides the ride itself; none owned.
struct RideDetailsServices
{
    // Only the group further down is declared optional. The first three default to null as well,
    // so whoever fills the struct has to set them.
    velomira::config::VelomiraSettings* settings = nullptr;
    velomira::network::VelomiraAccountHandler* accountHandler = nullptr;
    const velomira::video::PreDownloadLookup* preDownloads = nullptr;
    // Each may be null: its part of the page then stays empty.
    velomira::video::Thumbnailer* thumbnailer = nullptr;
    velomira::util::RideEtaEstimator* etaEstimator = nullptr;
    velomira::ride::ActivityDatabase* activityDatabase = nullptr;
    velomira::network::VelomiraApiClient* apiClient = nullptr;
    velomira::network::LiveSessionManager* liveSessionManager = nullptr;
};

class HeroImageQmlProvider;
class PreviousActivitiesTableModel;

// The ride-start page's back-end: the prepared ride and course, laps, the
// coach (a pacer at a steady power) or a workout, and the start button. A
// start request hands the main window the start model of what is prepared.
class RideDetailsBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rideName READ rideName NOTIFY rlvChanged)
    Q_PROPERTY(QString courseName READ courseName NOTIFY courseChanged)
    Q_PROPERTY(QString courseDistanceText READ courseDistanceText NOTIFY courseChanged)
    Q_PROPERTY(QString courseElevationText READ courseElevationText NOTIFY courseChanged)
    Q_PROPERTY(bool multipleLapsVisible READ multipleLapsVisible NOTIFY rlvChanged)
    Q_PROPERTY(bool multipleLapsEnabled READ multipleLapsVisible NOTIFY rlvChanged)
    Q_PROPERTY(bool multipleLapsChecked READ multipleLapsChecked WRITE setMultipleLapsChecked NOTIFY
                   multipleLapsCheckedChanged)
    Q_PROPERTY(QString multipleLapsTooltip READ multipleLapsTooltip NOTIFY rlvChanged)
    Q_PROPERTY(bool usePacer READ usePacer WRITE setUsePacer NOTIFY usePacerChanged)
    Q_PROPERTY(int pacerPower READ pacerPower WRITE setPacerPower NOTIFY pacerPowerChanged)
    Q_PROPERTY(double pacerUserWeightKg READ pacerUserWeightKg NOTIFY pacerUserWeightKgChanged)
    Q_PROPERTY(bool coachEnabled READ coachEnabled NOTIFY coachEnabledChanged)
    Q_PROPERTY(bool hasWorkout READ hasWorkout NOTIFY workoutChanged)
    Q_PROPERTY(QString workoutName READ workoutName NOTIFY workoutChanged)
    Q_PROPERTY(QString workoutAuthorLine READ workoutAuthorLine NOTIFY workoutChanged)
    Q_PROPERTY(QString workoutDescription READ workoutDescription NOTIFY workoutChanged)
    Q_PROPERTY(QVariantList workoutPowerSamples READ workoutPowerSamples NOTIFY workoutChanged)
    Q_PROPERTY(int workoutMaxPowerWatts READ workoutMaxPowerWatts NOTIFY workoutChanged)
    Q_PROPERTY(int workoutDurationSeconds READ workoutDurationSeconds NOTIFY workoutChanged)
    Q_PROPERTY(QVariantMap workoutInfo READ workoutInfo NOTIFY workoutInfoChanged)
    Q_PROPERTY(int ftp READ ftp NOTIFY rlvChanged)
    Q_PROPERTY(QString chooseWorkoutTooltip READ chooseWorkoutTooltip CONSTANT)
    Q_PROPERTY(QString startButtonText READ startButtonText NOTIFY startButtonStateChanged)
    Q_PROPERTY(bool startButtonEnabled READ startButtonEnabled NOTIFY startButtonStateChanged)
    Q_PROPERTY(QString startButtonTooltip READ startButtonTooltip NOTIFY startButtonStateChanged)
    Q_PROPERTY(QString heroImageSource READ heroImageSource NOTIFY heroImageSourceChanged)
    Q_PROPERTY(QString estimatedRideTimeText READ estimatedRideTimeText NOTIFY estimatedRideTimeChanged)
    Q_PROPERTY(QString pacerEstimatedRideTimeText READ pacerEstimatedRideTimeText NOTIFY
                   pacerEstimatedRideTimeChanged)
    Q_PROPERTY(QAbstractItemModel* recordedCompetitorsModel READ recordedCompetitorsModel CONSTANT)
    Q_PROPERTY(bool showOnlyMyActivities READ showOnlyMyActivities WRITE setShowOnlyMyActivities NOTIFY
                   showOnlyMyActivitiesChanged)
    Q_PROPERTY(bool showOnlyMyActivitiesEnabled READ showOnlyMyActivitiesEnabled NOTIFY
                   showOnlyMyActivitiesEnabledChanged)
    Q_PROPERTY(int recordedSortColumn READ recordedSortColumn NOTIFY recordedSortChanged)
    // The service's earlier rides of a web ride are on their way, or did not come;
    // reloadRecordedCompetitors() asks again.
    Q_PROPERTY(bool recordedCompetitorsLoading READ recordedCompetitorsLoading NOTIFY recordedStateChanged)
    Q_PROPERTY(bool recordedCompetitorsFailed READ recordedCompetitorsFailed NOTIFY recordedStateChanged)
    Q_PROPERTY(bool recordedSortAscending READ recordedSortAscending NOTIFY recordedSortChanged)
    Q_PROPERTY(int selectedCompetitorCount READ selectedCompetitorCount NOTIFY competitorSelectionChanged)
    Q_PROPERTY(int maxSelectedCompetitors READ maxSelectedCompetitors CONSTANT)
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY competitorSelectionChanged)
    Q_PROPERTY(QAbstractItemModel* liveCompetitorsModel READ liveCompetitorsModel CONSTANT)
    Q_PROPERTY(bool hasLiveCompetitors READ hasLiveCompetitors NOTIFY liveCompetitorsChanged)
    Q_PROPERTY(bool tcxButtonVisible READ tcxButtonVisible NOTIFY rlvChanged)

public:
    // Taking the struct by value copies the pointers, not the services: those have to live at
    // least as long as this object uses them.
    explicit RideDetailsBackend(RideDetailsServices services, QObject* parent = nullptr);

    QString rideName() const;
    QString courseName() const;
    QString courseDistanceText() const;
    QString courseElevationText() const;
    // Read by both the multipleLapsVisible and multipleLapsEnabled properties, so the two cannot
    // differ in QML.
    bool multipleLapsVisible() const;
    bool multipleLapsChecked() const { return m_multipleLapsChecked; }
    QString multipleLapsTooltip() const;
    bool usePacer() const { return m_usePacer; }
    int pacerPower() const { return m_pacerPower; }
    double pacerUserWeightKg() const { return m_pacerUserWeightKg; }
    // The exact opposite of hasWorkout(), as both ask m_workout, yet the two are announced by
    // different signals. When the workout goes from empty to filled or back, coachEnabledChanged
    // and workoutChanged are both needed, or QML keeps a stale answer for one of them.
    bool coachEnabled() const { return m_workout.isEmpty(); }
    bool hasWorkout() const { return !m_workout.isEmpty(); }
    QString workoutName() const;
    QString workoutAuthorLine() const;
    QString workoutDescription() const;
    QVariantList workoutPowerSamples() const { return m_workoutPowerSamples; }
    int workoutMaxPowerWatts() const { return m_workoutMaxPowerWatts; }
    int workoutDurationSeconds() const;
    QVariantMap workoutInfo() const;
    // Its property is notified by rlvChanged, so a binding reads the FTP again when the ride is
    // announced, not merely because the rider's settings changed.
    int ftp() const;
    QString chooseWorkoutTooltip() const;
    QString startButtonText() const { return m_startButtonText; }
    bool startButtonEnabled() const { return m_startButtonEnabled; }
    QString startButtonTooltip() const { return m_startButtonTooltip; }

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    velomira::model::Course course() const { return m_course; }
    velomira::model::RideStartModel rideStartModel() const;

    // QML gets this limit through maxSelectedCompetitors(), so the page and the C++ side work from
    // one number.
    static constexpr int kMaxSelectedCompetitors = 15;
    QString heroImageSource() const { return m_heroImageSource; }
    QString estimatedRideTimeText() const { return m_estimatedRideTimeText; }
    QString pacerEstimatedRideTimeText() const { return m_pacerEstimatedRideTimeText; }
    // The property is CONSTANT, like the one for the live model: QML is never told of a replaced
    // pointer. New rows therefore have to go into the same model object.
    QAbstractItemModel* recordedCompetitorsModel() const;
    bool showOnlyMyActivities() const { return m_showOnlyMyActivities; }
    bool showOnlyMyActivitiesEnabled() const { return m_showOnlyMyActivitiesEnabled; }
    int recordedSortColumn() const { return m_recordedSortColumn; }
    bool recordedCompetitorsLoading() const { return m_recordedLoading; }
    bool recordedCompetitorsFailed() const { return m_recordedFailed; }
    bool recordedSortAscending() const { return m_recordedSortAscending; }
    // The selection is a set, so an entry added twice still counts once.
    int selectedCompetitorCount() const { return int(m_selection.size()); }
    int maxSelectedCompetitors() const { return kMaxSelectedCompetitors; }
    // QML does not re-run a binding merely because an invokable such as
    // isCompetitorSelectedAtProxyRow() would now answer differently. Reading this number in the
    // same expression ties the binding to competitorSelectionChanged, and the row is asked again.
    int selectionRevision() const { return m_selectionRevision; }
    QAbstractItemModel* liveCompetitorsModel() const;
    bool hasLiveCompetitors() const { return m_hasLiveCompetitors; }
    // An invalid ride hides the button before isWebRide() is even asked; a valid web ride hides it
    // through the second test.
    bool tcxButtonVisible() const { return m_rlv.isValid() && !m_rlv.isWebRide(); }

    // The provider registered on the shell's engine; the picture is handed to it.
    void setHeroImageProvider(HeroImageQmlProvider* provider);
    std::vector<velomira::model::ActivitySummary> selectedCompetitors() const;
    // Replaces the load-competitor window (which needs the activity database).
    void setLoadCompetitorRunner(std::function<void()> runner) { m_loadCompetitorRunner = std::move(runner); }
    // The library the workout card's figures come from; may be null.
    void setWorkoutManager(velomira::util::WorkoutManager* manager);
    // Runs the workout chooser over the prepared ride and course at the
    // rider's FTP; true when it wrote the rider's pick into chosen.
    using WorkoutChooserRunner =
        std::function<bool(const velomira::model::RealLifeVideo& ride, const velomira::model::Course& course, int ftp,
                           velomira::model::Workout* chosen)>;
    // The chooser window is Training's: the window that shows both pages hands
    // it over. Without one no workout can be chosen here.
    void setWorkoutChooserRunner(WorkoutChooserRunner runner) { m_workoutChooserRunner = std::move(runner); }

    // The row is one of the sorted and filtered list. After a new sort or filter the same number
    // can mean another ride, so callers should not keep it across such a change.
    Q_INVOKABLE void toggleCompetitorSelection(int proxyRow);
    Q_INVOKABLE bool isCompetitorSelectedAtProxyRow(int proxyRow) const;
    Q_INVOKABLE void clearCompetitorSelection();
    Q_INVOKABLE void toggleRecordedSort(int column);
    Q_INVOKABLE void requestLoadCompetitorFromTcx();

public slots:
    void setRlv(const velomira::model::RealLifeVideo& rlv);
    void setCourse(const velomira::model::Course& course);
    void setMultipleLapsChecked(bool checked);
    void setUsePacer(bool usePacer);
    void setPacerPower(int watts);
    void chooseWorkout();
    void clearWorkout();
    // The session id may be left out; its default of 0 is also the value m_trainingSessionId
    // starts with.
    void setWorkout(const velomira::model::Workout& workout, int trainingSessionId = 0);
    int trainingSessionId() const { return m_trainingSessionId; }
    // The pre-download manager's report on a ride.
    void onPreDownloadFinished(const velomira::model::RealLifeVideo& rlv, bool downloadCompleted);
    void updateStartButton();
    void setShowOnlyMyActivities(bool on);
    void reloadRecordedCompetitors();
    void setScreenActive(bool active);

public:
    Q_INVOKABLE void requestStart();
    Q_INVOKABLE void requestBack();

signals:
    // One signal for what derives from the ride: its name, the lap option, the FTP and the TCX
    // button. QML may read them while the signal is being emitted, so m_rlv has to hold the new
    // ride beforehand.
    void rlvChanged();
    void courseChanged();
    void multipleLapsCheckedChanged();
    void usePacerChanged();
    void pacerPowerChanged();
    void pacerUserWeightKgChanged();
    void coachEnabledChanged();
    // Covers the workout's texts, duration, power samples and peak together. The samples and the
    // peak are stored apart from m_workout, so they have to be brought in line with it before this
    // is emitted. workoutInfo has a signal of its own.
    void workoutChanged();
    void workoutInfoChanged();
    // Text, enabled flag and tooltip share this signal. Set all three fields first and then emit,
    // or the page can show a new text beside an old enabled state.
    void startButtonStateChanged();
    // Carries no arguments: a listener reads rideStartModel() itself, so the prepared ride must
    // still be in place when this is handled.
    void startRequested();
    void backRequested();
    void estimatedRideTimeChanged();
    void heroImageSourceChanged();
    void pacerEstimatedRideTimeChanged();
    void showOnlyMyActivitiesChanged();
    void showOnlyMyActivitiesEnabledChanged();
    void competitorSelectionChanged();
    void recordedSortChanged();
    void recordedStateChanged();
    void liveCompetitorsChanged();
    void liveCompetitorsTabRequested();

private slots:
    // The ride comes along with the picture because the answer arrives by signal, when the page
    // may already show another ride. Comparing it with m_rlv tells the two apart.
    void onThumbnailerPreviewReady(velomira::model::RealLifeVideo rlv, double distance, QPixmap pixmap);
    void onThumbnailerTitleImageReady(velomira::model::RealLifeVideo rlv, QPixmap pixmap);
    void requestLiveCompetitors();
    void fillLiveCompetitors();

private:
    // Both flags are passed at once because they share recordedStateChanged: (true, false) while
    // rides are on their way, (false, true) when they did not come, (false, false) when neither
    // holds.
    void setRecordedState(bool loading, bool failed);
    bool hasCourse() const;
    void rebuildPowerSeries();
    void refreshHeroImageSource();
    void requestEstimatedRideTime();
    void requestPacerEstimatedRideTime();
    void populateRecordedCompetitors();
    void updateShowOnlyMyActivitiesEnabled();
    void changeSelectionRevision();
    // The field comes by reference and its signal as a member pointer, so one helper can serve
    // several texts, for example m_estimatedRideTimeText with estimatedRideTimeChanged. Pass the
    // signal that belongs to the field, or QML re-reads the wrong property.
    void setText(QString& text, const QString& value, void (RideDetailsBackend::*changed)());
    void prepareLiveCompetitors();
    QString currentRiderName() const;

    RideDetailsServices m_services;
    velomira::model::RealLifeVideo m_rlv;
    velomira::model::Course m_course;
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    bool m_multipleLapsChecked = false;
    bool m_usePacer = false;
    int m_pacerPower = 0;
    double m_pacerUserWeightKg = 0.0;
    // Begins as an explicitly empty workout, so coachEnabled() is true and hasWorkout() false
    // until one is set.
    velomira::model::Workout m_workout = velomira::model::Workout::createEmptyWorkout();
    int m_trainingSessionId = 0;
    QVariantList m_workoutPowerSamples;
    // Starts at 1 rather than 0, so a power value divided by it before a workout is set still
    // gives a finite number.
    int m_workoutMaxPowerWatts = 1;
    QString m_startButtonText;
    // Off until code turns it on, so a page that reads it early offers no start.
    bool m_startButtonEnabled = false;
    QString m_startButtonTooltip;

    QString m_estimatedRideTimeText;
    // A QML Image loads again only when its source changes. A new picture at the provider
    // therefore shows only once this string differs from the last one.
    QString m_heroImageSource;
    QString m_pacerEstimatedRideTimeText;
    // A plain pointer, like the proxy, live model, timer and printer. The class declares no
    // destructor that deletes them, so each needs another owner, such as a QObject parent.
    PreviousActivitiesTableModel* m_recordedModel = nullptr;
    QSortFilterProxyModel* m_recordedProxy = nullptr;
    bool m_showOnlyMyActivities = false;
    bool m_showOnlyMyActivitiesEnabled = false;
    int m_recordedGeneration = 0;
    bool m_recordedLoading = false;
    bool m_recordedFailed = false;
    int m_recordedSortColumn = 0;
    bool m_recordedSortAscending = true;
    QSet<int> m_selection;
    int m_selectionRevision = 0;
    velomira::maingui::LiveCompetitorsTableModel* m_liveModel = nullptr;
    QTimer* m_liveTimer = nullptr;
    bool m_hasLiveCompetitors = false;
    // Starts true, so a page whose shell never calls setScreenActive() counts as active.
    bool m_screenActive = true;
    // The provider belongs to the shell's engine and may be destroyed first. QPointer then turns
    // null instead of dangling, so test it before use; the same goes for m_workoutManager.
    QPointer<HeroImageQmlProvider> m_heroImageProvider;
    // Empty until a runner is handed in. Calling an empty std::function throws
    // std::bad_function_call, so this and m_workoutChooserRunner have to be tested before the
    // call.
    std::function<void()> m_loadCompetitorRunner;
    QPointer<velomira::util::WorkoutManager> m_workoutManager;
    WorkoutChooserRunner m_workoutChooserRunner;
};

} // namespace velomira::ridudegui
