/*
 * Fills key and text in one arg call, so a "%2" inside either stays literal.
 */
#include "generalgui/settingspanelink.h"

namespace velomira::generalgui {

QString settingsPaneLink(const QString& paneKey, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QStringLiteral("velomira:settings/") + paneKey, text.toHtmlEscaped());
}

} // namespace velomira::generalgui
