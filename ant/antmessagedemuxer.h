/*
 * Declares the single point between the ANT radio side and the listeners for sensor readings.
 * Broadcasts and acknowledgement outcomes come in through the slots; readings, discoveries and
 * outgoing messages leave as signals. Trainers are addressed by device number alone, and a command
 * takes effect only once a broadcast from that trainer has created its handler.
 */
#pragma once

#include "ant/antbroadcastmessage.h"
#include "ant/channelid.h"
#include "ant/extendedacknowledgedmessage.h"
#include "model/ridephysics.h"
#include "sensor/productinformation.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <set>

namespace velomira::ant {

// Forward declarations suffice because this header uses the handlers only by pointer and
// reference; code that calls into a handler must include its header.
class AntMessageHandler;
class AntHeartRateMessageHandler;
class AntPowerMessageHandler;
class AntSpeedAndCadenceMessageHandler;
class FeCTrainerMessageHandler;

// Turns the one stream of broadcasts into one handler per device and profile,
// passes the handlers' readings on, routes the outcome of each acknowledged
// message back to its sender and forwards trainer commands. Owns its handlers.
class AntMessageDemuxer : public QObject
{
    Q_OBJECT
public:
    explicit AntMessageDemuxer(QObject* parent = nullptr);

    bool hasFeCDevice(int deviceNumber) const;
    // Gives an invalid channel id when no such trainer is known.
    ChannelId channeldIdForFeCDevice(int deviceNumber) const;
    // Pairing and unpairing return false when the trainer is unknown.
    bool pairWithFeCDevice(int deviceNumber);
    bool unpairFromFeCDevice(int deviceNumber);
    // The reference is valid during the call; do not keep it, as a reset deletes the handler.
    bool withFeCHandler(int deviceNumber, const std::function<void(FeCTrainerMessageHandler&)>& function);
    // Announces the known devices again through sensorFound, for late listeners.
    void emitAllSensors();
    // Passes the handler's product information and outgoing messages on as ours.
    void hookupStandardPages(AntMessageHandler* handler);

signals:
    void productInformationReceived(velomira::ant::ChannelId channelId,
                                    velomira::ant::ProductInformation productionInformationd);
    // The code that transmits this should report the outcome to one of the two acknowledgement
    // slots with the same channel id, as that id is how the sending handler is found.
    void sendAcknowledgedMessage(velomira::ant::ChannelId channelId, QByteArray byteArray);
    void heartRateReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int heartRateBpm);
    void rrIntervalReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rrMs);
    void powerReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int powerWatts);
    void cadenceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int cadenceRpm);
    void pedalBalanceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int leftPercent);
    void wheelSpeedReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int wheelSpeedRpm);
    // Emitted when a device is first heard and again by emitAllSensors(), so receivers must accept
    // repeats.
    void sensorFound(int deviceNumber, velomira::ant::AntSensorType sensorType);
    // The type is a plain int because it has no handler here and may match no AntSensorType.
    void sensorOfUnknownTypeFound(int deviceNumber, int sensorType);

public slots:
    // Forgets every device. The forgotten handlers are disconnected and
    // deleted, so none of them keeps sending (a trainer's resend timer would).
    void reset();
    void onBroadcastMessageReceived(velomira::ant::AntBroadcastMessage message);
    void onAcknowledgedMessageTransmitted(velomira::ant::ChannelId channelId,
                                          velomira::ant::ExtendedAcknowledgedMessage message);
    void onAcknowledgedMessageFailed(velomira::ant::ChannelId channelId,
                                     velomira::ant::ExtendedAcknowledgedMessage message);
    void setFeCWeight(int deviceNumber, double cyclistWeightInKilograms, double bikeWeightInKilograms);
    void setFeCSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistanceCoefficient,
                     double frontalArea);
    void setFeCTargetPower(int deviceNumber, double targetPower);
    void setFeCRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface);

private:
    void onUnknownSensorTypeReceived(const AntBroadcastMessage& message);
    // May create a handler and emit sensorFound before it returns.
    AntMessageHandler* handlerFor(const AntBroadcastMessage& message);
    AntMessageHandler* handlerWithChannelId(const ChannelId& channelId) const;

    // Keyed by device number within one profile; the pointers are the same as in m_allHandlers.
    QMap<quint16, AntHeartRateMessageHandler*> m_heartRateHandlers;
    QMap<quint16, AntPowerMessageHandler*> m_powerHandlers;
    QMap<quint16, AntSpeedAndCadenceMessageHandler*> m_speedAndCadenceHandlers;
    QMap<quint16, FeCTrainerMessageHandler*> m_feCHandlers;
    // Senders already reported as unknown, kept so that each is reported once.
    std::set<ChannelId> m_unknownSenders;
    // Every handler in order of discovery, for work that does not depend on the profile.
    QList<AntMessageHandler*> m_allHandlers;
};

} // namespace velomira::ant
