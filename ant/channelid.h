#pragma once

#include "sensor/antsensortype.h"

#include <QMetaType>
#include <QString>

namespace velomira::ant {

// The identity of an ANT device on a channel. The all-zero id is both the
// invalid id and the wildcard of a scanning channel.
class ChannelId
{
public:
    ChannelId() = default;
    ChannelId(quint16 deviceNumber, AntSensorType sensorType, quint8 transmissionType)
        : m_deviceNumber(deviceNumber), m_sensorType(sensorType), m_transmissionType(transmissionType)
    {}

    static ChannelId createInvalidChannelId() { return {}; }

    quint16 deviceNumber() const { return m_deviceNumber; }
    AntSensorType antSensorType() const { return m_sensorType; }
    quint8 transmissionType() const { return m_transmissionType; }

    bool isValid() const { return m_deviceNumber != 0; }
    QString toString() const;

    friend bool operator==(const ChannelId& a, const ChannelId& b)
    {
        return a.m_deviceNumber == b.m_deviceNumber && a.m_sensorType == b.m_sensorType
            && a.m_transmissionType == b.m_transmissionType;
    }
    friend bool operator!=(const ChannelId& a, const ChannelId& b) { return !(a == b); }
    // The transmission type takes no part: ids differing only there are
    // equivalent keys of an ordered container, yet unequal under ==.
    friend bool operator<(const ChannelId& a, const ChannelId& b)
    {
        if (a.m_deviceNumber != b.m_deviceNumber)
            return a.m_deviceNumber < b.m_deviceNumber;
        return static_cast<quint8>(a.m_sensorType) < static_cast<quint8>(b.m_sensorType);
    }

private:
    quint16 m_deviceNumber = 0;
    AntSensorType m_sensorType = AntSensorType::NONE;
    quint8 m_transmissionType = 0;
};

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::ChannelId)
