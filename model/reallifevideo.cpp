/*
 * Models a ride video: its details, video files, courses, elevation profile, route and the mapping
 * from distance to frame. A RealLifeVideo is a handle on data behind a shared pointer. Setters and
 * course edits write into that data, so other handles on it see the change, while the with...
 * functions copy the data first and return a new handle. Distance queries look up the entry in
 * force and work onward from it. Course edits that add entries sort the list again.
 */
#include "model/reallifevideo.h"

#include <algorithm>
#include <utility>

namespace velomira::model {

using velomira::model::Course;
using velomira::model::PointOfInterest;
using velomira::model::RoadSectionLookup;
using velomira::model::SectionEntry;

namespace {

// Queued signals name the list by its alias; register both names once.
[[maybe_unused]] const int metaTypesRegistered = [] {
    // Runs through the lambda when the constant is initialised; the returned 0 only gives that
    // constant a value.
    qRegisterMetaType<RealLifeVideo>("RealLifeVideo");
    qRegisterMetaType<RealLifeVideoList>("RealLifeVideoList");
    return 0;
}();

struct FileTypeName
{
    RealLifeVideoFileType type;
    const char* name;
};

// A new file type needs a row here, otherwise its name comes back as a null string.
constexpr FileTypeName fileTypeNames[] = {
    {RealLifeVideoFileType::GPX, "GPX"},
    {RealLifeVideoFileType::TACX, "Tacx"},
    {RealLifeVideoFileType::CYCLEOPS_VIRTUAL_TRAINING, "Cycleops Virtual Training"},
    {RealLifeVideoFileType::WEB, "Velomira Web"},
    {RealLifeVideoFileType::ROUVY, "Rouvy"},
    {RealLifeVideoFileType::UNKNOWN, ""},
};

} // namespace

QString realLifeVideoFileTypeName(RealLifeVideoFileType type)
{
    for (const FileTypeName& entry : fileTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

RealLifeVideoDetails::RealLifeVideoDetails(const QString& controlFilename, const QString& name,
                                           const QString& description,
                                           RealLifeVideoFileType fileType)
    : m_controlFilename(controlFilename),
      m_name(name),
      m_description(description),
      m_fileType(fileType)
{
}

// Several neighbouring arguments share a type, such as difficulty and ride time or completed and
// scheduled, so a swapped pair compiles without complaint.
RealLifeVideoDetails::RealLifeVideoDetails(
    int id, const QString& controlFilename, const QString& name, const QString& description,
    const QString& country, const QDate& releaseDate, const QUrl& imageUrl, int difficulty,
    int estimatedRideTimeSeconds, bool favorite, int popularity, float rating,
    bool alreadyCompleted, bool scheduled, RealLifeVideoFileType fileType, const QUrl& previewUrl,
    bool loop, velomira::model::RideType rideType, double maximumSpeed)
    : m_id(id),
      m_controlFilename(controlFilename),
      m_imageUrl(imageUrl),
      m_name(name),
      m_description(description),
      m_country(country),
      m_releaseDate(releaseDate),
      m_difficulty(difficulty),
      m_estimatedRideTimeSeconds(estimatedRideTimeSeconds),
      m_isFavorite(favorite),
      m_popularity(popularity),
      m_rating(rating),
      m_alreadyCompleted(alreadyCompleted),
      m_scheduled(scheduled),
      m_fileType(fileType),
      m_youtubePreviewUrl(previewUrl),
      m_isLoop(loop),
      m_rideType(rideType),
      m_maximumSpeed(maximumSpeed)
{
}

// Starts with one default section so that the list is not empty. The constructor of RealLifeVideo
// and withNewPositionsAndSections keep this rule by ignoring an empty section list.
RealLifeVideoData::RealLifeVideoData() : roadSections{RoadSectionLookup::defaultSection()} {}

RealLifeVideoData RealLifeVideoData::withNewPositionsAndSections(
    const std::vector<GeoPosition>& newPositions, const std::vector<SectionEntry>& sections) const
{
    RealLifeVideoData copy = *this;
    // Positions are replaced even by an empty list, unlike the sections below.
    copy.positions = DistanceLookup<GeoPosition>(newPositions);
    if (!sections.empty())
        copy.roadSections = sections;
    return copy;
}

RealLifeVideo::RealLifeVideo() : m_d(std::make_shared<RealLifeVideoData>()) {}

RealLifeVideo::RealLifeVideo(std::shared_ptr<RealLifeVideoData> data) : m_d(std::move(data)) {}

RealLifeVideo::RealLifeVideo(const RealLifeVideoDetails& details,
                             const std::vector<VideoInformation>& videoInformations,
                             const std::vector<Course>& courses,
                             const std::vector<DistanceMappingEntry>& distanceMappings,
                             const Profile& profile,
                             const std::vector<PointOfInterest>& pointsOfInterest,
                             const std::vector<GeoPosition>& positions,
                             const std::vector<SectionEntry>& roadSections)
    : m_d(std::make_shared<RealLifeVideoData>())
{
    m_d->details = details;
    m_d->videoInformations = videoInformations;
    m_d->courses = courses;
    m_d->distanceMappings = DistanceLookup<DistanceMappingEntry>(distanceMappings);
    m_d->profile = profile;
    m_d->pointsOfInterest = pointsOfInterest;
    m_d->positions = DistanceLookup<GeoPosition>(positions);
    if (!roadSections.empty())
        m_d->roadSections = roadSections;
    // Needs the courses already stored above; courses() hands them out in this order.
    sortCourses();
}

velomira::model::DifficultyCategory RealLifeVideo::difficultyCategory() const
{
    return velomira::model::difficultyCategoryfromScore(difficulty());
}

const std::vector<VideoInformation>& RealLifeVideo::videoInformationItems() const
{
    return m_d->videoInformations;
}

const std::vector<Course>& RealLifeVideo::courses() const
{
    return m_d->courses;
}

const std::vector<DistanceMappingEntry>& RealLifeVideo::distanceMappings() const
{
    return m_d->distanceMappings.entries();
}

const std::vector<PointOfInterest>& RealLifeVideo::pointsOfInterest() const
{
    return m_d->pointsOfInterest;
}

const std::vector<GeoPosition>& RealLifeVideo::positions() const
{
    return m_d->positions.entries();
}

const std::vector<SectionEntry>& RealLifeVideo::roadSections() const
{
    return m_d->roadSections;
}

// Returns a copy of the first match, or a default-constructed item when no video has the id.
VideoInformation RealLifeVideo::videoInformationWithId(int videoId) const
{
    for (const VideoInformation& info : m_d->videoInformations) {
        if (info.videoId() == videoId)
            return info;
    }
    return VideoInformation();
}

bool RealLifeVideo::has4kVideo() const
{
    return std::any_of(m_d->videoInformations.begin(), m_d->videoInformations.end(),
                       [](const VideoInformation& info) { return info.resolution() >= 3840; });
}

// The name is tested for null, not for empty, so an empty but non-null name passes. Without
// distance mappings no frame could be found for a distance.
bool RealLifeVideo::isValid() const
{
    return !name().isNull() && !m_d->videoInformations.empty() && !m_d->distanceMappings.empty();
}

// Only the frame lookups go through this; slope, altitude and position pass the distance on as
// given.
double RealLifeVideo::clampedDistance(double distance) const
{
    // Written so that a distance that is not a number also lands on 0.
    if (!(distance >= 0.0))
        return 0.0;
    return std::min(distance, totalDistance());
}

// Counts frames onward from the mapping entry in force. With an entry at 1000 m, frame 5000 and
// 0.25 metres per frame, 1010.2 m gives 5000 + 40.8, cut to frame 5040.
std::int64_t RealLifeVideo::frameForDistance(double distance) const
{
    const double d = clampedDistance(distance);
    const auto& mappings = m_d->distanceMappings;
    const auto it = mappings.entryAt(d);
    // A default entry stands in when there are no mappings; its zero metres per frame skips the
    // division and the result is frame 0.
    const DistanceMappingEntry entry = it == mappings.end() ? DistanceMappingEntry() : *it;
    if (entry.metersPerFrame() > 0.0) {
        const double frame = entry.frameNumber() + (d - entry.distance()) / entry.metersPerFrame();
        // The sum can turn negative when the entry starts beyond d.
        if (frame < 0.0)
            return 0;
        // A vanishing metres-per-frame gives frames no video has and no
        // integer holds; the entry's own frame is the last one known.
        constexpr double kLargestFrame = 9.0e18;
        // The limit lies just under the largest 64-bit integer, so the cast below stays defined.
        // The negated test also catches a value that is not a number.
        if (!(frame < kLargestFrame))
            return entry.frameNumber();
        return static_cast<std::int64_t>(frame);
    }
    return entry.frameNumber();
}

// Clamps as frameForDistance does, so both read the same mapping entry for one distance.
double RealLifeVideo::metersPerFrameForDistance(double distance) const
{
    const auto& mappings = m_d->distanceMappings;
    const auto it = mappings.entryAt(clampedDistance(distance));
    return it == mappings.end() ? 0.0 : it->metersPerFrame();
}

double RealLifeVideo::slopeForDistance(double distance) const
{
    return m_d->profile.slopeForDistance(distance);
}

double RealLifeVideo::altitudeForDistance(double distance) const
{
    return m_d->profile.altitudeForDistance(distance);
}

// Interpolates the place between two route points, using a bearing at each end. Past the last
// point, or where the next one is no farther on, the point itself is returned.
GeoPosition RealLifeVideo::positionForDistance(double distance) const
{
    const auto& positions = m_d->positions;
    if (positions.empty())
        return GeoPosition::NULL_POSITION;

    auto p = positions.entryAt(distance);
    // Route files repeat a distance now and then. The first of such positions
    // stands for that distance, and with no length between two points there
    // is nothing to interpolate.
    if (distance == p->distance()) {
        // The begin() test must come first, as it guards p - 1. With points at 100, 100 and 150 m,
        // a request for 100 steps back to the first.
        while (p != positions.begin() && (p - 1)->distance() == p->distance())
            --p;
    }
    const auto next = p + 1;
    if (next == positions.end())
        return *p;
    // Also covers a next point that lies nearer than p, which would give a negative length.
    if (!(next->distance() > p->distance()))
        return *p;

    // A stored bearing of -1 means none is known, so the direction towards the following point is
    // used instead.
    double startBearing = p->bearing();
    if (startBearing == -1.0)
        startBearing = p->azimuthTo(*next);

    // Stays -1 when next is the last point, as no point follows from which to take a direction.
    double endBearing = -1.0;
    const auto after = next + 1;
    if (after != positions.end()) {
        endBearing = next->bearing();
        if (endBearing == -1.0)
            endBearing = next->azimuthTo(*after);
    }
    return GeoPosition::interpolateBetween(*p, *next, distance, startBearing, endBearing);
}

// Like the other setters, this changes the shared data in place; use withNewDetails to leave other
// handles untouched.
void RealLifeVideo::setAlreadyCompleted(bool completed)
{
    m_d->details.m_alreadyCompleted = completed;
}

void RealLifeVideo::setFavorite(bool favorite)
{
    m_d->details.m_isFavorite = favorite;
}

void RealLifeVideo::setScheduled(bool scheduled)
{
    m_d->details.m_scheduled = scheduled;
}

void RealLifeVideo::sortCourses()
{
    // A stable sort keeps courses that compare equal in the order they were added.
    std::stable_sort(m_d->courses.begin(), m_d->courses.end());
}

// Does not look for duplicates; hasCustomCourse can be asked first.
void RealLifeVideo::addCustomCourse(const Course& course)
{
    m_d->courses.push_back(course);
    sortCourses();
}

// Removes the first equal course only and does nothing if there is none. Erasing leaves the rest
// in order, so no new sort is needed.
void RealLifeVideo::removeCourse(const Course& course)
{
    auto& courses = m_d->courses;
    const auto it = std::find(courses.begin(), courses.end(), course);
    if (it != courses.end())
        courses.erase(it);
}

// Searches the whole list, so a course of another type that compares equal also counts.
bool RealLifeVideo::hasCustomCourse(const Course& course) const
{
    const auto& courses = m_d->courses;
    return std::find(courses.begin(), courses.end(), course) != courses.end();
}

// Drops the old web courses, then adds the new ones. Each addition is visible to the next check,
// so a list A, B, A adds A and B once, and a course equal to a remaining one is skipped.
void RealLifeVideo::replaceCustomWebCourses(const std::vector<Course>& newCourses)
{
    auto& courses = m_d->courses;
    courses.erase(std::remove_if(courses.begin(), courses.end(),
                                 [](const Course& c) { return c.type() == Course::CUSTOM_WEB; }),
                  courses.end());
    for (const Course& course : newCourses) {
        if (!hasCustomCourse(course))
            courses.push_back(course);
    }
    sortCourses();
}

// Removing first means the new ride replaces any earlier one. The argument must not refer to an
// element of courses(), because the removal shifts the elements before the copy is made.
void RealLifeVideo::setResumableRide(const Course& course)
{
    removeResumableRide();
    m_d->courses.push_back(course);
    sortCourses();
}

void RealLifeVideo::removeResumableRide()
{
    auto& courses = m_d->courses;
    courses.erase(std::remove_if(courses.begin(), courses.end(),
                                 [](const Course& c) { return c.type() == Course::RESUMABLE_RIDE; }),
                  courses.end());
}

RealLifeVideo RealLifeVideo::withNewDetails(const RealLifeVideoDetails& details) const
{
    // Copies the whole data block, so later setters on the result do not reach this video.
    auto data = std::make_shared<RealLifeVideoData>(*m_d);
    data->details = details;
    return RealLifeVideo(std::move(data));
}

RealLifeVideo RealLifeVideo::withPositionsAndSections(const std::vector<GeoPosition>& positions,
                                                      const std::vector<SectionEntry>& sections) const
{
    return RealLifeVideo(
        std::make_shared<RealLifeVideoData>(m_d->withNewPositionsAndSections(positions, sections)));
}

RealLifeVideo RealLifeVideo::withVideoInformation(
    const std::vector<VideoInformation>& videoInformations) const
{
    auto data = std::make_shared<RealLifeVideoData>(*m_d);
    data->videoInformations = videoInformations;
    return RealLifeVideo(std::move(data));
}

// Ignores case by comparing lower-case copies, so "alpe" sorts before "Bern". The order follows
// character codes, not the user's locale.
bool RealLifeVideo::compareByName(const RealLifeVideo& a, const RealLifeVideo& b)
{
    return a.name().toLower() < b.name().toLower();
}

// An invalid video equals nothing, itself included. Handles on different data are equal when name,
// description and file type match; courses, favourite state and route play no part.
bool operator==(const RealLifeVideo& a, const RealLifeVideo& b)
{
    if (a.m_d == b.m_d)
        return a.isValid();
    return a.isValid() && b.isValid() && a.name() == b.name() && a.description() == b.description()
        && a.fileType() == b.fileType();
}

} // namespace velomira::model
