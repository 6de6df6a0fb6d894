/*
 * Turns picture addresses and free text into names that hold no path separator and do not start
 * with a dot, so that a cache can join them to its folder.
 */
#include "video/cachefilenames.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace velomira::video {

namespace {

const QStringList& pictureSuffixes()
{
    static const QStringList suffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("gif")};
    return suffixes;
}

} // namespace

QString cacheFileNameForUrl(const QUrl& url)
{
    // At most 128 characters: one that is not a dot, then up to 127 more.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    const QString name = url.fileName(QUrl::FullyDecoded);
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool pictureSuffix = pictureSuffixes().contains(suffix);
    if (pictureSuffix && plain.match(name).hasMatch())
        return name;
    // Hashing the whole address gives the same name each time. "a b.PNG" fails the pattern for its
    // space and becomes 40 hex digits and ".png".
    const QByteArray hash =
        QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(hash) + QLatin1Char('.') + (pictureSuffix ? suffix : QStringLiteral("jpg"));
}

QString safeFileNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const bool allowed = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char(' ')
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            c = QLatin1Char('_');
    }
    // Done after the replacement: "../a" first becomes ".._a", then "_._a".
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out;
}

} // namespace velomira::video
