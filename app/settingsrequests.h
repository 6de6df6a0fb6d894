#pragma once

namespace velomira::maingui {
class MainWindow;
}
namespace velomira::ridudegui {
class AccountPaneBackend;
class GeneralPaneBackend;
class IntegrationsPaneBackend;
class RiderProfilePaneBackend;
class SensorsPaneBackend;
class VideosPaneBackend;
}

namespace velomira::app {

class ApplicationState;

// The Settings panes whose requests the window serves.
struct SettingsPanes
{
    velomira::ridudegui::RiderProfilePaneBackend* rider = nullptr;
    velomira::ridudegui::GeneralPaneBackend* general = nullptr;
    velomira::ridudegui::AccountPaneBackend* account = nullptr;
    velomira::ridudegui::VideosPaneBackend* videos = nullptr;
    velomira::ridudegui::IntegrationsPaneBackend* integrations = nullptr;
    velomira::ridudegui::SensorsPaneBackend* sensors = nullptr;
};

// Serves what the panes ask for and cannot do themselves: the sign-in and
// sensor dialogs, folder pickers, questions before anything is removed or
// signed out, the notices of their outcomes and the connections of the upload
// services. A dialog opens once the QML call that asked for it has returned.
void wireSettingsRequests(ApplicationState& state, velomira::maingui::MainWindow& window, const SettingsPanes& panes);

// The sign-in dialog over the shell, or in a window of its own; returns once it has closed.
void runSignInDialog(ApplicationState& state, velomira::maingui::MainWindow& window);

} // namespace velomira::app
