#pragma once

#include <QJsonObject>
#include <QObject>
#include <chrono>

namespace velomira::network {

// Whether a time in milliseconds since the epoch is one the system clock can
// hold (it counts nanoseconds in 64 bits: from about 1678 to 2262). Times
// from the live server outside it are ignored rather than overflowing.
constexpr bool fitsSystemClock(qint64 msSinceEpoch)
{
    constexpr qint64 kLimit =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::duration::max()).count();
    return msSinceEpoch > -kLimit && msSinceEpoch < kLimit;
}

// The connection to the live-session server: sends JSON objects, hands on
// every live payload it receives, and reports the server clock's offset.
class VmraLiveClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~VmraLiveClient() override = default;

signals:
    void connected();
    void disconnected();
    void pingTimeChanged(std::chrono::milliseconds pingTime);
    void serverTimeOffsetChanged(std::chrono::milliseconds serverTimeOffset);
    void liveMessageReceived(QJsonObject payload);

public slots:
    // True when the message was queued for sending, not that it was sent.
    virtual bool sendTextMessage(QJsonObject textMessage) = 0;
};

} // namespace velomira::network
