#pragma once

#include <QString>

namespace velomira::generalgui {

// A rich-text anchor that opens a Settings pane ("velomira:settings/<paneKey>")
// when activated in a message. The shown text is escaped, so outside text
// cannot add markup; the pane key is one of the application's own.
QString settingsPaneLink(const QString& paneKey, const QString& text);

} // namespace velomira::generalgui
