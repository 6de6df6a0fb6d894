#pragma once

#include "ant/antbroadcastmessage.h"
#include "ant/channelid.h"
#include "ant/extendedacknowledgedmessage.h"
#include "sensor/productinformation.h"

#include <QByteArray>
#include <QObject>

#include <chrono>

namespace velomira::ant {

using ReceiveTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

inline ReceiveTime receiveTimeNow()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// ANT+ common page 0x50, manufacturer's information.
class ManufacturersInformationPage
{
public:
    explicit ManufacturersInformationPage(const AntBroadcastMessage& message) : m_message(message) {}
    quint16 manufacturerId() const { return m_message.contentShort(4); }
    quint16 modelNumber() const { return m_message.contentShort(6); }

private:
    AntBroadcastMessage m_message;
};

// Base of the per-device handlers. Keeps the device's identity and product
// information, asks the device once for its manufacturer page and repeats a
// request the device did not acknowledge. The demultiplexer owns the handlers.
class AntMessageHandler : public QObject
{
    Q_OBJECT
public:
    AntMessageHandler(const ChannelId& channelId, QObject* parent = nullptr);

    quint16 deviceNumber() const { return m_channelId.deviceNumber(); }
    const ChannelId& channelId() const { return m_channelId; }
    AntSensorType antSensorType() const { return m_channelId.antSensorType(); }
    const ProductInformation& productInformation() const { return m_productInformation; }

    // The eight bytes of a common request for `page` (common page 0x46).
    QByteArray createRequestMessage(unsigned char page) const;

signals:
    void productInformationReceived(velomira::ant::ChannelId channelId,
                                    velomira::ant::ProductInformation productInformation);
    void sendAcknowledgedMessage(velomira::ant::ChannelId channelId, QByteArray byteArray);

public slots:
    virtual void handleBroadcastMessage(velomira::ant::AntBroadcastMessage message,
                                        velomira::ant::ReceiveTime receiveTime = receiveTimeNow());
    virtual void onAcknowledgedMessageTransmitted(velomira::ant::ExtendedAcknowledgedMessage msg);
    virtual void onAcknowledgedMessageFailed(velomira::ant::ExtendedAcknowledgedMessage msg);

protected:
    void requestProductInformation(unsigned char page);
    // True when the message was common page 0x50 or 0x51 and has been dealt with.
    bool handleCommonPages(const AntBroadcastMessage& message);
    void handleManufacturersDataPage(const AntBroadcastMessage& message);
    void setProductInformation(const ProductInformation& candidate);
    // The profile pages 2 (manufacturer) and 3 (product) of the heart-rate,
    // speed-only and cadence-only profiles.
    void handleProfileProductPages(const AntBroadcastMessage& message);

private:
    int m_requestCount = 0;
    ChannelId m_channelId;
    ProductInformation m_productInformation = ProductInformation::DEFAULT_PRODUCT_INFORMATION;
};

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::ReceiveTime)
