#pragma once

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// Counts a window's frames through frameSwapped. A second window asked for a
// frame after each change tells, without waiting for a time, that a frame the
// change asked for would have come by then (the window system hands out
// update requests in order).
class FrameCount
{
public:
    explicit FrameCount(QQuickWindow& window)
    {
        m_probe.resize(40, 40);
        m_probe.show();
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++m_frames; });
    }

    bool probeShown() { return QTest::qWaitForWindowExposed(&m_probe); }

    // The window's frames from calling `change` until a frame asked for after
    // it was drawn in the other window; -1 when that frame never came.
    int framesAfter(const std::function<void()>& change)
    {
        QSignalSpy probeFrames(&m_probe, &QQuickWindow::frameSwapped);
        m_frames = 0;
        change();
        m_probe.update();
        if (!probeFrames.wait(30000))
            return -1;
        return m_frames;
    }

    // Lets the window finish what it was drawing: true once a round draws
    // nothing and `quiet`, when given, holds.
    bool settle(const std::function<bool()>& quiet = {})
    {
        for (int round = 0; round < 200; ++round) {
            if (framesAfter([] {}) == 0 && (!quiet || quiet()))
                return true;
        }
        return false;
    }

private:
    QQuickWindow m_probe;
    int m_frames = 0;
};
