#include "ble/blesensorlog.h"

#include <QMutex>
#include <QMutexLocker>

namespace velomira::ble::sensorlog {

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

void logBle(Direction direction, const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
            FrameKind kind, const QByteArray& bytes)
{
    QMutexLocker lock(&sinkMutex);
    if (currentSink())
        currentSink()(direction, service, characteristic, kind, bytes);
}

} // namespace velomira::ble::sensorlog
