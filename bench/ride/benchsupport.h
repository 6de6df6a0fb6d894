#pragma once

// Shared by the ride benchmarks: a sandbox for settings and documents, and a four-hour ride.

#include "model/activityfile.h"
#include "model/activitysample.h"

#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

namespace velomira::bench {

// Keeps benchmarks away from the real profile: standard paths in test mode, HOME and settings in a temporary folder.
inline QTemporaryDir& sandbox()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
        QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
        return true;
    }();
    Q_UNUSED(ready);
    return dir;
}

// Hours at one sample a second, a lap an hour, with positions and every sensor value.
inline velomira::model::ActivityFile rideOfHours(int hours)
{
    using velomira::model::ActivitySample;
    const int seconds = hours * 3600;
    std::vector<velomira::model::ActivityFile::Lap> laps(static_cast<std::size_t>(hours));
    for (int second = 0; second < seconds; ++second) {
        const double distance = second * 8.5;
        const ActivitySample sample =
            ActivitySample::builder(std::chrono::milliseconds(second * 1000LL))
                .distance(distance)
                .distanceOnTrack(distance)
                .speed(8.5 + (second % 13) * 0.1)
                .power(180 + second % 90)
                .cadence(80 + second % 15)
                .heartRate(120 + second % 40)
                .pedalBalance(47 + second % 5)
                .altitude(400.0 + (second % 600) * 0.7)
                .geoPosition(velomira::model::GeoPosition(distance, 90.0, QGeoCoordinate(46.0 + second * 1e-5, 7.0 + second * 1e-5)))
                .build();
        laps[std::size_t(second / 3600)].samples.push_back(sample);
    }
    velomira::model::ActivityFile activity = velomira::model::ActivityFile("Long ride", "Full", QDateTime(QDate(2026, 6, 1), QTime(6, 0), Qt::UTC), true)
                                .toBuilder()
                                .laps(std::move(laps))
                                .build();
    for (int i = 0; i < seconds; ++i)
        activity.addRrInterval(700 + i % 200);
    return activity;
}

inline velomira::model::ActivityFile fourHourRide()
{
    return rideOfHours(4);
}

} // namespace velomira::bench
