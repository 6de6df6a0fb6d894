#include "ant/antsensorlog.h"

#include <QMutex>
#include <QMutexLocker>

namespace velomira::ant::sensorlog {

namespace {
QMutex sinkMutex;
Sink& currentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

void setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    currentSink() = std::move(sink);
}

void logAnt(Direction direction, quint8 channel, FrameKind kind, const QByteArray& frame)
{
    QMutexLocker lock(&sinkMutex);
    if (currentSink())
        currentSink()(direction, channel, kind, frame);
}

} // namespace velomira::ant::sensorlog
