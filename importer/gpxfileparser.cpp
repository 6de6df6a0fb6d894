/*
 * Builds a ride from a GPX track recorded along a video. One pass over the XML collects points and
 * road sections; then untimed points are trimmed or refused, missing elevations are filled in, and
 * gaps in time get extra points a second apart. From that one list come the positions, the slope
 * profile and the table that ties video frames to distance, so these must all measure distance
 * alike. When no ride comes of it, the caller gets an empty one, and parse supplies the reason.
 */
#include "importer/gpxfileparser.h"

#include "importer/ridefilehelpers.h"
#include "importer/xmlhelpers.h"
#include "model/course.h"
#include "util/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <functional>

using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace {

const QString kTrk = QStringLiteral("trk");
const QString kTrkpt = QStringLiteral("trkpt");
const QString kRte = QStringLiteral("rte");
const QString kRtept = QStringLiteral("rtept");
const QString kWpt = QStringLiteral("wpt");
const QString kVmra = QStringLiteral("vmra");
const QString kSurface = QStringLiteral("surface");

// Averages over the point itself and up to two neighbours on each side.
constexpr std::size_t kHalfWindow = 2;

// Gives the first and last index, both included, of the window around i, cut off at the ends of
// the list: with n = 10, index 0 gets 0 to 2, 5 gets 3 to 7 and 9 gets 7 to 9. i must be below n;
// the min calls keep the unsigned arithmetic from wrapping round.
std::pair<std::size_t, std::size_t> windowAround(std::size_t i, std::size_t n)
{
    const std::size_t first = i - std::min(i, kHalfWindow);
    const std::size_t last = i + std::min(n - i, kHalfWindow + 1) - 1;
    return {first, last};
}

// Read as 0 m, a point without an elevation would be a drop to sea level and a climb back. It
// keeps the last elevation read; points before the first take that one. Without any elevation the
// ride is flat at 0 m.
void fillMissingAltitudes(std::vector<QGeoPositionInfo>& points)
{
    // A coordinate built without an altitude reports NaN, which tells a missing elevation from a
    // real 0 m.
    auto known = [](const QGeoPositionInfo& point) { return !std::isnan(point.coordinate().altitude()); };
    const auto first = std::find_if(points.begin(), points.end(), known);
    double last = first == points.end() ? 0.0 : first->coordinate().altitude();
    for (QGeoPositionInfo& point : points) {
        QGeoCoordinate coordinate = point.coordinate();
        if (known(point)) {
            last = coordinate.altitude();
        } else {
            coordinate.setAltitude(last);
            point.setCoordinate(coordinate);
        }
    }
}

} // namespace

GpxFileParser::GpxFileParser(const std::vector<QUrl>& videoUrls,
                             VideoInformationProvider videoInformationProvider, QObject* parent)
    : QObject(parent), m_videoUrls(videoUrls), m_videoInformationProvider(std::move(videoInformationProvider))
{
}

// Looks for the video first, since without one there is nothing to ride along, and only then opens
// the file. Failures of these two steps go to the log; refusal is written by parse alone.
RealLifeVideo GpxFileParser::parseLocalGpxFile(const QUrl& url, QString* refusal) const
{
    const QUrl videoUrl = videoFileForGpsFile(url);
    if (videoUrl.isEmpty()) {
        qCWarning(lcImport, "No video file found for GPX file [%s]", qPrintable(url.fileName()));
        return RealLifeVideo();
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport) << "GPX parse failed -- cannot open" << file.fileName() << ":" << file.errorString();
        return RealLifeVideo();
    }
    const QFileInfo fileInfo(file.fileName());
    const RealLifeVideoDetails details(url.fileName(QUrl::FullyDecoded), fileInfo.baseName(), QString(),
                                       RealLifeVideoFileType::GPX);
    // Without a provider a default VideoInformation is passed on, and the distance table is then
    // built with its frame rate.
    VideoInformation videoInformation;
    if (m_videoInformationProvider)
        videoInformation = m_videoInformationProvider(videoUrl);
    // Read as it streams from the file; the XML declaration names the encoding.
    QXmlStreamReader reader(&file);
    return parse(reader, details, {videoInformation}, refusal);
}

QUrl GpxFileParser::videoFileForGpsFile(const QUrl& url) const
{
    if (!url.isLocalFile())
        return QUrl();
    // baseName ends at the first dot, so "tour.part1.gpx" pairs with "tour.mp4". The first video
    // with the same base name wins, and the comparison respects case.
    const QString baseName = QFileInfo(url.toLocalFile()).baseName();
    for (const QUrl& videoUrl : m_videoUrls) {
        if (QFileInfo(videoUrl.toLocalFile()).baseName() == baseName)
            return videoUrl;
    }
    return QUrl();
}

// Reads the same format from text already in memory. It passes no refusal, so a reason reaches
// only the log.
RealLifeVideo GpxFileParser::parseXml(const RealLifeVideoDetails& details, const QString& text,
                                      const std::vector<VideoInformation>& videoInformation) const
{
    QXmlStreamReader reader(text);
    return parse(reader, details, videoInformation);
}

// Collects points and sections first and judges them afterwards, from the most basic failure on:
// no XML, damage before the first point, a route instead of a track, missing times, and last a
// ride without length. The order matters, because a broken or route-only file also has no points
// and would otherwise get the vaguer reason about missing track points.
RealLifeVideo GpxFileParser::parse(QXmlStreamReader& reader, const RealLifeVideoDetails& details,
                                   const std::vector<VideoInformation>& videoInformation, QString* refusal) const
{
    // The reason goes to the log and, for the rider, to the caller.
    const auto refuse = [&](const QString& reason) {
        qCWarning(lcImport, "GPX file [%s] refused: %s", qPrintable(details.controlFilename()), qPrintable(reason));
        if (refusal)
            *refusal = reason;
        return RealLifeVideo();
    };
    std::vector<QGeoPositionInfo> trackPoints;
    std::vector<model::SectionEntry> sections;
    bool hasRoute = false;
    bool hasWaypoints = false;
    bool hasElement = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        hasElement = hasElement || token == QXmlStreamReader::StartElement;
        if (xml::isStartElement(token, reader, kTrk)) {
            // readTrackPoints moves this same reader to the end of the track. Several tracks are
            // joined in file order with nothing to mark where one ends, so a jump in time between
            // them is treated like any other gap.
            auto points = readTrackPoints(reader, details, &sections);
            trackPoints.insert(trackPoints.end(), std::make_move_iterator(points.begin()),
                               std::make_move_iterator(points.end()));
        } else if (xml::isStartElement(token, reader, kVmra)) {
            // A later element replaces the sections of an earlier one, inside a track or outside;
            // they are not merged.
            sections = readSections(reader, details);
        } else if (xml::isStartElement(token, reader, kRte) || xml::isStartElement(token, reader, kRtept)) {
            hasRoute = true;
        } else if (xml::isStartElement(token, reader, kWpt)) {
            hasWaypoints = true;
        }
    }
    // Read up to a break, a file keeps the points before it; one that breaks before any says so.
    if (trackPoints.empty() && reader.hasError() && !hasElement) {
        return refuse(QStringLiteral("it is not a GPX document: its text is no XML (%1, line %2)")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber()));
    }
    if (trackPoints.empty() && reader.hasError() && !hasRoute && !hasWaypoints) {
        return refuse(QStringLiteral("it is damaged at line %1 (%2), before its first track point (trkpt)")
                          .arg(reader.lineNumber())
                          .arg(reader.errorString()));
    }
    if (trackPoints.empty() && hasRoute) {
        return refuse(QStringLiteral("it holds a route (rte) of a course, not a track (trk) recorded along the "
                                     "video, so nothing tells where the video is at each moment"));
    }

    // Recorders write a point or two before the first fix of the time or after the last one: such
    // points at either end are left out. A point without a time between timed ones leaves the video
    // nothing to follow there, so the file is refused; so is one with more untimed points at an end,
    // which are a stretch of the road the video would leave out, not a recorder's stray point.
    auto timed = [](const QGeoPositionInfo& point) { return point.timestamp().isValid(); };
    const auto first = std::find_if(trackPoints.begin(), trackPoints.end(), timed);
    // base() gives the position just after the last timed point, so first to past spans the timed
    // part.
    const auto past = std::find_if(trackPoints.rbegin(), trackPoints.rend(), timed).base();
    // With no timed point at all, first is the end and past the beginning, so the whole list
    // counts as untimed. An empty list counts 0 and passes on to buildRealLifeVideo, which names
    // the missing track points.
    const auto untimed =
        first < past ? std::count_if(first, past, std::not_fn(timed)) : static_cast<std::ptrdiff_t>(trackPoints.size());
    if (untimed > 0) {
        return refuse(QStringLiteral("%1 of its %2 track points have no time stamp, and the video can follow the "
                                     "ride only by the time of every point")
                          .arg(static_cast<long long>(untimed))
                          .arg(static_cast<long long>(trackPoints.size())));
    }
    const auto before = first - trackPoints.begin();
    const auto after = trackPoints.end() - past;
    if (before > kMaximumUntimedEndPoints || after > kMaximumUntimedEndPoints) {
        return refuse(QStringLiteral("%1 of its %2 track points have no time stamp, %3 before the first timed one "
                                     "and %4 after the last, too many to leave out, and the video can follow the "
                                     "ride only by the time of every point")
                          .arg(static_cast<long long>(before + after))
                          .arg(static_cast<long long>(trackPoints.size()))
                          .arg(static_cast<long long>(before))
                          .arg(static_cast<long long>(after)));
    }
    if (first != trackPoints.begin() || past != trackPoints.end()) {
        qCInfo(lcImport, "GPX file [%s]: %lld track points without a time stamp at its ends left out",
               qPrintable(details.controlFilename()),
               static_cast<long long>(trackPoints.size() - static_cast<std::size_t>(past - first)));
        // The tail goes first: erasing at the front would move the points and leave past invalid,
        // while erasing at the end leaves first usable.
        trackPoints.erase(past, trackPoints.end());
        trackPoints.erase(trackPoints.begin(), first);
    }
    // Runs after the trimming, so points left out lend no elevation, and before the ride is built,
    // where a NaN would spread through interpolation and averages.
    fillMissingAltitudes(trackPoints);
    QString noRide;
    // The text in noRide decides, not the ride itself: buildRealLifeVideo returns a filled ride
    // even for a single position, and that ride is dropped here.
    RealLifeVideo ride = buildRealLifeVideo(details, trackPoints, sections, videoInformation, &noRide);
    if (noRide.isEmpty())
        return ride;
    if (trackPoints.empty() && hasWaypoints)
        noRide = QStringLiteral("it holds waypoints (wpt) only, not a track (trk) recorded along the video, so "
                                "nothing tells where the video is at each moment");
    return refuse(noRide);
}

// Expects the reader on the start of a trk element and leaves it on the matching end. Segments
// inside the track are passed over as plain nesting, so their points join into one list. When the
// XML breaks, atEnd becomes true and the points read so far are returned.
std::vector<QGeoPositionInfo> GpxFileParser::readTrackPoints(QXmlStreamReader& reader,
                                                             const RealLifeVideoDetails& details,
                                                             std::vector<model::SectionEntry>* sections) const
{
    std::vector<QGeoPositionInfo> points;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == kTrk)
            break;
        if (xml::isStartElement(token, reader, kTrkpt))
            points.push_back(readTrackPoint(reader));
        else if (sections && xml::isStartElement(token, reader, kVmra))
            *sections = readSections(reader, details);
    }
    return points;
}

QGeoPositionInfo GpxFileParser::readTrackPoint(QXmlStreamReader& reader) const
{
    // The attributes belong to the start tag and must be taken before the loop moves the reader
    // on.
    const QXmlStreamAttributes attributes = reader.attributes();
    const double latitude = detail::numberAttribute(attributes, "lat");
    const double longitude = detail::numberAttribute(attributes, "lon");
    // Without a readable elevation the point's altitude stays unknown (NaN) until
    // fillMissingAltitudes gives it one.
    double altitude = std::nan("");
    double speed = 0.0;
    // Stays invalid when the time element is missing or unreadable; parse then counts the point as
    // untimed.
    QDateTime timestamp;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == kTrkpt)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml::isStartElement(token, reader, QStringLiteral("ele"))) {
            bool ok = false;
            const double value = reader.readElementText().toDouble(&ok);
            if (ok && std::isfinite(value))
                altitude = value;
        } else if (xml::isStartElement(token, reader, QStringLiteral("time")))
            timestamp = QDateTime::fromString(reader.readElementText(), Qt::ISODate);
        else if (xml::isStartElement(token, reader, QStringLiteral("speed")))
            speed = detail::numberOrZero(reader.readElementText());
    }
    QGeoPositionInfo point(std::isnan(altitude) ? QGeoCoordinate(latitude, longitude)
                                                : QGeoCoordinate(latitude, longitude, altitude),
                           timestamp);
    // A speed of 0 or less is treated as not recorded, so distanceBetweenPoints falls back to the
    // coordinates instead of measuring no way at all.
    if (speed > 0.0)
        point.setAttribute(QGeoPositionInfo::GroundSpeed, speed);
    return point;
}

std::vector<model::SectionEntry> GpxFileParser::readSections(QXmlStreamReader& reader,
                                                             const RealLifeVideoDetails& details) const
{
    std::vector<model::SectionEntry> sections;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == kVmra)
            break;
        if (xml::isStartElement(token, reader, kSurface))
            sections.push_back(readSection(reader, details));
    }
    return sections;
}

model::SectionEntry GpxFileParser::readSection(QXmlStreamReader& reader,
                                               const RealLifeVideoDetails& details) const
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const double start = detail::numberAttribute(attributes, "start");
    const model::RoadSurface surface
        = model::roadSurfaceForName(xml::readSingleAttribute(attributes, QStringLiteral("name")));

    bool ok = false;
    // A coefficient or top speed in the file takes precedence. One that is missing or no number
    // falls back to the default for the surface, which for the coefficient also depends on the
    // ride type.
    double coefficient = xml::readSingleAttribute(attributes, QStringLiteral("crr")).toDouble(&ok);
    if (!ok)
        coefficient = model::crrForRideAndRoadSurface(details.rideType(), surface).value();
    double maxSpeed = xml::readSingleAttribute(attributes, QStringLiteral("max_speed")).toDouble(&ok);
    if (!ok)
        maxSpeed = model::maxSpeedForRideAndRoadSurface(surface).value();
    return model::SectionEntry(start, surface, model::crr(coefficient), model::speed(maxSpeed));
}

// Altitudes are smoothed before slopes are taken from them, and the slopes are smoothed again,
// because small height errors over short stretches make large slopes. With a single position left
// it still returns a ride, but sets noRide, when given, to the reason.
RealLifeVideo GpxFileParser::buildRealLifeVideo(const RealLifeVideoDetails& details,
                                                const std::vector<QGeoPositionInfo>& trackPoints,
                                                const std::vector<model::SectionEntry>& sections,
                                                const std::vector<VideoInformation>& videoInformation,
                                                QString* noRide) const
{
    const std::vector<QGeoPositionInfo> filled = interpolateMissingTrackPoints(trackPoints);
    if (filled.empty()) {
        qCWarning(lcImport, "buildRealLifeVideo: No trackpoints found for [%s]",
                  qPrintable(details.controlFilename()));
        if (noRide)
            *noRide = QStringLiteral("it holds no track point (trkpt), so there is no ride along the video");
        return RealLifeVideo();
    }
    const std::vector<GeoPosition> positions = smoothAltitudes(convertTrackPoints(filled));
    if (positions.size() < 2 && noRide) {
        // Points within 10 ms of the one before are left out: a file that stamps every point with
        // one time (a device without its clock) is left with its first point, whatever its length.
        const QDateTime firstTime = trackPoints.front().timestamp();
        // Uses the same 9 ms limit as interpolateMissingTrackPoints, so the reason given matches
        // why the points were dropped.
        const bool oneTime = std::all_of(trackPoints.begin(), trackPoints.end(), [&](const QGeoPositionInfo& point) {
            return std::abs(firstTime.msecsTo(point.timestamp())) <= 9;
        });
        if (trackPoints.size() == 1)
            *noRide = QStringLiteral("it holds one track point, so the ride has no length");
        else if (filled.size() == 1 && oneTime)
            *noRide = QStringLiteral("its %1 track points all carry one time (%2), so nothing tells where the video "
                                     "is at each moment")
                          .arg(static_cast<long long>(trackPoints.size()))
                          .arg(firstTime.toUTC().toString(Qt::ISODate));
        else if (filled.size() == 1)
            *noRide = QStringLiteral("none of its %1 track points carries a time later than the first one's (%2), "
                                     "so nothing tells where the video is at each moment")
                          .arg(static_cast<long long>(trackPoints.size()))
                          .arg(firstTime.toUTC().toString(Qt::ISODate));
        else
            *noRide = QStringLiteral("its %1 track points stand at one place (within 0.1 m of each other), so the "
                                     "ride has no length")
                          .arg(static_cast<long long>(trackPoints.size()));
    }
    const Profile profile(ProfileType::SLOPE, smoothSlopes(convertProfileEntries(positions)));
    const std::vector<model::Course> courses{
        model::Course::createCompleteDistanceCourse(QStringLiteral("Complete Distance"), profile.totalDistance())};
    const double frameRate = videoInformation.empty() ? VideoInformation().frameRate()
                                                      : videoInformation.front().frameRate();
    // Over the same points as the course, so that the video ends where the course does.
    const std::vector<DistanceMappingEntry> mappings = convertDistanceMappings(frameRate, filled);
    return RealLifeVideo(details, videoInformation, courses, mappings, profile, {}, positions, sections);
}

// Drops points less than 10 ms after the one before and fills gaps with points a second apart. A
// gap of 4 s gets points at 1, 2 and 3 s; one of 2.4 s gets a point at 1 s and leaves 1.4 s.
// Filling stops below 1.5 s, so the step after the last filled point lasts at least half a second.
std::vector<QGeoPositionInfo> GpxFileParser::interpolateMissingTrackPoints(
    const std::vector<QGeoPositionInfo>& trackPoints) const
{
    std::vector<QGeoPositionInfo> result;
    result.reserve(trackPoints.size());
    QGeoPositionInfo previous;
    for (const QGeoPositionInfo& current : trackPoints) {
        if (previous.isValid()) {
            // The gap is negative when the clock runs back; such a point is dropped as well, and
            // the next one is compared with the last one kept.
            qint64 gap = previous.timestamp().msecsTo(current.timestamp());
            if (gap <= 9)
                continue;
            // Each filled second is a point of its own, so a long gap would
            // mean a point for every second of it.
            if (gap <= kMaximumFilledGapMs) {
                while (gap >= 1500) {
                    // previous moves on to the filled point and the next one starts from there; as
                    // the steps are linear, they still lie on the line to current.
                    previous = interpolateBetween(previous, current, previous.timestamp().addMSecs(1000));
                    result.push_back(previous);
                    gap = previous.timestamp().msecsTo(current.timestamp());
                }
            }
        }
        result.push_back(current);
        previous = current;
    }
    return result;
}

QGeoPositionInfo GpxFileParser::interpolateBetween(const QGeoPositionInfo& a, const QGeoPositionInfo& b,
                                                   const QDateTime& time) const
{
    const QGeoCoordinate& from = a.coordinate();
    const QGeoCoordinate& to = b.coordinate();
    // A recorded speed holds up to the next recorded point, so the filled seconds keep it: the
    // stretch measures the same with them as without.
    auto withSpeedOfA = [&a](QGeoPositionInfo point) {
        if (a.hasAttribute(QGeoPositionInfo::GroundSpeed))
            point.setAttribute(QGeoPositionInfo::GroundSpeed, a.attribute(QGeoPositionInfo::GroundSpeed));
        return point;
    };
    if (from == to)
        return withSpeedOfA(QGeoPositionInfo(from, time));
    // The times of a and b must differ, as the time between them is the divisor; the caller comes
    // here only with gaps of 1.5 s or more. With a at 0 s, b at 4 s and time at 1 s, x is 0.25,
    // and altitudes of 100 and 108 m give 102 m.
    const double x = static_cast<double>(a.timestamp().msecsTo(time))
                   / static_cast<double>(a.timestamp().msecsTo(b.timestamp()));
    auto between = [x](double p, double q) { return p + (q - p) * x; };
    const QGeoCoordinate coordinate(between(from.latitude(), to.latitude()),
                                    between(from.longitude(), to.longitude()),
                                    between(from.altitude(), to.altitude()));
    return withSpeedOfA(QGeoPositionInfo(coordinate, time));
}

// Sums the way along the track, starting at 0 for the first point. On a straight line with a point
// every 0.06 m and no speeds, the second point is left out, the third lies 0.12 m from the first
// and is kept, and the total is then 0.12 m.
std::vector<GeoPosition> GpxFileParser::convertTrackPoints(const std::vector<QGeoPositionInfo>& trackPoints)
{
    std::vector<GeoPosition> positions;
    positions.reserve(trackPoints.size());
    if (trackPoints.empty())
        return positions;
    double total = 0.0;
    const QGeoPositionInfo* lastKept = &trackPoints.front();
    positions.emplace_back(0.0, -1.0, lastKept->coordinate());
    for (std::size_t i = 1; i < trackPoints.size(); ++i) {
        const QGeoPositionInfo& point = trackPoints[i];
        // A point left out adds nothing: the next distance is measured again from the last kept
        // point, so counting this one too would lengthen the track of a rider who barely moves.
        const double distance = distanceBetweenPoints(*lastKept, point);
        // The same limit stands in convertDistanceMappings and must stay equal there, or the
        // course and the video would end at different distances.
        if (distance < 0.1) {
            qCDebug(lcImport) << "segment distance very small, pruning position.";
            continue;
        }
        total += distance;
        positions.emplace_back(total, -1.0, point.coordinate());
        lastKept = &point;
    }
    return positions;
}

// With a speed recorded at a, the way is that speed times the time to b: 8 m/s over 1.5 s is 12 m.
// a must therefore be the earlier point. Otherwise it is the distance over the ground between the
// coordinates, in which altitude plays no part.
double GpxFileParser::distanceBetweenPoints(const QGeoPositionInfo& a, const QGeoPositionInfo& b)
{
    if (a.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
        return static_cast<double>(a.timestamp().msecsTo(b.timestamp())) * 0.001
             * a.attribute(QGeoPositionInfo::GroundSpeed);
    }
    return a.coordinate().distanceTo(b.coordinate());
}

// Replaces each altitude with the mean of its window. Heights of 100, 100, 110, 100 and 100 m give
// 102 m in the middle, while the first point, with three values in its window, gets 103.3 m. The
// sums read the original positions, so one result does not feed into the next.
std::vector<GeoPosition> GpxFileParser::smoothAltitudes(const std::vector<GeoPosition>& positions) const
{
    std::vector<GeoPosition> smoothed;
    smoothed.reserve(positions.size());
    const std::size_t n = positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto [first, last] = windowAround(i, n);
        double sum = 0.0;
        for (std::size_t j = first; j <= last; ++j)
            sum += positions[j].altitude();
        smoothed.push_back(positions[i].withAltitude(sum / static_cast<double>(last - first + 1)));
    }
    return smoothed;
}

// Makes one entry for each stretch, with its start, its slope in percent and the altitude there,
// plus a closing entry. Positions at 0 and 50 m with altitudes of 100 and 102 m give a slope of 4
// at 0 m, and the closing entry at 50 m repeats it. Fewer than two positions give no entries.
std::vector<ProfileEntry> GpxFileParser::convertProfileEntries(const std::vector<GeoPosition>& positions) const
{
    std::vector<ProfileEntry> entries;
    entries.reserve(positions.size());
    const GeoPosition* previous = nullptr;
    double altitude = 0.0;
    double distance = 0.0;
    for (const GeoPosition& position : positions) {
        double stretch = 0.0;
        if (previous) {
            stretch = position.distance() - previous->distance();
            if (stretch > 0.0)
                entries.emplace_back(distance, (position.altitude() - altitude) / stretch * 100.0, altitude);
        }
        altitude = position.altitude();
        previous = &position;
        distance += stretch;
    }
    // smoothSlopes needs this end point to know how long the last stretch is.
    if (!entries.empty())
        entries.emplace_back(distance, entries.back().slope(), positions.back().altitude());
    return entries;
}

std::vector<ProfileEntry> GpxFileParser::smoothSlopes(const std::vector<ProfileEntry>& entries) const
{
    // Each slope counts by the length of its stretch: unweighted, a recorder's altitude noise over
    // unevenly spaced points adds up to a climb on a flat road. The altitudes are the smoothed ones
    // of the track; rebuilding them from the averaged slopes made that climb permanent.
    const std::size_t n = entries.size();
    std::vector<double> clamped;
    std::vector<double> lengths;
    clamped.reserve(n);
    lengths.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Limits each slope before the averaging, so one jump in altitude counts as at most 25
        // percent up or 15 down instead of distorting the whole window.
        clamped.push_back(std::clamp(entries[i].slope(), -15.0, 25.0));
        // The last entry gets length 0: it only closes the profile and repeats the slope before
        // it, which would otherwise count twice.
        lengths.push_back(i + 1 < n ? std::max(0.0, entries[i + 1].distance() - entries[i].distance()) : 0.0);
    }

    std::vector<ProfileEntry> smoothed;
    smoothed.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [first, last] = windowAround(i, n);
        double weighted = 0.0;
        double length = 0.0;
        for (std::size_t j = first; j <= last; ++j) {
            weighted += clamped[j] * lengths[j];
            length += lengths[j];
        }
        // A window with 10 m at 10 percent and 90 m at 0 gives 1 percent, not the 5 of a plain
        // mean. A window without length keeps the entry's own limited slope, which avoids a
        // division by zero.
        const double slope = length > 0.0 ? weighted / length : clamped[i];
        smoothed.emplace_back(entries[i].distance(), slope, entries[i].altitude());
    }
    return smoothed;
}

// Ties distance to video frames: an entry says from which distance and frame on how many metres
// pass per frame. The first point stands for frame 0, so the recording is taken to start with the
// video. At 25 frames a second, 8 m covered in 1 s are 25 frames of 0.32 m each.
std::vector<DistanceMappingEntry> GpxFileParser::convertDistanceMappings(
    double frameRate, const std::vector<QGeoPositionInfo>& trackPoints) const
{
    std::vector<DistanceMappingEntry> mappings;
    if (trackPoints.empty())
        return mappings;
    const QDateTime start = trackPoints.front().timestamp();
    auto framesAt = [&](const QGeoPositionInfo& point) {
        return static_cast<double>(start.msecsTo(point.timestamp())) * frameRate / 1000.0;
    };
    // Measured as convertTrackPoints measures the course: a point under 0.1 m from the last kept one
    // adds no distance, and its frames go to the stretch from the last kept point to the next.
    double distance = 0.0;
    const QGeoPositionInfo* lastKept = &trackPoints.front();
    for (std::size_t i = 1; i < trackPoints.size(); ++i) {
        const QGeoPositionInfo& point = trackPoints[i];
        const double stretch = distanceBetweenPoints(*lastKept, point);
        if (stretch < 0.1)
            continue;
        const double previousFrames = framesAt(*lastKept);
        // Taken from the exact frame positions, not the rounded ones stored, so rounding does not
        // build up along the ride.
        const double frameStep = framesAt(point) - previousFrames;
        // A frame rate of 0 gives no frames and so no entry, which avoids a division by zero; the
        // distance still moves on.
        if (frameStep > 0.0)
            mappings.emplace_back(distance, detail::toFrameNumber(std::round(previousFrames)), stretch / frameStep);
        distance += stretch;
        lastKept = &point;
    }
    if (!mappings.empty()) {
        // The table closes at the full distance and repeats the last metres per frame. The closing
        // frame comes from the last point of the track, even when that point was too close to be
        // kept, and is cut down to a whole number so that it does not lie past that point's time.
        const double metersPerFrame = mappings.back().metersPerFrame();
        mappings.emplace_back(distance, detail::toFrameNumber(std::trunc(framesAt(trackPoints.back()))),
                              metersPerFrame);
    }
    return mappings;
}

} // namespace velomira::importer
