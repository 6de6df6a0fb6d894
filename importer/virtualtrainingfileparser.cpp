/*
 * Reads a ride from XML in a single pass and turns its raw rows into the model's profile, distance
 * mappings, courses, points of interest and positions. parseVirtualTrainingFile opens the file and
 * hands a reader to parseXml, whose loop passes that same reader on to the read methods; each
 * consumes its own element and the loop continues from there. Altitudes and mappings are first
 * kept as raw rows, because a slope or a frame distance needs the following row as well. Checks
 * that depend on several elements wait until the document has ended. A failure gives a
 * default-constructed RealLifeVideo.
 */
#include "importer/virtualtrainingfileparser.h"

#include "importer/ridefilehelpers.h"
#include "importer/xmlhelpers.h"
#include "model/fuzzyequal.h"
#include "util/logging.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cmath>

using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace vt = virtualtrainingfileparser;

VirtualTrainingFileParser::VirtualTrainingFileParser(const std::vector<QUrl>& videoFiles, QObject* parent)
    : QObject(parent), m_videoFiles(videoFiles)
{
}

RealLifeVideo VirtualTrainingFileParser::parseVirtualTrainingFile(const QUrl& url) const
{
    qCDebug(lcImport) << "Parsing (possible Virtual Training) xml file" << url;
    if (!url.isLocalFile()) {
        qCDebug(lcImport) << "Only local Virtual Training files will be parsed. Skipping" << url;
        return RealLifeVideo();
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport) << "Virtual Training parse failed -- cannot open" << file.fileName() << ":"
                            << file.errorString();
        return RealLifeVideo();
    }
    // The XML reader gets text that is already decoded, so turning the file's bytes into
    // characters is the helper's job and not the reader's.
    const QString text = detail::readAllText(file);
    qCDebug(lcImport) << "(Virtual Training) xml file" << file.fileName();
    QXmlStreamReader reader(text);
    return parseXml(url, reader);
}

// Elements may come in any order, since the loop only fills local variables and combines them
// afterwards. If an element occurs twice, the later one replaces the earlier one.
RealLifeVideo VirtualTrainingFileParser::parseXml(const QUrl& url, QXmlStreamReader& reader) const
{
    QString name;
    QUrl videoUrl;
    double frameRate = 0.0;
    Profile profile;
    std::vector<model::Course> courses;
    std::vector<velomira::model::DistanceMappingEntry> mappings;
    std::vector<model::PointOfInterest> pointsOfInterest;
    std::vector<GeoPosition> positions;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (xml::isStartElement(token, reader, QStringLiteral("name"))) {
            // The difference between a null and an empty name matters: the name stays null if the
            // element never occurs, and looksLikeRide below tests for exactly that.
            name = detail::elementTextOrNull(reader);
        } else if (xml::isStartElement(token, reader, QStringLiteral("video-file-path"))) {
            videoUrl = findVideoFile(reader.readElementText());
        } else if (xml::isStartElement(token, reader, QStringLiteral("framerate"))) {
            frameRate = detail::numberOrZero(reader.readElementText());
        } else if (xml::isStartElement(token, reader, QStringLiteral("altitudes"))) {
            profile = Profile(ProfileType::SLOPE, convertProfileEntries(readProfileEntries(reader)));
        } else if (xml::isStartElement(token, reader, QStringLiteral("segments"))) {
            courses = readCourses(reader);
        } else if (xml::isStartElement(token, reader, QStringLiteral("mappings"))) {
            mappings = convertDistanceMappings(readDistanceMappings(reader));
        } else if (xml::isStartElement(token, reader, QStringLiteral("informations"))) {
            pointsOfInterest = readPointsOfInterest(reader);
        } else if (xml::isStartElement(token, reader, QStringLiteral("positions"))) {
            positions = readPositions(reader);
        }
    }
    // An XML error can also come late, for example in a file that was cut short, so whatever has
    // been collected by then is dropped. It is logged at debug level only, because files of other
    // kinds come through here too.
    if (reader.hasError()) {
        qCDebug(lcImport) << "error!" << reader.errorString();
        return RealLifeVideo();
    }
    // Without its video, or with a video of no usable frame rate, the ride
    // cannot be shown; rows at one place or frame would divide by zero. A
    // file that is no Virtual Training ride at all (the reader is tried first
    // on every ".xml" file) is invalid anyway and not worth a warning.
    const bool looksLikeRide = !name.isNull() && !mappings.empty();
    // The comparison is written as a negation so that a frame rate that is not a number is refused
    // together with zero and negative ones.
    if (looksLikeRide && (videoUrl.isEmpty() || !(frameRate > 0.0))) {
        qCWarning(lcImport) << "Virtual Training ride without a usable video, not imported:" << url.fileName();
        return RealLifeVideo();
    }
    // Repeated rows show up here as infinite or undefined results of the conversions. Two altitude
    // rows at distance 100 with heights 10 and 12 give 2 / 0, an infinite slope; with equal
    // heights it is 0 / 0, which is not a number.
    if (looksLikeRide && (!detail::allFinite(profile.entries()) || !detail::allFinite(mappings))) {
        qCWarning(lcImport) << "Virtual Training ride with repeated rows, not imported:" << url.fileName();
        return RealLifeVideo();
    }

    const long long size = videoUrl.isLocalFile() ? QFileInfo(videoUrl.toLocalFile()).size() : 0;
    const VideoInformation videoInformation = VideoInformation::createForLocalVideo(videoUrl, frameRate, size);
    // Has to wait for the end of the document: the total distance comes from the altitudes, which
    // may stand after the segments.
    courses = correctCourses(profile.totalDistance(), courses);
    const RealLifeVideoDetails details(url.fileName(QUrl::FullyDecoded), name, QString(),
                                       RealLifeVideoFileType::CYCLEOPS_VIRTUAL_TRAINING);
    return RealLifeVideo(details, {videoInformation}, courses, mappings, profile, pointsOfInterest, positions, {});
}

// An empty result means that no known video matches, and parseXml turns a ride down on that.
QUrl VirtualTrainingFileParser::findVideoFile(const QString& text) const
{
    return detail::findVideoFileByName(m_videoFiles, text);
}

// Keeps the rows in file order, which the conversion relies on when it pairs each row with the
// next.
std::vector<vt::ProfileEntry> VirtualTrainingFileParser::readProfileEntries(QXmlStreamReader& reader) const
{
    std::vector<vt::ProfileEntry> rows;
    detail::readRows(reader, QLatin1String("altitudes"), QStringLiteral("altitude"),
             [&rows](const QXmlStreamAttributes& attributes) {
                 rows.push_back({detail::numberAttribute(attributes, "distance"), detail::numberAttribute(attributes, "height")});
             });
    return rows;
}

// Gives each row the slope in percent of the stretch up to the next row. Rows (0, 100) and (200,
// 110) give 10 / 200 * 100 = 5 for the first entry. The result has as many entries as there are
// rows.
std::vector<velomira::model::ProfileEntry> VirtualTrainingFileParser::convertProfileEntries(
    const std::vector<vt::ProfileEntry>& rows) const
{
    std::vector<velomira::model::ProfileEntry> entries;
    // One row has no stretch to measure, and the closing entry below reads entries.back(), which
    // needs at least one entry.
    if (rows.size() < 2)
        return entries;
    entries.reserve(rows.size());
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const double slope = (rows[i + 1].height - rows[i].height) / (rows[i + 1].distance - rows[i].distance) * 100.0;
        entries.emplace_back(rows[i].distance, slope, rows[i].height);
    }
    // Nothing follows the last row, so it repeats the slope before it. It is still needed, as it
    // marks where the profile ends.
    entries.emplace_back(rows.back().distance, entries.back().slope(), rows.back().height);
    return entries;
}

// Makes every segment a local course at first; correctCourses later replaces those that span the
// whole ride.
std::vector<model::Course> VirtualTrainingFileParser::readCourses(QXmlStreamReader& reader) const
{
    std::vector<model::Course> courses;
    detail::readRows(reader, QLatin1String("segments"), QStringLiteral("segment"),
             [&courses](const QXmlStreamAttributes& attributes) {
                 courses.push_back(model::Course::createLocalCourse(
                     xml::readSingleAttribute(attributes, QStringLiteral("name")), detail::numberAttribute(attributes, "start"),
                     detail::numberAttribute(attributes, "end")));
             });
    qCDebug(lcImport) << "courses" << courses.size();
    return courses;
}

// Frames stay floating point here; they become whole frame numbers only in
// convertDistanceMappings.
std::vector<vt::DistanceMappingEntry> VirtualTrainingFileParser::readDistanceMappings(QXmlStreamReader& reader) const
{
    std::vector<vt::DistanceMappingEntry> rows;
    detail::readRows(reader, QLatin1String("mappings"), QStringLiteral("mapping"),
             [&rows](const QXmlStreamAttributes& attributes) {
                 rows.push_back({detail::numberAttribute(attributes, "frame"), detail::numberAttribute(attributes, "distance")});
             });
    return rows;
}

// Works like the profile conversion, with the distance covered per frame in place of the slope.
// Rows with frames 0 and 250 at distances 0 and 100 give 100 / 250 = 0.4 metres per frame.
std::vector<velomira::model::DistanceMappingEntry> VirtualTrainingFileParser::convertDistanceMappings(
    const std::vector<vt::DistanceMappingEntry>& rows) const
{
    std::vector<velomira::model::DistanceMappingEntry> mappings;
    if (rows.size() < 2)
        return mappings;
    mappings.reserve(rows.size());
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const unsigned frame = detail::toFrameNumber(rows[i].frame);
        // Measured from the converted frame number, not from the raw one, so that the step fits
        // the frame stored in the entry.
        const unsigned frameStep = detail::toFrameNumber(rows[i + 1].frame - frame);
        // The division is done in floating point, so a step of 0 frames does not stop the program
        // but gives a value that is not finite, which parseXml looks for after the loop.
        const double metersPerFrame = (rows[i + 1].distance - rows[i].distance) / frameStep;
        mappings.emplace_back(rows[i].distance, frame, metersPerFrame);
    }
    // The last row has no successor and carries on with the rate of the stretch before it.
    mappings.emplace_back(rows.back().distance, detail::toFrameNumber(rows.back().frame),
                          mappings.back().metersPerFrame());
    return mappings;
}

// Takes the text from the "en" attribute only and gives each point a display time of 6 seconds.
std::vector<model::PointOfInterest> VirtualTrainingFileParser::readPointsOfInterest(QXmlStreamReader& reader) const
{
    std::vector<model::PointOfInterest> points;
    detail::readRows(reader, QLatin1String("informations"), QStringLiteral("information"),
             [&points](const QXmlStreamAttributes& attributes) {
                 QString text = xml::readSingleAttribute(attributes, QStringLiteral("en"));
                 // The file writes a line break as two characters, a backslash and an n, which is
                 // why the backslash is doubled here. "Bridge\nRiver" in the file becomes
                 // "Bridge<br>River".
                 text.replace(QLatin1String("\\n"), QLatin1String("<br>"));
                 points.emplace_back(model::PointOfInterest::Type::GEOGRAPHICAL, detail::numberAttribute(attributes, "distance"),
                                     QString(), text, std::chrono::seconds(6));
             });
    return points;
}

std::vector<GeoPosition> VirtualTrainingFileParser::readPositions(QXmlStreamReader& reader) const
{
    std::vector<GeoPosition> positions;
    detail::readRows(reader, QLatin1String("positions"), QStringLiteral("position"),
             [&positions](const QXmlStreamAttributes& attributes) {
                 // The rows hold no bearing, so -1.0 is stored, a value outside the range of
                 // compass directions.
                 positions.emplace_back(detail::numberAttribute(attributes, "distance"), -1.0,
                                        QGeoCoordinate(detail::numberAttribute(attributes, "lat"), detail::numberAttribute(attributes, "lon")));
             });
    return positions;
}

// Replaces a course that runs from 0 to the end of the profile with a complete-distance course of
// the same name. With a total of 42000, a segment from 0 to 42000 is replaced and one from 0 to
// 21000 stays local. Number and order of the courses do not change.
std::vector<model::Course> VirtualTrainingFileParser::correctCourses(double totalDistance,
                                                                     const std::vector<model::Course>& courses) const
{
    std::vector<model::Course> corrected;
    corrected.reserve(courses.size());
    for (const model::Course& course : courses) {
        // The distances are floating-point numbers from different parts of the file, so an exact
        // comparison could miss a segment that covers the full ride.
        if (model::fuzzyEqual(course.start(), 0.0) && model::fuzzyEqual(course.end(), totalDistance))
            corrected.push_back(model::Course::createCompleteDistanceCourse(course.name(), course.end()));
        else
            corrected.push_back(course);
    }
    return corrected;
}

} // namespace velomira::importer
