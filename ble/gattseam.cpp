/*
 * Searches a newly fetched list of characteristics, so among several with one UUID the first wins.
 */
#include "ble/gattseam.h"

namespace velomira::ble {

GattCharacteristicInfo GattService::characteristic(const QBluetoothUuid& uuid) const
{
    const auto all = characteristics();
    for (const auto& candidate : all) {
        if (candidate.uuid == uuid)
            return candidate;
    }
    return {};
}

} // namespace velomira::ble
