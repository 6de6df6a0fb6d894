/*
 * Turns target frames and times into play, pause, seek and rate calls on the host. step() hands
 * them to warmUp() until playback has started and to control() from then on. The stages of
 * control() run in order and several return early, so rateControl() is reached when no pause, step
 * gap or probe has claimed the step. Stored times are compared with the one passed in, so
 * resetForLoad() must come before the first step of a new video.
 */
#include "video/instepcontrol.h"

#include "util/logging.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace velomira::video {

namespace {
constexpr qint64 kStepGapMs = 1000;
constexpr qint64 kStallMs = 701;
constexpr qint64 kStartGraceMs = 251;
constexpr qint64 kWarmUpMaxMs = 600;
constexpr qint64 kRatioWindowMs = 1000;
constexpr qint64 kRatioMinSpanMs = 200;
constexpr double kTeleportRatio = 6.0;
constexpr int kRebufferPausePct = 5;
constexpr int kRepositionPct = 6;
constexpr int kResumeThresholdPct = 30;
constexpr int kMaxResumeThresholdPct = 75;
constexpr qint64 kOvershootMs = 2000;
constexpr qint64 kProbeMs = 2500;
constexpr qint64 kProbeMinAdvanceMs = 150;
constexpr qint64 kProbePatienceMs = 700;
constexpr qint64 kCsvRowMs = 1000;

QString fixed3(double v)
{
    return QString::number(v, 'f', 3);
}
} // namespace

void InStepControl::resetForLoad(double fps)
{
    m_fps = fps;
    // Negative means not yet measured and keeps warmUp() measuring; 0 counts as known and lets
    // playback start on the next advance.
    m_baseRatio = -1.0;
    m_lastGoodBaseRatio = 0.0;
    m_appliedRate = 1.0;
    m_ratioSamples.clear();
    m_lastStepMs = -1;
    m_lastTargetFrame = 0;
    m_lastAdvanceMs = -1;
    m_lastStartMs = -1;
    m_started = false;
    m_stopPaused = false;
    m_lastMetersPerFrame = -1.0;
    m_rebufferPaused = false;
    m_repositioned = false;
    m_resumeThresholdPct = kResumeThresholdPct;
    m_lastResumeMs = -1;
    m_resumeSegment = -1;
    m_probeDeadlineMs = 0;
    m_probeLastPositionMs = -1;
    m_probeAdvanceMs = 0;
    m_prevStepMs = -1;
    m_lastCsvRowMs = -1;
}

// m_lastTargetFrame is left alone, so a repeat of the old target does not count as movement.
// Without clearRebuffer, a rebuffer pause or probe survives and control() takes it up again after
// the next start.
void InStepControl::backToWarmUp(bool clearRebuffer)
{
    m_started = false;
    m_stopPaused = false;
    m_ratioSamples.clear();
    m_lastStepMs = -1;
    m_lastAdvanceMs = -1;
    m_lastStartMs = -1;
    if (clearRebuffer) {
        m_rebufferPaused = false;
        m_repositioned = false;
        m_probeDeadlineMs = 0;
        m_probeLastPositionMs = -1;
        m_probeAdvanceMs = 0;
    }
}

// The distance also selects the metres per frame in rateControl(), so set it before the step() it
// belongs to; the other values go into the log rows.
void InStepControl::setRiderTelemetry(double distanceM, double speedKmh, double gradientPct, int powerW,
                                      int cadenceRpm)
{
    m_distanceM = distanceM;
    m_speedKmh = speedKmh;
    m_gradientPct = gradientPct;
    m_powerW = powerW;
    m_cadenceRpm = cadenceRpm;
}

qint64 InStepControl::targetMs(qint64 frame) const
{
    // Less than 1 fps counts as unknown, which also keeps zero out of the division. At 50 fps,
    // frame 600 gives 12000 ms.
    if (m_fps < 1.0)
        return 0;
    return static_cast<qint64>(double(frame) * 1000.0 / m_fps);
}

// With a base ratio of 0.8, a picture 1000 ms behind asks for 1.2, one 1000 ms ahead for 0.4, and
// one 2000 ms or more ahead for 0. The result may exceed kMaxRate: rateControl() needs the excess
// to notice saturation.
double InStepControl::wantedRate(qint64 driftMs, double baseRatio)
{
    const double wanted = std::max(0.0, 1.0 + double(limitDrift(driftMs)) / 1000.0 * 0.5) * baseRatio;
    return std::isfinite(wanted) ? wanted : 1.0;
}

double InStepControl::limitRate(double wanted)
{
    // std::clamp lets NaN through, since comparisons with it are false, so this test has to come
    // first.
    if (!std::isfinite(wanted))
        wanted = 1.0;
    return std::clamp(wanted, kMinRate, kMaxRate);
}

qint64 InStepControl::limitDrift(qint64 driftMs)
{
    return std::clamp(driftMs, -kMaxDriftMs, kMaxDriftMs);
}

// Adds 15 points, or takes the segments run over plus four as a share of the window if that is
// higher. From 30 % with 8 segments in a window of 20: max(45, 1200 / 20) = 60. Without a window
// the 15 points alone count.
int InStepControl::overshootThreshold(int currentThresholdPct, int currentSegment, int resumeSegment, int window)
{
    int t = currentThresholdPct + 15;
    if (resumeSegment >= 0 && window > 0) {
        const int s = currentSegment - resumeSegment;
        if (s >= -3)
            t = std::max(t, (s * 100 + 400) / window);
    }
    return std::min(t, kMaxResumeThresholdPct);
}

// Gives 0, not -1, when no ratio has been good yet: wantedRate() then yields 0, limitRate() lifts
// it to kMinRate, and playback creeps until new samples span 200 ms.
double InStepControl::keptBaseRatio() const
{
    if (!(m_lastGoodBaseRatio > 0.0))
        return 0.0;
    return std::min(m_lastGoodBaseRatio, kMaxRate);
}

void InStepControl::step(qint64 f, qint64 e)
{
    if (m_prevStepMs >= 0 && e - m_prevStepMs > m_maxStepGapMs)
        m_maxStepGapMs = e - m_prevStepMs;
    m_prevStepMs = e;
    if (!m_started)
        warmUp(f, e);
    else
        control(f, e);
}

void InStepControl::warmUp(qint64 f, qint64 e)
{
    // Samples are taken on steps that move the target forward, so a rider standing still stays in
    // warm-up however long it lasts.
    if (f > m_lastTargetFrame) {
        bool start = false;
        qint64 motionMs = 0;
        if (m_baseRatio >= 0.0) {
            start = true;
        } else {
            updateBaseRatio(e, targetMs(f));
            motionMs = m_ratioSamples.empty() ? 0 : e - m_ratioSamples.front().first;
            if (m_baseRatio > 0.0) {
                start = true;
            } else if (motionMs >= kWarmUpMaxMs) {
                m_baseRatio = 0.0;
                start = true;
            }
        }
        if (start) {
            qCInfo(lcVideo).nospace() << "VideoPlayer: warm-up complete, starting playback at frame " << f
                                      << " — baseRatio " << fixed3(m_baseRatio) << " after " << motionMs
                                      << "ms of motion";
            m_host.mediaPlay();
            m_started = true;
            m_host.enterPlaying();
            m_lastAdvanceMs = m_lastStartMs = e;
        }
    }
    heartbeatIfDue(e, f);
    m_lastStepMs = e;
    m_lastTargetFrame = f;
}

void InStepControl::control(qint64 f, qint64 e)
{
    // 1. Stop pause.
    if (m_stopPaused) {
        if (f <= m_lastTargetFrame) {
            heartbeatIfDue(e, f);
            m_lastStepMs = e;
            return;
        }
        m_stopPaused = false;
        m_baseRatio = keptBaseRatio();
        m_ratioSamples.clear();
        // watchdogShouldStep() is false during a stop, so a long time may have passed without
        // steps. The -1 keeps stage 2 from taking that for a gap, and this step goes on through
        // the stages below.
        m_lastStepMs = -1;
        m_lastStartMs = m_lastAdvanceMs = e;
        m_host.mediaPlay();
        m_eventTag = QStringLiteral("RESUMED");
        qCDebug(lcVideo) << "VideoPlayer: bike resumed — unpausing at frame" << f;
    }

    // 2. Step gap: the updates stopped for a while, so the window says nothing about now.
    if (m_lastStepMs >= 0 && e - m_lastStepMs > kStepGapMs) {
        qCWarning(lcVideo).nospace() << "VideoPlayer: step gap " << (e - m_lastStepMs) << " ms (> " << kStepGapMs
                                     << ") — re-anchoring controller (target frame " << m_lastTargetFrame
                                     << " -> " << f << ")";
        // Samples from before the gap would give a false ratio, so the last good one takes over.
        // Setting the advance time to now keeps the gap from counting as a stall of the rider.
        m_ratioSamples.clear();
        m_baseRatio = keptBaseRatio();
        m_lastStepMs = e;
        m_lastTargetFrame = f;
        m_lastStartMs = m_lastAdvanceMs = e;
        m_rateSaturated = false;
        m_eventTag = QStringLiteral("STALL_REANCHOR");
        heartbeatIfDue(e, f);
        m_host.restartStepWatchdog();
        return;
    }

    // 3. Rebuffer state left over on a source that cannot refill it.
    const bool progressive = m_host.progressiveActive();
    if (!progressive && (m_rebufferPaused || m_probeDeadlineMs > 0)) {
        qCWarning(lcVideo) << "VideoPlayer: clearing rebuffer state on a non-progressive source "
                              "(bufferProgress cannot satisfy the resume threshold)";
        m_rebufferPaused = false;
        m_probeDeadlineMs = 0;
        m_probeLastPositionMs = -1;
        m_probeAdvanceMs = 0;
        if (!m_host.mediaIsPlaying())
            m_host.mediaPlay();
    }

    int p = m_host.downloadBufferPct();

    // 4. Rebuffer pause in progress.
    if (progressive && m_rebufferPaused) {
        // With a threshold of 30: below 6 % this waits, the first reading of 6 % or more seeks to
        // the rider's frame and clears the percentage, and after that it waits for 30 %. Even a
        // first reading of 40 % repositions before it resumes.
        if (p < kRepositionPct || m_repositioned) {
            if (p < m_resumeThresholdPct) {
                m_lastStepMs = e;
                heartbeatIfDue(e, f);
                m_host.restartStepWatchdog();
                return;
            }
            qCInfo(lcVideo).nospace() << "VideoPlayer: rebuffer recovered (" << p << "%) — seeking to live frame "
                                      << f << " + play()";
            m_lastResumeMs = e;
            // Read before the seek, because rebufferPause() compares it with the segment reached
            // later to see how far the seek ran.
            m_resumeSegment = m_host.currentSegment();
            m_rebufferPaused = false;
            m_host.mediaSetPosition(targetMs(f));
            m_host.mediaPlay();
            m_probeDeadlineMs = e + kProbeMs;
            m_probeLastPositionMs = -1;
            m_probeAdvanceMs = 0;
            m_lastStepMs = e;
            m_lastTargetFrame = f;
            m_lastStartMs = m_lastAdvanceMs = e;
            m_rateSaturated = false;
            m_ratioSamples.clear();
            m_eventTag = QStringLiteral("REBUFFER_RESUME");
        } else {
            qCInfo(lcVideo).nospace() << "VideoPlayer: download recovering (" << p
                                      << "%) — repositioning the read-ahead window onto the rider (frame " << f
                                      << ") before it refills; staying paused";
            m_repositioned = true;
            m_host.mediaSetPosition(targetMs(f));
            m_host.clearDownloadBufferPct();
            m_lastStepMs = e;
            m_eventTag = QStringLiteral("REBUFFER_REPOSITION");
        }
        heartbeatIfDue(e, f);
        m_host.restartStepWatchdog();
        return;
    }

    // 5. Resume probe: does playback really advance after a rebuffer resume?
    if (progressive && m_probeDeadlineMs > 0) {
        const qint64 pos = m_host.mediaPosition();
        if (m_probeLastPositionMs >= 0) {
            const qint64 d = pos - m_probeLastPositionMs;
            // Moves backwards or beyond 1000 ms are jumps, not playback, and add nothing. Readings
            // of 5000, 5060 and 5160 make 160 ms, which passes the 150 ms mark.
            if (d >= 1 && d <= 1000)
                m_probeAdvanceMs += d;
        }
        m_probeLastPositionMs = pos;
        if (m_probeAdvanceMs < kProbeMinAdvanceMs) {
            if (e >= m_probeDeadlineMs) {
                qCWarning(lcVideo).nospace()
                    << "VideoPlayer: rebuffer resume did NOT advance — position stuck at " << pos << "ms for "
                    << kProbeMs
                    << "ms after play(). Letting the normal machinery continue; if you are seeing this, the "
                       "pipeline may genuinely be wedged.";
                m_probeDeadlineMs = 0;
                m_eventTag = QStringLiteral("REBUFFER_NOADVANCE");
                heartbeatIfDue(e, f);
                m_host.restartStepWatchdog();
                return;
            }
            // m_lastAdvanceMs stands still while this waits: after a resume at 10000, steps up to
            // 10700 wait here unless a step gap sets it anew. Later steps, or a buffer under 6 %,
            // end the probe and go on to stage 6 at once.
            if (p >= kRepositionPct && (m_lastAdvanceMs < 0 || e - m_lastAdvanceMs <= kProbePatienceMs)) {
                m_lastStepMs = e;
                heartbeatIfDue(e, f);
                m_host.restartStepWatchdog();
                return;
            }
            qCDebug(lcVideo).nospace() << "VideoPlayer: abandoning the resume probe after " << m_probeAdvanceMs
                                       << "ms of advance — "
                                       << (p < kRepositionPct ? "buffer collapsed" : "rider stopped")
                                       << " needs handling now";
        } else {
            qCInfo(lcVideo).nospace() << "VideoPlayer: rebuffer resume OK — plain play() recovered playback ("
                                      << m_probeAdvanceMs << "ms of advance, now at " << pos << "ms)";
        }
        m_probeDeadlineMs = 0;
    }

    // 6.
    if (progressive && p <= kRebufferPausePct)
        rebufferPause(f, e, p);
    else
        rateControl(f, e, p);
}

void InStepControl::rateControl(qint64 f, qint64 e, int)
{
    m_host.enterPlaying();
    const bool advanced = f > m_lastTargetFrame;
    if (advanced)
        m_lastAdvanceMs = e;
    const qint64 t = targetMs(f);
    const double mpf = m_host.metersPerFrameForDistance(m_distanceM);

    // Where the frame mapping changes its metres per frame, video time per
    // metre changes by the inverse factor; the measured ratio would lag it.
    if (advanced && mpf > 0.0 && m_lastMetersPerFrame > 0.0 && m_baseRatio > 0.0) {
        // Going from 0.1 to 0.2 m per frame gives a factor of 2, so a base ratio of 1.2 becomes
        // 0.6. Smaller changes are left for the samples to follow.
        const double factor = mpf / m_lastMetersPerFrame;
        if (factor > 1.5 || factor < 2.0 / 3.0) {
            const double old = m_baseRatio;
            m_baseRatio = std::clamp(m_lastMetersPerFrame / mpf * m_baseRatio, kMinRate, kMaxRate);
            m_ratioSamples.clear();
            m_eventTag = QStringLiteral("R");
            qCDebug(lcVideo).nospace() << "VideoPlayer: retime seam at " << m_distanceM << " m -- metersPerFrame "
                                       << m_lastMetersPerFrame << " -> " << mpf << " (x" << factor
                                       << "), _baseRatio " << fixed3(old) << " -> " << fixed3(m_baseRatio);
        }
    }
    if (mpf > 0.0)
        m_lastMetersPerFrame = mpf;

    // Runs without an advance too, so a target that stands still pulls the ratio down before the
    // stall pause comes. Right after a seam the span is 0 and the scaled ratio stays.
    updateBaseRatio(e, t);
    // A ratio at the cap may understate the target's speed, and one near 0 belongs to a target
    // barely moving; neither is kept for restoring after a pause.
    if (advanced && m_baseRatio >= kMinRate && m_baseRatio < kMaxRate)
        m_lastGoodBaseRatio = m_baseRatio;
    m_lastStepMs = e;
    m_lastTargetFrame = f;

    const qint64 pos = m_host.mediaPosition();
    const qint64 drift = limitDrift(t - pos);
    const double wanted = wantedRate(t - pos, m_baseRatio);
    const double rate = limitRate(wanted);

    const bool stalled = m_lastAdvanceMs < 0 || e - m_lastAdvanceMs >= kStallMs;
    const bool graceOver = m_lastStartMs < 0 || e - m_lastStartMs >= kStartGraceMs;
    // The watchdog is not restarted here: the pause ends in control() when a step brings a later
    // frame.
    if (stalled && graceOver && !m_stopPaused) {
        m_host.mediaPause();
        m_stopPaused = true;
        m_eventTag = QStringLiteral("STOP_PAUSE");
        qCDebug(lcVideo) << "VideoPlayer: target stalled" << (m_lastAdvanceMs < 0 ? -1 : e - m_lastAdvanceMs)
                         << "ms — pausing video at frame" << f;
        heartbeatIfDue(e, f);
        return;
    }

    if (wanted > kMaxRate) {
        if (!m_rateSaturated) {
            m_rateSaturated = true;
            m_eventTag = QStringLiteral("RATE_SAT_HIGH");
            qCWarning(lcVideo) << "VideoPlayer: rate saturated at MAX_RATE" << 2 << "— controller wanted"
                               << fixed3(wanted) << "(drift" << (t - pos) << "ms, baseRatio" << fixed3(m_baseRatio)
                               << "). Drift will accumulate.";
        }
    } else {
        m_rateSaturated = false;
    }

    applyRate(rate);
    m_host.restartStepWatchdog();
    rowIfDue(e, f, t, pos, drift, rate);
}

void InStepControl::rebufferPause(qint64 f, qint64 e, int p)
{
    // A pause within 2000 ms of a resume means the buffer did not carry playback, so the threshold
    // climbs, by repeats at least 30, 45, 60, 75. A later pause starts again from 30.
    if (m_lastResumeMs >= 0 && e - m_lastResumeMs < kOvershootMs) {
        const int segment = m_host.currentSegment();
        m_resumeThresholdPct = overshootThreshold(m_resumeThresholdPct, segment, m_resumeSegment,
                                                  segment >= 0 ? m_host.readAheadWindowSegments() : 0);
        qCWarning(lcVideo).nospace() << "VideoPlayer: rebuffer resume OVERSHOT the buffer (re-paused "
                                     << (e - m_lastResumeMs) << "ms after resuming; seek ran from segment "
                                     << m_resumeSegment << " to " << segment
                                     << ") — raising the resume threshold to " << m_resumeThresholdPct
                                     << "% for this stall";
    } else {
        m_resumeThresholdPct = kResumeThresholdPct;
    }
    qCInfo(lcVideo).nospace() << "VideoPlayer: download buffer critical (" << p
                              << "%) — pausing to rebuffer (frame " << f << ")";
    // m_stopPaused stays false, so watchdogShouldStep() still holds and stage 4 can see the buffer
    // refill even when no new frame arrives.
    m_rebufferPaused = true;
    m_repositioned = false;
    m_host.mediaPause();
    m_host.holdLastFrame();
    m_lastStepMs = e;
    m_eventTag = QStringLiteral("REBUFFER_PAUSE");
    heartbeatIfDue(e, f);
    m_host.restartStepWatchdog();
}

void InStepControl::restartSamples(qint64 nowMs, qint64 target)
{
    m_ratioSamples.clear();
    m_ratioSamples.emplace_back(nowMs, target);
}

void InStepControl::updateBaseRatio(qint64 nowMs, qint64 target)
{
    // Adding the sample first means front() exists even after a clear. Two samples stay even when
    // older than the window, so that infrequent steps still give a ratio.
    m_ratioSamples.emplace_back(nowMs, target);
    while (m_ratioSamples.size() > 2 && m_ratioSamples.front().first < nowMs - kRatioWindowMs)
        m_ratioSamples.pop_front();
    const qint64 span = nowMs - m_ratioSamples.front().first;
    if (span < kRatioMinSpanMs)
        return;
    const qint64 dT = target - m_ratioSamples.front().second;
    if (dT < 0) {
        m_eventTag = QStringLiteral("BACKWARD_SPAN");
        restartSamples(nowMs, target);
        return;
    }
    const double ratio = double(dT) / double(span);
    // Over 300 ms, a target that moves 3000 ms gives 10 and is rejected as a jump, leaving the
    // base ratio as it was; 900 ms gives 3, which is accepted and capped to 2.
    if (ratio > kTeleportRatio) {
        m_eventTag = QStringLiteral("TELEPORT_REJECT");
        restartSamples(nowMs, target);
        return;
    }
    m_baseRatio = std::min(ratio, kMaxRate);
}

void InStepControl::applyRate(double rate)
{
    // Small moves are left out as jitter, but a limit is always reached: a
    // rate left just below the top one lets the picture fall behind a rider
    // who needs it, a little more every second.
    const bool atLimit = (rate == kMaxRate || rate == kMinRate) && rate != m_appliedRate;
    // Compares with the last rate sent, so small changes add up until they pass 0.005. From 1.996,
    // a rate of 2.0 is sent although the difference is just 0.004.
    if (atLimit || std::abs(rate - m_appliedRate) > 0.005) {
        m_host.mediaSetPlaybackRate(rate);
        m_appliedRate = rate;
    }
}

void InStepControl::heartbeatIfDue(qint64 nowMs, qint64 frame)
{
    const qint64 t = targetMs(frame);
    const qint64 pos = m_host.mediaPosition();
    rowIfDue(nowMs, frame, t, pos, t - pos, m_appliedRate);
}

void InStepControl::rowIfDue(qint64 nowMs, qint64 frame, qint64 target, qint64 current, qint64 drift,
                             double newRate)
{
    // Until a row is due, an event waits in m_eventTag and a later one replaces it, so the row
    // shows the last of several.
    if (m_lastCsvRowMs >= 0 && nowMs - m_lastCsvRowMs < kCsvRowMs)
        return;
    m_lastCsvRowMs = nowMs;
    RateTrimRow row;
    row.timestamp = QDateTime::currentDateTimeUtc();
    row.targetFrame = frame;
    row.targetMs = target;
    row.currentMs = current;
    row.driftMs = drift;
    row.baseRatio = m_baseRatio;
    row.newRate = newRate;
    row.applied = m_appliedRate;
    row.fps = m_host.measuredFps();
    row.state = m_host.hostRowState();
    if (row.state.isEmpty())
        row.state = !m_started ? QStringLiteral("WARMUP")
                    : m_stopPaused ? QStringLiteral("STOP_PAUSED")
                                   : QStringLiteral("PLAYING");
    row.dtMs = m_maxStepGapMs;
    row.event = m_eventTag;
    row.distanceM = m_distanceM;
    row.speedKmh = m_speedKmh;
    row.gradientPct = m_gradientPct;
    row.powerW = m_powerW;
    row.cadenceRpm = m_cadenceRpm;
    row.source = m_host.rowSource();
    row.bufferPct = m_host.downloadBufferPct();
    m_host.writeRateTrimRow(row);
    m_maxStepGapMs = 0;
    m_eventTag.clear();
}

} // namespace velomira::video
