/*
 * Builds small in-memory rides, riders and position tracks from plain round values, so that a race
 * test can work out its expected result by hand. Times are given in seconds and pass through at()
 * into the timestamps the model takes; seconds() turns them back for comparison. track() strings
 * together positions from pos(), and the rider builders go through competitor(), so a change to a
 * shared default reaches the helpers built on it.
 */
#pragma once

// Rides, courses and positions for the race tests.

#include "model/competitor.h"
#include "model/course.h"
#include "model/profile.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "util/timestamp.h"

#include <QDate>
#include <chrono>
#include <vector>

namespace velomira::test::race {

using Timestamp = velomira::util::time::TimestampType;

// A ride of the given length with constant slope (percent) from 100 m altitude.
inline velomira::model::RealLifeVideo ride(double length, double slope = 0.0, bool loop = false)
{
    const velomira::model::RealLifeVideoDetails details(7, "race.vmrt", "Race ride", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, velomira::model::RealLifeVideoFileType::WEB, QUrl(), loop,
                                       velomira::model::RideType::ROAD, 25.0);
    // Two entries are enough for a constant slope, and the end altitude follows from it:
    // ride(2000, 5) climbs from 100 m to 200 m.
    const std::vector<velomira::model::ProfileEntry> entries = {velomira::model::ProfileEntry(0.0, slope, 100.0),
                                               velomira::model::ProfileEntry(length, slope, 100.0 + length * slope / 100.0)};
    return velomira::model::RealLifeVideo(details, {}, {}, {velomira::model::DistanceMappingEntry(0.0, 0, 0.3)},
                         velomira::model::Profile(velomira::model::ProfileType::SLOPE, entries), {}, {}, {});
}

inline Timestamp at(double seconds)
{
    // The cast cuts towards zero, so half a microsecond is added away from zero first to round to
    // the nearest: at(-1.5) becomes -1500000.5 and then -1500000.
    return Timestamp(std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5))));
}

inline double seconds(Timestamp t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

inline velomira::model::RacePosition pos(double secondsValue, double distance, double speed = 10.0, int power = 200)
{
    return velomira::model::RacePosition(at(secondsValue), distance, 100.0, power, speed, velomira::model::GeoPosition());
}

inline velomira::model::Competitor competitor(int id, velomira::model::Competitor::Type type, const QString& name = QString())
{
    // An empty name becomes C and the id, so id 3 is called C3.
    return velomira::model::Competitor(id, name.isEmpty() ? QStringLiteral("C%1").arg(id) : name, 70.0, QDate(2024, 1, 1),
                      QColor(Qt::blue), type);
}

inline velomira::model::Competitor thisRider()
{
    return competitor(99999, velomira::model::Competitor::THIS_RIDER, QStringLiteral("Me"));
}

inline velomira::model::Competitor pacer(int watts)
{
    velomira::model::Competitor c = competitor(99997, velomira::model::Competitor::PACER, QStringLiteral("Coach %1W").arg(watts));
    c.setPacerDynamicWatts(watts);
    return c;
}

// A steady track: a position a second from 0 to lastSecond at speed m/s.
inline std::vector<velomira::model::RacePosition> track(double startSecond, int count, double startDistance,
                                                        double speed)
{
    std::vector<velomira::model::RacePosition> result;
    // track(10, 3, 500, 8) gives 500, 508 and 516 m at seconds 10, 11 and 12; a count of 0 gives
    // an empty track.
    for (int i = 0; i < count; ++i)
        result.push_back(pos(startSecond + i, startDistance + i * speed, speed));
    return result;
}

} // namespace velomira::test::race
