#include "ridudegui/settings/trainerpanebackend.h"

#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "network/velomiraaccounthandler.h"

#include <utility>

namespace velomira::ridudegui {

using velomira::config::UserSimulationSettings;

TrainerPaneBackend::TrainerPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                                       velomira::config::VelomiraSettings& settings,
                                       velomira::util::RideEtaEstimator* rideEtaEstimator, QObject* parent)
    : QObject(parent)
    , m_accountHandler(accountHandler)
    , m_settings(settings)
    , m_rideEtaEstimator(rideEtaEstimator)
{
    connect(&m_accountHandler, &velomira::network::VelomiraAccountHandler::userLoginCompleted, this,
            &TrainerPaneBackend::refreshAll);
    for (auto changed : {&TrainerPaneBackend::derivedErgTargetPowerChanged,
                         &TrainerPaneBackend::useUserSuppliedTargetPowerChanged,
                         &TrainerPaneBackend::userSuppliedTargetPowerChanged})
        connect(this, changed, this, [this] {
            const int shown = targetPowerShown();
            if (std::exchange(m_lastTargetPowerShown, shown) != shown)
                emit targetPowerShownChanged();
        });
    m_lastTargetPowerShown = targetPowerShown();
}

UserSimulationSettings TrainerPaneBackend::simulation() const
{
    return m_accountHandler.userProfile().savedUserProfile().simulationSettings();
}

void TrainerPaneBackend::store(const UserSimulationSettings& changed)
{
    m_accountHandler.replaceSavedUserProfile(
        m_accountHandler.userProfile().savedUserProfile().withUserSimulationSettings(changed));
}

int TrainerPaneBackend::maxUphill() const
{
    return int(simulation().maximumUphillForSmartTrainer());
}

int TrainerPaneBackend::maxDownhill() const
{
    return int(simulation().maximumDownhillForSmartTrainer());
}

int TrainerPaneBackend::difficultySetting() const
{
    return simulation().difficultySetting();
}

int TrainerPaneBackend::derivedErgTargetPower() const
{
    const auto& profile = m_accountHandler.userProfile();
    return profile.isValid() ? profile.derivedErgModeTargetPower() : 0;
}

bool TrainerPaneBackend::derivedErgTargetPowerValid() const
{
    return m_accountHandler.userProfile().isValid();
}

bool TrainerPaneBackend::useUserSuppliedTargetPower() const
{
    return simulation().useUserSuppliedDefaultTargetPower();
}

int TrainerPaneBackend::userSuppliedTargetPower() const
{
    return simulation().userSuppliedDefaultTargetPower();
}

int TrainerPaneBackend::targetPowerShown() const
{
    if (useUserSuppliedTargetPower() || !derivedErgTargetPowerValid())
        return userSuppliedTargetPower();
    return derivedErgTargetPower();
}

bool TrainerPaneBackend::tacxNeoRoadFeelEnabled() const
{
    return simulation().tacxNeoRoadFeelEnabled();
}

bool TrainerPaneBackend::vazeZuziduVisible() const
{
    return m_accountHandler.userProfile().hasFixedPowerPermission();
}

bool TrainerPaneBackend::wattbikeAirbrakeIndicator() const
{
    return m_settings.vazeZuziduSettings().showWattbikeIndicator();
}

int TrainerPaneBackend::powerForElevationCorrection() const
{
    return simulation().powerForElevationCorrection();
}

void TrainerPaneBackend::setMaxUphill(int value)
{
    if (value == maxUphill())
        return;
    store(simulation().withMaximumUphillForSmartTrainer(value));
    emit maxUphillChanged();
}

void TrainerPaneBackend::setMaxDownhill(int value)
{
    if (value == maxDownhill())
        return;
    store(simulation().withMaximumDownhillForSmartTrainer(value));
    emit maxDownhillChanged();
}

void TrainerPaneBackend::setDifficultySetting(int value)
{
    if (value == difficultySetting())
        return;
    store(simulation().withDifficultySetting(value));
    emit difficultySettingChanged();
}

void TrainerPaneBackend::setUseUserSuppliedTargetPower(bool use)
{
    if (use == useUserSuppliedTargetPower())
        return;
    store(simulation().withUseUserSuppliedTargetPower(use));
    emit useUserSuppliedTargetPowerChanged();
}

void TrainerPaneBackend::setUserSuppliedTargetPower(int watts)
{
    if (watts == userSuppliedTargetPower())
        return;
    store(simulation().withUserSuppliedDefaultTargetPower(watts));
    emit userSuppliedTargetPowerChanged();
}

void TrainerPaneBackend::setTacxNeoRoadFeelEnabled(bool enabled)
{
    if (enabled == tacxNeoRoadFeelEnabled())
        return;
    store(simulation().withTacxNeoRoadFeelEnabled(enabled));
    emit tacxNeoRoadFeelEnabledChanged();
}

void TrainerPaneBackend::setWattbikeAirbrakeIndicator(bool enabled)
{
    if (enabled == wattbikeAirbrakeIndicator())
        return;
    m_settings.vazeZuziduSettings().setShowWattbikeIndicator(enabled);
    emit wattbikeAirbrakeIndicatorChanged();
}

void TrainerPaneBackend::setPowerForElevationCorrection(int correctionPercent)
{
    if (correctionPercent == powerForElevationCorrection())
        return;
    store(simulation().withPowerForElevationCorrection(correctionPercent));
    // Ride-time estimates are computed from the corrected power.
    if (m_rideEtaEstimator)
        m_rideEtaEstimator->clear();
    emit powerForElevationCorrectionChanged();
}

void TrainerPaneBackend::refreshAll()
{
    emit maxUphillChanged();
    emit maxDownhillChanged();
    emit difficultySettingChanged();
    emit derivedErgTargetPowerChanged();
    emit useUserSuppliedTargetPowerChanged();
    emit userSuppliedTargetPowerChanged();
    emit tacxNeoRoadFeelEnabledChanged();
    emit vazeZuziduVisibleChanged();
    emit wattbikeAirbrakeIndicatorChanged();
    emit powerForElevationCorrectionChanged();
}

} // namespace velomira::ridudegui
