#pragma once

#include "ride/session/workoutplayer.h"
#include "model/workout.h"
#include "ridudegui/hud/dialbackend.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The workout-targets dial: the player's current target on the primary line
// (watts or the free-ride slope), and for the dial bar the target watts, the
// target cadence and how far the rider's cadence is off that target.
class WorkoutTargetsDialItemBackend : public velomira::ridudegui::DialBackend
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velomira::ride::WorkoutPlayer* workoutPlayer READ workoutPlayer WRITE setWorkoutPlayer NOTIFY
                   workoutPlayerChanged)
    Q_PROPERTY(double cadence READ cadence WRITE setCadence NOTIFY cadenceChanged)
    Q_PROPERTY(int cadenceWarning READ cadenceWarning NOTIFY cadenceWarningChanged)
    Q_PROPERTY(double targetWatts READ targetWatts NOTIFY targetWattsChanged)
    Q_PROPERTY(int targetCadence READ targetCadence NOTIFY targetWattsChanged)

public:
    explicit WorkoutTargetsDialItemBackend(QObject* parent = nullptr);

    velomira::ride::WorkoutPlayer* workoutPlayer() const { return m_workoutPlayer; }
    double cadence() const { return m_cadence; }
    int cadenceWarning() const { return m_cadenceWarning; }
    double targetWatts() const { return m_targetWatts; }
    int targetCadence() const { return m_targetCadence; }

    void updateCurrentEffort();
    void updateCadenceWarning();

public slots:
    void setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer);
    void setCadence(double cadence);

signals:
    void workoutPlayerChanged(velomira::ride::WorkoutPlayer* workoutPlayer);
    void cadenceChanged(double cadence);
    void cadenceWarningChanged(int cadenceWarning);
    void targetWattsChanged();

private:
    QPointer<velomira::ride::WorkoutPlayer> m_workoutPlayer;
    double m_cadence = 0.0;
    velomira::model::Interval::Effort m_currentEffort;
    int m_cadenceWarning = 0;
    double m_targetWatts = 0.0;
    int m_targetCadence = 0;
};

} // namespace velomira::ridudegui
