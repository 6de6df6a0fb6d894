/*
 * Turns one trainer's broadcasts into power and cadence signals and steers its resistance by
 * emitting control pages. Pairing asks for the capabilities page; its arrival, or a two-second
 * timeout, marks the handler configured, sends the first command and starts the resend timer.
 * After that the acknowledgement slots drive the sequence: in simulation mode a delivered user
 * configuration is followed by wind resistance, and delivered wind resistance by track resistance.
 * Failed control pages are sent again. The control mode decides which resistance page may leave,
 * because the two send methods return early in each other's mode.
 */
#include "ant/fectrainermessagehandler.h"

#include "ant/fecmessages.h"
#include "sensor/fecpages.h"
#include "util/logging.h"

namespace velomira::ant {

using namespace std::chrono_literals;

namespace {
// One millisecond longer than RESEND_AFTER, so a command sent as the timer starts has reached the
// age limit at the nominal first tick: 10001 ms against 10000 ms.
constexpr int RESEND_INTERVAL_MS = 10001;
constexpr int CAPABILITIES_WAIT_MS = 2000;
constexpr auto RESEND_AFTER = 10s;
constexpr auto CAPABILITIES_HOLD = 10s;
constexpr auto SILENCE = 5s;
constexpr auto ROAD_SURFACE_REPEAT = 30s;
constexpr double DEFAULT_FRONTAL_AREA = 0.58;
constexpr int TACX = 89;
constexpr int GARMIN = 1;
} // namespace

// The last message time starts at construction, so a first broadcast within five seconds is not
// taken for the end of a silence.
FeCTrainerMessageHandler::FeCTrainerMessageHandler(const ChannelId& channelId, QObject* parent)
    : AntMessageHandler(channelId, parent),
      m_resendTimer(new QTimer(this)),
      m_lastResistanceTime(now()),
      m_capabilitiesTimer(new QTimer(this)),
      m_lastMessageTime(now()),
      m_rollingResistance(velomira::model::crrDefault())
{
    m_resendTimer->setObjectName(QStringLiteral("resendTimer"));
    m_resendTimer->setInterval(RESEND_INTERVAL_MS);
    connect(m_resendTimer, &QTimer::timeout, this, &FeCTrainerMessageHandler::onResendResistanceTimeout);
    m_capabilitiesTimer->setObjectName(QStringLiteral("capabilitiesTimer"));
    m_capabilitiesTimer->setSingleShot(true);
    m_capabilitiesTimer->setInterval(CAPABILITIES_WAIT_MS);
    connect(m_capabilitiesTimer, &QTimer::timeout, this, &FeCTrainerMessageHandler::onCapabilitiesRequestTimeout);
    connect(this, &AntMessageHandler::productInformationReceived, this,
            &FeCTrainerMessageHandler::onProductInformationReceived);
}

void FeCTrainerMessageHandler::setClock(SteadyClock clock)
{
    // Both stamps are taken again from the new clock, since an age computed across two different
    // clocks would mean nothing.
    m_clock = std::move(clock);
    m_lastResistanceTime = now();
    m_lastMessageTime = now();
}

QByteArray FeCTrainerMessageHandler::createUserConfigurationMessage() const
{
    return fec::userConfigurationPage(m_cyclistWeight, m_bikeWeight);
}

QByteArray FeCTrainerMessageHandler::createWindResistenceMessage() const
{
    return fec::windResistancePage(m_frontalArea);
}

QByteArray FeCTrainerMessageHandler::createTrackResistanceMessage() const
{
    return fec::trackResistancePage(m_slope, m_rollingResistance);
}

QByteArray FeCTrainerMessageHandler::createTargetPowerMessage() const
{
    return fec::targetPowerPage(m_targetPower);
}

QByteArray FeCTrainerMessageHandler::createRoadSurfaceMessage() const
{
    return fec::roadSurfacePage(m_roadSurface);
}

void FeCTrainerMessageHandler::handleBroadcastMessage(AntBroadcastMessage message, ReceiveTime)
{
    requestProductInformation(0x50);
    switch (message.dataPage()) {
    case 0x10: {
        // Built just for the log line in its constructor; nothing reads the object.
        [[maybe_unused]] const GeneralFeCMessage general(message);
        break;
    }
    // Known pages without data used here; listing them keeps them out of the unhandled-page log.
    case 0x11:
    case 0x1A:
        break;
    case 0x19:
        handleTrainerData(message);
        break;
    case 0x36:
        handleCapabilitiesPage(message);
        break;
    default:
        if (!handleCommonPages(message))
            handleUnknownDataPage(message);
        break;
    }
    // Runs after the dispatch, so a capabilities page that ends a silence is processed before
    // renewPairing asks for a new one.
    onMessageReceived();
}

void FeCTrainerMessageHandler::handleTrainerData(const AntBroadcastMessage& message)
{
    const FeCTrainerDataMessage data(message);
    // 0xFFF is the profile's "no valid power"; passing it on would record a
    // 4095 W spike in the ride.
    if (data.instantaneousPower() != FeCTrainerDataMessage::NO_VALID_POWER)
        emit powerReceived(deviceNumber(), AntSensorType::SMART_TRAINER, data.instantaneousPower());
    if (data.hasCadence())
        emit cadenceReceived(deviceNumber(), AntSensorType::SMART_TRAINER, data.cadence());
    // Answers each page that carries the flag, whether or not startPairing has been called.
    if (data.userConfigurationNeeded())
        sendUserConfiguration();
}

void FeCTrainerMessageHandler::handleUnknownDataPage(const AntBroadcastMessage& message)
{
    const quint8 page = message.dataPage();
    // Broadcasts repeat constantly, so each unknown page number is logged once in the handler's
    // lifetime.
    if (m_reportedPages.contains(page))
        return;
    m_reportedPages.insert(page);
    qCDebug(lcAnt).noquote() << QStringLiteral("ANT+ FE-C (%1): Unhandled data page 0x%2")
                                    .arg(channelId().toString(), QString::number(page, 16));
}

// Measures the gap since the previous call, which may come from a broadcast or from a failed send.
// With the last call at 100 s, one at 105 s is not a silence, but one at 106 s is and renews the
// pairing.
void FeCTrainerMessageHandler::onMessageReceived()
{
    const TimePoint current = now();
    const auto gap = current - m_lastMessageTime;
    if (gap > SILENCE) {
        qCDebug(lcAnt) << "ANT+ FE-C: First message received after a silence of"
                       << std::chrono::duration_cast<std::chrono::seconds>(gap).count() << "seconds";
        renewPairing();
    }
    // Updated last, because the gap above needs the previous value.
    m_lastMessageTime = current;
}

void FeCTrainerMessageHandler::renewPairing()
{
    // A trainer that was merely heard, without startPairing, gets no request after a silence.
    if (!m_paired)
        return;
    qCDebug(lcAnt) << "ANT+ FE-C: Renewing pairing status with FE-C trainer" << channelId().toString();
    sendCapabilitiesRequest();
}

void FeCTrainerMessageHandler::startPairing()
{
    qCDebug(lcAnt) << "ANT+ FE-C: Start pairing with trainer with device number" << deviceNumber();
    m_paired = true;
    sendCapabilitiesRequest();
}

void FeCTrainerMessageHandler::sendCapabilitiesRequest()
{
    send(createRequestMessage(0x36));
    // Starting a running timer restarts it, so the two seconds count from the latest request.
    m_capabilitiesTimer->start();
}

void FeCTrainerMessageHandler::handleCapabilitiesPage(const AntBroadcastMessage& message)
{
    m_configured = true;
    // Stopped before the early return below, so that even a repeated page cancels the timeout and
    // its fallback command.
    m_capabilitiesTimer->stop();
    const TimePoint current = now();
    // Pages within ten seconds of the last accepted one do not trigger the first command again.
    // After one accepted at 20 s, a page at 30 s is dropped and one at 31 s is handled. Dropped
    // pages do not extend the hold, and a zero time means that none has been accepted yet.
    if (m_lastCapabilitiesTime != TimePoint {} && current - m_lastCapabilitiesTime <= CAPABILITIES_HOLD)
        return;
    m_lastCapabilitiesTime = current;
    const FeCCapabilitiesMessage capabilities(message);
    qCDebug(lcAnt) << "ANT+ FE-C: max trainer resistance ="
                   << QStringLiteral("%1 N").arg(capabilities.maxResistanceNewtons());
    qCDebug(lcAnt) << "ANT+ FE-C: simulation mode supported"
                   << (capabilities.simulationModeSupported() ? "true" : "false");
    sendFirstCommand();
    m_resendTimer->start();
}

void FeCTrainerMessageHandler::onCapabilitiesRequestTimeout()
{
    qCDebug(lcAnt) << "ANT+ FE-C: No capabilities received from trainer with device number" << deviceNumber()
                   << ", so simply sending user configuration";
    m_configured = true;
    // Stamped as if a page had come, so a late reply within the next ten seconds does not send the
    // first command twice.
    m_lastCapabilitiesTime = now();
    sendFirstCommand();
    m_resendTimer->start();
}

// In simulation mode the user configuration opens a chain that ends with track resistance, each
// step waiting for the previous acknowledgement. A power target needs no such lead-in and goes out
// directly.
void FeCTrainerMessageHandler::sendFirstCommand()
{
    if (m_controlMode == TARGET_POWER)
        sendTargetPower();
    else
        sendUserConfiguration();
}

void FeCTrainerMessageHandler::sendUserConfiguration()
{
    send(createUserConfigurationMessage());
}

void FeCTrainerMessageHandler::sendTargetPower()
{
    if (m_controlMode != TARGET_POWER)
        return;
    // Records the moment of sending, not of acknowledgement; the resend timer measures the
    // command's age from here.
    m_lastResistanceTime = now();
    send(createTargetPowerMessage());
}

void FeCTrainerMessageHandler::sendTrackResistance()
{
    if (m_controlMode != SIMULATION)
        return;
    m_lastResistanceTime = now();
    send(createTrackResistanceMessage());
    // The road surface rides along with track resistance, the first time and then once more than
    // 30 seconds have passed: sent at 100 s, it is skipped at 130 s and repeated at 131 s. For
    // other vendors the time stays zero and the call returns at the vendor check.
    if (m_lastRoadSurfaceTime == TimePoint {} || m_lastRoadSurfaceTime + ROAD_SURFACE_REPEAT < now())
        sendRoadSurfaceValue();
}

// Depends on product information from the trainer, which is why onProductInformationReceived tries
// the surface page again.
bool FeCTrainerMessageHandler::sendsRoadSurface() const
{
    const int vendor = productInformation().vendorId();
    return vendor == TACX || vendor == GARMIN;
}

void FeCTrainerMessageHandler::sendRoadSurfaceValue()
{
    if (!sendsRoadSurface())
        return;
    send(createRoadSurfaceMessage());
    m_lastRoadSurfaceTime = now();
}

void FeCTrainerMessageHandler::setWeight(double cyclistWeightInKilograms, double bikeWeightInKilograms)
{
    m_cyclistWeight = cyclistWeightInKilograms;
    m_bikeWeight = bikeWeightInKilograms;
    // Before configuration the weights are just stored; the next user configuration page picks
    // them up from the fields.
    if (m_configured)
        sendUserConfiguration();
}

void FeCTrainerMessageHandler::setSlope(double slope, velomira::model::crr rollingResistanceCoefficient,
                                        double frontalArea)
{
    // Must be read before the mode is overwritten, or the switch from target power would go
    // unnoticed.
    const bool wasTargetPower = m_controlMode == TARGET_POWER;
    m_controlMode = SIMULATION;
    m_slope = slope;
    m_rollingResistance = rollingResistanceCoefficient;
    // In target power mode sendFirstCommand skips the user configuration and the wind page after
    // it. The reply to this request can start that chain, unless it falls within the capabilities
    // hold.
    if (wasTargetPower)
        sendCapabilitiesRequest();
    if (m_configured)
        sendTrackResistance();
    // The wind page is sent on a change of area, not with each slope. Its acknowledgement makes
    // the handler send track resistance once more.
    if (!qFuzzyCompare(frontalArea, m_frontalArea)) {
        qCDebug(lcAnt) << "Frontal area changed, sending wind resistance to trainer";
        // Stored first, because the page is built from the field.
        m_frontalArea = frontalArea;
        send(createWindResistenceMessage());
    }
}

void FeCTrainerMessageHandler::setTargetPower(double targetPower)
{
    m_controlMode = TARGET_POWER;
    m_targetPower = targetPower;
    // Before configuration the mode and target are kept, and sendFirstCommand sends them once the
    // capabilities exchange ends.
    if (m_configured)
        sendTargetPower();
}

void FeCTrainerMessageHandler::setRoadSurface(velomira::model::RoadSurface roadSurface)
{
    m_roadSurface = roadSurface;
    sendRoadSurfaceValue();
}

void FeCTrainerMessageHandler::onProductInformationReceived(ChannelId, ProductInformation)
{
    // The vendor may become known after pairing began; a surface page held back until then is sent
    // now.
    if (m_paired && sendsRoadSurface())
        sendRoadSurfaceValue();
}

void FeCTrainerMessageHandler::onResendResistanceTimeout()
{
    // A tick resends nothing while the last command is fresh. If a slope went out 8 s after the
    // timer started, it is about 2 s old at the first tick and 12 s old at the second, which
    // repeats it. Both sends are called, and the mode check inside each lets one through.
    if (now() >= m_lastResistanceTime + RESEND_AFTER) {
        sendTargetPower();
        sendTrackResistance();
    }
}

void FeCTrainerMessageHandler::onAcknowledgedMessageTransmitted(ExtendedAcknowledgedMessage msg)
{
    // One delivered page of whatever kind ends a run of failures.
    m_consecutiveFailures = 0;
    switch (msg.dataPage()) {
    case 0x31:
    case 0x33:
        break;
    case 0x32:
        qCDebug(lcAnt) << "ANT+ FE-C: Wind resistance configuration received by trainer";
        sendTrackResistance();
        break;
    case 0x37:
        onUserConfigurationTransmittedSuccesfully();
        break;
    default:
        AntMessageHandler::onAcknowledgedMessageTransmitted(msg);
        break;
    }
}

void FeCTrainerMessageHandler::onUserConfigurationTransmittedSuccesfully()
{
    qCDebug(lcAnt) << "ANT+ FE-C: User configuration received by trainer";
    // With a power target the chain stops here, as wind resistance belongs to simulation.
    if (m_controlMode == SIMULATION)
        send(createWindResistenceMessage());
}

void FeCTrainerMessageHandler::onAcknowledgedMessageFailed(ExtendedAcknowledgedMessage msg)
{
    ++m_consecutiveFailures;
    qCDebug(lcAnt).noquote() << "ANT+ FE-C: Extended message with data page"
                             << QStringLiteral("0x%1").arg(msg.dataPage(), 0, 16)
                             << "failed! Nr of consecutive failures:" << m_consecutiveFailures;
    switch (msg.dataPage()) {
    case 0x31:
        qCDebug(lcAnt) << "ANT+ FE-C: Target power configuration not received by trainer. Sending target power again.";
        // Rebuilt from the current fields, so the retry carries the newest target, and nothing is
        // sent if the mode has changed meanwhile.
        sendTargetPower();
        break;
    case 0x32:
        qCDebug(lcAnt) << "ANT+ FE-C: Wind resistance configuration not received by trainer. Resending.";
        // Repeats the bytes that failed instead of building a new page.
        send(msg.content());
        break;
    case 0x33:
        qCDebug(lcAnt) << "ANT+ FE-C: Track resistance configuration not received by trainer, sending it again.";
        sendTrackResistance();
        break;
    case 0x37:
        qCDebug(lcAnt) << "ANT+ FE-C: User configuration not received by trainer. Resending.";
        send(msg.content());
        break;
    case 0xFC:
        qCDebug(lcAnt) << "ANT+ FE-C: Road surface configuration not received by trainer. Sending road surface again.";
        sendRoadSurfaceValue();
        break;
    default:
        AntMessageHandler::onAcknowledgedMessageFailed(msg);
        // Leaves before onMessageReceived, so failures passed to the base class do not refresh the
        // last message time.
        return;
    }
    onMessageReceived();
}

void FeCTrainerMessageHandler::unpair()
{
    m_resendTimer->stop();
    qCDebug(lcAnt) << "ANT+ FE-C: Unpairing from trainer. Setting slope to 0%";
    // Going through setSlope also ends target power mode, so a configured trainer is sent a flat
    // road in place of its power target.
    setSlope(0, velomira::model::crrDefault(), DEFAULT_FRONTAL_AREA);
    m_roadSurface = velomira::model::RoadSurface::ASPHALT;
    sendRoadSurfaceValue();
    // Cleared after the send above, which may stamp it, so the next track resistance page brings
    // the road surface along again.
    m_lastRoadSurfaceTime = TimePoint {};
    m_paired = false;
}

} // namespace velomira::ant
