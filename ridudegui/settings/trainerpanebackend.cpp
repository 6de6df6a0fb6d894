/*
 * Shows and stores the rider's trainer settings, which live in the signed-in user's saved profile,
 * and keeps one displayed target power in step with the three values it depends on. The setters
 * generated by the field macros read through simulation() and write through store(), then call
 * fieldWritten() for side effects.
 */
#include "ridudegui/settings/trainerpanebackend.h"

#include "importer/rideetaestimator.h"
#include "network/velomiraaccounthandler.h"

#include <cstring>
#include <utility>

namespace velomira::ridudegui {

using velomira::config::UserSimulationSettings;

TrainerPaneBackend::TrainerPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                                       velomira::config::VelomiraSettings& settings,
                                       velomira::util::RideEtaEstimator* rideEtaEstimator, QObject* parent)
    : SettingsPane(parent)
    , m_accountHandler(accountHandler)
    , m_settings(settings)
    , m_rideEtaEstimator(rideEtaEstimator)
{
    refreshOnSignIn(m_accountHandler);
    for (auto changed : {&TrainerPaneBackend::derivedErgTargetPowerChanged,
                         &TrainerPaneBackend::useUserSuppliedTargetPowerChanged,
                         &TrainerPaneBackend::userSuppliedTargetPowerChanged})
        connect(this, changed, this, [this] {
            // Emits only when the result differs. With an own target of 200 in use and 230
            // derived, switching the own one off moves the shown value from 200 to 230 and emits;
            // editing the unused 200 emits nothing.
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

// Replaces the whole saved profile with a copy that differs only in its simulation settings.
void TrainerPaneBackend::store(const UserSimulationSettings& changed)
{
    m_accountHandler.replaceSavedUserProfile(
        m_accountHandler.userProfile().savedUserProfile().withUserSimulationSettings(changed));
}

void TrainerPaneBackend::fieldWritten(const char* field)
{
    // Ride-time estimates are computed from the corrected power.
    if (std::strcmp(field, "powerForElevationCorrection") == 0 && m_rideEtaEstimator)
        m_rideEtaEstimator->clear();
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

// The rider's own figure also stands in when the profile is invalid, so the 0 from
// derivedErgTargetPower() is never shown as a target.
int TrainerPaneBackend::targetPowerShown() const
{
    if (useUserSuppliedTargetPower() || !derivedErgTargetPowerValid())
        return userSuppliedTargetPower();
    return derivedErgTargetPower();
}

bool TrainerPaneBackend::vazeZuziduVisible() const
{
    return m_accountHandler.userProfile().hasFixedPowerPermission();
}

} // namespace velomira::ridudegui
