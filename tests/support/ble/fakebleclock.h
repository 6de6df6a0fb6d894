#pragma once

#include "ble/bleclock.h"

#include <QList>
#include <QPointer>

namespace velomira::ble::test {

// Runs every event posted so far (and those they post), deferred deletions
// included, without waiting.
void settle();

// A clock that moves only when the test says so. advance() fires the due
// timers in the order of their deadlines, settling the event queue after
// each, so work a timer starts happens at that timer's moment.
class FakeBleClock : public BleClock
{
public:
    qint64 nowMs() const override { return m_now; }
    BleTimer* createTimer(QObject* parent) override;

    void advance(qint64 milliseconds);
    // Advances to the next deadline of an active timer; false when none is active.
    bool advanceToNextTimer();
    // Milliseconds to the next deadline, -1 when no timer is active.
    qint64 nextDeadlineIn() const;

private:
    friend class FakeTimer;
    qint64 m_now = 1000000;
    QList<QPointer<class FakeTimer>> m_timers;
};

} // namespace velomira::ble::test
