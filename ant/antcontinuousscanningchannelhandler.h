#pragma once

#include <QObject>

namespace velomira::ant {

class AntSdkWrapper;

// Sets up the one receive channel that hears every ANT+ device in range:
// continuous scan mode, wildcard id, extended messages. One command per answer
// from the stick; a close it did not ask for starts the set-up again.
class AntContinuousScanningChannelHandler : public QObject
{
    Q_OBJECT
public:
    enum State {
        IDLE = 0,
        CLOSING_FOR_SETUP = 1,
        ASSIGNING = 2,
        SETTING_CHANNEL_ID = 3,
        SETTING_FREQUENCY = 4,
        ENABLING_EXTENDED_MESSAGES = 5,
        OPENING_SCAN_MODE = 6,
        SCANNING = 7,
        CLOSING = 8,
    };
    Q_ENUM(State)

    // The wrapper is not owned and must outlive the handler.
    AntContinuousScanningChannelHandler(quint8 channelNumber, AntSdkWrapper* wrapper, QObject* parent = nullptr);

    State state() const { return m_state; }

signals:
    void scanningStarted();
    void closedPrematurely();

public slots:
    void reset();
    void initialize();
    void close();

private slots:
    void onChannelClosed(int channelNumber);
    void onChannelAssigned(int channelNumber);
    void onChannelIdSet(int channelNumber);
    void onChannelFrequencySet(int channelNumber);
    void onExtendedMessagesEnabled();

private:
    void advanceState();
    void channelOpened();

    quint8 m_channelNumber;
    AntSdkWrapper* m_wrapper;
    State m_state = IDLE;
};

} // namespace velomira::ant
