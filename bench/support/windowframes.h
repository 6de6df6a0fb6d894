#pragma once

// The frames of a window made from inline QML on the program's module, for a
// benchmark of what a piece of the screens costs to draw: each frame is timed
// by the processor time of the whole process, the render thread's included.

#include "ridudegui/controls/qmlmodule.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <ctime>
#include <functional>
#include <memory>

namespace velomira::bench {

// The processor time of the whole process so far, in seconds.
inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class WindowFrames
{
public:
    // qml: a Window, with "import QtQuick" and "import velomira" as it needs.
    explicit WindowFrames(const QByteArray& qml)
    {
        velomira::ridudegui::prepareQmlEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl());
        m_root.reset(component.create());
        m_window = qobject_cast<QQuickWindow*>(m_root.get());
        if (!m_window)
            m_error = component.errorString();
    }

    // Null, and the benchmark skipped with the QML's errors, when it made no window.
    QQuickWindow* window(benchmark::State& state) const
    {
        if (!m_window)
            state.SkipWithError(qPrintable(m_error));
        return m_window;
    }

    // Waits for the window's first frame, then times one frame an iteration:
    // nextFrame changes what the window shows, asking for a frame where the
    // change does not.
    void timeFrames(benchmark::State& state, const std::function<void()>& nextFrame)
    {
        QEventLoop loop;
        QObject::connect(m_window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_window->update();
        loop.exec();
        for (auto _ : state) {
            const double start = processSeconds();
            nextFrame();
            loop.exec();
            state.SetIterationTime(processSeconds() - start);
        }
    }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow* m_window = nullptr;
    QString m_error;
};

} // namespace velomira::bench
