/*
 * Passes Bluetooth frames to one process-wide sink through a shared seam. The seam is a
 * function-local static, so it is built on first use and is ready even for calls made during
 * static initialisation.
 */
#include "ble/blesensorlog.h"

#include "sensor/sinkseam.h"

namespace velomira::ble::sensorlog {

namespace {
using Seam = sensor::SinkSeam<Direction, const QBluetoothUuid&, const QBluetoothUuid&, FrameKind, const QByteArray&>;

Seam& seam()
{
    static Seam instance;
    return instance;
}
} // namespace

void setSink(Sink sink)
{
    seam().setSink(std::move(sink));
}

void logBle(Direction direction, const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
            FrameKind kind, const QByteArray& bytes)
{
    seam().deliver(direction, service, characteristic, kind, bytes);
}

} // namespace velomira::ble::sensorlog
