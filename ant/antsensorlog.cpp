/*
 * Hands ANT frames to one process-wide sink that is set at run time; setSink() and logAnt() meet
 * in the single seam behind seam().
 */
#include "ant/antsensorlog.h"

#include "sensor/sinkseam.h"

namespace velomira::ant::sensorlog {

namespace {
using Seam = sensor::SinkSeam<Direction, quint8, FrameKind, const QByteArray&>;

Seam& seam()
{
    // Built on first use, so start-up order does not matter.
    static Seam instance;
    return instance;
}
} // namespace

void setSink(Sink sink)
{
    seam().setSink(std::move(sink));
}

void logAnt(Direction direction, quint8 channel, FrameKind kind, const QByteArray& frame)
{
    seam().deliver(direction, channel, kind, frame);
}

} // namespace velomira::ant::sensorlog
