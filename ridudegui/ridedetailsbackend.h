/*
 * Exposes the state of a ride about to start as QML properties, with groups of getters answering
 * from one stored ride, course or workout and sharing its notify signal. Just the laps choice,
 * pacer use and pacer power are writable as properties; the ride, course and workout come in
 * through slots. setRlv goes first, since it replaces the course and clears the workout. Workout
 * and pacer exclude each other through coachEnabled, which is true while the workout is empty.
 */
#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/ridestartmodel.h"
#include "model/workout.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace velomira::generalgui {
// A forward declaration is enough here, as the class holds only a pointer; the source file
// includes the full type.
class QuantityPrinter;
}

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::video {
class PreDownloadLookup;
}

namespace velomira::ridudegui {

// What the ride-start page reads besides the ride itself; none owned.
struct RideDetailsServices
{
    // If null, laps start unchecked for each ride and the choice is not saved.
    velomira::config::VelomiraSettings* settings = nullptr;
    // If null, FTP and rider weight are 0 and no login refreshes the start button.
    velomira::network::VelomiraAccountHandler* accountHandler = nullptr;
    // If null, no ride counts as downloading. It is only queried, hence const.
    const velomira::video::PreDownloadLookup* preDownloads = nullptr;
};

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

public:
    // Copies the service pointers and keeps them, so the services have to outlive this object.
    explicit RideDetailsBackend(RideDetailsServices services, QObject* parent = nullptr);

    QString rideName() const;
    QString courseName() const;
    QString courseDistanceText() const;
    QString courseElevationText() const;
    // Backs both multipleLapsVisible and multipleLapsEnabled, so the two properties always agree.
    bool multipleLapsVisible() const;
    bool multipleLapsChecked() const { return m_multipleLapsChecked; }
    QString multipleLapsTooltip() const;
    bool usePacer() const { return m_usePacer; }
    int pacerPower() const { return m_pacerPower; }
    double pacerUserWeightKg() const { return m_pacerUserWeightKg; }
    // Derived from the workout and not stored, so code that changes the workout has to emit
    // coachEnabledChanged when emptiness flips.
    bool coachEnabled() const { return m_workout.isEmpty(); }
    bool hasWorkout() const { return !m_workout.isEmpty(); }
    QString workoutName() const;
    QString workoutAuthorLine() const;
    QString workoutDescription() const;
    // Each entry is a map with "t", the second from the start, and "p", the power at that second.
    QVariantList workoutPowerSamples() const { return m_workoutPowerSamples; }
    int workoutMaxPowerWatts() const { return m_workoutMaxPowerWatts; }
    int workoutDurationSeconds() const;
    QVariantMap workoutInfo() const;
    int ftp() const;
    QString chooseWorkoutTooltip() const;
    QString startButtonText() const { return m_startButtonText; }
    bool startButtonEnabled() const { return m_startButtonEnabled; }
    QString startButtonTooltip() const { return m_startButtonTooltip; }

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    velomira::model::Course course() const { return m_course; }
    // Built from the state at the time of the call, so later changes to ride, pacer or workout
    // need a new model.
    velomira::model::RideStartModel rideStartModel() const;

public slots:
    // Also resets the laps choice, course, pacer and workout; call it before the other setters.
    void setRlv(const velomira::model::RealLifeVideo& rlv);
    void setCourse(const velomira::model::Course& course);
    void setMultipleLapsChecked(bool checked);
    void setUsePacer(bool usePacer);
    void setPacerPower(int watts);
    void clearWorkout();
    // A trainingSessionId of 0 means that the workout belongs to no session.
    void setWorkout(const velomira::model::Workout& workout, int trainingSessionId = 0);
    int trainingSessionId() const { return m_trainingSessionId; }
    // The pre-download manager's report on a ride.
    void onPreDownloadFinished(const velomira::model::RealLifeVideo& rlv, bool downloadCompleted);
    // Safe to call repeatedly: it emits only when text, enabled state or tooltip differ from the
    // cached ones.
    void updateStartButton();

public:
    // Only emits startRequested; the receiver fetches rideStartModel() itself.
    Q_INVOKABLE void requestStart();
    Q_INVOKABLE void requestBack();

signals:
    void rlvChanged();
    void courseChanged();
    void multipleLapsCheckedChanged();
    void usePacerChanged();
    void pacerPowerChanged();
    void pacerUserWeightKgChanged();
    void coachEnabledChanged();
    void workoutChanged();
    // Sent through a connection to workoutChanged, so it needs no emit of its own.
    void workoutInfoChanged();
    void startButtonStateChanged();
    void startRequested();
    void backRequested();

private:
    bool hasCourse() const;
    // Call it after m_workout changes and before workoutChanged is emitted.
    void rebuildPowerSeries();

    RideDetailsServices m_services;
    velomira::model::RealLifeVideo m_rlv;
    velomira::model::Course m_course;
    // A QObject child of this back-end, which deletes it.
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    bool m_multipleLapsChecked = false;
    bool m_usePacer = false;
    // In watts; setRlv sets it back to the rider's FTP.
    int m_pacerPower = 0;
    double m_pacerUserWeightKg = 0.0;
    // Starts as the explicit empty workout, so isEmpty() holds and the coach is enabled from the
    // beginning.
    velomira::model::Workout m_workout = velomira::model::Workout::createEmptyWorkout();
    // Nonzero only while a workout is set.
    int m_trainingSessionId = 0;
    QVariantList m_workoutPowerSamples;
    // At least 1, also when there are no samples.
    int m_workoutMaxPowerWatts = 1;
    // This and the next two fields cache what updateStartButton last worked out, so that it can
    // tell whether anything changed.
    QString m_startButtonText;
    bool m_startButtonEnabled = false;
    QString m_startButtonTooltip;
};

} // namespace velomira::ridudegui
