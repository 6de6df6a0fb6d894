/*
 * Supplies what a ride session needs before it can start: a ride, a selected sensor group and a
 * screen. The ride takes the real import path, written to disk as GPX and parsed back, while the
 * video information is made up by a callback. The sensor group is written to the stored
 * configuration as well as returned, so code that loads the selected group finds the same one. The
 * screen accepts its calls with empty bodies.
 */
#pragma once

// A short GPX ride and a stored sensor group, shared by the ride session tests.

#include "config/sensorconfiguration.h"
#include "importer/gpxfileparser.h"
#include "model/reallifevideo.h"
#include "ride/session/ridescreen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGeoCoordinate>

namespace velomira::test {

constexpr int POWER_METER = 1234;
constexpr int TRAINER = 4711;

// A local ride of about 150 m, climbing 3 m, written as GPX and read by the
// importer; the video file need not exist, its information comes from the lookup.
inline velomira::model::RealLifeVideo writeAndReadGpxRide(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("hill.gpx"));
    QString points;
    const QGeoCoordinate start(45.0, 6.0);
    const QDateTime startTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    // Sixteen points make fifteen steps of 10 m eastwards, one second and 0.2 m of climb apiece:
    // 150 m at 10 m/s, from 100 m up to 103 m.
    for (int i = 0; i <= 15; ++i) {
        const QGeoCoordinate c = start.atDistanceAndAzimuth(i * 10.0, 90.0);
        // Eight fixed decimals keep the 10 m steps exact. The default of six significant digits
        // would turn a longitude of 6.000127 into 6.00013 and shift points by a noticeable part of
        // a step.
        points += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>\n")
                      .arg(c.latitude(), 0, 'f', 8)
                      .arg(c.longitude(), 0, 'f', 8)
                      .arg(100.0 + i * 0.2)
                      .arg(startTime.addSecs(i).toString(Qt::ISODate));
    }
    QFile file(path);
    // A folder that cannot be written gives a default-constructed ride, not a failed test, so the
    // caller has to check what it got.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                              "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n%1</trkseg></trk></gpx>\n")
                   .arg(points)
                   .toUtf8());
    // Closing flushes the buffered text; the parser opens the same path by itself and could
    // otherwise read a cut-off file.
    file.close();
    const QUrl video = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("hill.mp4")));
    // The callback answers with the same fixed information for whatever URL it is asked about,
    // which is why no video has to be on disk.
    velomira::importer::GpxFileParser parser({video}, [](const QUrl& url) {
        return velomira::model::VideoInformation::createForLocalVideo(url, 30.0, 100000);
    });
    return parser.parseLocalGpxFile(QUrl::fromLocalFile(path));
}

inline velomira::config::NamedSensorConfigurationGroup storedGroup(velomira::config::SimulationSetting setting,
                                                                   bool withTrainer = true)
{
    using velomira::ant::AntSensorType;
    using velomira::config::NamedSensorConfigurationGroup;
    using velomira::config::SensorConfiguration;
    velomira::config::SensorMap sensors;
    sensors[AntSensorType::POWER] = SensorConfiguration(AntSensorType::POWER, POWER_METER, {});
    // Without the trainer the group still measures power, but has nothing that can be given a
    // resistance.
    if (withTrainer)
        sensors[AntSensorType::SMART_TRAINER] = SensorConfiguration(AntSensorType::SMART_TRAINER, TRAINER, {});
    const NamedSensorConfigurationGroup group(QStringLiteral("bike"), sensors, setting);
    // The group is stored first and then selected by its name, so the selection refers to a group
    // that exists.
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(group.name());
    return group;
}

// A ride screen that takes what the ride gives and shows nothing.
class SilentRideScreen : public velomira::ride::RideScreen
{
public:
    // The bodies are empty on purpose. A new pure virtual method in RideScreen needs one here too,
    // or this class becomes abstract and the tests can no longer create it.
    void setSimulation(velomira::model::Simulation&) override {}
    void setPositionForCompetitor(velomira::model::Competitor, velomira::model::RacePosition,
                                  velomira::model::RacePosition) override
    {
    }
    void setCompetitorRemoved(velomira::model::Competitor) override {}
    void setRanking(velomira::model::Ranking) override {}
    void setRoadSurface(velomira::model::RoadSurface) override {}
    void showPacerActivated(int) override {}
    void showPacerDeactivated() override {}
    void showPacerPowerChanged(int) override {}
    void displayPointOfInterest(velomira::model::PointOfInterest) override {}
    void showSensorNotResponding(QString) override {}
    void showTrainerNotSetUp(QString) override {}
    void showCrashProtectionLost(QString) override {}
    void showCrashProtectionRestored() override {}
    void showQueueBoundary(QString, QString, QString, int, bool) override {}
    void setQueueBoundaryCountdown(int) override {}
    void hideQueueBoundary() override {}
    void pauseVideo() override {}
    void restoreSceneKeyboardFocus() override {}
    void checkSaveRideViewSettings() override {}
};

} // namespace velomira::test
