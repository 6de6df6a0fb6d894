#pragma once

#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "ridudegui/settings/settingspane.h"

namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// The Trainer pane: the signed-in rider's slope limits, difficulty, ERG target,
// road feel and elevation correction, and the application's Wattbike flag.
class TrainerPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    VELOMIRA_TRAINER_SETTINGS(VELOMIRA_SIMULATION_FIELD)
    VELOMIRA_TRAINER_STORED_SETTINGS(VELOMIRA_STORED_FIELD, VELOMIRA_STORED_FIELD)
    Q_PROPERTY(int derivedErgTargetPower READ derivedErgTargetPower NOTIFY derivedErgTargetPowerChanged)
    Q_PROPERTY(bool derivedErgTargetPowerValid READ derivedErgTargetPowerValid NOTIFY derivedErgTargetPowerChanged)
    // The target power in force: the rider's own while in use, otherwise the
    // one derived from the FTP; the override field shows it, so it never
    // disagrees with the derived figure above it.
    Q_PROPERTY(int targetPowerShown READ targetPowerShown NOTIFY targetPowerShownChanged)
    Q_PROPERTY(bool vazeZuziduVisible READ vazeZuziduVisible NOTIFY vazeZuziduVisibleChanged)

public:
    TrainerPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                       velomira::config::VelomiraSettings& settings, velomira::util::RideEtaEstimator* rideEtaEstimator,
                       QObject* parent = nullptr);

    int derivedErgTargetPower() const;
    bool derivedErgTargetPowerValid() const;
    int targetPowerShown() const;
    bool vazeZuziduVisible() const;

signals:
    void derivedErgTargetPowerChanged();
    void targetPowerShownChanged();
    void vazeZuziduVisibleChanged();

protected:
    void fieldWritten(const char* field) override;

private:
    velomira::config::UserSimulationSettings simulation() const;
    void store(const velomira::config::UserSimulationSettings& changed);

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::config::VelomiraSettings& m_settings;
    velomira::util::RideEtaEstimator* m_rideEtaEstimator;
    int m_lastTargetPowerShown = 0;
};

} // namespace velomira::ridudegui
