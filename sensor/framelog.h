#pragma once

#include <QtGlobal>

// What every sensor stack tells the frame log about a frame, whichever radio
// carried it: its direction and what kind of frame it is.
namespace velomira::sensor::framelog {

enum class Direction : quint8 { In = 0, Out = 1 };
enum class FrameKind : quint8 { Event = 0, Command = 1, ManufacturerInformation = 2, Error = 3, SteadyStateData = 4 };

} // namespace velomira::sensor::framelog
