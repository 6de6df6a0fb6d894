#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <utility>

namespace velomira::sensor {

// One process-wide hook that a stack hands its frames to and that a log plugs
// itself into. Until a sink is set, or after an empty one, frames go nowhere.
// Thread-safe: the sink runs under the seam's lock, so it must not set itself.
template <typename... Args>
class SinkSeam
{
public:
    using Sink = std::function<void(Args...)>;

    void setSink(Sink sink)
    {
        QMutexLocker lock(&m_mutex);
        m_sink = std::move(sink);
    }

    void deliver(Args... args)
    {
        QMutexLocker lock(&m_mutex);
        if (m_sink)
            m_sink(args...);
    }

private:
    QMutex m_mutex;
    Sink m_sink;
};

} // namespace velomira::sensor
