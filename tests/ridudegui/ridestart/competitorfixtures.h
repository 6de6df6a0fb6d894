#pragma once

#include "model/activitysummary.h"
#include "model/unitconverter.h"

#include <QDateTime>
#include <QSettings>

#include <chrono>

namespace velomira::test {

// "Metric" or "Imperial" for every printer from now on.
inline void setUnits(const QString& units)
{
    QSettings().setValue("units", units);
    velomira::model::UnitConverter::invalidateSystemCache();
}

// An earlier activity on the ride: rider, start day, finish time in seconds,
// average power and distance ridden (the rider weighs 80 kg).
inline velomira::model::ActivitySummary earlierRide(const QString& rider, const QDate& day, int seconds,
                                                    int watts = 200, double metres = 10000.0, int hour = 10)
{
    return velomira::model::ActivitySummary::builder()
        .riderName(rider)
        .startTime(QDateTime(day, QTime(hour, 0)))
        .rideDuration(std::chrono::seconds(seconds))
        .distanceRidden(metres)
        .metrics(velomira::model::ActivitySummary::Metrics(watts, watts > 0 ? 80.0 : 0.0))
        .build();
}

} // namespace velomira::test

#include "model/livesession.h"

namespace velomira::test {

// A rider on the same web ride right now, at a distance on track.
inline velomira::model::LiveCompetitorServerSample liveRider(const QString& name, double metres)
{
    using namespace velomira::model;
    static int nextId = 1;
    const Competitor competitor(nextId++, name, 75.0, QDate::currentDate(), Qt::red, Competitor::LIVE);
    return LiveCompetitorServerSample(competitor, LiveServerSample::create({}, nextId, metres, 8.0, 200));
}

} // namespace velomira::test
