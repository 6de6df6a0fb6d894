/*
 * Reads single bytes and 16-bit values out of a broadcast's content.
 */
#include "ant/antbroadcastmessage.h"

namespace velomira::ant {

quint8 AntBroadcastMessage::contentByte(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_content.size()))
        return 0;
    return m_content[static_cast<std::size_t>(index)];
}

quint16 AntBroadcastMessage::contentShort(int index) const
{
    // At index 7 the high byte reads as 0.
    return static_cast<quint16>(contentByte(index) | (contentByte(index + 1) << 8));
}

} // namespace velomira::ant
