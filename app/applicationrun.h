#pragma once

#include "app/startupsequence.h"
#include "app/windowcomposition.h"

#include <functional>
#include <memory>

class QApplication;

namespace velomira::app {

class ApplicationState;
class TerminationSignals;

// How one run of the application goes from the splash to the main window.
struct RunOptions
{
    bool windowed = false;
    // Answers the start-up dialogs; empty: they are shown to the rider.
    StartupSequence::DialogRunner startupDialogs;
    SensorHubs hubs;
    // Called with the main window once it stands.
    std::function<void(velomira::maingui::MainWindow&)> mainWindowShown;
    // SIGTERM, SIGINT and SIGHUP: before the main window stands the run ends at once
    // (nothing of a ride exists yet); afterwards as when the window is closed.
    TerminationSignals* termination = nullptr;
};

// Shows the splash, runs the start-up sequence, builds the main window when it
// is ready and runs the event loop until the application quits. The main
// window goes when the application is about to quit, then the services go in
// the reverse order of their creation. Returns the event loop's result.
int runApplication(QApplication& app, std::unique_ptr<ApplicationState> state, RunOptions options);

} // namespace velomira::app
