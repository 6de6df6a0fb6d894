/*
 * Implements the Bluetooth clock interface on Qt's own timers and elapsed timer, with one instance
 * shared by the whole process. Expiries of the wrapped timer are passed on as the interface's
 * signal.
 */
#include "ble/bleclock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace velomira::ble {

namespace {

class SystemTimer : public BleTimer
{
public:
    explicit SystemTimer(QObject* parent) : BleTimer(parent)
    {
        // Qt's default coarse timers may be off by 5 per cent, 50 ms in a second.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &BleTimer::timeout);
    }

    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

class SystemClock : public BleClock
{
public:
    // Times count from this moment, so only differences between them mean anything.
    SystemClock() { m_origin.start(); }
    qint64 nowMs() const override { return m_origin.elapsed(); }
    BleTimer* createTimer(QObject* parent) override { return new SystemTimer(parent); }

private:
    QElapsedTimer m_origin;
};

} // namespace

BleClock& BleClock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace velomira::ble
