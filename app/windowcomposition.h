#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"

namespace velomira::maingui {
class MainWindow;
class PreparedShellEngine;
}
namespace velomira::sensor {
class ISensorHub;
}

namespace velomira::app {

class ApplicationState;

// The sensor hubs the window rides with; when both are null the window makes
// and owns the real ones.
struct SensorHubs
{
    velomira::sensor::ISensorHub* ant = nullptr;
    velomira::sensor::ISensorHub* ble = nullptr;
};

// Builds the main window over the composition root's services: every screen's
// back-end with its context property, the ride engine's services and the
// connections between the screens and the services. The window owns what is
// made here; the caller owns the window. With a prepared shell engine the
// window takes that engine; without, it makes its own.
velomira::maingui::MainWindow* createMainWindow(ApplicationState& state, bool windowed, SensorHubs hubs = {},
                                                velomira::maingui::PreparedShellEngine* shellEngine = nullptr);

// Prepares the ride-start page with a ride picked in the Rides section; a
// workout the Training section keeps waiting for a road comes with it.
void loadRideStartFromRides(velomira::maingui::MainWindow& window, const velomira::model::RealLifeVideo& rlv,
                            const velomira::model::Course& course);

} // namespace velomira::app
