#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace velomira::ant {

// The values are the ANT+ device types, so the byte in a channel id and the
// value stored in a sensor configuration are the same number. A device type
// without an enumerator still travels as its raw value.
enum class AntSensorType : quint8 {
    NONE = 0,
    POWER = 11,
    SMART_TRAINER = 17,
    HEART_RATE = 120,
    SPEED_AND_CADENCE = 121,
    CADENCE = 122,
    SPEED = 123,
};

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::AntSensorType)
