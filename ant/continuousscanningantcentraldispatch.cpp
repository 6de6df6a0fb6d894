/*
 * Runs the ANT side of the program from opening the stick to steering the trainer. State changes
 * of the SDK wrapper drive the channels, and broadcasts go to the demuxer, whose readings are
 * passed on as this object's own signals. Outgoing messages come back from the demuxer and are
 * split between two send channels, one of them kept for the paired trainer. The trainer's latest
 * commands are remembered, so that they can be repeated once it is heard again after the scanning
 * channel was lost. Construction does the wiring; initialize() has to be called to open the stick.
 */
#include "ant/continuousscanningantcentraldispatch.h"

#include "ant/antcontinuousscanningchannelhandler.h"
#include "ant/antmessagedemuxer.h"
#include "ant/antnetworkkey.h"
#include "ant/antsdkwrapper.h"
#include "ant/continuousscanningsendchannel.h"
#include "config/velomirasettings.h"
#include "util/logging.h"

#include <QTimer>

using velomira::config::AntChannelSettings;
using velomira::config::VelomiraSettings;

namespace velomira::ant {

namespace {
constexpr int RETRY_PERIOD_MS = 1000;
}

ContinuousScanningAntCentralDispatch::ContinuousScanningAntCentralDispatch(VelomiraSettings& settings,
                                                                           QObject* parent)
    : ContinuousScanningAntCentralDispatch(settings, nullptr, parent)
{}

ContinuousScanningAntCentralDispatch::ContinuousScanningAntCentralDispatch(VelomiraSettings& settings,
                                                                           std::shared_ptr<AntSdk> sdk,
                                                                           QObject* parent)
    : AbstractAntCentralDispatch(parent)
{
    const AntChannelSettings& channels = settings.antChannelSettings();
    // The parts are children of this object, so QObject deletes them after the destructor body,
    // which still needs the wrapper.
    m_wrapper = new AntSdkWrapper(std::move(sdk), antNetworkKey(), this);
    m_scanningChannel = new AntContinuousScanningChannelHandler(quint8(channels.CHANNEL_NUMBER()), m_wrapper, this);
    m_sendChannel = new ContinuousScanningSendChannel(quint8(channels.SEND_CHANNEL_NUMBER()), m_wrapper, this);
    m_pairedFeCSendChannel =
        new ContinuousScanningSendChannel(quint8(channels.PAIRED_FE_C_SEND_CHANNEL_NUMBER()), m_wrapper, this);
    // An invalid id stands for no trainer chosen; the setters below test it to decide whether they
    // must pair first.
    m_pairedFeCChannelId = ChannelId::createInvalidChannelId();
    m_demuxer = new AntMessageDemuxer(this);

    connect(m_wrapper, &AntSdkWrapper::stateChanged, this,
            &ContinuousScanningAntCentralDispatch::onAntSdkWrapperStateChanged);
    connect(m_wrapper, &AntSdkWrapper::broadcastMessageReceived, this,
            &ContinuousScanningAntCentralDispatch::onBroadcastMessageReceived);

    // Both channels report to the same demuxer, so it learns the outcome of a message whichever
    // channel carried it.
    hookupSendChannel(m_sendChannel);
    hookupSendChannel(m_pairedFeCSendChannel);

    connect(m_demuxer, &AntMessageDemuxer::sendAcknowledgedMessage, this,
            &ContinuousScanningAntCentralDispatch::onExtendedAcknowledgedMessageToSend);
    connect(m_demuxer, &AntMessageDemuxer::productInformationReceived, this,
            &ContinuousScanningAntCentralDispatch::productInformationReceived);
    connect(m_demuxer, &AntMessageDemuxer::heartRateReceived, this,
            &ContinuousScanningAntCentralDispatch::heartRateReceived);
    connect(m_demuxer, &AntMessageDemuxer::rrIntervalReceived, this,
            &ContinuousScanningAntCentralDispatch::rrIntervalReceived);
    connect(m_demuxer, &AntMessageDemuxer::powerReceived, this, &ContinuousScanningAntCentralDispatch::powerReceived);
    connect(m_demuxer, &AntMessageDemuxer::cadenceReceived, this,
            &ContinuousScanningAntCentralDispatch::cadenceReceived);
    connect(m_demuxer, &AntMessageDemuxer::pedalBalanceReceived, this,
            &ContinuousScanningAntCentralDispatch::pedalBalanceReceived);
    connect(m_demuxer, &AntMessageDemuxer::wheelSpeedReceived, this,
            &ContinuousScanningAntCentralDispatch::wheelSpeedReceived);
    // Slots run in the order they were connected: outside listeners hear of the sensor before
    // onSensorFound() pairs it again.
    connect(m_demuxer, &AntMessageDemuxer::sensorFound, this, &ContinuousScanningAntCentralDispatch::sensorFound);
    connect(m_demuxer, &AntMessageDemuxer::sensorFound, this, &ContinuousScanningAntCentralDispatch::onSensorFound);

    connect(m_scanningChannel, &AntContinuousScanningChannelHandler::closedPrematurely, this,
            &ContinuousScanningAntCentralDispatch::onScanningChannelClosedPrematurely);
}

ContinuousScanningAntCentralDispatch::~ContinuousScanningAntCentralDispatch()
{
    // Close the SDK while every part is still whole; no callback comes after.
    disconnect(m_wrapper, nullptr, this, nullptr);
    // With the wrapper's signals cut first, a change to CLOSED during shutdown cannot reach
    // initialize() and open the stick again.
    m_wrapper->closeAndFinish();
}

void ContinuousScanningAntCentralDispatch::hookupSendChannel(ContinuousScanningSendChannel* sendChannel)
{
    connect(sendChannel, &ContinuousScanningSendChannel::acknowledgedMessageTransmitted, m_demuxer,
            &AntMessageDemuxer::onAcknowledgedMessageTransmitted);
    connect(sendChannel, &ContinuousScanningSendChannel::acknowledgedMessageFailed, m_demuxer,
            &AntMessageDemuxer::onAcknowledgedMessageFailed);
}

void ContinuousScanningAntCentralDispatch::initialize()
{
    // Counts over the lifetime of the object and is not reset, so the retries each second do not
    // fill the log.
    ++m_openingAttempts;
    if (m_openingAttempts == 1)
        qCDebug(lcAnt) << "Initializing ANT system";
    // Success needs nothing more here: the wrapper's state changes carry the start-up on from this
    // point.
    if (m_wrapper->init())
        return;
    if (m_openingAttempts == 1)
        qCDebug(lcAnt) << "ANT dongle not found. Retrying every" << RETRY_PERIOD_MS << "ms in the background.";
    // The timer is bound to this object, so a pending retry dies with it.
    QTimer::singleShot(RETRY_PERIOD_MS, this, &ContinuousScanningAntCentralDispatch::initialize);
}

void ContinuousScanningAntCentralDispatch::onAntSdkWrapperStateChanged()
{
    // CLOSED starts the search for a stick again, whereas FINISHED is the end and starts nothing.
    // INITIALIZED returns early, so listeners to antAdapterPresentChanged() are not told of this
    // halfway state.
    switch (m_wrapper->state()) {
    case AntSdkWrapper::CLOSED:
        initialize();
        break;
    case AntSdkWrapper::INITIALIZED:
        qCDebug(lcAnt) << "ANT: Waiting for ANT connection to be ready";
        return;
    case AntSdkWrapper::READY:
        m_scanningChannel->initialize();
        // A stick that was reset or plugged in again knows no channels; the
        // send channels set themselves up anew so trainer commands keep flowing.
        m_sendChannel->restart();
        m_pairedFeCSendChannel->restart();
        break;
    case AntSdkWrapper::FINISHED:
        qCDebug(lcAnt) << "ANT: ANT connection closed and finished";
        break;
    }
    emit antAdapterPresentChanged();
}

bool ContinuousScanningAntCentralDispatch::antAdapterPresent() const
{
    return !m_wrapper->closed();
}

void ContinuousScanningAntCentralDispatch::onBroadcastMessageReceived(AntBroadcastMessage message)
{
    // Broadcasts are also the clock of the send channels, which transmit in response to one. The
    // general channel takes a broadcast from any device as its cue; the trainer's channel waits
    // for one from the trainer itself.
    m_demuxer->onBroadcastMessageReceived(message);
    m_sendChannel->onBroadcastMessageReceived(message);
    if (message.channelId() == m_pairedFeCChannelId)
        m_pairedFeCSendChannel->onBroadcastMessageReceived(message);
}

void ContinuousScanningAntCentralDispatch::onExtendedAcknowledgedMessageToSend(ChannelId channelId, QByteArray bytes)
{
    // With a channel of its own, a trainer command does not queue behind requests to other
    // sensors, nor does that channel have to switch ids for them. Order is kept within each
    // channel, not between the two.
    if (channelId == m_pairedFeCChannelId)
        m_pairedFeCSendChannel->sendAcknowledgedMessage(channelId, bytes);
    else
        m_sendChannel->sendAcknowledgedMessage(channelId, bytes);
}

bool ContinuousScanningAntCentralDispatch::searchForSensors()
{
    // Starts no new scan: the demuxer is asked to announce the sensors it has. False means the
    // stick is not ready.
    if (m_wrapper->state() != AntSdkWrapper::READY)
        return false;
    m_demuxer->emitAllSensors();
    return true;
}

bool ContinuousScanningAntCentralDispatch::hasSeenSmartTrainer(int deviceNumber) const
{
    return m_demuxer->hasFeCDevice(deviceNumber);
}

bool ContinuousScanningAntCentralDispatch::openScanningChannel()
{
    m_scanningChannel->initialize();
    return true;
}

void ContinuousScanningAntCentralDispatch::closeAllChannels()
{
    // The SDK stays open, unlike after close(). A send channel closed here ignores restart(), so a
    // later READY does not set it up again.
    m_scanningChannel->close();
    m_sendChannel->close();
    m_pairedFeCSendChannel->close();
}

void ContinuousScanningAntCentralDispatch::close()
{
    m_wrapper->closeAndFinish();
}

void ContinuousScanningAntCentralDispatch::pairWithDevice(int deviceNumber)
{
    qCDebug(lcAnt) << "Pairing with FE-C device with device number" << deviceNumber;
    // Worked out before the id is overwritten below. Pairing again with the same trainer keeps its
    // remembered commands; another trainer starts with none. The cast brings the int to the 16-bit
    // width of the stored number.
    const bool sameTrainer = m_trainerPaired && quint16(deviceNumber) == m_pairedFeCChannelId.deviceNumber();
    // Set ahead of the pairing, so that anything the demuxer sends to the trainer while pairing
    // already takes the trainer's own channel.
    m_pairedFeCChannelId = m_demuxer->channeldIdForFeCDevice(deviceNumber);
    if (!m_demuxer->pairWithFeCDevice(deviceNumber)) {
        qCDebug(lcAnt) << "Pairing with FE-C device with device number" << deviceNumber << "failed";
        // Back to the invalid id, so the next setter call tries to pair again.
        m_pairedFeCChannelId = ChannelId::createInvalidChannelId();
        emit feCDevicePairingFailure(deviceNumber);
        return;
    }
    if (!sameTrainer)
        m_trainerCommands = {};
    m_trainerPaired = true;
    m_trainerLost = false;
}

void ContinuousScanningAntCentralDispatch::unpairFromDevice(int deviceNumber)
{
    if (!m_pairedFeCChannelId.isValid())
        return;
    qCDebug(lcAnt) << "Unpairing from FE-C device with device number" << deviceNumber;
    m_demuxer->unpairFromFeCDevice(deviceNumber);
    // With both flags down, hearing the trainer again does not pair it, and rememberFor() stores
    // nothing until a new pairing succeeds.
    m_trainerPaired = false;
    m_trainerLost = false;
    m_trainerCommands = {};
}

void ContinuousScanningAntCentralDispatch::rememberFor(int deviceNumber,
                                                       const std::function<void(TrainerCommands&)>& change)
{
    // Commands for a device other than the paired trainer are not stored, though the setters still
    // pass them to the demuxer.
    if (m_trainerPaired && quint16(deviceNumber) == m_pairedFeCChannelId.deviceNumber())
        change(m_trainerCommands);
}

void ContinuousScanningAntCentralDispatch::setWeight(int deviceNumber, double cyclistWeightInKilograms,
                                                     double bikeWeightInKilograms)
{
    // The first command to a trainer pairs it implicitly. This has to come before rememberFor(),
    // because pairing with a new trainer clears the remembered commands and would wipe this one.
    if (!m_pairedFeCChannelId.isValid())
        pairWithDevice(deviceNumber);
    rememberFor(deviceNumber, [&](TrainerCommands& commands) {
        commands.weight = std::make_pair(cyclistWeightInKilograms, bikeWeightInKilograms);
    });
    m_demuxer->setFeCWeight(deviceNumber, cyclistWeightInKilograms, bikeWeightInKilograms);
}

void ContinuousScanningAntCentralDispatch::setSlope(int deviceNumber, double slopeInPercent,
                                                    velomira::model::crr rollingResistanceCoefficient,
                                                    double frontalArea)
{
    if (!m_pairedFeCChannelId.isValid())
        pairWithDevice(deviceNumber);
    // Slope and target power exclude each other, and the latest wins. After 200 W followed by a 3
    // % slope, only the slope is repeated to a trainer that comes back.
    rememberFor(deviceNumber, [&](TrainerCommands& commands) {
        commands.slope = std::make_tuple(slopeInPercent, rollingResistanceCoefficient, frontalArea);
        commands.targetPower.reset();
    });
    m_demuxer->setFeCSlope(deviceNumber, slopeInPercent, rollingResistanceCoefficient, frontalArea);
}

void ContinuousScanningAntCentralDispatch::setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface)
{
    if (!m_pairedFeCChannelId.isValid())
        pairWithDevice(deviceNumber);
    // The surface is kept beside either mode; neither a slope nor a target power clears it.
    rememberFor(deviceNumber, [&](TrainerCommands& commands) { commands.roadSurface = roadSurface; });
    m_demuxer->setFeCRoadSurface(deviceNumber, roadSurface);
}

void ContinuousScanningAntCentralDispatch::setTargetPower(int deviceNumber, double powerInWatts)
{
    if (!m_pairedFeCChannelId.isValid())
        pairWithDevice(deviceNumber);
    // The counterpart of setSlope(): a remembered slope would otherwise be replayed after the
    // power and take the trainer out of the power mode.
    rememberFor(deviceNumber, [&](TrainerCommands& commands) {
        commands.targetPower = powerInWatts;
        commands.slope.reset();
    });
    m_demuxer->setFeCTargetPower(deviceNumber, powerInWatts);
}

void ContinuousScanningAntCentralDispatch::onScanningChannelClosedPrematurely()
{
    qCWarning(lcAnt) << "ANT: resetting all sensor info in MessageDemuxer since "
                        "AntContinuousScanningChannelHandler reported 'closedPrematurely'";
    // Resetting forgets the sensor handlers, but m_pairedFeCChannelId and the remembered commands
    // stay here, because onSensorFound() needs them to recognise the trainer and restore it.
    // Without a paired trainer nothing is marked as lost.
    m_demuxer->reset();
    m_trainerLost = m_trainerPaired;
}

void ContinuousScanningAntCentralDispatch::onSensorFound(int deviceNumber, AntSensorType sensorType)
{
    // The trainer heard again after its handler was forgotten: pair the new
    // handler first, then give it what the old one was told, so it sends
    // nothing before its capabilities exchange.
    if (!m_trainerLost || sensorType != AntSensorType::SMART_TRAINER
        || quint16(deviceNumber) != m_pairedFeCChannelId.deviceNumber())
        return;
    // Cleared before anything else, so a further sensorFound for the trainer does not repeat the
    // replay.
    m_trainerLost = false;
    qCDebug(lcAnt) << "Pairing again with FE-C device with device number" << deviceNumber;
    // Looked up anew, since the handler is new too; messages are routed by the complete id,
    // including the transmission type.
    m_pairedFeCChannelId = m_demuxer->channeldIdForFeCDevice(deviceNumber);
    m_demuxer->pairWithFeCDevice(deviceNumber);
    // The replay goes straight to the demuxer, not through this class's setters, and so leaves the
    // remembered commands untouched.
    const TrainerCommands commands = m_trainerCommands;
    if (commands.weight)
        m_demuxer->setFeCWeight(deviceNumber, commands.weight->first, commands.weight->second);
    // At most one of target power and slope is set, so the order of these two does not matter.
    if (commands.targetPower)
        m_demuxer->setFeCTargetPower(deviceNumber, *commands.targetPower);
    if (commands.slope)
        m_demuxer->setFeCSlope(deviceNumber, std::get<0>(*commands.slope), std::get<1>(*commands.slope),
                               std::get<2>(*commands.slope));
    if (commands.roadSurface)
        m_demuxer->setFeCRoadSurface(deviceNumber, *commands.roadSurface);
}

} // namespace velomira::ant
