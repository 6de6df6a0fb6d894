#pragma once

#include "app/applicationrun.h"
#include "app/startupsequence.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "tests/support/sensor/fakesensorhub.h"

namespace velomira::test {

// How the composed program runs for a rider without sensors who agrees to the
// terms at once: in a window, over the two given stand-in hubs.
inline velomira::app::RunOptions agreeingRiderOptions(FakeSensorHub& ant, FakeSensorHub& ble)
{
    velomira::app::RunOptions options;
    options.windowed = true;
    options.hubs = {&ant, &ble};
    options.startupDialogs = [](const velomira::app::StartupDialog& dialog) {
        if (auto* terms = qobject_cast<velomira::ridudegui::TermsAndConditionsDialogBackend*>(dialog.backend)) {
            terms->setAgreed(true);
            terms->accept();
        }
    };
    return options;
}

} // namespace velomira::test
