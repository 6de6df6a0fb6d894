#pragma once

#include "sensor/framelog.h"

#include <QBluetoothUuid>
#include <QByteArray>

#include <functional>

// Where the Bluetooth links hand every frame they receive or write. The
// process-wide sensor log plugs itself in here; until then frames go nowhere.
namespace velomira::ble::sensorlog {

using Direction = velomira::sensor::framelog::Direction;
using FrameKind = velomira::sensor::framelog::FrameKind;
using Sink = std::function<void(Direction, const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
                                FrameKind, const QByteArray& bytes)>;

// Thread-safe; an empty sink switches the log off.
void setSink(Sink sink);
void logBle(Direction direction, const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
            FrameKind kind, const QByteArray& bytes);

} // namespace velomira::ble::sensorlog
