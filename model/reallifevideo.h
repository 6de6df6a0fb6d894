#pragma once

#include "model/course.h"
#include "model/distancelookup.h"
#include "model/geoposition.h"
#include "model/pointofinterest.h"
#include "model/profile.h"
#include "model/ridephysics.h"
#include "model/videoinformation.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <vector>

namespace velomira::model {

// Where a ride comes from.
enum class RealLifeVideoFileType : int {
    UNKNOWN = 0,
    TACX = 1,
    CYCLEOPS_VIRTUAL_TRAINING = 2,
    ROUVY = 3,
    GPX = 4,
    WEB = 5,
};

// The display name of a file type; empty for a type without one.
QString realLifeVideoFileTypeName(RealLifeVideoFileType type);

// The catalogue entry of a ride. Its fields are read through RealLifeVideo.
class RealLifeVideoDetails
{
public:
    RealLifeVideoDetails() = default;
    // A local ride.
    RealLifeVideoDetails(const QString& controlFilename, const QString& name,
                         const QString& description, RealLifeVideoFileType fileType);
    // A web ride.
    RealLifeVideoDetails(int id, const QString& controlFilename, const QString& name,
                         const QString& description, const QString& country,
                         const QDate& releaseDate, const QUrl& imageUrl, int difficulty,
                         int estimatedRideTimeSeconds, bool favorite, int popularity,
                         float rating, bool alreadyCompleted, bool scheduled,
                         RealLifeVideoFileType fileType, const QUrl& previewUrl, bool loop,
                         velomira::model::RideType rideType, double maximumSpeed);

    QString controlFilename() const { return m_controlFilename; }
    velomira::model::RideType rideType() const { return m_rideType; }

private:
    friend class RealLifeVideo;

    int m_id = 0;
    QString m_controlFilename;
    QUrl m_imageUrl;
    QString m_name;
    QString m_description;
    QString m_country;
    QDate m_releaseDate;
    int m_difficulty = 0;
    int m_estimatedRideTimeSeconds = 0;
    bool m_isFavorite = false;
    int m_popularity = 0;
    float m_rating = 0.0f;
    bool m_alreadyCompleted = false;
    bool m_scheduled = false;
    RealLifeVideoFileType m_fileType = RealLifeVideoFileType::UNKNOWN;
    QUrl m_youtubePreviewUrl;
    bool m_isLoop = false;
    velomira::model::RideType m_rideType = velomira::model::RideType::ROAD;
    // Metres per second, as the ride physics takes it.
    double m_maximumSpeed = 25.0;
};

// The block that every copy of a RealLifeVideo handle shares. Copying a block
// copies every list, and the copy's remembered lookup positions start again
// at the first entries.
class RealLifeVideoData
{
public:
    RealLifeVideoData();

    RealLifeVideoData withNewPositionsAndSections(
        const std::vector<GeoPosition>& positions,
        const std::vector<velomira::model::SectionEntry>& sections) const;

    RealLifeVideoDetails details;
    Profile profile;
    DistanceLookup<DistanceMappingEntry> distanceMappings;
    DistanceLookup<GeoPosition> positions;
    std::vector<VideoInformation> videoInformations;
    // Always sorted by the course order.
    std::vector<velomira::model::Course> courses;
    std::vector<velomira::model::PointOfInterest> pointsOfInterest;
    // Never empty: a ride without sections rides on the default section.
    std::vector<velomira::model::SectionEntry> roadSections;
};

// One ride: a small handle on one shared, mutable block. Copies share the
// block (there is no copy-on-write), so the three flags and the course
// operations change every copy at once; the with... functions build a new
// block instead.
//
// The distance lookups may run on several threads at once (the GUI thread
// and the race thread): they only move remembered positions, which are
// relaxed atomics. The flag setters and course operations belong to the GUI
// thread.
class RealLifeVideo
{
    Q_GADGET
    Q_PROPERTY(int id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString description READ description)
    Q_PROPERTY(QString country READ country)
    Q_PROPERTY(QUrl imageUrl READ imageUrl)
    Q_PROPERTY(double totalDistance READ totalDistance)
    Q_PROPERTY(int estimatedRideTimeSeconds READ estimatedRideTimeSeconds)
    Q_PROPERTY(int difficulty READ difficulty)
    Q_PROPERTY(float rating READ rating)
    Q_PROPERTY(int popularity READ popularity)
    Q_PROPERTY(bool isFavorite READ isFavorite)
    Q_PROPERTY(bool isWebRide READ isWebRide)
    Q_PROPERTY(bool isLoop READ isLoop)
    Q_PROPERTY(bool alreadyCompleted READ alreadyCompleted)
    Q_PROPERTY(bool scheduled READ scheduled)
    Q_PROPERTY(bool valid READ isValid)
    Q_PROPERTY(bool has4kVideo READ has4kVideo)

public:
    RealLifeVideo();
    RealLifeVideo(const RealLifeVideoDetails& details,
                  const std::vector<VideoInformation>& videoInformations,
                  const std::vector<velomira::model::Course>& courses,
                  const std::vector<DistanceMappingEntry>& distanceMappings,
                  const Profile& profile,
                  const std::vector<velomira::model::PointOfInterest>& pointsOfInterest,
                  const std::vector<GeoPosition>& positions,
                  const std::vector<velomira::model::SectionEntry>& roadSections);

    // Details.
    int id() const { return m_d->details.m_id; }
    QString controlFilename() const { return m_d->details.m_controlFilename; }
    QUrl imageUrl() const { return m_d->details.m_imageUrl; }
    QString name() const { return m_d->details.m_name; }
    QString description() const { return m_d->details.m_description; }
    QString country() const { return m_d->details.m_country; }
    QDate releaseDate() const { return m_d->details.m_releaseDate; }
    int difficulty() const { return m_d->details.m_difficulty; }
    int estimatedRideTimeSeconds() const { return m_d->details.m_estimatedRideTimeSeconds; }
    bool isFavorite() const { return m_d->details.m_isFavorite; }
    int popularity() const { return m_d->details.m_popularity; }
    float rating() const { return m_d->details.m_rating; }
    bool alreadyCompleted() const { return m_d->details.m_alreadyCompleted; }
    bool scheduled() const { return m_d->details.m_scheduled; }
    RealLifeVideoFileType fileType() const { return m_d->details.m_fileType; }
    QUrl youtubePreviewUrl() const { return m_d->details.m_youtubePreviewUrl; }
    bool isLoop() const { return m_d->details.m_isLoop; }
    velomira::model::RideType rideType() const { return m_d->details.m_rideType; }
    double maximumSpeed() const { return m_d->details.m_maximumSpeed; }
    const RealLifeVideoDetails& details() const { return m_d->details; }

    bool isWebRide() const { return fileType() == RealLifeVideoFileType::WEB; }
    // The profile's type, not the file type.
    ProfileType type() const { return m_d->profile.type(); }
    const Profile& profile() const { return m_d->profile; }
    double totalDistance() const { return m_d->profile.totalDistance(); }
    velomira::model::DifficultyCategory difficultyCategory() const;

    const std::vector<VideoInformation>& videoInformationItems() const;
    const std::vector<velomira::model::Course>& courses() const;
    const std::vector<DistanceMappingEntry>& distanceMappings() const;
    const std::vector<velomira::model::PointOfInterest>& pointsOfInterest() const;
    const std::vector<GeoPosition>& positions() const;
    const std::vector<velomira::model::SectionEntry>& roadSections() const;

    // An invalid record when no video file has the id.
    VideoInformation videoInformationWithId(int videoId) const;
    bool has4kVideo() const;
    bool isValid() const;

    // Lookups for a distance in metres along the ride.
    std::int64_t frameForDistance(double distance) const;
    double metersPerFrameForDistance(double distance) const;
    double slopeForDistance(double distance) const;
    double altitudeForDistance(double distance) const;
    GeoPosition positionForDistance(double distance) const;

    // Changes seen by every copy.
    void setAlreadyCompleted(bool completed);
    void setFavorite(bool favorite);
    void setScheduled(bool scheduled);
    void addCustomCourse(const velomira::model::Course& course);
    void removeCourse(const velomira::model::Course& course);
    void replaceCustomWebCourses(const std::vector<velomira::model::Course>& courses);
    bool hasCustomCourse(const velomira::model::Course& course) const;
    void setResumableRide(const velomira::model::Course& course);
    void removeResumableRide();

    // New blocks; this handle is left as it is.
    RealLifeVideo withNewDetails(const RealLifeVideoDetails& details) const;
    RealLifeVideo withPositionsAndSections(
        const std::vector<GeoPosition>& positions,
        const std::vector<velomira::model::SectionEntry>& sections) const;
    RealLifeVideo withVideoInformation(const std::vector<VideoInformation>& videoInformations) const;

    // Lower-cased names in a case-sensitive comparison.
    static bool compareByName(const RealLifeVideo& a, const RealLifeVideo& b);

    friend bool operator==(const RealLifeVideo& a, const RealLifeVideo& b);

private:
    explicit RealLifeVideo(std::shared_ptr<RealLifeVideoData> data);
    double clampedDistance(double distance) const;
    void sortCourses();

    std::shared_ptr<RealLifeVideoData> m_d;
};

// An invalid ride equals no ride, not even itself.
bool operator==(const RealLifeVideo& a, const RealLifeVideo& b);
inline bool operator!=(const RealLifeVideo& a, const RealLifeVideo& b) { return !(a == b); }

using RealLifeVideoList = QList<RealLifeVideo>;

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::RealLifeVideo)
Q_DECLARE_METATYPE(velomira::model::RealLifeVideoFileType)
