#pragma once

#include <QObject>
#include <QtGlobal>

namespace velomira::ble {

// A timer of a BleClock; it keeps QTimer's single-shot and interval rules.
class BleTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    void start() { start(interval()); }

signals:
    void timeout();
};

// The time source of the Bluetooth links: a monotonic clock and its timers.
// Tests put a fake clock here so back-offs and time-outs pass without waiting.
class BleClock
{
public:
    virtual ~BleClock() = default;

    virtual qint64 nowMs() const = 0;
    // The parent owns the timer.
    virtual BleTimer* createTimer(QObject* parent) = 0;

    // QTimer and the monotonic clock of the process.
    static BleClock& system();
};

// QElapsedTimer over a BleClock: invalid until started.
class BleStopwatch
{
public:
    explicit BleStopwatch(const BleClock* clock = nullptr) : m_clock(clock) {}
    void setClock(const BleClock* clock) { m_clock = clock; }

    void start() { m_start = m_clock->nowMs(); m_valid = true; }
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    qint64 elapsed() const { return m_valid ? m_clock->nowMs() - m_start : 0; }

private:
    const BleClock* m_clock;
    qint64 m_start = 0;
    bool m_valid = false;
};

} // namespace velomira::ble
