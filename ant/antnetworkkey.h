#pragma once

#include <QByteArray>
#include <QString>

namespace velomira::ant {

// The ANT+ network key is a licensed secret, so it is a setting: group
// "Sensor_Configuration", key "antNetworkKey", sixteen hexadecimal digits. The
// default is the key given to the build (CMake option VELOMIRA_ANT_NETWORK_KEY),
// empty unless a packager with the licence sets it. The key is never logged.
QString antNetworkKeySettingsKey();

// Eight bytes. A missing or malformed setting gives eight zero bytes and a
// warning that names the setting, not its value.
QByteArray antNetworkKey();

// The same rule applied to a text, for callers that read settings themselves.
QByteArray antNetworkKeyFromText(const QString& hexText);

} // namespace velomira::ant
