#pragma once

#include "ble/bleclock.h"
#include "ble/bluetoothpermissiongate.h"
#include "ble/gattseam.h"

namespace velomira::ble {

// What the Bluetooth links, the discovery and the hub are built on: a
// Bluetooth stack, a clock and a permission gate. The context outlives every
// object made with it; it owns none of the three.
class BleContext
{
public:
    BleContext(GattBackend& backend, BleClock& clock, BluetoothPermissionGate& permissionGate)
        : m_backend(&backend), m_clock(&clock), m_permissionGate(&permissionGate)
    {
    }

    GattBackend& backend() const { return *m_backend; }
    BleClock& clock() const { return *m_clock; }
    BluetoothPermissionGate& permissionGate() const { return *m_permissionGate; }

    // Qt Bluetooth, the system clock and the Linux permission gate.
    static BleContext& system();
    // The given context, or the system's when there is none.
    static BleContext& orSystem(BleContext* context) { return context ? *context : system(); }

private:
    GattBackend* m_backend;
    BleClock* m_clock;
    BluetoothPermissionGate* m_permissionGate;
};

} // namespace velomira::ble
