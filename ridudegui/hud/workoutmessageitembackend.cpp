/*
 * Turns the player's remaining time into a countdown text and two short cue flags. Each
 * totalTimeToGoChanged leads to onIntervalTimeToGoChanged, which publishes the text when it
 * differs and may raise a cue when the whole seconds change; a single-shot timer lowers the cue
 * again. setWorkoutPlayer connects a new player and then evaluates once by hand, so the view does
 * not wait for the next tick.
 */
#include "ridudegui/hud/workoutmessageitembackend.h"

#include "ridudegui/hud/followedplayer.h"

#include <QTimer>

namespace velomira::ridudegui {

namespace {
// As long as the beep sounds themselves.
constexpr int HIGH_CUE_MS = 600;
constexpr int LOW_CUE_MS = 200;
constexpr qint64 ALMOST_A_SECOND_US = 999000;
} // namespace

WorkoutMessageItemBackend::WorkoutMessageItemBackend(QObject* parent) : QObject(parent) {}

bool WorkoutMessageItemBackend::countingDown() const
{
    return m_workoutPlayer && m_workoutPlayer->intervalChangeImminent();
}

// Rounds up to whole seconds but ignores less than a millisecond: 2001000 µs gives 3, 2000500 µs
// gives 2. Needs a player, so both callers ask countingDown first.
qint64 WorkoutMessageItemBackend::secondsToGo() const
{
    return (m_workoutPlayer->intervalDurationToGo().count() + ALMOST_A_SECOND_US) / 1000000;
}

QString WorkoutMessageItemBackend::intervalTimeToGo() const
{
    // Just past the change the text stays 0, since the division truncates towards zero; from
    // 1999000 µs overdue it is empty, not a negative number.
    if (!countingDown() || m_workoutPlayer->intervalDurationToGo().count() + ALMOST_A_SECOND_US < -999999)
        return {};
    return QString::number(secondsToGo());
}

QString WorkoutMessageItemBackend::messageText() const
{
    if (!m_workoutPlayer)
        return {};
    QString text = m_workoutPlayer->currentMessage();
    return text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

void WorkoutMessageItemBackend::onIntervalTimeToGoChanged()
{
    const QString text = intervalTimeToGo();
    if (text != m_publishedText) {
        m_publishedText = text;
        emit intervalTimeToGoChanged(text);
    }

    const qint64 seconds = countingDown() ? secondsToGo() : -1;
    // Several ticks can fall within one second; leaving here keeps them from raising the same cue
    // again.
    if (seconds == m_lastSeconds)
        return;
    // The seconds to go went up while the change was imminent: the next interval began.
    if (m_lastSeconds >= 0 && m_lastSeconds < seconds) {
        // Raised before the low-cue test below, so a new interval that starts at three seconds
        // gets the high cue alone.
        m_highCue = true;
        emit playHighBeepChanged();
        QTimer::singleShot(HIGH_CUE_MS, this, [this] {
            m_highCue = false;
            emit playHighBeepChanged();
        });
    }
    m_lastSeconds = seconds;
    if (seconds >= 1 && seconds <= 3 && !m_highCue) {
        m_lowCue = true;
        emit playLowBeepChanged();
        QTimer::singleShot(LOW_CUE_MS, this, [this] {
            m_lowCue = false;
            emit playLowBeepChanged();
        });
    }
}

void WorkoutMessageItemBackend::setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer)
{
    if (!followPlayer(m_workoutPlayer, workoutPlayer, this))
        return;
    if (m_workoutPlayer) {
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::totalTimeToGoChanged, this,
                &WorkoutMessageItemBackend::onIntervalTimeToGoChanged);
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::currentMessageChanged, this,
                &WorkoutMessageItemBackend::messageTextChanged);
    }
    onIntervalTimeToGoChanged();
    emit messageTextChanged();
    emit workoutPlayerChanged(m_workoutPlayer);
}

} // namespace velomira::ridudegui
