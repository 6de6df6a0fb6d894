/*
 * Keeps the low five bits of content byte 1, so 0x39 gives 25, and logs non-trainer types.
 */
#include "ant/fecmessages.h"

#include "util/logging.h"

namespace velomira::ant {

GeneralFeCMessage::GeneralFeCMessage(const AntBroadcastMessage& message)
    : m_equipmentType(message.contentByte(1) & 0x1F)
{
    if (m_equipmentType != STATIONARY_TRAINER)
        qCDebug(lcAnt) << "This is not a stationary bike trainer!" << m_equipmentType;
}

} // namespace velomira::ant
