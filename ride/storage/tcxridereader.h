#pragma once

#include "model/activityfile.h"
#include "model/activitysummary.h"
#include "ride/storage/ridefiletrack.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

class QIODevice;
class QXmlStreamReader;

namespace velomira::ride {

// Reads TCX activity documents back into samples, looking only at the
// Activity's Id, its first lap's start and its laps' trigger methods and track
// points. The ride starts at its Id, unless the Id is later than the recording
// (the first lap's start or the first point): writers that fill it with the
// time of export are dated by the recording. A track point
// without a distance or an altitude (devices write points of only a time at
// auto-pause) keeps the last ones read; points before the first altitude take
// that one. Stateless; any thread.
class TcxRideReader
{
public:
    RideFileTrack readRideFromTcx(const QString& path, double courseStartDistance) const;
    velomira::model::ActivityFile readActivityFromTcx(const velomira::model::ActivitySummary& summary) const;
    // Ride and course names are left empty.
    velomira::model::ActivityFile parseXml(const QString& xml, double courseStartDistance) const;
    // The same from an open device, read as it streams; the XML declaration names the encoding.
    velomira::model::ActivityFile parse(QIODevice* device, double courseStartDistance) const;

private:
    velomira::model::ActivityFile parse(QXmlStreamReader& xml, double courseStartDistance) const;
};

// An xsd:dateTime text ("2024-03-05T07:08:09", any fraction of a second, then
// "Z", an offset or nothing for UTC) as a UTC time; invalid when it is not one.
QDateTime parseXsdDateTime(const QString& text);
// The same as milliseconds since the Unix epoch.
std::optional<qint64> parseXsdDateTimeMs(QStringView text);

} // namespace velomira::ride
