#include "importer/ridefilehelpers.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cmath>

namespace velomira::importer::detail {

unsigned toFrameNumber(double frames)
{
    if (!(frames > 0.0))
        return 0;
    if (frames >= 4294967295.0)
        return 4294967295u;
    return static_cast<unsigned>(frames);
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
