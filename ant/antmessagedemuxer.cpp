/*
 * Routes each broadcast by sensor type and device number to a handler, creating the handler on the
 * first message from that device. Handler signals are connected to the demultiplexer's own
 * signals, so listeners connect once and need not know the handlers. Outcomes of acknowledged
 * messages travel the other way and find their handler by channel id. Trainer commands all pass
 * through withFeCHandler(). Each handler is held both in the map of its profile and in
 * m_allHandlers, and the two must change together.
 */
#include "ant/antmessagedemuxer.h"

#include "ant/antheartratemessagehandler.h"
#include "ant/antpowermessagehandler.h"
#include "ant/antspeedandcadencemessagehandler.h"
#include "ant/fectrainermessagehandler.h"
#include "util/logging.h"

namespace velomira::ant {

AntMessageDemuxer::AntMessageDemuxer(QObject* parent) : QObject(parent) {}

void AntMessageDemuxer::reset()
{
    for (AntMessageHandler* handler : std::as_const(m_allHandlers)) {
        // The first call cuts the handler's signals to this object, the second any connection from
        // this object to the handler. Until its deferred deletion the handler may still run, but
        // nothing it emits is passed on from here.
        handler->disconnect(this);
        disconnect(handler);
        // Deletion waits for the event loop because reset() may be called from a receiver of a
        // handler's signal, while that handler's code is still on the call stack.
        handler->deleteLater();
    }
    // The maps hold the same pointers as the list, so all of them are emptied before the deletions
    // take place.
    m_allHandlers.clear();
    m_heartRateHandlers.clear();
    m_powerHandlers.clear();
    m_speedAndCadenceHandlers.clear();
    m_feCHandlers.clear();
    // Unknown senders are announced anew after a reset.
    m_unknownSenders.clear();
}

void AntMessageDemuxer::hookupStandardPages(AntMessageHandler* handler)
{
    // Signal is connected to signal, so whatever the handler emits leaves the demultiplexer
    // unchanged.
    connect(handler, &AntMessageHandler::productInformationReceived, this,
            &AntMessageDemuxer::productInformationReceived);
    connect(handler, &AntMessageHandler::sendAcknowledgedMessage, this, &AntMessageDemuxer::sendAcknowledgedMessage);
}

// Finds the handler for the sender or creates and announces it. Every profile branch keeps the
// same order: connect, store in the map and the list, then emit sensorFound. Device numbers are
// looked up per profile, so a power meter and a heart-rate monitor that share a number get
// separate handlers.
AntMessageHandler* AntMessageDemuxer::handlerFor(const AntBroadcastMessage& message)
{
    const ChannelId id = message.channelId();
    const quint16 number = id.deviceNumber();
    switch (static_cast<quint8>(id.antSensorType())) {
    case quint8(AntSensorType::POWER): {
        // QMap::value() gives a null pointer for a missing number and inserts nothing.
        if (auto* handler = m_powerHandlers.value(number))
            return handler;
        qCDebug(lcAnt) << "Detected ANT+ Power meter with device number" << number;
        // The demultiplexer becomes the parent, so handlers that were never reset are destroyed
        // with it.
        auto* handler = new AntPowerMessageHandler(id, this);
        connect(handler, &AntPowerMessageHandler::powerReceived, this, &AntMessageDemuxer::powerReceived);
        connect(handler, &AntPowerMessageHandler::cadenceReceived, this, &AntMessageDemuxer::cadenceReceived);
        connect(handler, &AntPowerMessageHandler::pedalBalanceReceived, this,
                &AntMessageDemuxer::pedalBalanceReceived);
        hookupStandardPages(handler);
        m_powerHandlers.insert(number, handler);
        m_allHandlers.append(handler);
        // Emitted last, because a receiver may call back at once and must then find the handler
        // registered and connected.
        emit sensorFound(number, AntSensorType::POWER);
        return handler;
    }
    case quint8(AntSensorType::SMART_TRAINER): {
        if (auto* handler = m_feCHandlers.value(number))
            return handler;
        qCDebug(lcAnt) << "Detected ANT+ Smart trainer with device number" << number;
        auto* handler = new FeCTrainerMessageHandler(id, this);
        // Trainers feed the same power and cadence signals as power meters and cadence sensors;
        // the sensor type argument tells listeners the sources apart.
        connect(handler, &FeCTrainerMessageHandler::powerReceived, this, &AntMessageDemuxer::powerReceived);
        connect(handler, &FeCTrainerMessageHandler::cadenceReceived, this, &AntMessageDemuxer::cadenceReceived);
        hookupStandardPages(handler);
        m_feCHandlers.insert(number, handler);
        m_allHandlers.append(handler);
        emit sensorFound(number, AntSensorType::SMART_TRAINER);
        return handler;
    }
    case quint8(AntSensorType::HEART_RATE): {
        if (auto* handler = m_heartRateHandlers.value(number))
            return handler;
        qCDebug(lcAnt) << "Detected ANT+ HR monitor with device number" << number;
        auto* handler = new AntHeartRateMessageHandler(id, this);
        connect(handler, &AntHeartRateMessageHandler::heartRateReceived, this, &AntMessageDemuxer::heartRateReceived);
        connect(handler, &AntHeartRateMessageHandler::rrIntervalReceived, this,
                &AntMessageDemuxer::rrIntervalReceived);
        hookupStandardPages(handler);
        m_heartRateHandlers.insert(number, handler);
        m_allHandlers.append(handler);
        emit sensorFound(number, AntSensorType::HEART_RATE);
        return handler;
    }
    // Three sensor types share one handler class and one map.
    case quint8(AntSensorType::SPEED_AND_CADENCE):
    case quint8(AntSensorType::CADENCE):
    case quint8(AntSensorType::SPEED): {
        if (auto* handler = m_speedAndCadenceHandlers.value(number))
            return handler;
        qCDebug(lcAnt) << "Detected ANT+ Speed/Cadence with device number" << number;
        auto* handler = new AntSpeedAndCadenceMessageHandler(id, this);
        connect(handler, &AntSpeedAndCadenceMessageHandler::cadenceReceived, this,
                &AntMessageDemuxer::cadenceReceived);
        connect(handler, &AntSpeedAndCadenceMessageHandler::wheelSpeedReceived, this,
                &AntMessageDemuxer::wheelSpeedReceived);
        hookupStandardPages(handler);
        m_speedAndCadenceHandlers.insert(number, handler);
        m_allHandlers.append(handler);
        const AntSensorType type = id.antSensorType();
        // A combined sensor is announced as two, cadence first and then speed. A speed-only sensor
        // passes just the second test and a cadence-only sensor just the first.
        if (type != AntSensorType::SPEED)
            emit sensorFound(number, AntSensorType::CADENCE);
        if (type != AntSensorType::CADENCE)
            emit sensorFound(number, AntSensorType::SPEED);
        return handler;
    }
    default:
        // onBroadcastMessageReceived() calls this function only for the types listed above, so a
        // type added there needs a branch here as well.
        return nullptr;
    }
}

void AntMessageDemuxer::onBroadcastMessageReceived(AntBroadcastMessage message)
{
    // The type comes from the radio and may match no enumerator, so the switch works on the raw
    // byte.
    switch (static_cast<quint8>(message.channelId().antSensorType())) {
    case quint8(AntSensorType::POWER):
    case quint8(AntSensorType::SMART_TRAINER):
    case quint8(AntSensorType::HEART_RATE):
    case quint8(AntSensorType::SPEED_AND_CADENCE):
    case quint8(AntSensorType::CADENCE):
    case quint8(AntSensorType::SPEED): {
        // A receiver of sensorFound may reset us and take the new handler away.
        const QPointer<AntMessageHandler> handler = handlerFor(message);
        if (handler)
            handler->handleBroadcastMessage(message, receiveTimeNow());
        break;
    }
    default:
        onUnknownSensorTypeReceived(message);
        break;
    }
}

void AntMessageDemuxer::onUnknownSensorTypeReceived(const AntBroadcastMessage& message)
{
    const ChannelId id = message.channelId();
    // Broadcasts repeat constantly; remembering the id limits the log line and the signal to one
    // per sender until the next reset.
    if (m_unknownSenders.count(id))
        return;
    const int type = static_cast<quint8>(id.antSensorType());
    qCDebug(lcAnt) << "Broadcast message from unknown sensor type" << type << "sensor id" << id.deviceNumber();
    m_unknownSenders.insert(id);
    emit sensorOfUnknownTypeFound(id.deviceNumber(), type);
}

AntMessageHandler* AntMessageDemuxer::handlerWithChannelId(const ChannelId& channelId) const
{
    // Compares the whole channel id, not just the device number, since handlers of different
    // profiles may share a number.
    for (AntMessageHandler* handler : m_allHandlers)
        if (handler->channelId() == channelId)
            return handler;
    return nullptr;
}

void AntMessageDemuxer::onAcknowledgedMessageTransmitted(ChannelId channelId, ExtendedAcknowledgedMessage message)
{
    // A handler may have been forgotten by reset() while its message was still under way; such an
    // outcome is only logged.
    if (auto* handler = handlerWithChannelId(channelId))
        handler->onAcknowledgedMessageTransmitted(message);
    else
        qCDebug(lcAnt) << "Received acknowledged message transmission confirmation for unknown channel"
                       << channelId.toString();
}

void AntMessageDemuxer::onAcknowledgedMessageFailed(ChannelId channelId, ExtendedAcknowledgedMessage message)
{
    if (auto* handler = handlerWithChannelId(channelId))
        handler->onAcknowledgedMessageFailed(message);
    else
        qCDebug(lcAnt) << "Received acknowledged message failure for unknown channel" << channelId.toString();
}

bool AntMessageDemuxer::hasFeCDevice(int deviceNumber) const
{
    // Device numbers have 16 bits, so the int is narrowed to the map's key type before the lookup.
    return m_feCHandlers.contains(static_cast<quint16>(deviceNumber));
}

ChannelId AntMessageDemuxer::channeldIdForFeCDevice(int deviceNumber) const
{
    const auto* handler = m_feCHandlers.value(static_cast<quint16>(deviceNumber));
    return handler ? handler->channelId() : ChannelId::createInvalidChannelId();
}

// Runs function on the trainer's handler before returning, which is why the callers' lambdas may
// capture their arguments by reference. For an unknown trainer it logs, returns false and does not
// call function.
bool AntMessageDemuxer::withFeCHandler(int deviceNumber, const std::function<void(FeCTrainerMessageHandler&)>& function)
{
    auto* handler = m_feCHandlers.value(static_cast<quint16>(deviceNumber));
    if (!handler) {
        qCDebug(lcAnt) << "request for non-existing FE-C handler with device number" << quint16(deviceNumber);
        return false;
    }
    function(*handler);
    return true;
}

bool AntMessageDemuxer::pairWithFeCDevice(int deviceNumber)
{
    // True means that the trainer is known and pairing was started, not that pairing has
    // succeeded.
    return withFeCHandler(deviceNumber, [](FeCTrainerMessageHandler& handler) { handler.startPairing(); });
}

bool AntMessageDemuxer::unpairFromFeCDevice(int deviceNumber)
{
    return withFeCHandler(deviceNumber, [](FeCTrainerMessageHandler& handler) { handler.unpair(); });
}

void AntMessageDemuxer::setFeCWeight(int deviceNumber, double cyclistWeightInKilograms, double bikeWeightInKilograms)
{
    // The result is ignored: a setting for an unknown trainer leaves only the log line.
    withFeCHandler(deviceNumber, [&](FeCTrainerMessageHandler& handler) {
        handler.setWeight(cyclistWeightInKilograms, bikeWeightInKilograms);
    });
}

void AntMessageDemuxer::setFeCSlope(int deviceNumber, double slopeInPercent,
                                    velomira::model::crr rollingResistanceCoefficient, double frontalArea)
{
    withFeCHandler(deviceNumber, [&](FeCTrainerMessageHandler& handler) {
        handler.setSlope(slopeInPercent, rollingResistanceCoefficient, frontalArea);
    });
}

void AntMessageDemuxer::setFeCTargetPower(int deviceNumber, double targetPower)
{
    withFeCHandler(deviceNumber, [&](FeCTrainerMessageHandler& handler) { handler.setTargetPower(targetPower); });
}

void AntMessageDemuxer::setFeCRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface)
{
    withFeCHandler(deviceNumber, [&](FeCTrainerMessageHandler& handler) { handler.setRoadSurface(roadSurface); });
}

// Repeats the announcements for listeners that connected after the devices were found, in the
// order of discovery.
void AntMessageDemuxer::emitAllSensors()
{
    for (AntMessageHandler* handler : std::as_const(m_allHandlers)) {
        const ChannelId id = handler->channelId();
        // The handler keeps the combined type in its id, so it is split into two announcements
        // just as on discovery.
        if (id.antSensorType() == AntSensorType::SPEED_AND_CADENCE) {
            emit sensorFound(id.deviceNumber(), AntSensorType::CADENCE);
            emit sensorFound(id.deviceNumber(), AntSensorType::SPEED);
            continue;
        }
        emit sensorFound(id.deviceNumber(), id.antSensorType());
        // Sent without a check, so it may carry the default information if the device has not
        // identified itself yet.
        emit productInformationReceived(id, handler->productInformation());
    }
}

} // namespace velomira::ant
