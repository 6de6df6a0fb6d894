#include "importer/reallifevideocache.h"

#include "config/version.h"
#include "util/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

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

using velomira::model::Course;
using velomira::model::PointOfInterest;
using velomira::model::RoadSurface;
using velomira::model::SectionEntry;

namespace {

constexpr qint32 kRideCacheMagic = qint32(0xC4C1FA60);
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15; // 19
// Coordinates are not stored in the clear.
constexpr quint64 kCoordinateMask = 0x5A3C96E1D24B870FULL;

// The smallest number of bytes each record takes in the stream; a count
// promising more records than the rest of the file could hold is corrupt.
constexpr qint64 kMinVideoInformationBytes = 4 + 4 + 8 + 4 + 4 + 8 + 8 + 8 + 4;
constexpr qint64 kMinCourseBytes = 4 + 4 + 8 + 8;
constexpr qint64 kDistanceMappingBytes = 8 + 4 + 8;
constexpr qint64 kProfileEntryBytes = 8 + 8 + 8;
constexpr qint64 kMinPointOfInterestBytes = 4 + 8 + 4 + 4 + 4;
constexpr qint64 kPositionBytes = 8 + 8 + 8 + 8;
constexpr qint64 kRoadSectionBytes = 8 + 1 + 8 + 8;

quint32 readCount(QDataStream& in, qint64 minimumRecordBytes)
{
    qint32 raw = 0;
    in >> raw;
    if (in.status() != QDataStream::Ok)
        return 0;
    const auto count = static_cast<quint32>(raw);
    if (qint64(count) > in.device()->bytesAvailable() / minimumRecordBytes) {
        in.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    return count;
}

qint64 maskCoordinate(double value)
{
    return static_cast<qint64>(std::bit_cast<quint64>(value) ^ kCoordinateMask);
}

double unmaskCoordinate(qint64 stored)
{
    return std::bit_cast<double>(static_cast<quint64>(stored) ^ kCoordinateMask);
}

void writeUrl(QDataStream& out, const QUrl& url)
{
    out << (url.isEmpty() ? QByteArray() : url.toEncoded());
}

QUrl readUrl(QDataStream& in)
{
    QByteArray encoded;
    in >> encoded;
    return QUrl::fromEncoded(encoded);
}

QString shortPathHash(const QUrl& rideUrl)
{
    // The address without query or fragment: a web ride's signed address
    // changes its query on every request but names the same control file.
    const QString location = rideUrl.isLocalFile()
                               ? QFileInfo(rideUrl.toLocalFile()).absoluteFilePath()
                               : rideUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return QString::fromLatin1(
        QCryptographicHash::hash(location.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

RealLifeVideoCache::RealLifeVideoCache(const QString& cacheRoot)
    : RealLifeVideoCache(cacheRoot, velomira::config::currentApplicationVersion().toString())
{
}

RealLifeVideoCache::RealLifeVideoCache(const QString& cacheRoot, const QString& applicationVersion)
    : m_cacheRoot(cacheRoot), m_applicationVersion(applicationVersion)
{
}

QString RealLifeVideoCache::absoluteFilenameForRlv(const QUrl& rideUrl) const
{
    const QString folder = QStringLiteral("%1/rlv").arg(m_cacheRoot);
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    const QString prefix = rideUrl.isLocalFile() ? QStringLiteral("local") : QStringLiteral("vm");
    const QString name = QStringLiteral("%1-%2-%3.rlvdat")
                             .arg(prefix, rideUrl.fileName(QUrl::FullyDecoded), shortPathHash(rideUrl));
    return dir.absoluteFilePath(name);
}

RealLifeVideo RealLifeVideoCache::load(const QUrl& rideUrl, const std::vector<QUrl>& otherInputFiles) const
{
    const QString path = absoluteFilenameForRlv(rideUrl);
    const QFileInfo cacheInfo(path);
    if (!cacheInfo.exists())
        return RealLifeVideo();

    if (rideUrl.isLocalFile()) {
        QDateTime newestInput = QFileInfo(rideUrl.toLocalFile()).lastModified();
        for (const QUrl& input : otherInputFiles) {
            const QDateTime modified = QFileInfo(input.toLocalFile()).lastModified();
            if (modified.isValid() && (!newestInput.isValid() || modified > newestInput))
                newestInput = modified;
        }
        if (newestInput.isValid() && newestInput > cacheInfo.lastModified()) {
            qCDebug(lcImport) << "Cache file is stale for" << rideUrl.fileName();
            return RealLifeVideo();
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport) << "Cache load failed -- cannot open" << file.fileName() << ":" << file.errorString();
        return RealLifeVideo();
    }
    QDataStream in(&file);
    in.setVersion(kStreamVersion);

    qint32 magic = 0;
    in >> magic;
    if (magic != kRideCacheMagic) {
        qCDebug(lcImport) << path << "is not a valid Velomira cache file";
        return RealLifeVideo();
    }
    QString version;
    in >> version;
    if (version != m_applicationVersion) {
        qCDebug(lcImport) << "Cache file for" << rideUrl.adjusted(QUrl::RemoveQuery)
                          << "is for an older version of Velomira, ignoring.";
        return RealLifeVideo();
    }

    qint32 id = 0;
    QString controlFilename, name, description, country;
    QDate releaseDate;
    QString imageUrl, previewUrl;
    qint32 difficulty = 0, estimatedRideTime = 0, popularity = 0, fileType = 0, rideType = 0;
    bool favorite = false, completed = false, scheduled = false, loop = false;
    float rating = 0.0f;
    double maximumSpeed = 0.0;
    in >> id >> controlFilename >> name >> description >> country >> releaseDate >> imageUrl >> difficulty
        >> estimatedRideTime >> favorite >> popularity >> rating >> completed >> scheduled >> fileType >> previewUrl
        >> loop >> rideType >> maximumSpeed;
    const std::vector<VideoInformation> videoInformation = readVideoInformation(in);
    const std::vector<Course> courses = readCourses(in);
    const std::vector<DistanceMappingEntry> mappings = readDistanceMappings(in);
    const Profile profile = readProfileEntries(in);
    const std::vector<PointOfInterest> pointsOfInterest = readPointsOfInterest(in);
    const std::vector<GeoPosition> positions = readPositions(in);
    const std::vector<SectionEntry> sections = readRoadSections(in);

    if (in.status() != QDataStream::Ok) {
        qCWarning(lcImport) << "Cache load failed -- corrupt or truncated" << file.fileName() << "(stream status"
                            << int(in.status()) << "); re-parsing the original";
        return RealLifeVideo();
    }

    const RealLifeVideoDetails details(
        id, controlFilename, name, description, country, releaseDate, QUrl(imageUrl, QUrl::TolerantMode),
        difficulty, estimatedRideTime, favorite, popularity, rating, completed, scheduled,
        static_cast<RealLifeVideoFileType>(fileType), QUrl(previewUrl, QUrl::TolerantMode), loop,
        static_cast<velomira::model::RideType>(rideType), maximumSpeed);
    return RealLifeVideo(details, videoInformation, courses, mappings, profile, pointsOfInterest, positions,
                         sections);
}

void RealLifeVideoCache::save(const QUrl& rideUrl, const RealLifeVideo& rlv) const
{
    // Written aside and renamed into place, so a reader never sees half a
    // file and two saves of one ride never mix their bytes.
    QSaveFile file(absoluteFilenameForRlv(rideUrl));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcImport) << "Cache save failed -- cannot open for writing" << file.fileName() << ":"
                            << file.errorString();
        return;
    }
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    out << kRideCacheMagic << m_applicationVersion << qint32(rlv.id()) << rlv.controlFilename() << rlv.name()
        << rlv.description() << rlv.country() << rlv.releaseDate() << rlv.imageUrl().toString()
        << qint32(rlv.difficulty()) << qint32(rlv.estimatedRideTimeSeconds()) << rlv.isFavorite()
        << qint32(rlv.popularity()) << rlv.rating() << rlv.alreadyCompleted() << rlv.scheduled()
        << qint32(rlv.fileType()) << rlv.youtubePreviewUrl().toString() << rlv.isLoop() << qint32(rlv.rideType())
        << rlv.maximumSpeed();
    saveVideoInformation(out, rlv.videoInformationItems());
    out << qint32(rlv.courses().size());
    for (const Course& course : rlv.courses())
        out << course.name() << qint32(course.type()) << course.start() << course.end();
    saveDistanceMappings(out, rlv.distanceMappings());
    saveProfile(out, rlv.profile());
    savePointsOfInterest(out, rlv.pointsOfInterest());
    // Web rides take their positions and sections from the control file.
    const bool local = rideUrl.isLocalFile();
    savePositions(out, local ? rlv.positions() : std::vector<GeoPosition>());
    saveRoadSections(out, local ? rlv.roadSections() : std::vector<SectionEntry>());
    if (!file.commit())
        qCWarning(lcImport) << "Cache save failed --" << file.fileName() << ":" << file.errorString();
}

void RealLifeVideoCache::removeAllCacheFiles() const
{
    QDir dir(QStringLiteral("%1/rlv").arg(m_cacheRoot));
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList({QStringLiteral("*.rlvdat")}, QDir::Files);
    for (const QString& name : names)
        dir.remove(name);
}

std::vector<VideoInformation> RealLifeVideoCache::readVideoInformation(QDataStream& in) const
{
    std::vector<VideoInformation> items;
    const quint32 count = readCount(in, kMinVideoInformationBytes);
    items.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 videoId = 0, resolution = 0, saturation = 0;
        double frameRate = 0.0;
        QString codec;
        qint64 duration = 0, bitRate = 0, size = 0;
        in >> videoId >> resolution >> frameRate;
        const QUrl url = readUrl(in);
        in >> codec >> duration >> bitRate >> size >> saturation;
        items.emplace_back(url, QUrl(), 0, VideoInformation::UNKNOWN_SERVER_NAME, frameRate, codec, videoId,
                           duration, bitRate, size, saturation, QByteArray(), false, resolution);
    }
    return items;
}

void RealLifeVideoCache::saveVideoInformation(QDataStream& out, const std::vector<VideoInformation>& items) const
{
    out << qint32(items.size());
    for (const VideoInformation& item : items) {
        out << qint32(item.videoId()) << qint32(item.resolution()) << item.frameRate();
        writeUrl(out, item.videoUrl());
        out << item.codec() << qint64(item.frameCount()) << qint64(item.bitRate()) << qint64(item.fileSize())
            << qint32(item.saturation());
    }
}

std::vector<Course> RealLifeVideoCache::readCourses(QDataStream& in) const
{
    std::vector<Course> courses;
    const quint32 count = readCount(in, kMinCourseBytes);
    courses.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        qint32 type = 0;
        double start = 0.0, end = 0.0;
        in >> name >> type >> start >> end;
        courses.push_back(Course::createCustomCourseWithNameAndType(name, static_cast<Course::Type>(type), start, end));
    }
    return courses;
}

std::vector<DistanceMappingEntry> RealLifeVideoCache::readDistanceMappings(QDataStream& in) const
{
    std::vector<DistanceMappingEntry> mappings;
    const quint32 count = readCount(in, kDistanceMappingBytes);
    mappings.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double distance = 0.0, metersPerFrame = 0.0;
        qint32 frame = 0;
        in >> distance >> frame >> metersPerFrame;
        // No ride reader lets such a mapping through; here it can only be damage.
        if (!std::isfinite(distance) || !std::isfinite(metersPerFrame) || distance < 0.0 || metersPerFrame < 0.0) {
            in.setStatus(QDataStream::ReadCorruptData);
            return {};
        }
        mappings.emplace_back(distance, static_cast<unsigned>(frame), metersPerFrame);
    }
    return mappings;
}

void RealLifeVideoCache::saveDistanceMappings(QDataStream& out, const std::vector<DistanceMappingEntry>& mappings) const
{
    out << qint32(mappings.size());
    for (const DistanceMappingEntry& mapping : mappings)
        out << mapping.distance() << qint32(mapping.frameNumber()) << mapping.metersPerFrame();
}

Profile RealLifeVideoCache::readProfileEntries(QDataStream& in) const
{
    qint32 type = 0;
    in >> type;
    std::vector<ProfileEntry> entries;
    const quint32 count = readCount(in, kProfileEntryBytes);
    entries.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double distance = 0.0, altitude = 0.0, slope = 0.0;
        in >> distance >> altitude >> slope;
        if (!std::isfinite(distance) || !std::isfinite(altitude) || !std::isfinite(slope)) {
            in.setStatus(QDataStream::ReadCorruptData);
            return Profile();
        }
        entries.emplace_back(distance, slope, altitude);
    }
    return Profile(static_cast<ProfileType>(type), entries);
}

void RealLifeVideoCache::saveProfile(QDataStream& out, const Profile& profile) const
{
    out << qint32(profile.type());
    const auto& entries = profile.entries();
    out << qint32(entries.size());
    for (const ProfileEntry& entry : entries)
        out << entry.distance() << entry.altitude() << entry.slope();
}

std::vector<PointOfInterest> RealLifeVideoCache::readPointsOfInterest(QDataStream& in) const
{
    std::vector<PointOfInterest> points;
    const quint32 count = readCount(in, kMinPointOfInterestBytes);
    points.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 type = 0, duration = 0;
        double distance = 0.0;
        QString name, description;
        in >> type >> distance >> name >> description >> duration;
        points.emplace_back(static_cast<PointOfInterest::Type>(type), distance, name, description,
                            std::chrono::seconds(duration));
    }
    return points;
}

void RealLifeVideoCache::savePointsOfInterest(QDataStream& out, const std::vector<PointOfInterest>& points) const
{
    out << qint32(points.size());
    for (const PointOfInterest& point : points) {
        out << qint32(point.type()) << point.distance() << point.name() << point.description()
            << qint32(point.displayDuration().count());
    }
}

std::vector<GeoPosition> RealLifeVideoCache::readPositions(QDataStream& in) const
{
    std::vector<GeoPosition> positions;
    const quint32 count = readCount(in, kPositionBytes);
    positions.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double distance = 0.0, bearing = 0.0;
        qint64 latitude = 0, longitude = 0;
        in >> distance >> bearing >> latitude >> longitude;
        const QGeoCoordinate coordinate(unmaskCoordinate(latitude), unmaskCoordinate(longitude));
        if (!coordinate.isValid()) {
            qCWarning(lcImport) << "Invalid coordinate in cache file! - skipping it!" << (i + 1) << "/" << count;
            continue;
        }
        positions.emplace_back(distance, bearing, coordinate);
    }
    return positions;
}

void RealLifeVideoCache::savePositions(QDataStream& out, const std::vector<GeoPosition>& positions) const
{
    const std::size_t count = positions.size();
    out << qint32(count);
    double previousBearing = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const GeoPosition& position = positions[i];
        double bearing = position.bearing();
        if (bearing == -1.0) {
            if (i + 1 < count) {
                bearing = position.coordinate().azimuthTo(positions[i + 1].coordinate());
            } else {
                bearing = previousBearing;
                qCDebug(lcImport) << "Map: bearing not set for" << (i + 1) << "/" << count << "using" << bearing;
            }
        }
        previousBearing = bearing;
        out << position.distance() << bearing << maskCoordinate(position.coordinate().latitude())
            << maskCoordinate(position.coordinate().longitude());
    }
}

std::vector<SectionEntry> RealLifeVideoCache::readRoadSections(QDataStream& in) const
{
    std::vector<SectionEntry> sections;
    const quint32 count = readCount(in, kRoadSectionBytes);
    sections.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double distance = 0.0, crr = 0.0, maxSpeed = 0.0;
        qint8 surface = 0;
        in >> distance >> surface >> crr >> maxSpeed;
        sections.emplace_back(distance, static_cast<RoadSurface>(static_cast<quint8>(surface)),
                              velomira::model::crr(crr), velomira::model::speed(maxSpeed));
    }
    return sections;
}

void RealLifeVideoCache::saveRoadSections(QDataStream& out, const std::vector<SectionEntry>& sections) const
{
    out << qint32(sections.size());
    for (const SectionEntry& section : sections) {
        out << section.distance() << qint8(section.roadSurface()) << section.crr().value()
            << section.maxSpeed().value();
    }
}

} // namespace velomira::importer
