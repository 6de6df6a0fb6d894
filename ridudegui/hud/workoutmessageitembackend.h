#pragma once

#include "ride/session/workoutplayer.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// Decides the countdown before an interval change and its beep cues: a low
// cue three, two and one seconds before the change, a high cue when the new
// interval begins. Each cue stays raised as long as its sound lasts.
class WorkoutMessageItemBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString intervalTimeToGo READ intervalTimeToGo NOTIFY intervalTimeToGoChanged)
    Q_PROPERTY(velomira::ride::WorkoutPlayer* workoutPlayer READ workoutPlayer WRITE setWorkoutPlayer NOTIFY
                   workoutPlayerChanged)
    Q_PROPERTY(bool playLowBeep READ playLowBeep NOTIFY playLowBeepChanged)
    Q_PROPERTY(bool playHighBeep READ playHighBeep NOTIFY playHighBeepChanged)
    // The player's message as the rich text that shows it: messages of one
    // time come as lines, which rich text would run together.
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageTextChanged)

public:
    explicit WorkoutMessageItemBackend(QObject* parent = nullptr);

    QString intervalTimeToGo() const;
    velomira::ride::WorkoutPlayer* workoutPlayer() const { return m_workoutPlayer; }
    bool playLowBeep() const { return m_lowCue; }
    bool playHighBeep() const { return m_highCue; }
    QString messageText() const;

public slots:
    void setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer);

signals:
    void intervalTimeToGoChanged(QString intervalTimeToGo);
    void workoutPlayerChanged(velomira::ride::WorkoutPlayer* workoutPlayer);
    void playLowBeepChanged();
    void playHighBeepChanged();
    void messageTextChanged();

private:
    void onIntervalTimeToGoChanged();
    bool countingDown() const;
    qint64 secondsToGo() const;

    QPointer<velomira::ride::WorkoutPlayer> m_workoutPlayer;
    QString m_publishedText;
    // -1: no countdown at the previous evaluation. Starting there keeps a
    // player attached in the middle of a countdown from sounding a high beep.
    qint64 m_lastSeconds = -1;
    bool m_lowCue = false;
    bool m_highCue = false;
};

} // namespace velomira::ridudegui
