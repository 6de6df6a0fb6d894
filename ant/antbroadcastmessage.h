#pragma once

#include "ant/channelid.h"

#include <QMetaType>

#include <array>

namespace velomira::ant {

// One received ANT broadcast: the sender and its eight content bytes
// (content byte 0 is the ANT+ data page number).
class AntBroadcastMessage
{
public:
    using Content = std::array<quint8, 8>;

    AntBroadcastMessage() = default;
    AntBroadcastMessage(const ChannelId& channelId, const Content& content)
        : m_channelId(channelId), m_content(content)
    {}

    const ChannelId& channelId() const { return m_channelId; }
    quint8 dataPage() const { return m_content[0]; }
    // Out-of-range indexes read as 0 rather than past the array.
    quint8 contentByte(int index) const;
    // Little-endian: byte index is the low byte, index + 1 the high byte.
    quint16 contentShort(int index) const;
    const Content& content() const { return m_content; }
    bool isValid() const { return m_channelId.isValid(); }

private:
    ChannelId m_channelId;
    Content m_content {};
};

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::AntBroadcastMessage)
