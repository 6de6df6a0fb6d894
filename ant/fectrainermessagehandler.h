/*
 * Holds the wanted ride settings as fields and builds each control page from them at the time of
 * sending. Pages leave through send, which emits a signal and returns without a result; the
 * outcome arrives later in the two acknowledgement slots. Time stamps come from now() and thus
 * follow a replaced clock, whereas the two QTimers keep running on real time, so a test with a
 * fake clock has to fire them itself.
 */
#pragma once

#include "ant/antmessagehandler.h"
#include "model/ridephysics.h"

#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velomira::ant {

// One ANT+ FE-C smart trainer: reports its power and cadence and steers its
// resistance, by road grade (simulation) or by a power target. Runs the
// pairing exchange, keeps the last resistance command alive and repeats
// commands the trainer did not acknowledge.
class FeCTrainerMessageHandler : public AntMessageHandler
{
    Q_OBJECT
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    // One mode is in force at a time: setSlope selects SIMULATION and setTargetPower selects
    // TARGET_POWER.
    enum ControlMode { SIMULATION = 0, TARGET_POWER = 1 };

    FeCTrainerMessageHandler(const ChannelId& channelId, QObject* parent = nullptr);

    // The time source of all of the handler's timing; tests put a fake clock here.
    void setClock(SteadyClock clock);

    // True from the call to startPairing, before the trainer has answered anything.
    bool paired() const { return m_paired; }
    // True once capabilities have arrived or the wait for them has run out; until then setSlope
    // and setTargetPower hold their resistance pages back.
    bool configured() const { return m_configured; }
    ControlMode controlMode() const { return m_controlMode; }

    // The create methods build a page from the current fields without sending it or changing
    // state.
    QByteArray createUserConfigurationMessage() const;
    QByteArray createWindResistenceMessage() const;
    QByteArray createTrackResistanceMessage() const;
    QByteArray createTargetPowerMessage() const;
    QByteArray createRoadSurfaceMessage() const;

signals:
    void powerReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int powerWatts);
    void cadenceReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int cadence);

public slots:
    void handleBroadcastMessage(velomira::ant::AntBroadcastMessage message,
                                velomira::ant::ReceiveTime receiveTime = receiveTimeNow()) override;
    void onAcknowledgedMessageTransmitted(velomira::ant::ExtendedAcknowledgedMessage msg) override;
    void onAcknowledgedMessageFailed(velomira::ant::ExtendedAcknowledgedMessage msg) override;
    void startPairing();
    void unpair();
    void setWeight(double cyclistWeightInKilograms, double bikeWeightInKilograms);
    // The slope is in percent. A call also takes the handler out of target power mode.
    void setSlope(double slope, velomira::model::crr rollingResistanceCoefficient, double frontalArea);
    void setRoadSurface(velomira::model::RoadSurface roadSurface);
    void setTargetPower(double targetPower);

private slots:
    void onResendResistanceTimeout();
    void onCapabilitiesRequestTimeout();
    void onProductInformationReceived(velomira::ant::ChannelId channelId,
                                      velomira::ant::ProductInformation productInformation);

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    TimePoint now() const { return m_clock ? m_clock() : std::chrono::steady_clock::now(); }
    void send(const QByteArray& page) { emit sendAcknowledgedMessage(channelId(), page); }
    void sendCapabilitiesRequest();
    void handleTrainerData(const AntBroadcastMessage& message);
    void handleCapabilitiesPage(const AntBroadcastMessage& message);
    void handleUnknownDataPage(const AntBroadcastMessage& message);
    void onMessageReceived();
    void renewPairing();
    void sendFirstCommand();
    void sendUserConfiguration();
    void sendTargetPower();
    void sendTrackResistance();
    void sendRoadSurfaceValue();
    void onUserConfigurationTransmittedSuccesfully();
    bool sendsRoadSurface() const;

    // Must stay declared ahead of the time points: members are initialized in declaration order,
    // and the constructor calls now(), which reads this field, to fill two of them.
    SteadyClock m_clock;
    bool m_paired = false;
    // Both timers are children of the handler, so Qt deletes them with it.
    QTimer* m_resendTimer;
    // When the last track resistance or target power page was sent, delivered or not.
    TimePoint m_lastResistanceTime;
    QTimer* m_capabilitiesTimer;
    bool m_configured = false;
    TimePoint m_lastCapabilitiesTime {}; // the clock's zero: long ago
    TimePoint m_lastMessageTime;
    TimePoint m_lastRoadSurfaceTime {}; // the clock's zero: long ago
    ControlMode m_controlMode = SIMULATION;
    double m_cyclistWeight = 75.0;
    double m_bikeWeight = 8.0;
    double m_slope = 0.0;
    velomira::model::crr m_rollingResistance;
    // Equal to the default area that unpair passes, so setSlope sends no wind page until a
    // different area is given.
    double m_frontalArea = 0.58;
    velomira::model::RoadSurface m_roadSurface = velomira::model::RoadSurface::ASPHALT;
    double m_targetPower = 0.0;
    // Reset by each delivered page; it is used for logging and does not affect retries.
    int m_consecutiveFailures = 0;
    QSet<quint8> m_reportedPages;
};

} // namespace velomira::ant
