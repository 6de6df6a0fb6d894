/*
 * Shows and edits the rider's simulation settings, kept in kilograms in the saved profile and
 * converted to the display unit at this boundary. An edit passes from a setter through the
 * comparison in sameValue to store, which replaces the settings in the profile and clears the
 * ride-time estimates; the setter then emits its own signal. Reads go to the account handler each
 * time, so no copy can go stale. A change of display unit alters no stored value and only needs
 * refreshUnitDependent.
 */
#include "ridudegui/settings/riderprofilepanebackend.h"

#include "config/usersimulationsettings.h"
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "network/velomiraaccounthandler.h"

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

using velomira::config::UserSimulationSettings;
using velomira::generalgui::QuantityPrinter;
using velomira::model::UnitConverter;

RiderProfilePaneBackend::RiderProfilePaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                                                 velomira::util::RideEtaEstimator& rideEtaEstimator,
                                                 const UnitConverter& unitConverter,
                                                 const QuantityPrinter& quantityPrinter, QObject* parent)
    : SettingsPane(parent)
    , m_accountHandler(accountHandler)
    , m_rideEtaEstimator(rideEtaEstimator)
    , m_unitConverter(unitConverter)
    , m_quantityPrinter(quantityPrinter)
{
    refreshOnSignIn(m_accountHandler);
}

// A relative comparison, to about one part in 10^12. For 75 and 75.00000000001 the scaled
// difference is about 10, below 75, so they are the same; for 75 and 75.1 it is about 10^11, so
// they differ. Zero equals only zero: 0 against 0.5 gives 5 * 10^11 <= 0, which is false.
bool RiderProfilePaneBackend::sameValue(double stored, double changed)
{
    return std::abs(stored - changed) * 1e12 <= std::min(std::abs(stored), std::abs(changed));
}

UserSimulationSettings RiderProfilePaneBackend::simulation() const
{
    return m_accountHandler.userProfile().savedUserProfile().simulationSettings();
}

void RiderProfilePaneBackend::store(const UserSimulationSettings& changed)
{
    // Only the simulation part changes; the rest of the saved profile is carried over. The profile
    // is replaced before the estimates are cleared, so an estimate made afterwards starts from the
    // new values.
    m_accountHandler.replaceSavedUserProfile(
        m_accountHandler.userProfile().savedUserProfile().withUserSimulationSettings(changed));
    // Weights, FTP and the pacer factor all enter the ride-time estimates.
    m_rideEtaEstimator.clear();
}

// Shared by the four weight setters, which pass the getter and the matching with-method as member
// pointers; the two must name the same weight, or one would be compared and another overwritten.
// Returns true only if something was stored, so that the caller emits its signal.
bool RiderProfilePaneBackend::setWeight(double displayed, Field field, Replace replace)
{
    const double kilograms = m_unitConverter.convertWeightFromSystemUnit(displayed);
    const UserSimulationSettings current = simulation();
    // Compared in kilograms with a tolerance, because a value converted to the display unit and
    // back can differ in its last digits. Without it, a view writing back an unchanged weight
    // could store it and clear the estimates.
    if (sameValue((current.*field)(), kilograms))
        return false;
    store((current.*replace)(kilograms));
    return true;
}

double RiderProfilePaneBackend::userWeight() const
{
    return m_unitConverter.convertWeightToSystemUnit(simulation().userWeight());
}

double RiderProfilePaneBackend::roadBikeWeight() const
{
    return m_unitConverter.convertWeightToSystemUnit(simulation().roadBikeWeight());
}

double RiderProfilePaneBackend::gravelBikeWeight() const
{
    return m_unitConverter.convertWeightToSystemUnit(simulation().gravelBikeWeight());
}

double RiderProfilePaneBackend::mountainBikeWeight() const
{
    return m_unitConverter.convertWeightToSystemUnit(simulation().mountainBikeWeight());
}

// The limits are constants in kilograms, converted like the weights so that both are in the same
// unit in the view.
double RiderProfilePaneBackend::userWeightMin() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::USER_WEIGHT_MINIMUM_KG);
}

double RiderProfilePaneBackend::roadBikeWeightMin() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::ROAD_BIKE_WEIGHT_MINIMUM_KG);
}

double RiderProfilePaneBackend::gravelBikeWeightMin() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::GRAVEL_BIKE_WEIGHT_MINIMUM_KG);
}

double RiderProfilePaneBackend::mountainBikeWeightMin() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG);
}

double RiderProfilePaneBackend::userWeightMax() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::USER_WEIGHT_MAXIMUM_KG);
}

double RiderProfilePaneBackend::roadBikeWeightMax() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::ROAD_BIKE_WEIGHT_MAXIMUM_KG);
}

double RiderProfilePaneBackend::gravelBikeWeightMax() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::GRAVEL_BIKE_WEIGHT_MAXIMUM_KG);
}

double RiderProfilePaneBackend::mountainBikeWeightMax() const
{
    return m_unitConverter.convertWeightToSystemUnit(UserSimulationSettings::MOUNTAIN_BIKE_WEIGHT_MAXIMUM_KG);
}

QString RiderProfilePaneBackend::weightUnitSuffix() const
{
    // The leading space separates number and unit, as the suffix is appended directly: "kg" gives
    // " kg" and so "75 kg".
    return QStringLiteral(" %1").arg(m_quantityPrinter.unitForWeight());
}

int RiderProfilePaneBackend::derivedFtp() const
{
    const auto& profile = m_accountHandler.userProfile();
    // Without a valid profile the result is 0, a placeholder and not a measured FTP;
    // derivedFtpValid tells the two apart.
    return profile.isValid() ? profile.apiUserProfile().derivedFtp() : 0;
}

bool RiderProfilePaneBackend::derivedFtpValid() const
{
    return m_accountHandler.userProfile().isValid();
}

// The slider counts half steps: a factor of 1.5 is position 3. The cast drops any fraction, so a
// stored 0.75 shows as position 1.
int RiderProfilePaneBackend::pacerSlopeSliderValue() const
{
    return int(simulation().pacerSlopePowerFactor() * 2.0);
}

QString RiderProfilePaneBackend::pacerSlopeLabel() const
{
    const int steps = pacerSlopeSliderValue();
    if (steps == 0)
        return tr("no adjustment");
    // Position 3 gives "1.5" and position 2 gives "1", the one case with the singular "time". The
    // no-break space keeps the number and its word on one line.
    const QString multiplier = QString::number(steps * 0.5);
    return steps == 2 ? tr("Slope multiplier: %1\u00a0time").arg(multiplier)
                      : tr("Slope multiplier: %1\u00a0times").arg(multiplier);
}

void RiderProfilePaneBackend::setUserWeight(double weight)
{
    if (setWeight(weight, &UserSimulationSettings::userWeight, &UserSimulationSettings::withUserWeight))
        emit userWeightChanged();
}

void RiderProfilePaneBackend::setRoadBikeWeight(double weight)
{
    if (setWeight(weight, &UserSimulationSettings::roadBikeWeight, &UserSimulationSettings::withRoadBikeWeight))
        emit roadBikeWeightChanged();
}

void RiderProfilePaneBackend::setGravelBikeWeight(double weight)
{
    if (setWeight(weight, &UserSimulationSettings::gravelBikeWeight, &UserSimulationSettings::withGravelBikeWeight))
        emit gravelBikeWeightChanged();
}

void RiderProfilePaneBackend::setMountainBikeWeight(double weight)
{
    if (setWeight(weight, &UserSimulationSettings::mountainBikeWeight,
                  &UserSimulationSettings::withMountainBikeWeight))
        emit mountainBikeWeightChanged();
}

// The inverse of the getter: position 3 stores 1.5. Returning to the stored position neither
// writes nor clears the estimates.
void RiderProfilePaneBackend::setPacerSlopeSliderValue(int sliderValue)
{
    const double factor = sliderValue * 0.5;
    const UserSimulationSettings current = simulation();
    if (sameValue(current.pacerSlopePowerFactor(), factor))
        return;
    store(current.withPacerSlopePowerFactor(factor));
    emit pacerSlopeSliderValueChanged();
}

// The stored kilograms stay the same, but their displayed numbers do not, so the weights are
// announced although nothing was saved.
void RiderProfilePaneBackend::refreshUnitDependent()
{
    emit userWeightChanged();
    emit roadBikeWeightChanged();
    emit gravelBikeWeightChanged();
    emit mountainBikeWeightChanged();
    // Covers the limits and the unit suffix, which share this one signal.
    emit unitChanged();
}

} // namespace velomira::ridudegui
