#pragma once

#include <QObject>

namespace velomira::config {
class UserSimulationSettings;
class VelomiraSettings;
} // namespace velomira::config
namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// The Trainer pane: the signed-in rider's slope limits, difficulty, ERG target,
// road feel and elevation correction, and the application's Wattbike flag.
class TrainerPaneBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int maxUphill READ maxUphill WRITE setMaxUphill NOTIFY maxUphillChanged)
    Q_PROPERTY(int maxDownhill READ maxDownhill WRITE setMaxDownhill NOTIFY maxDownhillChanged)
    Q_PROPERTY(int difficultySetting READ difficultySetting WRITE setDifficultySetting NOTIFY difficultySettingChanged)
    Q_PROPERTY(int derivedErgTargetPower READ derivedErgTargetPower NOTIFY derivedErgTargetPowerChanged)
    Q_PROPERTY(bool derivedErgTargetPowerValid READ derivedErgTargetPowerValid NOTIFY derivedErgTargetPowerChanged)
    Q_PROPERTY(bool useUserSuppliedTargetPower READ useUserSuppliedTargetPower WRITE setUseUserSuppliedTargetPower
                   NOTIFY useUserSuppliedTargetPowerChanged)
    Q_PROPERTY(int userSuppliedTargetPower READ userSuppliedTargetPower WRITE setUserSuppliedTargetPower NOTIFY
                   userSuppliedTargetPowerChanged)
    // The target power in force: the rider's own while in use, otherwise the
    // one derived from the FTP; the override field shows it, so it never
    // disagrees with the derived figure above it.
    Q_PROPERTY(int targetPowerShown READ targetPowerShown NOTIFY targetPowerShownChanged)
    Q_PROPERTY(bool tacxNeoRoadFeelEnabled READ tacxNeoRoadFeelEnabled WRITE setTacxNeoRoadFeelEnabled NOTIFY
                   tacxNeoRoadFeelEnabledChanged)
    Q_PROPERTY(bool vazeZuziduVisible READ vazeZuziduVisible NOTIFY vazeZuziduVisibleChanged)
    Q_PROPERTY(bool wattbikeAirbrakeIndicator READ wattbikeAirbrakeIndicator WRITE setWattbikeAirbrakeIndicator
                   NOTIFY wattbikeAirbrakeIndicatorChanged)
    Q_PROPERTY(int powerForElevationCorrection READ powerForElevationCorrection WRITE setPowerForElevationCorrection
                   NOTIFY powerForElevationCorrectionChanged)

public:
    TrainerPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                       velomira::config::VelomiraSettings& settings, velomira::util::RideEtaEstimator* rideEtaEstimator,
                       QObject* parent = nullptr);

    int maxUphill() const;
    int maxDownhill() const;
    int difficultySetting() const;
    int derivedErgTargetPower() const;
    bool derivedErgTargetPowerValid() const;
    bool useUserSuppliedTargetPower() const;
    int userSuppliedTargetPower() const;
    int targetPowerShown() const;
    bool tacxNeoRoadFeelEnabled() const;
    bool vazeZuziduVisible() const;
    bool wattbikeAirbrakeIndicator() const;
    int powerForElevationCorrection() const;

public slots:
    void setMaxUphill(int value);
    void setMaxDownhill(int value);
    void setDifficultySetting(int value);
    void setUseUserSuppliedTargetPower(bool use);
    void setUserSuppliedTargetPower(int watts);
    void setTacxNeoRoadFeelEnabled(bool enabled);
    void setWattbikeAirbrakeIndicator(bool enabled);
    void setPowerForElevationCorrection(int correctionPercent);
    void refreshAll();

signals:
    void maxUphillChanged();
    void maxDownhillChanged();
    void difficultySettingChanged();
    void derivedErgTargetPowerChanged();
    void useUserSuppliedTargetPowerChanged();
    void userSuppliedTargetPowerChanged();
    void targetPowerShownChanged();
    void tacxNeoRoadFeelEnabledChanged();
    void vazeZuziduVisibleChanged();
    void wattbikeAirbrakeIndicatorChanged();
    void powerForElevationCorrectionChanged();

private:
    velomira::config::UserSimulationSettings simulation() const;
    void store(const velomira::config::UserSimulationSettings& changed);

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::config::VelomiraSettings& m_settings;
    velomira::util::RideEtaEstimator* m_rideEtaEstimator;
    int m_lastTargetPowerShown = 0;
};

} // namespace velomira::ridudegui
