/*
 * Turns a TCX document into an activity of laps and samples in one forward pass. The file is
 * decoded whole, parseXml walks to the first Activity, and the lap and track point readers each
 * consume one element from the same reader. They depend on its position: a helper starts on its
 * element's start tag and leaves the reader at the end tag. A small state object carries the time
 * base and the course offset across laps. A file that cannot be opened or holds no Activity is
 * logged and gives an empty activity.
 */
#include "ride/tcxridereader.h"

#include "importer/xmlhelpers.h"
#include "ride/ridefilephases.h"
#include "util/logging.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>

using velomira::model::ActivitySample;

namespace velomira::ride {

// The clock time is added to midnight as a duration instead of going through QTime, so 24:00:00 on
// 5 March becomes 00:00:00 on 6 March. A fraction is padded, then cut to three digits: ".5"
// becomes "5000" and so 500 ms.
QDateTime parseXsdDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // Fractions are cut to milliseconds.
    const int milliseconds = (match.captured(7) + QStringLiteral("000")).left(3).toInt();
    if (!date.isValid() || hour > 24 || minute > 59 || second > 59)
        return QDateTime();
    QDateTime result(date, QTime(0, 0), Qt::UTC);
    result = result.addMSecs(((hour * 60LL + minute) * 60 + second) * 1000 + milliseconds);
    const QString zone = match.captured(8);
    // An offset of +02:00 means a clock ahead of UTC, so its 120 minutes are taken off:
    // 07:08:09+02:00 becomes 05:08:09. "Z" and a missing zone are shorter than six characters and
    // leave the time as it is.
    if (zone.size() == 6) {
        const int offsetMinutes = zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt();
        result = result.addSecs((zone.at(0) == u'+' ? -1 : 1) * offsetMinutes * 60LL);
    }
    return result;
}

namespace {

// Lives for one parse and is shared by its laps. The first valid track point time becomes
// timeBase, and later times are counted in milliseconds from it, so they run on from lap to lap
// instead of starting again at zero.
struct ParseState
{
    // Added to a point's own distance to place it on the course: 5000 here and a distance of 120
    // give 5120.
    double courseStartDistance = 0.0;
    std::optional<QDateTime> timeBase;
};

// Reads the children of the current element; names are local and compared exactly.
ActivitySample readTrackPoint(QXmlStreamReader& xml, ParseState& state)
{
    auto builder = ActivitySample::builder(std::chrono::milliseconds(0));
    builder.type(ActivitySample::RIDE);
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"Time") {
            const QDateTime time = parseXsdDateTime(xml.readElementText());
            if (time.isValid()) {
                if (state.timeBase)
                    builder.time(std::chrono::milliseconds(state.timeBase->msecsTo(time)));
                else
                    state.timeBase = time;
            }
        } else if (name == u"AltitudeMeters") {
            builder.altitude(xml.readElementText().toDouble());
        } else if (name == u"DistanceMeters") {
            const double distance = xml.readElementText().toDouble();
            builder.distance(distance).distanceOnTrack(state.courseStartDistance + distance);
        } else if (name == u"Cadence") {
            builder.cadence(xml.readElementText().toInt());
        } else if (name == u"HeartRateBpm") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"Value")
                    builder.heartRate(xml.readElementText().toInt());
                else
                    xml.skipCurrentElement();
            }
        } else if (name == u"Extensions") {
            // Both are handed to the builder even when no TPX is found, so an Extensions element
            // without them gives 0.
            double speed = 0.0;
            int power = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != u"TPX") {
                    xml.skipCurrentElement();
                    continue;
                }
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"Speed")
                        speed = xml.readElementText().toDouble();
                    else if (xml.name() == u"Watts")
                        power = xml.readElementText().toInt();
                    else
                        xml.skipCurrentElement();
                }
            }
            builder.speed(speed).power(power);
        } else if (name == u"Position") {
            double latitude = 0.0;
            double longitude = 0.0;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"LatitudeDegrees")
                    latitude = xml.readElementText().toDouble();
                else if (xml.name() == u"LongitudeDegrees")
                    longitude = xml.readElementText().toDouble();
                else
                    xml.skipCurrentElement();
            }
            builder.geoPosition(GeoPosition(0, -1, QGeoCoordinate(latitude, longitude)));
        } else {
            // An unknown child must be consumed whole: otherwise the loop would step into it and
            // take its end tag for the end of the track point.
            xml.skipCurrentElement();
        }
    }
    return builder.build();
}

// Looks at every token, not just the lap's children, so track points are found at any depth inside
// it. The lap's end tag, the end of the document or an XML error stops the loop, and what was read
// until then is returned.
ActivityFile::Lap readLap(QXmlStreamReader& xml, ParseState& state)
{
    ActivityFile::Lap lap;
    lap.triggerMethod = ActivityFile::Lap::LOCATION;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"Lap")
            break;
        if (velomira::xml::isStartElement(token, xml, QStringLiteral("TriggerMethod"))) {
            if (xml.readElementText().toLower() == QLatin1String("manual"))
                lap.triggerMethod = ActivityFile::Lap::MANUAL;
        } else if (velomira::xml::isStartElement(token, xml, QStringLiteral("Trackpoint"))) {
            const ActivitySample sample = readTrackPoint(xml, state);
            // Keeps times strictly rising within the lap: of 0, 1000, 1000, 900 and 2000 ms, the
            // samples at 0, 1000 and 2000 stay. A lap's first sample is taken whatever its time.
            if (lap.samples.empty() || sample.time() > lap.samples.back().time())
                lap.samples.push_back(sample);
        }
    }
    return lap;
}

} // namespace

ActivityFile TcxRideReader::parseXml(const QString& text, double courseStartDistance) const
{
    QXmlStreamReader xml(text);
    if (xml.atEnd()) {
        qCWarning(lcRide, "TCX at end when openend. Error is %s", qPrintable(xml.errorString()));
        return ActivityFile();
    }
    bool found = false;
    while (!xml.atEnd()) {
        if (velomira::xml::isStartElement(xml.readNext(), xml, QStringLiteral("Activity"))) {
            found = true;
            break;
        }
    }
    if (!found) {
        qCWarning(lcRide, "Could not find Activity in xml file.");
        return ActivityFile();
    }

    ParseState state;
    state.courseStartDistance = courseStartDistance;
    QDateTime startTime;
    std::vector<ActivityFile::Lap> laps;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"Activity")
            break;
        if (velomira::xml::isStartElement(token, xml, QStringLiteral("Id"))) {
            startTime = parseXsdDateTime(xml.readElementText());
        } else if (velomira::xml::isStartElement(token, xml, QStringLiteral("Lap"))) {
            ActivityFile::Lap lap = readLap(xml, state);
            if (!lap.samples.empty())
                laps.push_back(std::move(lap));
        } else if (token == QXmlStreamReader::StartElement) {
            // Skipped whole, so that an Id or Lap nested in another element is not taken for one
            // of the activity's own.
            xml.skipCurrentElement();
        }
    }

    // Built before the check below, so that an activity without points still carries its start
    // time. The laps are not moved here because they are still needed afterwards.
    ActivityFile activity = ActivityFile(QString(), QString(), startTime, true).toBuilder().laps(laps).build();
    if (laps.empty()) {
        qCWarning(lcRide, "Activity file for activity %s does not contain any data",
                  qPrintable(startTime.toString(Qt::ISODate)));
        return activity;
    }
    return activity.toBuilder().laps(markStationaryLaps(std::move(laps))).build();
}

// Callers tell a failed read by the lack of samples. The summary supplies the start distance and
// both names, which are not taken from the document.
ActivityFile TcxRideReader::readActivityFromTcx(const ActivitySummary& summary) const
{
    const QString path = summary.rideFilePath();
    qCDebug(lcRide) << "Trying to open TCX file" << path;
    QFile file(path);
    if (!file.exists()) {
        qCWarning(lcRide, "TCX file [%s] does not exist.", path.toLocal8Bit().constData());
        return ActivityFile();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRide, "Cannot open TCX file [%s] for reading.", path.toLocal8Bit().constData());
        return ActivityFile();
    }
    const QByteArray bytes = file.readAll();
    // A byte order mark decides the encoding; without one the bytes are taken as UTF-8.
    QStringDecoder decoder(QStringDecoder::encodingForData(bytes).value_or(QStringDecoder::Utf8));
    const QString text = decoder.decode(bytes);
    return parseXml(text, summary.startDistance())
        .toBuilder()
        .rideName(summary.rlvName())
        .courseName(summary.courseName())
        .build();
}

// Wraps the path in a summary to share the reading above. Without samples the result is a default
// track, even if the document gave a start time.
RideFileTrack TcxRideReader::readRideFromTcx(const QString& path, double courseStartDistance) const
{
    const ActivitySummary summary =
        ActivitySummary::builder().rideFilePath(path).startDistance(courseStartDistance).build();
    const ActivityFile activity = readActivityFromTcx(summary);
    if (activity.samples().empty())
        return RideFileTrack{};
    return RideFileTrack{activity.startTime(), activity.samples()};
}

} // namespace velomira::ride
