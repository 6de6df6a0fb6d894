#pragma once

#include "ant/antbroadcastmessage.h"
#include "ant/antsdk.h"
#include "ant/channelid.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

namespace velomira::ant {

// The only caller of the ANT SDK. Turns the SDK's callbacks, which arrive on a
// thread of the SDK, into signals on the thread that owns the wrapper. There is
// one wrapper per process; the dispatch owns it. It closes the SDK before it
// goes, and a callback that still comes afterwards is dropped.
class AntSdkWrapper : public QObject
{
    Q_OBJECT
public:
    enum State { CLOSED = 0, INITIALIZED = 1, READY = 2, FINISHED = 3 };
    Q_ENUM(State)

    // networkKey: eight bytes for network 1; never logged.
    AntSdkWrapper(std::shared_ptr<AntSdk> sdk, const QByteArray& networkKey, QObject* parent = nullptr);
    ~AntSdkWrapper() override;

    bool init();
    State state() const { return m_state; }
    bool closed() const { return m_state == CLOSED || m_state == FINISHED; }
    QString getDongleInformation();
    void logDongleInformation();
    void resetAntSystem();
    void setNetworkKey();

    bool event(QEvent* event) override;

    void handleAntResponse(quint8 channel, quint8 responseMessageId, const QByteArray& data);
    void handleAntChannelEvent(quint8 channel, quint8 eventCode, const QByteArray& data);
    void handleResponseEvent(quint8 channel, const QByteArray& data);
    static AntBroadcastMessage dataToBroadcastMessage(const QByteArray& data);

    // What the SDK calls from its own thread; public so a stand-in SDK and the
    // tests can reach them the way the SDK does.
    static bool antResponseFunction(unsigned char channel, unsigned char responseMessageId);
    static bool antChannelEventFunction(unsigned char channel, unsigned char eventCode);

signals:
    void stateChanged(velomira::ant::AntSdkWrapper::State state);
    void channelClosed(int channelNumber);
    void channelAssigned(int channelNumber);
    void channelIdSet(int channelNumber);
    void channelFrequencySet(int channelNumber);
    void extendedMessagesEnabled();
    void continuousScanningChannelOpened();
    void broadcastMessageReceived(velomira::ant::AntBroadcastMessage broadcastMessage);
    void transmissionCompleted(int channelNumber);
    void transmissionFailed(int channelNumber);

public slots:
    void closeAndFinish();
    void closeAndReinitialize();
    void closeChannel(uchar channelNumber);
    void assignChannel(uchar channelNumber, uchar channelType);
    void setChannelId(uchar channelNumber, velomira::ant::ChannelId channelId);
    void setChannelFrequency(uchar channelNumber);
    void setExtendedMessagesEnabled();
    void openRxScanMode();
    void sendAcknowledgedMessage(uchar channelNumber, velomira::ant::ChannelId channelId, QByteArray data);

private slots:
    void onNetworkKeySetTimeout();
    void refreshDongleInformation();

private:
    void setState(State state);
    void startDongleCheck();

    std::shared_ptr<AntSdk> m_sdk;
    QByteArray m_networkKey;
    State m_state = CLOSED;
    QTimer m_networkKeyWatchdog;
    QTimer m_dongleCheck;
};

} // namespace velomira::ant
