/*
 * Builds elevation profiles from plain slope stretches and wraps a profile into a ride, so that a
 * scene can be shown without a ride file. The profile comes first: the ride takes it as it is and,
 * when no course is given, reads its total distance for a course over the full length.
 */
#pragma once

#include "model/course.h"
#include "model/profile.h"
#include "model/reallifevideo.h"

#include <QString>

#include <utility>
#include <vector>

namespace velomira::test {

// A profile of constant-slope stretches, one entry every `spacing` metres;
// each pair is (length in metres, slope in percent).
inline velomira::model::Profile stretchesProfile(const std::vector<std::pair<double, double>>& stretches,
                                                 double startAltitude = 100.0, double spacing = 10.0)
{
    // A stretch of 100 m at 5 % from 100 m gives entries at 0 to 90 m, each 0.5 m higher than the
    // last, then the closing one at 100 m and 105 m of altitude.
    std::vector<velomira::model::ProfileEntry> entries;
    double distance = 0.0;
    double altitude = startAltitude;
    for (const auto& [length, slope] : stretches) {
        // Spacing must be above zero or the loop never ends. Lengths round up to whole steps: 25 m
        // at a spacing of 10 takes 30 m.
        for (double d = 0.0; d < length; d += spacing) {
            entries.emplace_back(distance, slope, altitude);
            distance += spacing;
            altitude += spacing * slope / 100.0;
        }
    }
    // Closes the last step at its far end; without stretches it is the only entry, flat at the
    // start altitude.
    entries.emplace_back(distance, stretches.empty() ? 0.0 : stretches.back().second, altitude);
    return velomira::model::Profile(velomira::model::ProfileType::SLOPE, entries);
}

inline velomira::model::RealLifeVideo rideWithProfile(const velomira::model::Profile& profile,
                                                      const QString& name = QStringLiteral("Alpe"),
                                                      std::vector<velomira::model::Course> courses = {})
{
    using namespace velomira::model;
    if (courses.empty())
        courses.push_back(Course::createCompleteDistanceCourse(QStringLiteral("Full"), profile.totalDistance()));
    const RealLifeVideoDetails details(7, "alpe.vmrt", name, "", "France", QDate(2024, 1, 1), QUrl(), 3, 3600, false, 1,
                                       4.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD,
                                       25.0);
    return RealLifeVideo(details, {VideoInformation()}, courses, {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {},
                         {});
}

} // namespace velomira::test
