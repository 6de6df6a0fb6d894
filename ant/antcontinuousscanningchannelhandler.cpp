/*
 * Drives one channel through its set-up as a state machine, from closing it to an open scan. Each
 * step records the new state and sends one command; the wrapper's answer arrives as a signal,
 * passes a channel check where it carries a number, and calls advanceState() for the next step.
 * The state therefore names the command whose answer is awaited. An unrequested close while
 * scanning leads back to initialize() after a delay.
 */
#include "ant/antcontinuousscanningchannelhandler.h"

#include "ant/antsdkwrapper.h"
#include "util/logging.h"

#include <QTimer>

namespace velomira::ant {

namespace {
constexpr int REINITIALIZE_DELAY_MS = 1000;
}

AntContinuousScanningChannelHandler::AntContinuousScanningChannelHandler(quint8 channelNumber,
                                                                         AntSdkWrapper* wrapper, QObject* parent)
    : QObject(parent), m_channelNumber(channelNumber), m_wrapper(wrapper)
{
    connect(wrapper, &AntSdkWrapper::channelClosed, this, &AntContinuousScanningChannelHandler::onChannelClosed);
    connect(wrapper, &AntSdkWrapper::channelAssigned, this, &AntContinuousScanningChannelHandler::onChannelAssigned);
    connect(wrapper, &AntSdkWrapper::channelIdSet, this, &AntContinuousScanningChannelHandler::onChannelIdSet);
    connect(wrapper, &AntSdkWrapper::channelFrequencySet, this,
            &AntContinuousScanningChannelHandler::onChannelFrequencySet);
    connect(wrapper, &AntSdkWrapper::extendedMessagesEnabled, this,
            &AntContinuousScanningChannelHandler::onExtendedMessagesEnabled);
    // This signal goes straight to advanceState(), with no channel number compared on the way.
    connect(wrapper, &AntSdkWrapper::continuousScanningChannelOpened, this,
            &AntContinuousScanningChannelHandler::advanceState);
}

void AntContinuousScanningChannelHandler::reset()
{
    // Changes only the recorded state; no command goes to the stick.
    m_state = IDLE;
}

void AntContinuousScanningChannelHandler::initialize()
{
    qCDebug(lcAnt) << "ANT: Initializing scanning channel";
    // The state is set before the command, so that an answer arriving during the call already
    // finds the state it belongs to. Closing first lets the set-up start from a closed channel,
    // whatever was open before.
    m_state = CLOSING_FOR_SETUP;
    m_wrapper->closeChannel(m_channelNumber);
}

void AntContinuousScanningChannelHandler::close()
{
    qCDebug(lcAnt) << "ANT: Closing continuous scanning channel";
    m_state = CLOSING;
    m_wrapper->closeChannel(m_channelNumber);
}

void AntContinuousScanningChannelHandler::onChannelClosed(int channelNumber)
{
    if (channelNumber != m_channelNumber)
        return;
    switch (m_state) {
    // These two states asked for the close, so it counts as their answer.
    case CLOSING_FOR_SETUP:
    case CLOSING:
        advanceState();
        return;
    case ASSIGNING:
    case SETTING_CHANNEL_ID:
    case SETTING_FREQUENCY:
    case ENABLING_EXTENDED_MESSAGES:
    case OPENING_SCAN_MODE:
        // Closing an open channel is confirmed twice, by the answer and by the
        // channel-closed event; the second one belongs to our own set-up.
        qCDebug(lcAnt) << "ANT: scanning channel close confirmed again during set-up";
        return;
    default:
        break;
    }
    // Reached from SCANNING or IDLE, where no close was asked for.
    qCWarning(lcAnt) << "ANT: Continuous scanning channel closed prematurely. Will reinitialize the channel.";
    emit closedPrematurely();
    // With this object as the timer's context, the call is dropped if the handler is destroyed
    // within the second.
    QTimer::singleShot(REINITIALIZE_DELAY_MS, this, &AntContinuousScanningChannelHandler::initialize);
}

void AntContinuousScanningChannelHandler::onChannelAssigned(int channelNumber)
{
    if (channelNumber == m_channelNumber)
        advanceState();
}

void AntContinuousScanningChannelHandler::onChannelIdSet(int channelNumber)
{
    if (channelNumber == m_channelNumber)
        advanceState();
}

void AntContinuousScanningChannelHandler::onChannelFrequencySet(int channelNumber)
{
    if (channelNumber == m_channelNumber)
        advanceState();
}

void AntContinuousScanningChannelHandler::onExtendedMessagesEnabled()
{
    advanceState();
}

// Takes the answer to the current state's command and issues the next command. A new step needs
// its own state here and also a place in the list of set-up states in onChannelClosed(), or a
// repeated close confirmation would restart the set-up.
void AntContinuousScanningChannelHandler::advanceState()
{
    switch (m_state) {
    case IDLE:
        m_state = CLOSING_FOR_SETUP;
        break;
    case CLOSING_FOR_SETUP:
        m_state = ASSIGNING;
        m_wrapper->assignChannel(m_channelNumber, 0);
        break;
    case ASSIGNING:
        m_state = SETTING_CHANNEL_ID;
        // A default ChannelId is the wildcard that lets any device match.
        m_wrapper->setChannelId(m_channelNumber, ChannelId());
        break;
    case SETTING_CHANNEL_ID:
        m_state = SETTING_FREQUENCY;
        m_wrapper->setChannelFrequency(m_channelNumber);
        break;
    case SETTING_FREQUENCY:
        m_state = ENABLING_EXTENDED_MESSAGES;
        m_wrapper->setExtendedMessagesEnabled();
        break;
    case ENABLING_EXTENDED_MESSAGES:
        m_state = OPENING_SCAN_MODE;
        m_wrapper->openRxScanMode();
        break;
    case OPENING_SCAN_MODE:
        m_state = SCANNING;
        channelOpened();
        break;
    // The state stays CLOSING, so a second confirmation of the same close ends here too and starts
    // nothing.
    case CLOSING:
        qCDebug(lcAnt) << "ANT: Channel closed and finished";
        break;
    case SCANNING:
        qCDebug(lcAnt) << "ANT: unhandledmessage channel event";
        break;
    }
}

void AntContinuousScanningChannelHandler::channelOpened()
{
    qCDebug(lcAnt) << "ANT: now scanning";
    emit scanningStarted();
}

} // namespace velomira::ant
