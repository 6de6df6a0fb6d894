#pragma once

#include "ble/gattseam.h"

namespace velomira::ble {

// The GATT seam over Qt Bluetooth: QLowEnergyController, QLowEnergyService
// and QBluetoothDeviceDiscoveryAgent, passed through without logic.
class QtGattBackend : public GattBackend
{
public:
    QList<QBluetoothHostInfo> localAdapters() const override;
    GattController* createCentral(const QBluetoothDeviceInfo& device, QObject* parent) override;
    GattScanner* createScanner(QObject* parent) override;
};

} // namespace velomira::ble
