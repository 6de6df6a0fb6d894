/*
 * Runs timers from a counter that only tests move, so timed code is exercised without real
 * waiting. Each timer computes its deadline from the shared counter, and advancing fires the
 * earliest due timer, drains the event queue and searches again.
 */
#include "tests/support/ble/fakebleclock.h"

#include <QCoreApplication>
#include <QEvent>

namespace velomira::ble::test {

void settle()
{
    // The plain call can leave deferred deletions queued, so they are also asked for by type;
    // whatever a deletion posts is picked up by the next round.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class FakeTimer : public BleTimer
{
public:
    FakeTimer(FakeBleClock* clock, QObject* parent) : BleTimer(parent), m_clock(clock) {}

    void start(int milliseconds) override
    {
        m_interval = milliseconds;
        m_deadline = m_clock->m_now + milliseconds;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    void setInterval(int milliseconds) override { m_interval = milliseconds; }
    int interval() const override { return m_interval; }

    qint64 deadline() const { return m_deadline; }
    void fire()
    {
        // State changes before the signal, so a slot calling start() or stop() has the last word.
        // The step is at least 1 ms, or a repeating timer with interval 0 would keep advance()
        // looping forever.
        if (m_singleShot)
            m_active = false;
        else
            m_deadline += std::max(1, m_interval);
        emit timeout();
    }

private:
    FakeBleClock* m_clock;
    int m_interval = 0;
    qint64 m_deadline = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

BleTimer* FakeBleClock::createTimer(QObject* parent)
{
    auto* timer = new FakeTimer(this, parent);
    m_timers << timer;
    return timer;
}

qint64 FakeBleClock::nextDeadlineIn() const
{
    qint64 best = -1;
    for (const auto& timer : m_timers) {
        if (timer && timer->isActive() && (best < 0 || timer->deadline() - m_now < best))
            best = std::max<qint64>(0, timer->deadline() - m_now);
    }
    return best;
}

void FakeBleClock::advance(qint64 milliseconds)
{
    const qint64 target = m_now + milliseconds;
    settle();
    // The search restarts after each firing because slots may start, stop or delete timers. From
    // 1000000, advance(1000) with a repeating 400 ms timer fires at 1000400 and 1000800, then ends
    // at 1001000.
    for (;;) {
        m_timers.removeAll(nullptr);
        FakeTimer* due = nullptr;
        for (const auto& timer : std::as_const(m_timers)) {
            if (timer && timer->isActive() && timer->deadline() <= target
                && (!due || timer->deadline() < due->deadline()))
                due = timer;
        }
        if (!due)
            break;
        m_now = std::max(m_now, due->deadline());
        due->fire();
        settle();
    }
    m_now = target;
    settle();
}

bool FakeBleClock::advanceToNextTimer()
{
    const qint64 next = nextDeadlineIn();
    if (next < 0)
        return false;
    advance(next);
    return true;
}

} // namespace velomira::ble::test
