#pragma once

#include "ant/antsdk.h"
#include "ant/channelid.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>

class QThread;

namespace velomira::ant::test {

// A USB ANT stick that speaks real ANT message contents. Every SDK call is
// recorded; answers and channel events are delivered from the stick's own
// thread through the callbacks the wrapper registered, as a real SDK does.
// Answers can be given another result code, delayed or dropped; acknowledged
// transfers can complete, fail or go unanswered; the stick can be unplugged.
// Devices in range are simulated with sendBroadcast.
class FakeAntStick : public QObject, public AntSdk
{
    Q_OBJECT
public:
    enum class Outcome { Completed, Failed, NoAnswer };

    FakeAntStick();
    ~FakeAntStick() override;

    // AntSdk
    bool ANT_Init(unsigned char usbDevice, unsigned long baudRate) override;
    void ANT_Close() override;
    bool ANT_ResetSystem() override;
    bool ANT_SetNetworkKey(unsigned char networkNumber, unsigned char* key) override;
    void ANT_AssignResponseFunction(ResponseFunction function, unsigned char* responseBuffer) override;
    void ANT_AssignChannelEventFunction(unsigned char channel, ChannelEventFunction function,
                                        unsigned char* eventBuffer) override;
    bool ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char networkNumber) override;
    bool ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                          unsigned char transmissionType) override;
    bool ANT_SetChannelRFFreq(unsigned char channel, unsigned char rfFrequency) override;
    bool ANT_RxExtMesgsEnable(unsigned char enable) override;
    bool ANT_OpenRxScanMode() override;
    bool ANT_CloseChannel(unsigned char channel) override;
    bool ANT_SendExtAcknowledgedData(unsigned char channel, unsigned char* data) override;
    bool ANT_GetDeviceUSBInfo(unsigned char usbDevice, unsigned char* product, unsigned char* serial) override;

    // Scripting. Unplugging ends the connection: nothing more is delivered,
    // ANT_Init fails and the USB information is gone until it is plugged in.
    void setPlugged(bool plugged);
    void setResponseCode(quint8 messageId, quint8 code);
    void setResponseDelay(quint8 messageId, int milliseconds);
    // Drops the next `count` answers to the command, or all of them with -1.
    void dropResponses(quint8 messageId, int count = -1);
    // Outcomes of the next acknowledged transfers, in order; afterwards they complete.
    void queueTransferOutcomes(const QList<Outcome>& outcomes);
    void setDefaultTransferOutcome(Outcome outcome);

    // Traffic from the air and raw frames, delivered on the stick's thread.
    // A broadcast reaches the host only while the scanning channel is open.
    void sendBroadcast(const ChannelId& from, const std::array<quint8, 8>& content);
    void sendChannelEvent(quint8 channel, quint8 eventCode);
    // A device in range: sends its pages in turn, one every period, until
    // stopped. Starting again for the same id replaces the pages.
    void startTransmitting(const ChannelId& from, const QList<std::array<quint8, 8>>& pages, int periodMs = 50);
    void stopTransmitting(const ChannelId& from);
    void sendResponse(quint8 channel, quint8 messageId, quint8 code);
    // Calls the registered response callback right now on the calling thread,
    // whatever the stick's state, and returns what the callback returned.
    bool callResponseFunctionNow(quint8 channel, quint8 messageId, quint8 code);

    // What the host did. Calls read like "ANT_AssignChannel(1,0,1)".
    QStringList calls() const;
    int callCount(const QString& name) const;
    void clearCalls();
    QByteArray lastNetworkKey() const;
    bool scanning() const;
    // The twelve bytes of every acknowledged transfer on a channel.
    QList<QByteArray> acknowledgedData(quint8 channel) const;

signals:
    // Emitted on the host's thread by each SDK call, after it was recorded.
    void called(const QString& call);
    // Emitted on the stick's thread after each callback into the host.
    void delivered();

private:
    struct Answer
    {
        quint8 code = 0;
        int delayMs = 0;
        int drops = 0;
    };

    void record(const QString& call);
    void answer(quint8 channel, quint8 messageId, std::function<void()> afterwards = {});
    void runOnStick(int delayMs, std::function<void()> work);
    void deliverResponse(quint8 channel, quint8 messageId, const QByteArray& content);
    void deliverChannelEvent(quint8 channel, quint8 eventCode, const QByteArray& content);

    QThread* m_thread = nullptr;
    QHash<quint32, QObject*> m_transmitters; // touched on the stick's thread only
    QObject* m_stickContext = nullptr;

    mutable QMutex m_mutex;
    bool m_plugged = true;
    bool m_open = false;
    bool m_scanning = false;
    QSet<quint8> m_openChannels;
    QStringList m_calls;
    QByteArray m_lastNetworkKey;
    QHash<quint8, Answer> m_answers;
    QList<Outcome> m_outcomes;
    Outcome m_defaultOutcome = Outcome::Completed;
    QHash<quint8, QList<QByteArray>> m_acknowledgedData;
    ResponseFunction m_responseFunction = nullptr;
    unsigned char* m_responseBuffer = nullptr;
    ChannelEventFunction m_channelEventFunction = nullptr;
    unsigned char* m_channelEventBuffer = nullptr;
};

} // namespace velomira::ant::test
