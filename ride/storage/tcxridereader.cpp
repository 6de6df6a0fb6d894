/*
 * Reads the first activity of a TCX document into laps of samples, pulling XML tokens one after
 * another instead of building a tree. The parse overloads for text and device end in one that
 * finds the Activity element and hands each Lap to readLap, which hands each Trackpoint to
 * readTrackPoint. A single ParseState passes through all laps and carries the time base, the last
 * distance and the last altitude. Once the laps are read, early points get the first known
 * altitude and the ride's start is chosen from the Id, the first lap and the first point.
 */
#include "ride/storage/tcxridereader.h"

#include "importer/xmlhelpers.h"
#include "ride/storage/ridefilephases.h"
#include "util/logging.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QXmlStreamReader>

#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::GeoPosition;

using velomira::model::ActivitySample;

namespace velomira::ride {

// Reads the text from left to right with one position shared by the two lambdas, and refuses it as
// soon as a part does not fit. For example, 2024-05-01T10:00:00.5+02:00 gives the milliseconds of
// 08:00:00.500 UTC on that day.
std::optional<qint64> parseXsdDateTimeMs(QStringView text)
{
    text = text.trimmed();
    qsizetype pos = 0;
    // Stops at maximum digits and fails below minimum. The largest maximum used is nine, which
    // keeps the value within an int.
    auto digits = [&](int minimum, int maximum, int& value) {
        const qsizetype start = pos;
        value = 0;
        while (pos < text.size() && pos - start < maximum && text[pos].isDigit())
            value = value * 10 + text[pos++].digitValue();
        return pos - start >= minimum;
    };
    auto expect = [&](char16_t c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, 9, year) || !expect(u'-') || !digits(2, 2, month) || !expect(u'-') || !digits(2, 2, day)
        || !expect(u'T') || !digits(2, 2, hour) || !expect(u':') || !digits(2, 2, minute) || !expect(u':')
        || !digits(2, 2, second))
        return std::nullopt;
    int milliseconds = 0;
    // For ".25" the digits add 2 * 100 and 5 * 10, which is 250 ms. From the fourth digit on the
    // scale is 0, so further digits are passed over without changing the sum.
    if (expect(u'.')) {
        // Any number of digits; those past the millisecond are cut.
        int scale = 100;
        const qsizetype start = pos;
        for (; pos < text.size() && text[pos].isDigit(); ++pos, scale /= 10)
            milliseconds += text[pos].digitValue() * scale;
        if (pos == start)
            return std::nullopt;
    }
    int offsetMinutes = 0;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        const int sign = text[pos++] == u'+' ? 1 : -1;
        int offsetHours = 0, offsetMins = 0;
        if (!digits(2, 2, offsetHours) || !expect(u':') || !digits(2, 2, offsetMins) || offsetHours > 14
            || offsetMins > 59)
            return std::nullopt;
        offsetMinutes = sign * (offsetHours * 60 + offsetMins);
    } else {
        // The result is ignored on purpose of the grammar here: the Z may be absent, and a time
        // without any zone is then read as UTC.
        expect(u'Z');
    }
    // Text left over after the zone makes the whole value invalid, so a time with something
    // trailing is not half accepted.
    if (pos != text.size())
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    // 24:00:00 is allowed as the end of a day and needs no special sum: 24 hours added to 1 May
    // give midnight of 2 May. Hour 24 with anything after it is refused.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && milliseconds == 0;
    if (!date.ok() || (hour > 23 && !endOfDay) || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 dayMs = duration_cast<std::chrono::milliseconds>(sys_days(date).time_since_epoch()).count();
    // The offset is subtracted because local time is ahead of UTC for a positive one: 10:00 at
    // +02:00 is (600 - 120) minutes, or 28800000 ms into the day. 60LL makes the sum 64 bits wide.
    return dayMs + ((hour * 60LL + minute - offsetMinutes) * 60 + second) * 1000 + milliseconds;
}

QDateTime parseXsdDateTime(const QString& text)
{
    const std::optional<qint64> ms = parseXsdDateTimeMs(text);
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : QDateTime();
}

namespace {

// QString's conversions go through the locale machinery, which took a good share of reading a long
// ride. Plain decimal texts are converted with std::from_chars, which rounds exactly as Qt does;
// everything else (blanks, a leading plus or dot, words, out-of-range values) is left to Qt, so
// the results are those of QString::toDouble and QString::toInt.
template <typename Number>
std::optional<Number> plainNumber(const QString& text)
{
    // A text that does not fit in this buffer is left to Qt, so the size limits only the fast path
    // and not what can be read.
    char bytes[64];
    const qsizetype size = text.size();
    if (size == 0 || size > qsizetype(sizeof bytes))
        return std::nullopt;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        // A plus sign is let through only after the first character, where it can belong to an
        // exponent as in 1e+5.
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'e' || c == u'E'
            || (c == u'+' && i > 0);
        if (!allowed)
            return std::nullopt;
        bytes[i] = char(c);
    }
    // A digit must come first, after a minus sign if there is one, so "-.5" goes to Qt.
    const qsizetype first = bytes[0] == '-' ? 1 : 0;
    if (first >= size || bytes[first] < '0' || bytes[first] > '9')
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(bytes, bytes + size, value);
    // The whole text must have been used. For an int, "12.5" stops at the dot, so it is passed on
    // to QString::toInt, which answers 0.
    if (error != std::errc() || end != bytes + size)
        return std::nullopt;
    return value;
}

// Text that is no number at all gives 0.0, as the result of Qt's conversion is returned without a
// check.
double toDouble(const QString& text)
{
    if (const std::optional<double> value = plainNumber<double>(text))
        return *value;
    return text.toDouble();
}

int toInt(const QString& text)
{
    if (const std::optional<int> value = plainNumber<int>(text))
        return *value;
    return text.toInt();
}

// One object serves all laps of an activity. A new one for each lap would restart the sample times
// at 0 and lose the distance and altitude carried over from the lap before.
struct ParseState
{
    double courseStartDistance = 0.0;
    // The time of the first track point that has a readable one; sample times are counted from it.
    std::optional<qint64> timeBaseMs;
    // Devices write track points that hold only a time (at auto-pause); such a point stays where
    // the rider was rather than going back to the start and to sea level.
    double lastDistance = 0.0;
    double lastAltitude = 0.0;
    // Points kept before the first altitude; they take that altitude once it is read, so that a
    // late first fix is no climb from sea level.
    std::optional<double> firstAltitude;
    // Counts only points that were kept in a lap, because parse later walks that many samples from
    // the start of the laps.
    std::size_t pointsBeforeAltitude = 0;
};

// Reads the children of the current element; names are local and compared exactly.
ActivitySample readTrackPoint(QXmlStreamReader& xml, ParseState& state)
{
    // The sample starts out with the carried distance and altitude, and elements that are present
    // replace them. Without a readable Time it stays at 0 ms, and readLap then keeps it only as
    // the first point of a lap.
    auto builder = ActivitySample::builder(std::chrono::milliseconds(0));
    builder.type(ActivitySample::RIDE)
        .altitude(state.lastAltitude)
        .distance(state.lastDistance)
        .distanceOnTrack(state.courseStartDistance + state.lastDistance);
    // Each branch must read its element to the end, by readElementText, an inner loop or
    // skipCurrentElement. Otherwise readNextStartElement would go on inside the child and leave
    // this loop too early.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"Time") {
            if (const std::optional<qint64> time = parseXsdDateTimeMs(xml.readElementText())) {
                // The first time read becomes the base and its sample stays at 0. If that was
                // 10:00:00, a point at 10:00:05 gets 5000 ms.
                if (state.timeBaseMs)
                    builder.time(std::chrono::milliseconds(*time - *state.timeBaseMs));
                else
                    state.timeBaseMs = time;
            }
        } else if (name == u"AltitudeMeters") {
            state.lastAltitude = toDouble(xml.readElementText());
            if (!state.firstAltitude)
                state.firstAltitude = state.lastAltitude;
            builder.altitude(state.lastAltitude);
        } else if (name == u"DistanceMeters") {
            state.lastDistance = toDouble(xml.readElementText());
            // distance counts within the file and distanceOnTrack from the start of the course:
            // with a course start of 1200, a point at 5000 lies at 6200 on the track.
            builder.distance(state.lastDistance).distanceOnTrack(state.courseStartDistance + state.lastDistance);
        } else if (name == u"Cadence") {
            builder.cadence(toInt(xml.readElementText()));
        } else if (name == u"HeartRateBpm") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"Value")
                    builder.heartRate(toInt(xml.readElementText()));
                else
                    xml.skipCurrentElement();
            }
        } else if (name == u"Extensions") {
            double speed = 0.0;
            int power = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != u"TPX") {
                    xml.skipCurrentElement();
                    continue;
                }
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"Speed")
                        speed = toDouble(xml.readElementText());
                    else if (xml.name() == u"Watts")
                        power = toInt(xml.readElementText());
                    else
                        xml.skipCurrentElement();
                }
            }
            // Both are set together after the loop, so an Extensions element that holds only one
            // of them sets the other to 0.
            builder.speed(speed).power(power);
        } else if (name == u"Position") {
            double latitude = 0.0;
            double longitude = 0.0;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"LatitudeDegrees")
                    latitude = toDouble(xml.readElementText());
                else if (xml.name() == u"LongitudeDegrees")
                    longitude = toDouble(xml.readElementText());
                else
                    xml.skipCurrentElement();
            }
            builder.geoPosition(GeoPosition(0, -1, QGeoCoordinate(latitude, longitude)));
        } else {
            xml.skipCurrentElement();
        }
    }
    return builder.build();
}

// Expects the reader on the Lap start tag and consumes everything up to its end tag. Unknown
// elements are entered rather than skipped, since the points lie deeper, inside Track; several
// tracks in one lap end up in one list of samples.
ActivityFile::Lap readLap(QXmlStreamReader& xml, ParseState& state)
{
    ActivityFile::Lap lap;
    // LOCATION remains when there is no TriggerMethod or it names anything but manual, in whatever
    // case that is written.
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
            // Times must rise strictly within a lap: of 0, 5000, 5000 and 6000 ms the second 5000
            // is dropped. The check starts anew with each lap, so its first point is kept even at
            // the time of the last lap's final one. A dropped point has still updated the distance
            // and altitude in state.
            if (lap.samples.empty() || sample.time() > lap.samples.back().time()) {
                lap.samples.push_back(sample);
                if (!state.firstAltitude)
                    ++state.pointsBeforeAltitude;
            }
        }
    }
    return lap;
}

// The ride began when its recording did: at the first lap's start, or at the first point if that
// is earlier or the lap names no start. Some writers fill the Id with the moment of export, hours
// or days after the ride; an Id after the recording's start is taken for that and passed over, as
// is one that is no time. One at or before it (this program writes the ride's start there) stays
// the start, and so does the Id of a file whose recording has no time.
QDateTime rideStart(const QDateTime& id, std::optional<qint64> firstLapStartMs, std::optional<qint64> firstPointMs)
{
    std::optional<qint64> recording = firstLapStartMs;
    if (firstPointMs)
        recording = recording ? std::min(*recording, *firstPointMs) : *firstPointMs;
    // With a lap start of 10:00:00 and a first point at 10:00:02, an Id of 09:59:59 is kept and
    // one of 18:00:00 is replaced by 10:00:00. Without any recorded time the Id is returned even
    // if it is invalid.
    if (!recording || (id.isValid() && id.toMSecsSinceEpoch() <= *recording))
        return id;
    return QDateTime::fromMSecsSinceEpoch(*recording, Qt::UTC);
}

} // namespace

ActivityFile TcxRideReader::parseXml(const QString& text, double courseStartDistance) const
{
    QXmlStreamReader xml(text);
    return parse(xml, courseStartDistance);
}

ActivityFile TcxRideReader::parse(QIODevice* device, double courseStartDistance) const
{
    QXmlStreamReader xml(device);
    return parse(xml, courseStartDistance);
}

// Needs a reader still at the beginning of its input. An XML error makes atEnd() true, which ends
// the loops here and in readLap, so a damaged or cut-off document yields the points read before
// the break instead of nothing.
ActivityFile TcxRideReader::parse(QXmlStreamReader& xml, double courseStartDistance) const
{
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
    std::optional<qint64> firstLapStartMs;
    bool firstLap = true;
    std::vector<ActivityFile::Lap> laps;
    // Stops at the end tag of the first Activity, so further activities in the document are not
    // read.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"Activity")
            break;
        if (velomira::xml::isStartElement(token, xml, QStringLiteral("Id"))) {
            startTime = parseXsdDateTime(xml.readElementText());
        } else if (velomira::xml::isStartElement(token, xml, QStringLiteral("Lap"))) {
            // Only the first lap's StartTime is taken, even if that lap turns out to have no
            // points. The attributes must be read before readLap moves the reader on.
            if (std::exchange(firstLap, false))
                firstLapStartMs = parseXsdDateTimeMs(
                    velomira::xml::readSingleAttribute(xml.attributes(), QStringLiteral("StartTime")));
            ActivityFile::Lap lap = readLap(xml, state);
            if (!lap.samples.empty())
                laps.push_back(std::move(lap));
        } else if (token == QXmlStreamReader::StartElement) {
            // Other children are skipped as a whole, so an Id or Lap nested inside one of them is
            // not mistaken for the activity's own.
            xml.skipCurrentElement();
        }
    }

    // If three points come before the first altitude and that is 250, those three get 250 in place
    // of the 0 they were built with. The walk crosses lap boundaries, because the count does too.
    if (state.firstAltitude) {
        std::size_t left = state.pointsBeforeAltitude;
        for (auto lap = laps.begin(); lap != laps.end() && left > 0; ++lap) {
            for (auto sample = lap->samples.begin(); sample != lap->samples.end() && left > 0; ++sample, --left)
                *sample = sample->toBuilder().altitude(*state.firstAltitude).build();
        }
    }
    // An activity without points is only reported; the result still carries the start time, so
    // callers have to look at the samples to see that it is empty.
    if (laps.empty()) {
        qCWarning(lcRide, "Activity file for activity %s does not contain any data",
                  qPrintable(startTime.toString(Qt::ISODate)));
    }
    return ActivityFile(QString(), QString(), rideStart(startTime, firstLapStartMs, state.timeBaseMs), true)
        .toBuilder()
        .laps(markStationaryLaps(std::move(laps)))
        .build();
}

// A file that is missing or can't be opened gives an empty ActivityFile. Ride and course names
// come from the summary, since parse leaves them blank.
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
    // Read as it streams from the file: a long ride as one string costs more than its parsing.
    return parse(&file, summary.startDistance())
        .toBuilder()
        .rideName(summary.rlvName())
        .courseName(summary.courseName())
        .build();
}

// Goes through readActivityFromTcx with a summary that holds just the path and the start distance.
// A missing file and one without points both come back as an empty track.
RideFileTrack TcxRideReader::readRideFromTcx(const QString& path, double courseStartDistance) const
{
    const ActivitySummary summary =
        ActivitySummary::builder().rideFilePath(path).startDistance(courseStartDistance).build();
    const ActivityFile activity = readActivityFromTcx(summary);
    if (activity.samples().empty())
        return RideFileTrack{};
    return RideFileTrack{activity.startTime(), activity.samples().toVector()};
}

} // namespace velomira::ride
