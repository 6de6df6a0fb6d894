/*
 * Turns a ride's XML into a RealLifeVideo in two stages: one pass over the document collects raw
 * altitude and video points, then the points are converted into profile, positions and distance
 * mappings. The stages are kept apart because the mappings need the video's frame rate, which is
 * known only once the video has been found and looked up. Points that cannot be divided into
 * slopes or metres per frame show up as non-finite numbers and are caught before the result is
 * built. Failures answer with a default RealLifeVideo and a log line.
 */
#include "importer/rouvyhomemadefileparser.h"

#include "importer/ridefilehelpers.h"
#include "importer/xmlhelpers.h"
#include "model/course.h"
#include "util/logging.h"

#include <QFile>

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

RouvyHomeMadeFileParser::RouvyHomeMadeFileParser(const std::vector<QUrl>& videoFiles,
                                                 VideoInformationProvider videoInformationLookup,
                                                 QObject* parent)
    : QObject(parent), m_videoFiles(videoFiles), m_videoInformationLookup(std::move(videoInformationLookup))
{
}

RealLifeVideo RouvyHomeMadeFileParser::parse(const QUrl& url) const
{
    qCDebug(lcImport) << "Parsing (possible Rouvy) xml file" << url;
    if (!url.isLocalFile()) {
        qCDebug(lcImport) << url;
        return RealLifeVideo();
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport) << "Rouvy parse failed -- cannot open" << file.fileName() << ":" << file.errorString();
        return RealLifeVideo();
    }
    const QString text = detail::readAllText(file);
    qCDebug(lcImport) << "(Rouvy) xml file" << file.fileName();
    QXmlStreamReader reader(text);
    return parseXml(url, reader);
}

// Elements are picked out by name as they come, whatever their order, so Video may follow the
// points that depend on it. If an element such as Name occurs twice, the later one wins.
RealLifeVideo RouvyHomeMadeFileParser::parseXml(const QUrl& url, QXmlStreamReader& reader) const
{
    QString name;
    QString description;
    QUrl videoUrl;
    std::vector<AltitudePointEntry> altitudePoints;
    std::vector<VideoPointEntry> videoPoints;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (xml::isStartElement(token, reader, QStringLiteral("Name")))
            name = detail::elementTextOrNull(reader);
        else if (xml::isStartElement(token, reader, QStringLiteral("Description")))
            description = detail::elementTextOrNull(reader);
        else if (xml::isStartElement(token, reader, QStringLiteral("Video")))
            videoUrl = findVideoFile(reader.readElementText());
        else if (xml::isStartElement(token, reader, QStringLiteral("AltitudePoints")))
            altitudePoints = readAltitudePoints(reader);
        else if (xml::isStartElement(token, reader, QStringLiteral("VideoPoints")))
            videoPoints = readVideoPoints(reader);
    }

    // The conversions run before the error check below; after a parse error their results are
    // simply dropped.
    const Profile profile = convertToProfile(altitudePoints);
    const std::vector<GeoPosition> positions = convertToPositions(altitudePoints);
    // A parser made without a lookup gets a default VideoInformation, and the frame-rate check
    // below decides whether that will do.
    const VideoInformation videoInformation
        = m_videoInformationLookup ? m_videoInformationLookup(videoUrl) : VideoInformation();
    const std::vector<DistanceMappingEntry> mappings
        = convertDistanceMappings(videoPoints, videoInformation.frameRate());
    const model::Course course
        = model::Course::createCompleteDistanceCourse(QStringLiteral("Complete Distance"), profile.totalDistance());

    // atEnd() is also true after a parse error, so the loop ends the same way for a finished and a
    // broken document. Only this test tells them apart and keeps half-read points from becoming a
    // ride.
    if (reader.hasError()) {
        qCDebug(lcImport) << "error!" << reader.errorString();
        return RealLifeVideo();
    }
    // Without its video, or with a video of no usable frame rate, the ride
    // cannot be shown; points at one place or time would divide by zero.
    const bool looksLikeRide = !name.isNull() && !mappings.empty();
    // The negated comparison also refuses a frame rate that is not a number, which a test for <=
    // 0.0 would let through.
    if (looksLikeRide && (videoUrl.isEmpty() || !(videoInformation.frameRate() > 0.0))) {
        qCWarning(lcImport) << "Rouvy ride without a usable video, not imported:" << url.fileName();
        return RealLifeVideo();
    }
    // Two altitude points at 100 m give 2 / 0, infinity, for a rise of 2 m and 0 / 0, not a
    // number, for none. Two video points at one time do the same to metres per frame.
    if (looksLikeRide && (!detail::allFinite(profile.entries()) || !detail::allFinite(mappings))) {
        qCWarning(lcImport) << "Rouvy ride with repeated points, not imported:" << url.fileName();
        return RealLifeVideo();
    }

    const RealLifeVideoDetails details(url.fileName(QUrl::FullyDecoded), name, description,
                                       RealLifeVideoFileType::ROUVY);
    // XML with a null name or fewer than two video points passes both ride checks without a
    // warning and is returned here with whatever was found.
    return RealLifeVideo(details, {videoInformation}, {course}, mappings, profile, {}, positions, {});
}

QUrl RouvyHomeMadeFileParser::findVideoFile(const QString& name) const
{
    return detail::findVideoFileByName(m_videoFiles, name);
}

std::vector<RouvyHomeMadeFileParser::AltitudePointEntry> RouvyHomeMadeFileParser::readAltitudePoints(
    QXmlStreamReader& reader) const
{
    std::vector<AltitudePointEntry> points;
    detail::readRows(reader, QLatin1String("AltitudePoints"), QStringLiteral("AltitudePoint"),
                     [&points](const QXmlStreamAttributes& attributes) {
                         // The values fill AltitudePointEntry by position and are all doubles, so
                         // a changed order here or in the struct would still compile and mix up
                         // the fields.
                         points.push_back({detail::numberAttribute(attributes, "Distance"), detail::numberAttribute(attributes, "Lat"),
                                           detail::numberAttribute(attributes, "Lng"), detail::numberAttribute(attributes, "Alt")});
                     });
    return points;
}

std::vector<RouvyHomeMadeFileParser::VideoPointEntry> RouvyHomeMadeFileParser::readVideoPoints(
    QXmlStreamReader& reader) const
{
    std::vector<VideoPointEntry> points;
    detail::readRows(reader, QLatin1String("VideoPoints"), QStringLiteral("VideoPoint"),
                     [&points](const QXmlStreamAttributes& attributes) {
                         points.push_back({detail::numberAttribute(attributes, "Distance"), detail::numberAttribute(attributes, "VideoTime")});
                     });
    return points;
}

// Each entry holds the grade in percent from its point to the next. Points at 0 m with altitude
// 100 and at 200 m with altitude 110 give (110 - 100) / (200 - 0) * 100 = 5, so both entries carry
// slope 5. Fewer than two points have no slope and give a profile without entries.
Profile RouvyHomeMadeFileParser::convertToProfile(const std::vector<AltitudePointEntry>& points) const
{
    std::vector<ProfileEntry> entries;
    if (points.size() >= 2) {
        entries.reserve(points.size());
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const auto& here = points[i];
            const auto& next = points[i + 1];
            const double slope = (next.altitude - here.altitude) / (next.distance - here.distance) * 100.0;
            entries.emplace_back(here.distance, slope, here.altitude);
        }
        // The last point has no successor, so it repeats the slope before it. The size check above
        // guarantees that entries is not empty here.
        entries.emplace_back(points.back().distance, entries.back().slope(), points.back().altitude);
    }
    return Profile(ProfileType::SLOPE, entries);
}

// Keeps every point, even a single one, unlike the profile. The altitude is left out of the
// coordinate; the profile carries it.
std::vector<GeoPosition> RouvyHomeMadeFileParser::convertToPositions(
    const std::vector<AltitudePointEntry>& points) const
{
    std::vector<GeoPosition> positions;
    positions.reserve(points.size());
    for (const auto& point : points)
        positions.emplace_back(point.distance, -1.0, QGeoCoordinate(point.latitude, point.longitude));
    return positions;
}

// Ties each distance to a frame and to the metres covered per frame until the next point. At 25
// frames per second, points at 0 m and 0 s and at 100 m and 10 s give 100 / (10 * 25) = 0.4 metres
// per frame, with the second point at frame 250. Fewer than two points give no mappings, which
// parseXml takes as a sign that the file is no ride.
std::vector<DistanceMappingEntry> RouvyHomeMadeFileParser::convertDistanceMappings(
    const std::vector<VideoPointEntry>& points, double frameRate) const
{
    std::vector<DistanceMappingEntry> mappings;
    if (points.size() < 2)
        return mappings;
    mappings.reserve(points.size());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto& here = points[i];
        const auto& next = points[i + 1];
        const double metersPerFrame
            = (next.distance - here.distance) / ((next.videoTime - here.videoTime) * frameRate);
        mappings.emplace_back(here.distance, detail::toFrameNumber(here.videoTime * frameRate), metersPerFrame);
    }
    // As in the profile, the last point closes the list with the value of the stretch before it.
    mappings.emplace_back(points.back().distance, detail::toFrameNumber(points.back().videoTime * frameRate),
                          mappings.back().metersPerFrame());
    return mappings;
}

} // namespace velomira::importer
