#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace velomira::video {

// The clock that paces a player's pictures (media time = anchor + wall time x
// rate) and what becomes of the decoded picture at the head of the queue: it
// waits for its time, goes as late once the picture after it is due too, or
// is shown. After a stall (no picture for a while) the next picture is shown
// however late, and one far too late, or far ahead, starts the clock again
// from itself. Wall times are handed in, so that the rules can be driven by a
// made-up clock. Used under the player's lock.
class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    enum class Step { Wait, Drop, Present };

    // From now on the clock reads the media time at the wall time; a picture
    // is due from it on.
    void anchor(TimePoint now, qint64 mediaUs);
    // While running, the clock went on at the old rate until now.
    void setRate(TimePoint now, double rate, bool running);
    double rate() const { return m_rate; }

    qint64 clockUs(TimePoint now) const;
    TimePoint deadlineOf(qint64 ptsUs) const;

    // What to do with the head of the queue now; nextPtsUs: the time of the
    // decoded picture after it, if there is one. After Wait, waitUntil()
    // says until when.
    Step next(TimePoint now, qint64 headPtsUs, std::optional<qint64> nextPtsUs);
    TimePoint waitUntil() const { return m_waitUntil; }
    // The head was handed over now.
    void presented(TimePoint now);

private:
    TimePoint m_anchorWall{};
    qint64 m_anchorUs = 0;
    double m_rate = 1.0;
    TimePoint m_waitUntil{};
    TimePoint m_lastShown{};
};

} // namespace velomira::video
