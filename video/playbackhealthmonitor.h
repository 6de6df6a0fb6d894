#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QVideoSink;

namespace velomira::video {

class LibavPlayer;

// Watches a playing media player from the outside: are pictures reaching the
// sink as fast as the playback rate asks for? Ticks every 250 ms while the
// player plays and reports healthy, lagging in decoding (local source) or
// stalled in streaming (streamed source), with how long the bad state lasted.
class PlaybackHealthMonitor : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        Healthy = 1,
        DecodeLag = 2,
        StreamingStall = 3,
    };
    Q_ENUM(State)

    // The judgement without timers or media player, so that it can be driven
    // by a test clock. Times are milliseconds on one monotonic clock.
    class Judge
    {
    public:
        struct Emission
        {
            bool recovered = false; // stateRecovered instead of stateChanged
            State state = Idle;
            qint64 ms = 0;
            friend bool operator==(const Emission&, const Emission&) = default;
        };
        using Emissions = QList<Emission>;

        explicit Judge(double expectedFps);

        Emissions frame(qint64 nowMs);
        Emissions playbackStarted(qint64 nowMs, double playbackRate);
        Emissions playbackStopped();
        Emissions tick(qint64 nowMs, double playbackRate);
        bool setStreamingSource(bool streamed); // true when it changed

        State state() const { return m_state; }
        bool isStreamingSource() const { return m_streamed; }
        double expectedFps() const { return m_expectedFps; }
        double fpsNow() const;

    private:
        Emissions transitionTo(State next, qint64 nowMs, double playbackRate);
        qint64 dwellMs(qint64 nowMs) const { return m_dwellStartMs < 0 ? 0 : nowMs - m_dwellStartMs; }
        static bool isBad(State s) { return s == DecodeLag || s == StreamingStall; }

        double m_expectedFps;
        State m_state = Idle;
        qint64 m_dwellStartMs = -1;
        qint64 m_lastFrameMs = -1;
        qint64 m_playStartMs = 0;
        std::deque<qint64> m_frameTimes;
        int m_recoveryTicks = 0;
        bool m_streamed = true;
    };

    PlaybackHealthMonitor(LibavPlayer* player, QVideoSink* sink, double expectedFps, QObject* parent);

    void setVideoSink(QVideoSink* sink);
    void setStreamingSource(bool streamed);

    State state() const { return m_judge.state(); }
    bool isStreamingSource() const { return m_judge.isStreamingSource(); }
    double expectedFps() const { return m_judge.expectedFps(); }

signals:
    void stateChanged(velomira::video::PlaybackHealthMonitor::State state, qlonglong dwellMs);
    void stateRecovered(velomira::video::PlaybackHealthMonitor::State priorState, qlonglong totalDurationMs);

private slots:
    void onVideoFrame();
    void onTick();
    void onPlaybackStateChanged();

private:
    void emitAll(const Judge::Emissions& emissions);
    double playbackRate() const;

    QPointer<LibavPlayer> m_player;
    QPointer<QVideoSink> m_sink;
    QTimer m_tickTimer;
    QElapsedTimer m_clock;
    Judge m_judge;
};

} // namespace velomira::video

Q_DECLARE_METATYPE(velomira::video::PlaybackHealthMonitor::State)
