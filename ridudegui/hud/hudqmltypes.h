#pragma once

namespace velomira::ridudegui {

// Registers the ride HUD's native types in the QML module "velomira".
void registerHudQmlTypes();

} // namespace velomira::ridudegui
