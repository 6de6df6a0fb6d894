/*
 * Answers every request with Granted through the context's event loop, so the callback never runs
 * inside request() itself.
 */
#include "ble/bluetoothpermissiongate.h"

#include <QMetaObject>

namespace velomira::ble {

void LinuxBluetoothPermissionGate::request(QObject* context, Answer answer)
{
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer)] { answer(Status::Granted); }, Qt::QueuedConnection);
}

} // namespace velomira::ble
