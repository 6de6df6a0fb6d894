#include "video/framepacer.h"

#include <algorithm>

namespace velomira::video {

namespace {
using Micros = std::chrono::microseconds;
constexpr double kSlowestRate = 0.01;
// No picture for this long is a stall: the next one is shown even when the
// one after it is due too, instead of being skipped like the rest of a
// backlog.
constexpr Micros kLongestGap{250'000};
// A picture this late after a stall (of the source, or of a decoder starved
// of processor time), or as far ahead, starts the clock again from itself: otherwise every
// picture after it would be judged late, and the decoder would skip them
// all trying to catch up with a clock it cannot reach. The rider's pace sets
// the rate, which brings the film back to the rider. Late by less, or late
// without a stall, the clock keeps its place and the decoder catches up by
// skipping.
constexpr qint64 kRestartLateUs = 1'000'000;
} // namespace

void FramePacer::anchor(TimePoint now, qint64 mediaUs)
{
    m_anchorWall = now;
    m_anchorUs = mediaUs;
    m_lastShown = now;
}

void FramePacer::setRate(TimePoint now, double rate, bool running)
{
    if (running)
        m_anchorUs = clockUs(now);
    m_anchorWall = now;
    m_rate = rate;
}

qint64 FramePacer::clockUs(TimePoint now) const
{
    return m_anchorUs + qint64(double(std::chrono::duration_cast<Micros>(now - m_anchorWall).count()) * m_rate);
}

FramePacer::TimePoint FramePacer::deadlineOf(qint64 ptsUs) const
{
    return m_anchorWall + Micros(qint64(double(ptsUs - m_anchorUs) / std::max(m_rate, kSlowestRate)));
}

FramePacer::Step FramePacer::next(TimePoint now, qint64 headPtsUs, std::optional<qint64> nextPtsUs)
{
    const TimePoint deadline = deadlineOf(headPtsUs);
    const bool stalled = now - m_lastShown > kLongestGap;
    if (now < deadline) {
        // Far ahead after a stall, the decoder has skipped on while catching
        // up: the clock follows it rather than hold the picture still.
        if (stalled && headPtsUs - clockUs(now) > kRestartLateUs) {
            anchor(now, headPtsUs);
            return Step::Present;
        }
        m_waitUntil = deadline;
        return Step::Wait;
    }
    if (nextPtsUs && deadlineOf(*nextPtsUs) <= now && !stalled)
        return Step::Drop;
    if (stalled && clockUs(now) - headPtsUs > kRestartLateUs)
        anchor(now, headPtsUs);
    return Step::Present;
}

void FramePacer::presented(TimePoint now)
{
    m_lastShown = now;
}

} // namespace velomira::video
