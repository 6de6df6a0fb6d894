/*
 * Declares a workout player driven from outside by elapsed ride time, and a handler that pauses it
 * when the rider rests. The player has no timer: it moves on when setActivityDuration or
 * skipToNextInterval is called, and publishes the outcome through properties and signals for QML
 * and other listeners. The handler needs regular simulation ticks along with the power and cadence
 * readings, and acts on the player only through its public pause switch.
 */
#pragma once

#include "model/workout.h"
#include "ride/session/workoutintervallistmodel.h"
#include "util/timestamp.h"

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <vector>

namespace velomira::ride {

// Workout and interval durations the player reports, in microseconds.
using DurationType = velomira::util::time::DurationType;

// Plays a structured workout against the ride's own clock: the running
// interval, the target effort, the workout messages and the time to go.
class WorkoutPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride creates the workout player")
    Q_PROPERTY(velomira::model::Workout workout READ workout CONSTANT)
    Q_PROPERTY(int ftp READ ftp CONSTANT)
    Q_PROPERTY(velomira::ride::WorkoutIntervalListModel* intervalListModel READ intervalListModel CONSTANT)
    Q_PROPERTY(QString workoutName READ workoutName CONSTANT)
    Q_PROPERTY(double ftpMultiplier READ ftpMultiplier WRITE setFtpMultiplier NOTIFY ftpMultiplierChanged)
    Q_PROPERTY(velomira::model::Interval::Effort targetEffort READ targetEffort NOTIFY targetEffortChanged)
    Q_PROPERTY(int currentIntervalNr READ currentIntervalNr NOTIFY currentIntervalNrChanged)
    Q_PROPERTY(QString currentMessage READ currentMessage NOTIFY currentMessageChanged)
    Q_PROPERTY(double workoutProgress READ workoutProgress NOTIFY workoutProgressChanged BINDABLE bindableWorkoutProgress)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(velomira::ride::DurationType totalDurationToGo READ totalDurationToGo NOTIFY totalTimeToGoChanged)
    Q_PROPERTY(velomira::ride::DurationType intervalDurationToGo READ intervalDurationToGo NOTIFY intervalTimeToGoChanged)
    Q_PROPERTY(double ratioOfCurrentInterval READ ratioOfCurrentInterval NOTIFY ratioOfCurrentIntervalChanged)
    Q_PROPERTY(bool intervalChangeImminent READ intervalChangeImminent NOTIFY intervalChangeImminentChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    // Builds the timetable and fills the interval list at once, so the getters are usable before
    // the first time update.
    WorkoutPlayer(const velomira::model::Workout& workout, int ftp, QObject* parent = nullptr);

    velomira::model::Workout workout() const { return m_workout; }
    int ftp() const { return m_ftp; }
    // Created with the player as its QObject parent, so it lives and dies with the player; callers
    // must not delete it.
    WorkoutIntervalListModel* intervalListModel() const { return m_intervalListModel; }
    QString workoutName() const { return m_workout.name(); }
    double ftpMultiplier() const { return m_ftpMultiplier; }
    velomira::model::Interval::Effort targetEffort() const;
    int currentIntervalNr() const { return current().index; }
    QString currentMessage() const { return m_currentMessage; }
    double workoutProgress() const { return m_workoutProgress.value(); }
    // Lets other properties bind to the progress directly, without connecting to its signal.
    QBindable<double> bindableWorkoutProgress() { return &m_workoutProgress; }
    bool finished() const;
    DurationType totalDurationToGo() const;
    DurationType intervalDurationToGo() const;
    double ratioOfCurrentInterval() const;
    bool intervalChangeImminent() const { return m_intervalChangeImminent; }
    bool paused() const { return m_paused; }
    // The workout time reached so far, not the planned length. It moves in steps of at least a
    // second, except for the first update and a skip's offset, which take effect through the same
    // update.
    DurationType workoutDuration() const { return m_workoutTime; }

    // FTP x multiplier, rounded: what the targets and the interval list both use.
    int effectiveFtp() const;

    // The ride's time now, read when the rider pauses, resumes or skips, so
    // these need not wait for the next setActivityDuration.
    void setActivityClock(std::function<DurationType()> clock) { m_activityClock = std::move(clock); }

public slots:
    // Takes the total time since the ride began, not the step since the last call. While paused it
    // is remembered but does not advance the workout.
    void setActivityDuration(velomira::ride::DurationType duration);
    // Takes the value as given; only the increase and decrease steps round it to whole percents.
    void setFtpMultiplier(double multiplier);
    void setPaused(bool paused);
    void decreaseFtpMultiplier();
    void increaseFtpMultiplier();
    // Moves workout time forward by what is left of the interval, so the total time to go shrinks
    // as well.
    void skipToNextInterval();

signals:
    void ftpMultiplierChanged(double multiplier);
    void targetEffortChanged(velomira::model::Interval::Effort effort);
    void currentIntervalNrChanged(int intervalNr);
    void currentMessageChanged(QString message);
    // No explicit emit is needed: the bindable property sends it when its value changes.
    void workoutProgressChanged();
    void finishedChanged(bool finished);
    void totalTimeToGoChanged(velomira::ride::DurationType duration);
    void intervalTimeToGoChanged(velomira::ride::DurationType duration);
    void ratioOfCurrentIntervalChanged(double ratio);
    // Carries the new state of the notice: true as a change draws near, false when it is
    // withdrawn.
    void intervalChangeImminentChanged(bool changed);
    void pausedChanged(bool paused);
    void currentTimeChanged(velomira::ride::DurationType workoutDuration);

private:
    // An interval with its place on the workout's time line, so finding the running one needs no
    // summing of lengths.
    struct TimedInterval
    {
        // Equals the position in m_timedIntervals, and the row in the list model except for the
        // closing entry.
        int index;
        std::chrono::milliseconds start;
        velomira::model::Interval interval;
    };

    // Needs no bounds check, because the constructor always adds a closing entry and the index
    // only advances within the vector.
    const TimedInterval& current() const { return m_timedIntervals[m_currentInterval]; }
    bool isLastInterval() const { return m_currentInterval + 1 == m_timedIntervals.size(); }
    // Zero in the closing entry, so anything dividing by it has to check first.
    DurationType intervalLength() const { return current().interval.duration(); }
    void updateWorkoutTime(DurationType workoutTime);
    void updateMessage();
    void readActivityClock();
    void createLastInterval(int index, std::chrono::seconds start);
    void onFtpMultiplierChanged();

    velomira::model::Workout m_workout;
    // The rider's FTP as passed in; the multiplier is applied in effectiveFtp and never written
    // back here.
    int m_ftp;
    double m_ftpMultiplier = 1.0;
    WorkoutIntervalListModel* m_intervalListModel;
    // In order of start time, which the forward search in updateWorkoutTime depends on. Filled
    // once, in the constructor.
    std::vector<TimedInterval> m_timedIntervals;
    std::size_t m_currentInterval = 0;
    // The first message that has not ended yet; equal to the message count when none is left.
    std::size_t m_currentMessagePosition = 0;
    // False until the first time update has been applied; lets an update at 0 s through the
    // once-a-second limit.
    bool m_timeInitialised = false;
    // Remembers that finishedChanged has gone out, whereas finished() compares the times afresh on
    // each call.
    bool m_finishedSignalled = false;
    bool m_intervalChangeImminent = false;
    bool m_paused = false;
    DurationType m_activityDuration{0};
    // Optional. When empty, the last duration passed to setActivityDuration is used instead.
    std::function<DurationType()> m_activityClock;
    DurationType m_pausedAtActivityDuration{0};
    // Workout time minus activity time. Pauses lower it and skips raise it: a 30 s pause followed
    // by a 40 s skip leaves +10 s.
    DurationType m_timeOffset{0};
    DurationType m_workoutTime{0};
    // Whole seconds of the last applied workout time; the next update is applied from one second
    // above it.
    qint64 m_lastWholeSecond = 0;
    // Set along with m_workoutTime, so the target effort and the time to go refer to the same
    // moment.
    DurationType m_timeInInterval{0};
    Q_OBJECT_BINDABLE_PROPERTY(WorkoutPlayer, double, m_workoutProgress, &WorkoutPlayer::workoutProgressChanged)
    QString m_currentMessage;
};

// Pauses the workout while the rider produces neither power nor cadence.
class WorkoutAutoPauseHandler : public QObject
{
    Q_OBJECT

public:
    WorkoutAutoPauseHandler(WorkoutPlayer& player, DurationType timeout, QObject* parent = nullptr);

public slots:
    void setSimulationTime(velomira::util::time::TimestampType simulationTime);
    void setPowerMeasured(int power);
    void setCadenceMeasured(int cadence);

private:
    // Held by reference and not owned, so the player has to outlive the handler's use of it.
    WorkoutPlayer& m_player;
    // How long the rider must be inactive: with 3 s and the last activity at 20 s, the rest begins
    // on the first tick at or after 23 s.
    DurationType m_timeout;
    velomira::util::time::TimestampType m_lastSimulationTime{};
    // The tick time of the latest reading above zero, whether power or cadence; either one alone
    // keeps the workout running.
    velomira::util::time::TimestampType m_lastActiveTime{};
    // The rider has been inactive for the time-out, and the handler has acted on it.
    bool m_resting = false;
    // The pause is this handler's own: only such a pause is lifted when the
    // rider pedals again, so the rider's own pause and resume hold.
    bool m_pausedByHandler = false;
};

} // namespace velomira::ride
