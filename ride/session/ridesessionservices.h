#pragma once

// What a ride session needs of the application around it: the settings, the
// signed-in rider, the auto-save manager, the points-of-interest client, the
// dialogs, the activity saver and the competitors' traces. The dialogs, the
// saver and the traces belong to other parts of the program, so they are
// reached through the small interfaces below.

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

#include <functional>
#include <vector>

namespace velomira::config {
class ActivityMetrics;
class VelomiraSettings;
}

namespace velomira::model {
class ActivitySummary;
}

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
    velomira::model::RideStartModel startModel;
    velomira::model::ActivityFile activityFile;
    velomira::model::VideoInformation videoInformation;
    QTime rideTime;
    velomira::model::ActivityPhase phase = velomira::model::ActivityPhase::WARM_UP;
    velomira::config::NamedSensorConfigurationGroup group;
    // Called by the dialog once the save it made is stored.
    std::function<void()> onSaveCommitted;
    // Called by the dialog as the rider saves, before the save begins: the
    // ride ends with the activity file above.
    std::function<void()> onSaveStarted;
    int workoutSecondsDone = 0;
    // The rider's, for the ride's summary.
    int ftp = 0;
    double riderWeightKg = 0.0;
};

// A button of a message box with custom buttons: its text and its value.
struct MessageButton
{
    QString text;
    int value = 0;
};

// A question with custom buttons.
struct QuestionArguments
{
    QString title;
    QString text;
    QList<MessageButton> buttons;
    int defaultValue = 0;
    int escapeValue = 0;
    QString informativeText;
};

// One dialog the ride has asked for. The ride owns it; the host shows the
// dialog without blocking and answers once, later. A request deleted before
// its answer means the ride no longer waits for it.
class DialogRequest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Only the first answer counts.
    void answer(int value);
    bool isAnswered() const { return m_answered; }

signals:
    void answered(int value);

private:
    bool m_answered = false;
};

// The dialogs a ride asks its host for.
class RideDialogs
{
public:
    virtual ~RideDialogs() = default;

    // An information box with an Ok button; nothing waits for it.
    virtual void showInformation(const QString& title, const QString& text) = 0;
    // Answered with the value of the chosen button.
    virtual void askQuestion(const QuestionArguments& question, DialogRequest* request) = 0;
    // The end-of-ride dialog, answered with an EndRunResult; saving is the dialog's work.
    virtual void openEndRunDialog(const EndRunDialogArguments& arguments, DialogRequest* request) = 0;
    // An HTML link that opens a settings pane.
    virtual QString settingsPaneLink(const QString& paneKey, const QString& text) const = 0;
};

// Saves a finished ride in the background: the activity database, the FIT and
// TCX files and the uploads.
class RideSaverInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void saveRide(const velomira::model::ActivityFile& activity, const velomira::model::RideStartModel& startModel,
                          const velomira::model::ActivityMetaData& metaData) = 0;

    // A saver whose ride could not be stored is held, the ride with it, by
    // the keeper of such rides until it is stored: whoever made it lets it be
    // meanwhile, and does not delete it when it finishes.
    bool heldUntilStored() const { return m_heldUntilStored; }
    void setHeldUntilStored(bool held) { m_heldUntilStored = held; }

signals:
    // The ride is stored locally (database row and activity file): the
    // crash-recovery copy is no longer needed.
    void localFileCommitted();
    // Everything, uploads included, is done, whether it succeeded or not.
    void finished();

private:
    bool m_heldUntilStored = false;
};

// Makes the savers of rides saved without the end-of-ride dialog.
class RideSaverFactory
{
public:
    virtual ~RideSaverFactory() = default;

    // A new saver, or null; the ride takes it over.
    virtual RideSaverInterface* createActivitySaver() = 0;
    // The activity's metadata as the end-of-ride dialog would save it (with
    // the training plan session id and the workout seconds).
    virtual velomira::model::ActivityMetaData createActivityMetaData(const EndRunDialogArguments& arguments) = 0;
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

// Where the recorded rides of web competitors come from.
class CompetitorTraceSource
{
public:
    virtual ~CompetitorTraceSource() = default;

    // A reply that finishes later, or null; the caller deletes it.
    virtual CompetitorTraceReply* retrieveActivity(const velomira::model::ActivitySummary& summary) = 0;
};

// What the ride screen host is built from.
struct RideScreenArguments
{
    Actuators* actuators = nullptr;
    velomira::config::ActivityMetrics* metrics = nullptr;
    velomira::model::RideStartModel startModel;
    velomira::config::FullUserProfile profile;
    WorkoutPlayer* workoutPlayer = nullptr;
    bool externalHost = true;
};

struct RideServices
{
    velomira::config::VelomiraSettings* settings = nullptr;
    ActivityAutoSaveManager* autoSaveManager = nullptr;
    // Null: the points of interest are not loaded.
    PoiApiClient* poiApiClient = nullptr;
    std::function<velomira::config::FullUserProfile()> userProfile;
    // Null: the ride asks nothing, so a single ride cannot be stopped by the rider.
    RideDialogs* dialogs = nullptr;
    // Null: rides saved without the dialog stay in their auto-save file.
    RideSaverFactory* saverFactory = nullptr;
    // Null: background savers are not tracked.
    PendingRideSaves* pendingSaves = nullptr;
    // Empty: the system clock with the simulation's own timer. Otherwise the
    // simulation runs on this clock and is stepped by its owner.
    velomira::model::Simulation::Clock simulationClock;
    std::function<RideScreen*(const RideScreenArguments&)> createRideScreen;
    // Null when there is no web service: web competitors are not raced.
    CompetitorTraceSource* competitorTraces = nullptr;
};

} // namespace velomira::ride
