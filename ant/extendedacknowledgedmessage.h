#pragma once

#include "ant/channelid.h"

#include <QByteArray>
#include <QMetaType>

namespace velomira::ant {

// One acknowledged message to a device: the eight bytes of one data page.
class ExtendedAcknowledgedMessage
{
public:
    ExtendedAcknowledgedMessage() = default;
    ExtendedAcknowledgedMessage(const ChannelId& channelId, const QByteArray& content)
        : m_channelId(channelId), m_content(content)
    {}

    const ChannelId& channelId() const { return m_channelId; }
    const QByteArray& content() const { return m_content; }
    quint8 dataPage() const;

private:
    ChannelId m_channelId;
    QByteArray m_content;
};

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::ExtendedAcknowledgedMessage)
