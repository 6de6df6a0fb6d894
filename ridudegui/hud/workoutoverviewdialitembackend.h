#pragma once

#include "ride/session/workoutplayer.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The workout-overview dial: which interval of how many is running, the time
// left in it and in the whole workout, read from the player on every read.
class WorkoutOverviewDialItemBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int intervalNr READ intervalNr NOTIFY intervalNrChanged)
    Q_PROPERTY(int intervalCount READ intervalCount NOTIFY workoutPlayerChanged)
    Q_PROPERTY(QString intervalTimeToGo READ intervalTimeToGo NOTIFY intervalTimeToGoChanged)
    Q_PROPERTY(QString totalTimeToGo READ totalTimeToGo NOTIFY totalTimeToGoChanged)
    Q_PROPERTY(velomira::ride::WorkoutPlayer* workoutPlayer READ workoutPlayer WRITE setWorkoutPlayer NOTIFY
                   workoutPlayerChanged)

public:
    explicit WorkoutOverviewDialItemBackend(QObject* parent = nullptr);

    int intervalNr() const;
    int intervalCount() const;
    QString intervalTimeToGo() const;
    QString totalTimeToGo() const;
    velomira::ride::WorkoutPlayer* workoutPlayer() const { return m_workoutPlayer; }

public slots:
    void setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer);

signals:
    void intervalNrChanged(int intervalNr);
    void intervalTimeToGoChanged(QString intervalTimeToGo);
    void totalTimeToGoChanged(QString totalTimeToGo);
    void workoutPlayerChanged(velomira::ride::WorkoutPlayer* workoutPlayer);

private:
    QPointer<velomira::ride::WorkoutPlayer> m_workoutPlayer;
};

} // namespace velomira::ridudegui
