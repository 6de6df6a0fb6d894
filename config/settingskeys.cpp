/*
 * Rewrites a name so that it can serve as one component of a settings key, and restores it. Both
 * directions make a single pass over the text, so the result of one replacement is not examined
 * again.
 */
#include "config/settingskeys.h"

namespace velomira::config {

QString escapeKeyComponent(const QString& name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        // The percent sign is escaped too, so a name that already contains "%2F" is stored as
        // "%252F" and reads back as "%2F", not as "/".
        if (c == QLatin1Char('%'))
            key += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            key += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            key += QStringLiteral("%5C");
        else
            key += c;
    }
    return key;
}

QString unescapeKeyComponent(const QString& key)
{
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Both code digits must exist: a trailing "%2" is copied as it stands.
        if (key.at(i) == QLatin1Char('%') && i + 2 < key.size()) {
            const QString code = key.mid(i + 1, 2).toUpper();
            QChar decoded;
            if (code == QLatin1String("25"))
                decoded = QLatin1Char('%');
            else if (code == QLatin1String("2F"))
                decoded = QLatin1Char('/');
            else if (code == QLatin1String("5C"))
                decoded = QLatin1Char('\\');
            else if (code == QLatin1String("5F"))
                decoded = QLatin1Char('_');
            if (!decoded.isNull()) {
                name += decoded;
                i += 2;
                continue;
            }
        }
        name += key.at(i);
    }
    return name;
}

} // namespace velomira::config
