#pragma once

#include "ant/antbroadcastmessage.h"
#include "ant/channelid.h"
#include "ant/extendedacknowledgedmessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace velomira::ant {

class AntSdkWrapper;

// An ANT channel that only transmits acknowledged messages to devices the
// scanning channel hears. Messages wait in a queue and leave one at a time, on
// the beat of received broadcasts, each after the previous one's outcome.
class ContinuousScanningSendChannel : public QObject
{
    Q_OBJECT
public:
    enum State {
        NOT_ASSIGNED = 0,
        ASSIGNING = 2,
        SETTING_CHANNEL_ID = 3,
        READY_TO_SEND = 4,
        AWAITING_ACKNOWLEDGEMENT = 5,
        CHANNEL_CLOSED = 6,
    };
    Q_ENUM(State)

    static constexpr qint64 DEFAULT_MAXIMUM_WAITING_TIME_MS = 5000;

    // The wrapper is not owned and must outlive the channel.
    ContinuousScanningSendChannel(quint8 channelNumber, qint64 maximumWaitingTimeMs, AntSdkWrapper* wrapper,
                                  QObject* parent = nullptr);
    ContinuousScanningSendChannel(quint8 channelNumber, AntSdkWrapper* wrapper, QObject* parent = nullptr);

    quint8 channelNumber() const { return m_channelNumber; }
    State state() const { return m_state; }
    ChannelId currentChannelId() const { return m_currentChannelId; }
    int queueSize() const { return static_cast<int>(m_queue.size()); }

    // The time source for queue ages (UTC); tests put a fake clock here.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void acknowledgedMessageTransmitted(velomira::ant::ChannelId channelId,
                                        velomira::ant::ExtendedAcknowledgedMessage message);
    void acknowledgedMessageFailed(velomira::ant::ChannelId channelId,
                                   velomira::ant::ExtendedAcknowledgedMessage message);

public slots:
    void sendAcknowledgedMessage(velomira::ant::ChannelId channelId, QByteArray byteArray);
    void onBroadcastMessageReceived(velomira::ant::AntBroadcastMessage message);
    void close();
    void reset();
    // The stick forgot its channels (reset or plugged in again): set the
    // channel up anew for the head of the queue, keeping what waits in it.
    void restart();
    void onSendTimeout();

private slots:
    void initialize();
    void onChannelAssigned(int channelNumber);
    void onChannelIdSet(int channelNumber);

private:
    struct Entry
    {
        QDateTime queuedAt;
        ChannelId channelId;
        QByteArray payload;
    };

    void onMessageSendSucces(int channelNumber);
    void onMessageSendFailure(int channelNumber);
    void failHead();
    void advanceState();
    void changeChannelId(const ChannelId& channelId);
    void sendNextMessage();
    void popFrontMessage();
    void purgeMessagesThatHaveBeenWaitingTooLong();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    quint8 m_channelNumber;
    ChannelId m_currentChannelId;
    State m_state = NOT_ASSIGNED;
    std::deque<Entry> m_queue;
    AntSdkWrapper* m_wrapper;
    QTimer m_sendTimer;
    qint64 m_maximumWaitingTimeMs;
    std::function<QDateTime()> m_clock;
};

} // namespace velomira::ant
