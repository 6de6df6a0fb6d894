#pragma once

#include <QString>

class QWidget;

namespace velomira::ant {
class ContinuousScanningAntCentralDispatch;
}
namespace velomira::config {
class FullUserProfile;
}

namespace velomira::ridudegui {

// Runs the dialog that creates a named sensor configuration (an empty name)
// or edits the one of that name, over the shell or in a window of its own;
// returns once it has closed.
void runSensorConfigDialog(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                           const velomira::config::FullUserProfile& profile, const QString& configurationName,
                           QWidget* parent);

// Runs the Bluetooth test bench, over the shell or in a window of its own;
// returns once it has closed. True when the rider asked to keep the tested
// device in a sensor configuration, which the bench itself never does.
bool runBleScanDialog(QWidget* parent);

} // namespace velomira::ridudegui
