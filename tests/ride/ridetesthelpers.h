/*
 * Builds rides and recorded activities with predictable values, and runs outside programs over the
 * files that are written from them. An activity grows from rideSample() through
 * activityWithLaps(), with one running second that ties time, distance and sensor values together.
 * The two checkers start a process, wait for it and hand back its exit code with its output,
 * leaving the verdict to the test. An exit code of -1 means that the program gave no usable
 * result.
 */
#pragma once

// Small builders shared by the ride storage tests.

#include "model/activityfile.h"
#include "model/activitysample.h"
#include "model/course.h"
#include "model/geoposition.h"
#include "model/profile.h"
#include "model/reallifevideo.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <vector>

namespace velomira::test {

inline velomira::model::RealLifeVideo webRide(int id, const QString& name)
{
    const velomira::model::RealLifeVideoDetails details(id, "control.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false,
                                       false, velomira::model::RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return velomira::model::RealLifeVideo(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
}

inline velomira::model::RealLifeVideo localRide(const QString& name)
{
    const velomira::model::RealLifeVideoDetails details("ride.gpx", name, "", velomira::model::RealLifeVideoFileType::GPX);
    return velomira::model::RealLifeVideo(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
}

// A sample of a steady ride: second n at 10 m/s from startDistance, with a position when asked.
inline velomira::model::ActivitySample rideSample(int second, double startDistance = 0.0, bool withPosition = true)
{
    // The LL suffix makes the product 64 bits wide before it becomes milliseconds.
    auto builder = velomira::model::ActivitySample::builder(std::chrono::milliseconds(second * 1000LL));
    // The sensor values depend on the second alone and repeat in short cycles, so an expected
    // value can be computed: second 7 has 200 W, cadence 87, heart rate 137 and altitude 103.5 m.
    builder.distance(second * 10.0)
        .distanceOnTrack(startDistance + second * 10.0)
        .speed(10.0)
        .power(200 + second % 7)
        .cadence(85 + second % 5)
        .heartRate(130 + second % 11)
        .altitude(100.0 + (second % 20) * 0.5)
        .pedalBalance(48);
    // Without this call the sample is built with no position set, for rides that have no track on
    // the map.
    if (withPosition)
        builder.geoPosition(velomira::model::GeoPosition(second * 10.0, -1, QGeoCoordinate(45.0 + second * 1e-4, 6.0 + second * 1e-4)));
    return builder.build();
}

inline QDateTime startTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
}

// An activity of the given lap lengths in seconds, one sample a second, laps contiguous.
inline velomira::model::ActivityFile activityWithLaps(const std::vector<int>& lapSeconds, double startDistance = 0.0,
                                     bool withPositions = true)
{
    std::vector<velomira::model::ActivityFile::Lap> laps;
    int second = 0;
    // The second is not reset between laps: lengths {3, 2} give seconds 0 to 2 in the first lap
    // and 3 to 4 in the second. A length of 0 gives a lap without samples.
    for (const int length : lapSeconds) {
        velomira::model::ActivityFile::Lap lap;
        for (int i = 0; i < length; ++i, ++second)
            lap.samples.push_back(rideSample(second, startDistance, withPositions));
        laps.push_back(lap);
    }
    return velomira::model::ActivityFile("Col de la Croix", "Full course", startTime(), true).toBuilder().laps(laps).build();
}

// The folder of the outside checkers (scripts/test-tools.sh), read before a
// test environment replaces HOME.
inline const QString& testToolsFolder()
{
    // The lambda runs at the first call alone and its result is kept, so a test that replaces HOME
    // has to call this function beforehand; later changes to the variables have no effect.
    static const QString folder = [] {
        const QString fromEnvironment = qEnvironmentVariable("VELOMIRA_TEST_TOOLS");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return qEnvironmentVariable("HOME") + QStringLiteral("/.cache/velomira-test-tools");
    }();
    return folder;
}

struct FitCheckResult
{
    // Stays -1 unless the program ran to a normal end, so that a failed start cannot pass for exit
    // code 0.
    int exitCode = -1;
    QString errors;
    QJsonObject messages;
};

// Runs the FIT SDK for JavaScript over a file; see fitcheck.mjs.
inline FitCheckResult runFitCheck(const QString& fitPath)
{
    FitCheckResult result;
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(VELOMIRA_FIT_CHECK_SCRIPT), testToolsFolder(), fitPath});
    // False covers a program that could not be started as well as one still running after 60
    // seconds; errorString() tells them apart.
    if (!node.waitForFinished(60000)) {
        result.errors = QStringLiteral("node did not run: ") + node.errorString();
        return result;
    }
    // After a crash the process's exit code means nothing, so it is replaced by -1.
    result.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    result.errors = QString::fromUtf8(node.readAllStandardError());
    // Output that is not a JSON object ends up as an empty object here, so look at the exit code
    // and errors first.
    result.messages = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    return result;
}

struct SchemaCheckResult
{
    int exitCode = -1;
    QString output;
};

inline SchemaCheckResult validateTcx(const QString& path)
{
    SchemaCheckResult result;
    QProcess xmllint;
    // Schema errors go to standard error; merging the channels puts them into the one output
    // string.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    // With --noout the output holds messages without the document itself, and --nonet keeps the
    // check from fetching anything over the network. The schema folder macro must expand to a
    // string literal, as it is joined to the file name at compile time.
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   QStringLiteral(VELOMIRA_SCHEMA_DIR "/TrainingCenterDatabasev2.xsd"), path});
    if (!xmllint.waitForFinished(60000)) {
        result.output = QStringLiteral("xmllint did not run: ") + xmllint.errorString();
        return result;
    }
    result.exitCode = xmllint.exitStatus() == QProcess::NormalExit ? xmllint.exitCode() : -1;
    result.output = QString::fromUtf8(xmllint.readAll());
    return result;
}

} // namespace velomira::test
