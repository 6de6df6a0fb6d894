#pragma once

// What a ride session needs of the application around it: the settings, the
// signed-in rider, the auto-save manager, the points-of-interest client, the
// end-of-ride dialog and the activity saver. The dialog and the saver belong
// to other parts of the program, so they are reached through function objects
// and a small saver interface.

#include "config/saveduserprofile.h"
#include "config/sensorconfiguration.h"
#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/ridestartmodel.h"
#include "model/simulation.h"
#include "model/videoinformation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <vector>

class VelomiraSettings;
class ActivityMetrics;
class ActivitySummary;
namespace velomira::model {
class ActivitySample;
}

namespace velomira::ride {

class ActivityAutoSaveManager;
class PoiApiClient;
class Actuators;
class RideScreen;
class WorkoutPlayer;

// The answers of the end-of-ride dialog, with the dialog's own values.
enum class EndRunResult : int {
    CANCEL = 0,
    SAVE = 1,
    DISCARD = 2,
    CONTINUE = 3,
    SKIP_TO_COOLING_DOWN = 4,
};

// Everything the end-of-ride dialog and its back-end are given.
struct EndRunDialogArguments
{
    RideStartModel startModel;
    ActivityFile activityFile;
    VideoInformation videoInformation;
    QTime rideTime;
    velomira::model::ActivityPhase phase = velomira::model::ActivityPhase::WARM_UP;
    velomira::config::NamedSensorConfigurationGroup group;
    QWidget* parent = nullptr;
    std::function<void()> onSaveCommitted;
    int workoutSecondsDone = 0;
};

// Saves a finished ride in the background: the activity database, the FIT and
// TCX files and the uploads.
class RideSaverInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void saveRide(const ActivityFile& activity, const RideStartModel& startModel,
                          const velomira::model::ActivityMetaData& metaData) = 0;

signals:
    // The ride is stored locally (database row and activity file): the
    // crash-recovery copy is no longer needed.
    void localFileCommitted();
    // Everything, uploads included, is done, whether it succeeded or not.
    void finished();
};

// The savers still at work, so that quitting can wait for them.
class PendingRideSaves : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void track(RideSaverInterface* saver);
    int pendingCount() const;
    bool isEmpty() const { return pendingCount() == 0; }

signals:
    void drained();

private:
    void forget(QObject* saver);

    QList<QPointer<RideSaverInterface>> m_savers;
};

// A competitor's recorded trace asked of the web service.
class CompetitorTraceReply : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // 0 when the server did not answer at all.
    virtual int statusCode() const = 0;
    virtual std::vector<velomira::model::ActivitySample> samples() const = 0;
    // How long the request took, for the log.
    virtual QString timingSummary() const = 0;

signals:
    void finished();
};

// What the ride screen host is built from.
struct RideScreenArguments
{
    Actuators* actuators = nullptr;
    ActivityMetrics* metrics = nullptr;
    RideStartModel startModel;
    FullUserProfile profile;
    WorkoutPlayer* workoutPlayer = nullptr;
    bool externalHost = true;
};

// A button of a message box with custom buttons: its text and its value.
struct MessageButton
{
    QString text;
    int value = 0;
};

struct RideServices
{
    VelomiraSettings* settings = nullptr;
    ActivityAutoSaveManager* autoSaveManager = nullptr;
    // Null: the points of interest are not loaded.
    PoiApiClient* poiApiClient = nullptr;
    std::function<FullUserProfile()> userProfile;
    // Runs the end-of-ride dialog modally; saving is the dialog's work.
    std::function<EndRunResult(const EndRunDialogArguments&)> runEndRunDialog;
    // The activity's metadata as the dialog would save it (with the training
    // plan session id and the workout seconds).
    std::function<velomira::model::ActivityMetaData(const EndRunDialogArguments&)> createActivityMetaData;
    // A new saver; the ride takes it over.
    std::function<RideSaverInterface*()> createActivitySaver;
    // Null: background savers are not tracked.
    PendingRideSaves* pendingSaves = nullptr;
    // Empty: the system clock with the simulation's own timer. Otherwise the
    // simulation runs on this clock and is stepped by its owner.
    velomira::model::Simulation::Clock simulationClock;

    // What the ride context needs besides.
    std::function<RideScreen*(const RideScreenArguments&)> createRideScreen;
    // A modal information box with an Ok button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showInformation;
    // A modal question with custom buttons; returns the chosen button's value.
    std::function<int(QWidget* parent, const QString& title, const QString& text, const QList<MessageButton>& buttons,
                      int defaultValue, int escapeValue, const QString& informativeText)>
        showQuestion;
    // An HTML link that opens a settings pane.
    std::function<QString(const QString& paneKey, const QString& text)> settingsPaneLink;
    // Null when there is no web service: web competitors are not raced.
    std::function<CompetitorTraceReply*(const ActivitySummary&)> retrieveActivity;
};

} // namespace velomira::ride
