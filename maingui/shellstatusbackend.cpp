/*
 * Turns sensor readings, live sessions, storage notices and upload results into properties the
 * shell can bind to. Hub signals are checked against the configured sensor entries, and a match
 * lights the indicator for that kind of reading, which goes dark by its own timer. A profile
 * change reloads the entries and sets all five lights anew. The upload part joins a manual retry
 * with the next result reported, so the rider gets an answer only to a retry he asked for. Setters
 * emit their change signals only when a value really differs.
 */
#include "maingui/shellstatusbackend.h"

#include "generalgui/settingspanelink.h"
#include "network/livesessionmanager.h"
#include "network/velomiraaccounthandler.h"
#include "sensor/isensorhub.h"

#include <algorithm>

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;

namespace velomira::ridudegui {

SensorLightIndicator::SensorLightIndicator(const QString& kind, QObject* parent) : QObject(parent), m_kind(kind)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(ACTIVITY_WINDOW_MS);
    connect(&m_timer, &QTimer::timeout, this, &SensorLightIndicator::darken);
}

void SensorLightIndicator::activate()
{
    // Starting a running timer restarts it, so the window counts from the latest reading: readings
    // at 0 s and 5 s keep the light on until 13 s.
    m_timer.start();
    setActive(true);
}

void SensorLightIndicator::setActiveUntimed(bool active)
{
    // A window left over from an earlier reading would otherwise darken the light later on.
    m_timer.stop();
    setActive(active);
}

void SensorLightIndicator::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}

void SensorLightIndicator::setValueText(const QString& text)
{
    if (m_valueText == text)
        return;
    m_valueText = text;
    emit valueTextChanged();
}

void SensorLightIndicator::darken()
{
    // Needed when the call does not come from the timer itself, as after the removal of the
    // adapter; a later timeout would then have nothing left to do.
    m_timer.stop();
    setActive(false);
    setValueText({});
}

void SensorLightIndicator::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

ShellStatusBackend::ShellStatusBackend(velomira::network::VelomiraAccountHandler* accountHandler,
                                       velomira::network::LiveSessionManager* liveSessions,
                                       UploadRecoveryAccess uploads, velomira::sensor::ISensorHub* antHub,
                                       velomira::sensor::ISensorHub* bleHub, const QString& websiteBase,
                                       QObject* parent)
    : QObject(parent)
    , m_uploads(std::move(uploads))
    , m_websiteBase(websiteBase)
    , m_hr(new SensorLightIndicator(QStringLiteral("hr"), this))
    , m_power(new SensorLightIndicator(QStringLiteral("pow"), this))
    , m_cadence(new SensorLightIndicator(QStringLiteral("cad"), this))
    , m_speed(new SensorLightIndicator(QStringLiteral("spd"), this))
    , m_trainer(new SensorLightIndicator(QStringLiteral("train"), this))
{
    if (accountHandler) {
        connect(accountHandler, &velomira::network::VelomiraAccountHandler::userAntProfileChanged, this,
                &ShellStatusBackend::handleUserAntProfileChanged);
    }
    if (liveSessions) {
        connect(liveSessions, &velomira::network::LiveSessionManager::liveSessionsChanged, this,
                &ShellStatusBackend::handleLiveSessionsChanged);
        // Signals report only later changes, so the present list is fetched once by hand.
        handleLiveSessionsChanged(liveSessions->liveSessions());
    } else {
        handleLiveSessionsChanged({});
    }
    // The callbacks may be empty, and calling an empty std::function throws, so each is tested
    // before its call.
    m_retryUploadsVisible = m_uploads.unfinishedUploadsPresent && m_uploads.unfinishedUploadsPresent();
    if (antHub) {
        connectHub(antHub);
        // The scanning channel's announcements and the adapter belong to the ANT dispatch only.
        if (antHub->metaObject()->indexOfSignal("sensorFound(int,velomira::ant::AntSensorType)") >= 0) {
            // Connected by signature text because the ISensorHub type is not relied on for this
            // signal. The lookup above needs the normalized text without a blank after the comma,
            // while connect normalizes its own.
            connect(antHub, SIGNAL(sensorFound(int, velomira::ant::AntSensorType)), this,
                    SLOT(handleSensorFound(int, velomira::ant::AntSensorType)));
        }
        if (antHub->metaObject()->indexOfSignal("antAdapterPresentChanged()") >= 0)
            connect(antHub, SIGNAL(antAdapterPresentChanged()), this, SLOT(handleAntAdapterPresentChanged()));
    }
    if (bleHub)
        connectHub(bleHub);
    // Runs last, when the lights and connections exist, and puts the lights into their first state
    // through the same path as later changes. Without an account a default profile is used.
    handleUserAntProfileChanged(accountHandler ? accountHandler->userProfile() : velomira::config::FullUserProfile());
}

void ShellStatusBackend::connectHub(velomira::sensor::ISensorHub* hub)
{
    using velomira::sensor::ISensorHub;
    connect(hub, &ISensorHub::heartRateReceived, this, &ShellStatusBackend::handleHeartRateReceived);
    connect(hub, &ISensorHub::powerReceived, this, &ShellStatusBackend::handlePowerReceived);
    connect(hub, &ISensorHub::cadenceReceived, this, &ShellStatusBackend::handleCadenceReceived);
    connect(hub, &ISensorHub::wheelSpeedReceived, this, &ShellStatusBackend::handleWheelSpeedReceived);
}

void ShellStatusBackend::handleUserAntProfileChanged(const velomira::config::FullUserProfile& profile)
{
    // The profile gives only the fixed power permission; the sensor entries come from the selected
    // configuration group.
    const NamedSensorConfigurationGroup group =
        NamedSensorConfigurationGroup::selectedConfigurationGroup(profile.hasFixedPowerPermission());
    // One combined sensor serves two lights, so it shows both the cadence and the speed light even
    // when neither has an entry of its own.
    const bool speedAndCadence = group.sensorConfigurationForSensorType(AntSensorType::SPEED_AND_CADENCE).isValid();
    m_hrEntry = group.sensorConfigurationForSensorType(AntSensorType::HEART_RATE);
    m_cadenceEntry = group.sensorConfigurationForSensorType(AntSensorType::CADENCE);
    m_speedEntry = group.sensorConfigurationForSensorType(AntSensorType::SPEED);
    m_powerEntry = group.sensorConfigurationForSensorType(AntSensorType::POWER);
    m_trainerEntry = group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER);

    // The table holds references to the member entries, so these must be assigned before it is
    // built.
    const struct
    {
        SensorLightIndicator* light;
        const SensorConfiguration& entry;
        bool visible;
    } lights[] = {
        {m_hr, m_hrEntry, m_hrEntry.isValid()},
        {m_cadence, m_cadenceEntry, m_cadenceEntry.isValid() || speedAndCadence},
        {m_speed, m_speedEntry, m_speedEntry.isValid() || speedAndCadence},
        {m_power, m_powerEntry, m_powerEntry.isValid()},
        {m_trainer, m_trainerEntry, m_trainerEntry.isValid()},
    };
    for (const auto& item : lights) {
        item.light->setVisible(item.visible);
        // A wildcard entry takes any device, so it counts as present.
        item.light->setActiveUntimed(item.entry.isValid() && item.entry.deviceNumber() == -1);
    }
}

const SensorConfiguration& ShellStatusBackend::entryFor(AntSensorType type) const
{
    switch (type) {
    case AntSensorType::POWER:
        return m_powerEntry;
    case AntSensorType::SMART_TRAINER:
        return m_trainerEntry;
    case AntSensorType::CADENCE:
        return m_cadenceEntry;
    case AntSensorType::SPEED:
        return m_speedEntry;
    // HEART_RATE has no case of its own and is answered here.
    default:
        return m_hrEntry;
    }
}

// The type is that of the sending device, not of the reading. Cadence sent by a smart trainer is
// therefore checked against the trainer's entry, and then lights the cadence light.
bool ShellStatusBackend::matches(int deviceNumber, AntSensorType type) const
{
    const SensorConfiguration& entry = entryFor(type);
    return entry.isValid() && entry.deviceNumber() == deviceNumber;
}

void ShellStatusBackend::lightReading(SensorLightIndicator* light, int value, const QString& unit)
{
    // A reading can come from a device configured under another type, so its light may still be
    // hidden at this point.
    light->setVisible(true);
    light->activate();
    if (unit.isEmpty())
        return;
    // Zero is shown only after a real value: the first 0 leaves the text empty, 85 gives "85 rpm",
    // and a 0 after that gives "0 rpm". Once the light has gone dark the text is empty and this
    // starts over.
    if (value > 0)
        light->setValueText(QStringLiteral("%1 %2").arg(value).arg(unit));
    else if (!light->valueText().isEmpty())
        light->setValueText(QStringLiteral("0 %1").arg(unit));
}

void ShellStatusBackend::handleHeartRateReceived(int deviceNumber, AntSensorType sensorType, int value)
{
    if (matches(deviceNumber, sensorType))
        lightReading(m_hr, value, tr("bpm"));
}

void ShellStatusBackend::handlePowerReceived(int deviceNumber, AntSensorType sensorType, int value)
{
    if (!matches(deviceNumber, sensorType))
        return;
    lightReading(m_power, value, tr("W"));
    // When the power source is the trainer itself, its light follows the power.
    if (!m_trainerEntry.isValid() || !m_powerEntry.isValid() || m_trainerEntry.source() != m_powerEntry.source())
        return;
    // Bluetooth entries are compared by address, others by device number. Two empty addresses or
    // two zeros would be equal too, so these are ruled out and do not count as the same device.
    const bool sameDevice = m_powerEntry.source() == velomira::config::BLE
                                ? !m_powerEntry.bleAddress().isEmpty()
                                      && m_powerEntry.bleAddress() == m_trainerEntry.bleAddress()
                                : m_powerEntry.deviceNumber() != 0
                                      && m_powerEntry.deviceNumber() == m_trainerEntry.deviceNumber();
    if (sameDevice)
        m_trainer->activate();
}

void ShellStatusBackend::handleCadenceReceived(int deviceNumber, AntSensorType sensorType, int value)
{
    if (matches(deviceNumber, sensorType))
        lightReading(m_cadence, value, tr("rpm"));
}

void ShellStatusBackend::handleWheelSpeedReceived(int deviceNumber, AntSensorType sensorType, int value)
{
    // The empty unit makes lightReading stop after lighting, so the speed light carries no text.
    if (matches(deviceNumber, sensorType))
        lightReading(m_speed, value, {});
}

void ShellStatusBackend::handleSensorFound(int deviceNumber, AntSensorType sensorType)
{
    SensorLightIndicator* light = nullptr;
    switch (sensorType) {
    case AntSensorType::POWER:
        light = m_power;
        break;
    case AntSensorType::SMART_TRAINER:
        light = m_trainer;
        break;
    case AntSensorType::HEART_RATE:
        light = m_hr;
        break;
    case AntSensorType::CADENCE:
        light = m_cadence;
        break;
    case AntSensorType::SPEED:
        light = m_speed;
        break;
    default:
        return;
    }
    // Being found is not a reading, so no window is started. The light stays on until a reading
    // starts one through activate() or another change of state comes.
    light->setActiveUntimed(matches(deviceNumber, sensorType));
}

void ShellStatusBackend::handleAntAdapterPresentChanged()
{
    // The signal does not say which way the adapter changed, so the callback is asked. Only a
    // removal is acted on; after a return the lights wait for new announcements or readings.
    if (!m_antAdapterPresent || m_antAdapterPresent())
        return;
    const std::pair<SensorLightIndicator*, const SensorConfiguration*> lights[] = {
        {m_hr, &m_hrEntry}, {m_cadence, &m_cadenceEntry}, {m_power, &m_powerEntry}, {m_speed, &m_speedEntry}};
    for (const auto& [light, entry] : lights) {
        // Bluetooth sensors do not depend on the ANT adapter and keep their lights.
        if (entry->source() != velomira::config::BLE)
            light->darken();
    }
    // Nothing here gives the trainer light a value text, so putting it out is enough.
    if (m_trainerEntry.source() != velomira::config::BLE)
        m_trainer->setActiveUntimed(false);
}

void ShellStatusBackend::handleLiveSessionsChanged(const std::vector<velomira::model::LiveSession>& sessions)
{
    const int riding = int(std::count_if(sessions.begin(), sessions.end(),
                                         [](const velomira::model::LiveSession& s) { return s.isRiding(); }));
    // One is added to the sessions, so an empty list gives 1, and 4 sessions with 2 riding give 5
    // online and 2 riding. m_ridersOnline starts at -1, which makes the first call always pass the
    // comparison below.
    const int online = int(sessions.size()) + 1;
    if (online == m_ridersOnline && riding == m_ridersRiding)
        return;
    m_ridersOnline = online;
    m_ridersRiding = riding;
    emit ridersChanged();
}

void ShellStatusBackend::setRideStorage(bool databaseWaiting, int ridesWaiting)
{
    QString notice;
    // Waiting rides take precedence over the general notice, whatever databaseWaiting says. With
    // no ride and no waiting database the notice stays empty, which clears an earlier one.
    if (ridesWaiting == 1)
        notice = tr("Your ride is not stored yet: another program holds the activity database. Velomira keeps the "
                    "ride and stores it as soon as the database answers.");
    else if (ridesWaiting > 1)
        notice =
            tr("%1\u00a0rides are not stored yet: another program holds the activity database. Velomira keeps them "
               "and stores them as soon as the database answers.")
                .arg(ridesWaiting);
    else if (databaseWaiting)
        notice = tr("Another program holds the activity database. Rides you ride now are kept and stored as soon as "
                    "it answers.");
    // The finished texts are compared, so going from 2 to 3 waiting rides is announced, while a
    // repeated call with the same state is not.
    if (notice == m_rideStorageNotice)
        return;
    m_rideStorageNotice = notice;
    emit rideStorageNoticeChanged();
}

void ShellStatusBackend::setUnstoredRides(const QString& notice)
{
    if (notice == m_unstoredRidesNotice)
        return;
    m_unstoredRidesNotice = notice;
    emit unstoredRidesNoticeChanged();
}

void ShellStatusBackend::storeUnstoredRides()
{
    if (m_storeUnstoredRides)
        m_storeUnstoredRides();
}

void ShellStatusBackend::retryFailedUploads()
{
    if (m_retryUploadsEnabled) {
        // Stays off until an upload result arrives and updateUploadState turns it on again, so the
        // rider cannot start a second retry from the shell meanwhile.
        m_retryUploadsEnabled = false;
        emit retryUploadsEnabledChanged();
    }
    // Set before the call, because the recovery might report its result before it returns.
    m_manualRetryPending = true;
    if (m_uploads.finishFailedUploads)
        m_uploads.finishFailedUploads();
}

void ShellStatusBackend::updateUploadState()
{
    if (!m_retryUploadsEnabled) {
        m_retryUploadsEnabled = true;
        emit retryUploadsEnabledChanged();
    }
    // Asked anew after each result, since a finished run may still leave some uploads open.
    const bool visible = m_uploads.unfinishedUploadsPresent && m_uploads.unfinishedUploadsPresent();
    if (visible != m_retryUploadsVisible) {
        m_retryUploadsVisible = visible;
        emit retryUploadsVisibleChanged();
    }
}

void ShellStatusBackend::handleUploadFailed()
{
    // The state is brought up to date first, so that a slot of the result signal already sees the
    // button as it now stands.
    updateUploadState();
    reportManualRetryResultIfPending(false);
}

void ShellStatusBackend::handleUploadsFinished(bool anyUploaded)
{
    updateUploadState();
    reportManualRetryResultIfPending(anyUploaded);
}

void ShellStatusBackend::reportManualRetryResultIfPending(bool uploadedNow)
{
    // Results of uploads the rider did not start by hand pass without a message.
    if (!m_manualRetryPending)
        return;
    // The first result after a retry uses up the flag, so one retry gives at most one message.
    m_manualRetryPending = false;
    // What is still open decides first: if 2 of 3 activities went up, uploadedNow may be true and
    // the rider still gets the error message.
    if (m_uploads.unfinishedUploadsPresent && m_uploads.unfinishedUploadsPresent()) {
        emit retryUploadsResult(
            tr("Retry upload"),
            tr("Some activities still could not be uploaded. Your rides are saved locally and will be retried "
               "automatically the next time Velomira starts. If a service stays unavailable, check that it is still "
               "connected in %1.")
                .arg(velomira::generalgui::settingsPaneLink(QStringLiteral("integrations"),
                                                             tr("Settings → Integrations"))),
            true);
        return;
    }
    // Nothing is open any more. The success message below is sent only when this result reports no
    // upload of its own; otherwise this method stays silent.
    if (uploadedNow)
        return;
    emit retryUploadsResult(tr("Retry upload"), tr("All pending activities have been uploaded successfully."), false);
}

} // namespace velomira::ridudegui
