/*
 * Turns raw numbers, text and file names from ride files into values the readers can use, and
 * checks finished lists for non-finite numbers. Bad input is answered with a neutral value such as
 * zero, a null string, an empty URL or false, and the calling reader decides whether the ride can
 * still be used.
 */
#include "importer/ridefilehelpers.h"

#include "util/logging.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cmath>

using velomira::model::DistanceMappingEntry;
using velomira::model::ProfileEntry;

namespace velomira::importer::detail {

unsigned toFrameNumber(double frames)
{
    // The negated comparison also catches NaN, whose conversion to an integer would be undefined,
    // as would that of a value beyond the limit below.
    if (!(frames > 0.0))
        return 0;
    if (frames >= 4294967295.0)
        return 4294967295u;
    return static_cast<unsigned>(frames);
}

double numberOrZero(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

double numberAttribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return numberOrZero(xml::readSingleAttribute(attributes, QString::fromLatin1(name)));
}

QString elementTextOrNull(QXmlStreamReader& reader)
{
    // The reader must stand on a start element and is left on the matching end element. A child
    // element inside raises a reader error.
    const QString text = reader.readElementText();
    return text.isEmpty() ? QString() : text;
}

QUrl findVideoFileByName(const std::vector<QUrl>& candidates, const QString& name)
{
    qCDebug(lcImport) << "Searching for video file with name" << name;
    const QString wanted = name.toLower();
    for (const QUrl& candidate : candidates) {
        // Decoded names are compared, so a URL ending in My%20Ride.avi matches "my ride.avi".
        if (candidate.fileName(QUrl::FullyDecoded).toLower() == wanted) {
            qCDebug(lcImport) << "found video file with name" << name << ":" << candidate;
            return candidate;
        }
    }
    qCDebug(lcImport) << "No video file found with name" << name;
    return QUrl();
}

QString readAllText(QIODevice& device)
{
    const QByteArray bytes = device.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

bool allFinite(const std::vector<ProfileEntry>& entries)
{
    for (const ProfileEntry& entry : entries) {
        if (!std::isfinite(entry.distance()) || !std::isfinite(entry.altitude()) || !std::isfinite(entry.slope()))
            return false;
    }
    return true;
}

bool allFinite(const std::vector<DistanceMappingEntry>& mappings)
{
    for (const DistanceMappingEntry& mapping : mappings) {
        if (!std::isfinite(mapping.distance()) || !std::isfinite(mapping.metersPerFrame()))
            return false;
    }
    return true;
}

} // namespace velomira::importer::detail
