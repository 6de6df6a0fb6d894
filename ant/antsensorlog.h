#pragma once

#include "sensor/framelog.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace velomira::ant {

// Where the ANT stack hands every frame it sends or receives. The process-wide
// sensor log plugs itself in here; until then frames go nowhere. Secrets, such
// as the network key, never pass through it.
namespace sensorlog {

using Direction = velomira::sensor::framelog::Direction;
using FrameKind = velomira::sensor::framelog::FrameKind;

using Sink = std::function<void(Direction, quint8 channel, FrameKind, const QByteArray& frame)>;

// Thread-safe; an empty sink switches the log off.
void setSink(Sink sink);
void logAnt(Direction direction, quint8 channel, FrameKind kind, const QByteArray& frame);

} // namespace sensorlog
} // namespace velomira::ant
