/*
 * Turns in-app links into pane keys and folder paths into cloud service names by comparing text;
 * nothing is stored between calls, and only the folder lookup touches the disk.
 */
#include "maingui/applinks.h"

#include <QFileInfo>

#include <array>
#include <utility>

namespace velomira::maingui {

std::optional<QString> settingsPaneForLink(const QUrl& url)
{
    if (url.scheme() != QLatin1String(kAppScheme))
        return std::nullopt;
    // Empty parts are dropped, so "velomira:settings//ride/" still gives "ride". The key is passed
    // on unchecked.
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != QLatin1String("settings"))
        return std::nullopt;
    return parts.size() > 1 ? parts.at(1) : QStringLiteral("general");
}

QString cloudSyncProviderForPath(const QString& path)
{
    // The first match wins, so the general entry must stay last:
    // ".../Library/CloudStorage/OneDrive-Home" is reported as OneDrive.
    static const std::array<std::pair<const char*, const char*>, 6> kProviders{{
        {"com~apple~CloudDocs", "iCloud"},
        {"OneDrive", "OneDrive"},
        {"Dropbox", "Dropbox"},
        {"Google Drive", "Google Drive"},
        {"Box Sync", "Box"},
        {"Library/CloudStorage", "a cloud service"},
    }};
    if (path.isEmpty())
        return {};
    auto providerIn = [](const QString& candidate) -> QString {
        for (const auto& [fragment, name] : kProviders) {
            if (candidate.contains(QLatin1String(fragment), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        }
        return {};
    };

    QString candidate = path;
    QString resolved;
    // canonicalFilePath is empty for a path that does not exist, so the last component is cut off
    // until one does: "/a/b/c" becomes "/a/b", then "/a". A cut below 1 leaves no parent to try.
    while (resolved.isEmpty()) {
        resolved = QFileInfo(candidate).canonicalFilePath();
        if (!resolved.isEmpty())
            break;
        const qsizetype cut = std::max(candidate.lastIndexOf(QLatin1Char('/')), candidate.lastIndexOf(QLatin1Char('\\')));
        if (cut < 1)
            break;
        candidate = candidate.left(cut);
    }
    if (!resolved.isEmpty()) {
        const QString provider = providerIn(resolved);
        if (!provider.isEmpty())
            return provider;
    }
    return providerIn(path);
}

} // namespace velomira::maingui
