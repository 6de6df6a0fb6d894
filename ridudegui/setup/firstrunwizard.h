#pragma once

#include <functional>

class QObject;
class QWidget;

namespace velomira::ant {
class ContinuousScanningAntCentralDispatch;
}
namespace velomira::config {
class FullUserProfile;
class VelomiraSettings;
}
namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// What a run of the first-run wizard is made with. The two dialogs its pages
// ask for run through configureSensors and runNetworkTest, which return once
// that dialog has closed; afterRun lets the settings panes show what the
// wizard stored.
struct FirstRunWizardServices
{
    velomira::config::VelomiraSettings* settings = nullptr;
    velomira::network::VelomiraAccountHandler* accountHandler = nullptr;
    velomira::util::RideEtaEstimator* rideEtaEstimator = nullptr;
    std::function<void()> configureSensors;
    std::function<void()> runNetworkTest;
    std::function<void()> afterRun;
};

// Opens the wizard: as a card over the shell, returning when it has closed,
// or, without the shell, in a window of its own over anchor, returning at
// once. Onboarding is cleared while it runs and recorded as completed however
// it ends. The back-end is a child of owner while it lives.
void launchSetupWizard(const FirstRunWizardServices& services, QObject* owner, QWidget* anchor);

// Runs the dialog that creates a named sensor configuration, over the shell
// or in a window of its own; returns once it has closed.
void runCreateSensorConfigDialog(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                                 const velomira::config::FullUserProfile& profile, QWidget* parent);

} // namespace velomira::ridudegui
