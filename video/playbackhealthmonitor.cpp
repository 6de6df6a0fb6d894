/*
 * Compares the times at which pictures arrive with the pace that playback asks for, and turns the
 * verdict into signals. The sink's frame signal feeds arrival times into Judge, while a timer that
 * runs between play and stop asks it for a verdict. Judge keeps the state and returns a list of
 * emissions instead of emitting, and emitAll sends them on. Times come from the single clock
 * started in the constructor, so they can be subtracted from one another.
 */
#include "video/playbackhealthmonitor.h"

#include "util/logging.h"
#include "video/libavplayer.h"

#include <QVideoSink>

#include <algorithm>

namespace velomira::video {

namespace {
constexpr qint64 kFrameWindowMs = 2000;
constexpr qint64 kStaleMs = 1000;
constexpr int kTickMs = 250;
// One good tick does not end a bad state; with the interval above, recovery is reported about 250
// ms after the first good tick.
constexpr int kHealthyTicksToRecover = 2;
} // namespace

PlaybackHealthMonitor::Judge::Judge(double expectedFps)
    : m_expectedFps(expectedFps > 0.0 ? expectedFps : 30.0)
{
}

// Counts the gaps, not the pictures: 31 times spread over 1000 ms hold 30 gaps and give 30 fps.
// Fewer than two times, or times that are all equal, give 0 instead of a division by zero.
double PlaybackHealthMonitor::Judge::fpsNow() const
{
    const auto n = m_frameTimes.size();
    if (n < 2 || m_frameTimes.back() <= m_frameTimes.front())
        return 0.0;
    return float(n - 1) * 1000.0f / float(m_frameTimes.back() - m_frameTimes.front());
}

PlaybackHealthMonitor::Judge::Emissions PlaybackHealthMonitor::Judge::frame(qint64 nowMs)
{
    m_frameTimes.push_back(nowMs);
    // The window reaches back from the newest picture and is trimmed only here. When pictures stop
    // coming, fpsNow keeps its old value and the stale check in tick has to notice.
    while (!m_frameTimes.empty() && m_frameTimes.front() < nowMs - kFrameWindowMs)
        m_frameTimes.pop_front();
    m_lastFrameMs = nowMs;
    return {};
}

PlaybackHealthMonitor::Judge::Emissions PlaybackHealthMonitor::Judge::playbackStarted(qint64 nowMs,
                                                                                      double playbackRate)
{
    // Times from before a pause would count the pause as a gap between pictures and look like lag,
    // so measuring starts afresh.
    m_frameTimes.clear();
    m_lastFrameMs = -1;
    m_dwellStartMs = nowMs;
    m_recoveryTicks = 0;
    m_playStartMs = nowMs;
    if (m_state == Idle)
        return transitionTo(Healthy, nowMs, playbackRate);
    return {};
}

PlaybackHealthMonitor::Judge::Emissions PlaybackHealthMonitor::Judge::playbackStopped()
{
    m_frameTimes.clear();
    if (m_state == Idle)
        return {};
    // Stopping in a bad state is not a recovery, so only the change to Idle is reported.
    m_state = Idle;
    return {Emission{false, Idle, 0}};
}

PlaybackHealthMonitor::Judge::Emissions PlaybackHealthMonitor::Judge::tick(qint64 nowMs, double playbackRate)
{
    // The last-frame clock restarts when playing starts, so a player that
    // never delivers a frame turns stale one second after it started.
    const qint64 sinceFrame = nowMs - (m_lastFrameMs < 0 ? m_playStartMs : m_lastFrameMs);
    const bool stale = sinceFrame >= kStaleMs;
    // Half the expected pace is tolerated: 30 fps expected at rate 1.0 gives a floor of 15 fps, at
    // rate 2.0 a floor of 30 fps. The rate counts as at least 0.1, so a rate of zero still leaves
    // a floor above 0.
    const double floor = std::max(0.1, playbackRate) * m_expectedFps * 0.5;
    const bool lagging = m_frameTimes.size() >= 3 && fpsNow() < floor;

    if (stale || lagging) {
        const State bad = m_streamed ? StreamingStall : DecodeLag;
        m_recoveryTicks = 0;
        if (m_state != bad)
            return transitionTo(bad, nowMs, playbackRate);
        return {Emission{false, m_state, dwellMs(nowMs)}};
    }
    if (isBad(m_state)) {
        if (++m_recoveryTicks < kHealthyTicksToRecover)
            return {Emission{false, m_state, dwellMs(nowMs)}};
        return transitionTo(Healthy, nowMs, playbackRate);
    }
    m_recoveryTicks = 0;
    if (m_state == Idle)
        return transitionTo(Healthy, nowMs, playbackRate);
    return {};
}

bool PlaybackHealthMonitor::Judge::setStreamingSource(bool streamed)
{
    if (m_streamed == streamed)
        return false;
    m_streamed = streamed;
    return true;
}

PlaybackHealthMonitor::Judge::Emissions PlaybackHealthMonitor::Judge::transitionTo(State next, qint64 nowMs,
                                                                                   double playbackRate)
{
    if (next == m_state)
        return {};
    const State old = m_state;
    // Must be read before m_dwellStartMs is overwritten below. A lag that began at 5000 and ends
    // at 8250 gives 3250, which goes out as a recovery after the change to Healthy.
    const qint64 priorDwell = isBad(old) ? dwellMs(nowMs) : 0;
    m_state = next;
    m_dwellStartMs = nowMs;
    m_recoveryTicks = 0;

    const QString line = QStringLiteral("PlaybackHealthMonitor: state %1 -> %2 (priorDwellMs=%3 fpsNow=%4 "
                                        "expectedFps=%5 playbackRate=%6)")
                             .arg(int(old))
                             .arg(int(next))
                             .arg(priorDwell)
                             .arg(fpsNow(), 0, 'g')
                             .arg(m_expectedFps, 0, 'g')
                             .arg(playbackRate, 0, 'g');
    if (isBad(old) || isBad(next))
        qCInfo(lcVideo).noquote() << line;
    else
        qCDebug(lcVideo).noquote() << line;

    Emissions out{Emission{false, next, 0}};
    if (next == Healthy && isBad(old))
        out.append(Emission{true, old, priorDwell});
    return out;
}

PlaybackHealthMonitor::PlaybackHealthMonitor(LibavPlayer* player, QVideoSink* sink, double expectedFps,
                                             QObject* parent)
    : QObject(parent), m_player(player), m_judge(expectedFps)
{
    m_clock.start();
    m_tickTimer.setInterval(kTickMs);
    m_tickTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &PlaybackHealthMonitor::onTick);
    if (m_player)
        connect(m_player, &LibavPlayer::playbackStateChanged, this,
                &PlaybackHealthMonitor::onPlaybackStateChanged);
    setVideoSink(sink);
    qCDebug(lcVideo) << "PlaybackHealthMonitor: created, expectedFps=" << m_judge.expectedFps()
                     << "sink=" << static_cast<const void*>(sink);
}

void PlaybackHealthMonitor::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    // Without this the old sink's pictures would be counted along with the new one's. A null sink
    // only detaches.
    if (m_sink)
        disconnect(m_sink, &QVideoSink::videoFrameChanged, this, &PlaybackHealthMonitor::onVideoFrame);
    m_sink = sink;
    if (m_sink) {
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &PlaybackHealthMonitor::onVideoFrame);
        qCDebug(lcVideo) << "PlaybackHealthMonitor: attached to QVideoSink";
    }
}

void PlaybackHealthMonitor::setStreamingSource(bool streamed)
{
    if (m_judge.setStreamingSource(streamed))
        qCDebug(lcVideo) << "PlaybackHealthMonitor: source is now"
                         << (streamed ? "STREAMED (CDN)" : "LOCAL (pre-downloaded)");
}

void PlaybackHealthMonitor::onVideoFrame()
{
    m_judge.frame(m_clock.elapsed());
}

double PlaybackHealthMonitor::playbackRate() const
{
    return m_player ? m_player->playbackRate() : 0.0;
}

void PlaybackHealthMonitor::onTick()
{
    if (!m_player || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    emitAll(m_judge.tick(m_clock.elapsed(), playbackRate()));
}

void PlaybackHealthMonitor::onPlaybackStateChanged()
{
    if (!m_player)
        return;
    if (m_player->playbackState() != QMediaPlayer::PlayingState) {
        m_tickTimer.stop();
        emitAll(m_judge.playbackStopped());
        return;
    }
    emitAll(m_judge.playbackStarted(m_clock.elapsed(), playbackRate()));
    if (!m_tickTimer.isActive())
        m_tickTimer.start();
}

void PlaybackHealthMonitor::emitAll(const Judge::Emissions& emissions)
{
    for (const auto& e : emissions) {
        if (e.recovered)
            emit stateRecovered(e.state, e.ms);
        else
            emit stateChanged(e.state, e.ms);
    }
}

} // namespace velomira::video
