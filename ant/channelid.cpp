/*
 * Renders a channel id for the log, giving device number and sensor type name.
 */
#include "ant/channelid.h"

#include "model/sensortypes.h"

namespace velomira::ant {

QString ChannelId::toString() const
{
    return QStringLiteral("ChanneldId{ deviceNumber: %1, deviceType: %2 }")
        .arg(m_deviceNumber)
        .arg(SENSOR_TYPE_NAMES.value(m_sensorType));
}

} // namespace velomira::ant
