#include "ridudegui/setup/firstrunwizardbackend.h"

#include "config/saveduserprofile.h"
#include "config/sensorconfiguration.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "model/ridephysics.h"
#include "model/unitconverter.h"
#include "model/videoinformation.h"
#include "network/velomiraaccounthandler.h"
#include "util/errorreport.h"

#include <QSettings>

namespace velomira::ridudegui {

using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::UserSimulationSettings;
using velomira::config::VelomiraSettings;

namespace {

const QString kUnitsKey = QStringLiteral("units");
const QString kImperial = QStringLiteral("Imperial");
constexpr int kLogSummaryLength = 200;


UserSimulationSettings simulationOf(const velomira::network::VelomiraAccountHandler& accounts)
{
    return accounts.userProfile().savedUserProfile().simulationSettings();
}

} // namespace

FirstRunWizardBackend::FirstRunWizardBackend(VelomiraSettings& settings,
                                             velomira::network::VelomiraAccountHandler& accountHandler,
                                             velomira::util::RideEtaEstimator& rideEtaEstimator, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_accountHandler(accountHandler)
    , m_rideEtaEstimator(rideEtaEstimator)
    , m_unitSystem(QSettings().value(kUnitsKey, QStringLiteral("Metric")).toString())
{
    const UserSimulationSettings simulation = simulationOf(m_accountHandler);
    m_riderWeightKg = simulation.userWeight();
    m_bikeWeightKg = simulation.bikeWeight(velomira::model::RideType::ROAD);
}

bool FirstRunWizardBackend::imperial() const
{
    return m_unitSystem == kImperial;
}

double FirstRunWizardBackend::toShown(double kilograms) const
{
    return imperial() ? kilograms * POUNDS_PER_KILOGRAM : kilograms;
}

double FirstRunWizardBackend::fromShown(double shown) const
{
    return imperial() ? shown / POUNDS_PER_KILOGRAM : shown;
}

double FirstRunWizardBackend::riderWeight() const
{
    return toShown(m_riderWeightKg);
}

double FirstRunWizardBackend::bikeWeight() const
{
    return toShown(m_bikeWeightKg);
}

QString FirstRunWizardBackend::weightSuffix() const
{
    return imperial() ? QStringLiteral(" lbs") : QStringLiteral(" kg");
}

// The range of the Rider Profile pane's boxes, converted: the wizard offers no weight that the
// store would raise or that the pane's box would cut.
double FirstRunWizardBackend::riderWeightMin() const
{
    return toShown(UserSimulationSettings::USER_WEIGHT_MINIMUM_KG);
}

double FirstRunWizardBackend::riderWeightMax() const
{
    return toShown(UserSimulationSettings::USER_WEIGHT_MAXIMUM_KG);
}

double FirstRunWizardBackend::bikeWeightMin() const
{
    return toShown(UserSimulationSettings::ROAD_BIKE_WEIGHT_MINIMUM_KG);
}

double FirstRunWizardBackend::bikeWeightMax() const
{
    return toShown(UserSimulationSettings::ROAD_BIKE_WEIGHT_MAXIMUM_KG);
}

void FirstRunWizardBackend::setUnitSystem(const QString& system)
{
    if (system == m_unitSystem)
        return;
    m_unitSystem = system;
    emit unitSystemChanged();
    emit weightChanged();
}

void FirstRunWizardBackend::setRiderWeight(double weight)
{
    const double kilograms = fromShown(weight);
    if (kilograms == m_riderWeightKg)
        return;
    m_riderWeightKg = kilograms;
    emit weightChanged();
}

void FirstRunWizardBackend::setBikeWeight(double weight)
{
    const double kilograms = fromShown(weight);
    if (kilograms == m_bikeWeightKg)
        return;
    m_bikeWeightKg = kilograms;
    emit weightChanged();
}

bool FirstRunWizardBackend::controlsBelowVideo() const
{
    return m_settings.rideControlsBelowVideo();
}

bool FirstRunWizardBackend::poiEnabled() const
{
    return m_settings.poiEnabled();
}

bool FirstRunWizardBackend::powerZoneEnabled() const
{
    return m_settings.powerZoneColorEnabled();
}

int FirstRunWizardBackend::mapModeIndex() const
{
    return int(m_settings.rideViewMapMode());
}

QStringList FirstRunWizardBackend::mapModeOptions() const
{
    return {tr("Off (no map)"), tr("Outdoor map")};
}

void FirstRunWizardBackend::setControlsBelowVideo(bool enabled)
{
    const bool current = m_settings.rideControlsPlacement() == VelomiraSettings::BELOW_VIDEO;
    if (current == enabled)
        return;
    m_settings.setRideControlsPlacement(enabled ? VelomiraSettings::BELOW_VIDEO : VelomiraSettings::OVER_VIDEO);
    emit rideDisplayChanged();
}

void FirstRunWizardBackend::setPoiEnabled(bool enabled)
{
    if (m_settings.poiEnabled() == enabled)
        return;
    m_settings.setPoiEnabled(enabled);
    emit rideDisplayChanged();
}

void FirstRunWizardBackend::setPowerZoneEnabled(bool enabled)
{
    if (m_settings.powerZoneColorEnabled() == enabled)
        return;
    m_settings.setPowerZoneColorEnabled(enabled);
    emit rideDisplayChanged();
}

void FirstRunWizardBackend::setMapModeIndex(int idx)
{
    if (int(m_settings.rideViewMapMode()) == idx)
        return;
    m_settings.setRideViewMapMode(idx);
    emit rideDisplayChanged();
}

bool FirstRunWizardBackend::fixedPowerAllowed() const
{
    return m_accountHandler.userProfile().hasFixedPowerPermission();
}

QString FirstRunWizardBackend::sensorSummaryHtml() const
{
    const auto groups = NamedSensorConfigurationGroup::readFromSettings(fixedPowerAllowed());
    if (groups.empty())
        return tr("<i>No sensor configurations yet. Click <b>Configure Sensors</b> above, or skip this step (you "
                  "can always set sensors up later from Settings → Sensors).</i>");
    QStringList lines;
    for (const auto& [name, group] : groups)
        lines.append(QStringLiteral("&bull; %1").arg(name.toHtmlEscaped()));
    return tr("<p><b>Saved configurations:</b></p>%1<p>You can edit or add more from Settings → Sensors after the "
              "wizard.</p>")
        .arg(lines.join(QStringLiteral("<br/>")));
}

QString FirstRunWizardBackend::networkSummaryHtml() const
{
    const QString region = velomira::model::downloadRegionName(
        velomira::model::DownloadRegion(m_settings.downloadRegion()));
    QString quality;
    if (m_settings.hdVideoEnabled() && m_settings.fourkVideoEnabled())
        quality = tr("4K UHD");
    else if (m_settings.hdVideoEnabled())
        quality = tr("1080 HD");
    else
        quality = tr("720 HD");
    return tr("<p><b>Current settings:</b><br/>Download region: %1<br/>Video quality: %2</p><p><i>Click <b>Run "
              "Test</b> above to auto-detect optimal settings, or skip to keep these values.</i></p>")
        .arg(region.toHtmlEscaped(), quality.toHtmlEscaped());
}

void FirstRunWizardBackend::refreshSensorSummary()
{
    emit sensorSummaryChanged();
}

void FirstRunWizardBackend::refreshNetworkSummary()
{
    emit networkSummaryChanged();
}

void FirstRunWizardBackend::persistRiderProfile()
{
    QSettings().setValue(kUnitsKey, m_unitSystem);
    velomira::model::UnitConverter::invalidateSystemCache();
    const velomira::config::SavedUserProfile saved = m_accountHandler.userProfile().savedUserProfile();
    const UserSimulationSettings simulation =
        saved.simulationSettings().withUserWeight(m_riderWeightKg).withRoadBikeWeight(m_bikeWeightKg);
    m_accountHandler.replaceSavedUserProfile(saved.withUserSimulationSettings(simulation));
    m_rideEtaEstimator.clear();
}

void FirstRunWizardBackend::persistRideDisplay()
{
    // The ride-screen choices were stored the moment they changed.
}

void FirstRunWizardBackend::endRun(const QString& logText)
{
    m_settings.setOnboardingCompleted(true);
    velomira::util::logLineToApi(logText.arg(sensorSetupSummary(fixedPowerAllowed())),
                                 velomira::util::Normal, 0, 0);
    emit shouldClose();
}

void FirstRunWizardBackend::finishWizard()
{
    persistRiderProfile();
    endRun(QStringLiteral("Setup wizard finished: %1"));
}

void FirstRunWizardBackend::cancelWizard()
{
    endRun(QStringLiteral("Setup wizard closed early: %1"));
}

void FirstRunWizardBackend::requestConfigureSensors()
{
    emit configureSensorsRequested();
}

void FirstRunWizardBackend::requestRunNetworkTest()
{
    emit runNetworkTestRequested();
}

QString FirstRunWizardBackend::sensorSetupSummary(bool fixedPowerAllowed)
{
    const auto groups = NamedSensorConfigurationGroup::readFromSettings(fixedPowerAllowed);
    if (groups.empty())
        return QStringLiteral("no sensors set up");
    QStringList entries;
    for (const auto& [name, group] : groups) {
        const auto& sensors = group.sensorConfigurations();
        const auto trainer = sensors.find(velomira::ant::AntSensorType::SMART_TRAINER);
        QString trainerText = QStringLiteral("no smart trainer");
        if (trainer != sensors.end()) {
            const bool ble = trainer->second.source() == velomira::config::BLE;
            QString trainerName = ble ? trainer->second.bleName() : trainer->second.vendorName();
            if (trainerName.isEmpty())
                trainerName = QStringLiteral("unnamed");
            trainerText = QStringLiteral("trainer %1 (%2)")
                              .arg(trainerName, ble ? QStringLiteral("BLE") : QStringLiteral("ANT+"));
        }
        entries.append(QStringLiteral("%1, %2 sensor(s)").arg(trainerText, QString::number(sensors.size())));
    }
    return entries.join(QStringLiteral("; ")).left(kLogSummaryLength);
}

} // namespace velomira::ridudegui
