#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velomira::maingui {

// The application's own link scheme; its links open Settings panes.
inline constexpr char kAppScheme[] = "velomira";

// The Settings pane an in-app link asks for: "velomira:settings" opens
// General, "velomira:settings/<key>[/...]" that key. Anything else: none.
std::optional<QString> settingsPaneForLink(const QUrl& url);

// The cloud service that synchronises a folder, or empty: judged by the
// folder's canonical path, or that of its nearest existing parent, and
// otherwise by the path as given.
QString cloudSyncProviderForPath(const QString& path);

} // namespace velomira::maingui
