#pragma once

#include "video/ratetrimlog.h"

#include <QString>

#include <deque>
#include <utility>

namespace velomira::video {

// What the in-step control reads and drives. The video player implements it
// over its media player and streaming device; tests implement it with a
// scripted position and buffer.
class InStepHost
{
public:
    virtual ~InStepHost() = default;

    virtual qint64 mediaPosition() const = 0;
    virtual bool mediaIsPlaying() const = 0;
    virtual void mediaPlay() = 0;
    virtual void mediaPause() = 0;
    virtual void mediaSetPosition(qint64 ms) = 0;
    virtual void mediaSetPlaybackRate(double rate) = 0;

    virtual bool progressiveActive() const = 0;
    virtual int currentSegment() const = 0;           // -1 without a streaming device
    virtual int readAheadWindowSegments() const = 0;  // 0 without a streaming device
    virtual int downloadBufferPct() const = 0;
    virtual void clearDownloadBufferPct() = 0;

    virtual double metersPerFrameForDistance(double distanceM) const = 0;
    virtual void holdLastFrame() = 0;           // keep the last picture through a rebuffer
    virtual void restartStepWatchdog() = 0;     // 150 ms
    virtual void enterPlaying() = 0;            // load state Playing
    virtual int measuredFps() const = 0;
    // "HOST_PAUSED", "EOM_HELD" or "REBUFFER" when one holds, else empty.
    virtual QString hostRowState() const = 0;
    virtual QString rowSource() const = 0;
    virtual void writeRateTrimRow(const RateTrimRow& row) = 0;
};

// Keeps the picture at the frame that belongs to the rider's distance: the
// base ratio follows how fast the target moves in wall time, the drift to the
// frame on screen trims the rate, the video pauses when the rider stops and,
// on a streamed source, while the read-ahead refills. Times are E, the
// milliseconds since the video was loaded.
class InStepControl
{
public:
    static constexpr double kMaxRate = 2.0;
    static constexpr double kMinRate = 0.05;
    static constexpr qint64 kMaxDriftMs = 6000;
    static constexpr int kWatchdogMs = 150;

    explicit InStepControl(InStepHost& host) : m_host(host) {}

    // After every load: back to warm-up, every E time point forgotten.
    void resetForLoad(double fps);
    // After a fallback: back to warm-up; the base ratio stays so that
    // playback restarts at once when the rider moves.
    void backToWarmUp(bool clearRebuffer);

    void step(qint64 frame, qint64 nowMs);
    void setRiderTelemetry(double distanceM, double speedKmh, double gradientPct, int powerW, int cadenceRpm);
    void setEvent(const QString& tag) { m_eventTag = tag; }
    // Whether the step watchdog should feed the last target again.
    bool watchdogShouldStep() const { return m_started && !m_stopPaused; }

    qint64 targetMs(qint64 frame) const;

    // Pure pieces of the control, for tables.
    static double wantedRate(qint64 driftMs, double baseRatio);
    static double limitRate(double wanted);
    static qint64 limitDrift(qint64 driftMs);
    static int overshootThreshold(int currentThresholdPct, int currentSegment, int resumeSegment, int window);

    bool started() const { return m_started; }
    bool stopPaused() const { return m_stopPaused; }
    bool rebufferPaused() const { return m_rebufferPaused; }
    bool probeActive() const { return m_probeDeadlineMs > 0; }
    double baseRatio() const { return m_baseRatio; }
    double lastGoodBaseRatio() const { return m_lastGoodBaseRatio; }
    double appliedRate() const { return m_appliedRate; }
    qint64 lastTargetFrame() const { return m_lastTargetFrame; }
    int resumeThresholdPct() const { return m_resumeThresholdPct; }
    bool rateSaturated() const { return m_rateSaturated; }
    QString eventTag() const { return m_eventTag; }
    double fps() const { return m_fps; }

private:
    void warmUp(qint64 f, qint64 e);
    void control(qint64 f, qint64 e);
    void rateControl(qint64 f, qint64 e, int p);
    void rebufferPause(qint64 f, qint64 e, int p);
    void updateBaseRatio(qint64 nowMs, qint64 target);
    void applyRate(double rate);
    void heartbeatIfDue(qint64 nowMs, qint64 frame);
    void rowIfDue(qint64 nowMs, qint64 frame, qint64 target, qint64 current, qint64 drift, double newRate);
    void restartSamples(qint64 nowMs, qint64 target);
    double keptBaseRatio() const;

    InStepHost& m_host;
    double m_fps = 59.94;

    double m_baseRatio = -1.0;
    double m_lastGoodBaseRatio = 0.0;
    double m_appliedRate = 1.0;
    std::deque<std::pair<qint64, qint64>> m_ratioSamples;
    qint64 m_lastStepMs = -1;
    qint64 m_lastTargetFrame = 0;
    qint64 m_lastAdvanceMs = -1;
    qint64 m_lastStartMs = -1;
    bool m_started = false;
    bool m_stopPaused = false;
    bool m_rateSaturated = false;
    double m_lastMetersPerFrame = -1.0;
    bool m_rebufferPaused = false;
    bool m_repositioned = false;
    int m_resumeThresholdPct = 30;
    qint64 m_lastResumeMs = -1;
    int m_resumeSegment = -1;
    qint64 m_probeDeadlineMs = 0;
    qint64 m_probeLastPositionMs = -1;
    qint64 m_probeAdvanceMs = 0;
    qint64 m_prevStepMs = -1;
    qint64 m_maxStepGapMs = 0;
    qint64 m_lastCsvRowMs = -1;
    QString m_eventTag;

    double m_distanceM = 0.0;
    double m_speedKmh = 0.0;
    double m_gradientPct = 0.0;
    int m_powerW = 0;
    int m_cadenceRpm = 0;
};

} // namespace velomira::video
