#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QAudioSink;

namespace velomira::ridudegui {

// A parsed beep sound: its format and its PCM bytes in whole frames.
struct WaveClip
{
    QAudioFormat format;
    QByteArray pcm;
};

// Reads a plain 16-bit PCM WAVE file; anything else gives no clip (and a log line).
std::optional<WaveClip> readWaveFile(const QString& path);

// The endless PCM stream the audio output pulls: the beep being played, then
// silence. The GUI thread only swaps the current beep under the mutex.
class WorkoutBeepFeed : public QIODevice
{
public:
    WorkoutBeepFeed(QString lowPath, QString highPath);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    bool loadBeeps();
    QAudioFormat format() const;
    void startLow();
    void startHigh();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QString m_lowPath;
    const QString m_highPath;
    mutable QMutex m_mutex;
    bool m_loaded = false;
    QAudioFormat m_format;
    QByteArray m_low;
    QByteArray m_high;
    QByteArray m_current;
    qint64 m_position = 0;
};

class WorkoutBeepSinkWorker;

// Plays the workout beeps on the default audio output. The output is opened,
// run and closed on a thread of its own, so that neither a slow audio system
// nor a missing device holds up the GUI thread; a failure only silences the
// beeps and says so in the log.
class WorkoutBeepPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit WorkoutBeepPlayer(QObject* parent = nullptr);
    // Other beep files, for tests.
    WorkoutBeepPlayer(const QString& lowPath, const QString& highPath, QObject* parent = nullptr);
    ~WorkoutBeepPlayer() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    Q_INVOKABLE void playLow();
    Q_INVOKABLE void playHigh();

    // Bound of the wait for the audio thread when the player goes.
    static constexpr int THREAD_STOP_TIMEOUT_MS = 3000;

signals:
    void activeChanged();

private:
    std::shared_ptr<WorkoutBeepFeed> m_feed;
    // Let go of, not destroyed, when it does not stop in time.
    std::unique_ptr<QThread> m_audioThread;
    WorkoutBeepSinkWorker* m_worker;
    bool m_active = false;
};

} // namespace velomira::ridudegui
