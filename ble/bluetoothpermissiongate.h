#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velomira::ble {

// Whether the application may use Bluetooth. Qt 6.4 has no permission API;
// platforms with a privacy prompt answer through a gate of their own.
class BluetoothPermissionGate
{
public:
    enum class Status { Undetermined, Granted, Denied };
    using Answer = std::function<void(Status)>;

    virtual ~BluetoothPermissionGate() = default;

    virtual Status status() const = 0;
    // Asks the user; the answer arrives on the context's thread, and is
    // dropped when the context is gone by then.
    virtual void request(QObject* context, Answer answer) = 0;
};

// Linux has no per-application Bluetooth prompt: access is always granted;
// whether Bluetooth is on shows when the scan starts.
class LinuxBluetoothPermissionGate : public BluetoothPermissionGate
{
public:
    Status status() const override { return Status::Granted; }
    void request(QObject* context, Answer answer) override;
};

} // namespace velomira::ble
