/*
 * Builds an in-memory web ride whose distance profile follows from the length and slope alone, so
 * the expected numbers can be worked out by hand.
 */
#pragma once

#include "model/reallifevideo.h"

#include <QDate>
#include <QUrl>

#include <cmath>
#include <vector>

namespace fixtures {

// A web ride of the given length whose slope swings between -slope and
// +slope every kilometre.
inline velomira::model::RealLifeVideo etaRide(const QString& name, int id, double length, double slope = 3.0,
                             const QString& description = QString())
{
    const velomira::model::RealLifeVideoDetails details(id, name + QStringLiteral(".vmrt"), name, description, QStringLiteral("NL"),
                                       QDate(2024, 1, 1), QUrl(), 2, 3600, false, 0, 4.0f, false, false,
                                       velomira::model::RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD,
                                       25.0);
    std::vector<velomira::model::ProfileEntry> entries;
    double altitude = 0.0;
    for (double distance = 0.0; distance < length; distance += 1000.0) {
        // The parity of the kilometre picks the sign: 0 m gets +slope, 1000 m gets -slope, 2000 m
        // gets +slope again.
        const double s = (int(distance / 1000.0) % 2 == 0) ? slope : -slope;
        entries.emplace_back(distance, s, altitude);
        // A slope in percent over 1000 m changes the height by ten times its value: 3.0 adds 30 m
        // and the next kilometre takes them off.
        altitude += s * 10.0;
    }
    // The loop stops before length, so this entry closes the profile: 8000 gives entries at 0 to
    // 7000 and this one at 8000.
    entries.emplace_back(length, 0.0, altitude);
    return velomira::model::RealLifeVideo(details, {velomira::model::VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)},
                         {}, {velomira::model::DistanceMappingEntry(0, 0, 0.3)}, velomira::model::Profile(velomira::model::ProfileType::SLOPE, entries), {}, {}, {});
}

} // namespace fixtures
