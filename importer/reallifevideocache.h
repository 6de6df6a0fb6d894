#pragma once

#include "model/reallifevideo.h"

#include <QDataStream>
#include <QString>
#include <QUrl>

#include <vector>

namespace velomira::importer {

// Keeps parsed rides in binary ".rlvdat" files under "<root>/rlv", so a later
// import reads the cache instead of parsing the ride file again. A plain value
// holding only the root; instances on different threads share nothing.
//
// A cache file is named after the ride file's name and a hash of its full
// location, so two rides of the same file name in different folders never
// share a file. Every failed load is a miss: the caller parses the ride file
// again and saves the result.
class RealLifeVideoCache
{
public:
    explicit RealLifeVideoCache(const QString& cacheRoot);
    // For files written by another release; the running release's version
    // text is used otherwise.
    RealLifeVideoCache(const QString& cacheRoot, const QString& applicationVersion);

    // The cached ride, or an invalid ride on a miss. A local ride's cache file
    // is stale when the ride file or any of the other files the ride was read
    // from (program, command list) changed after it was written.
    velomira::model::RealLifeVideo load(const QUrl& rideUrl, const std::vector<QUrl>& otherInputFiles = {}) const;
    void save(const QUrl& rideUrl, const velomira::model::RealLifeVideo& rlv) const;
    void removeAllCacheFiles() const;
    QString absoluteFilenameForRlv(const QUrl& rideUrl) const;

private:
    std::vector<velomira::model::VideoInformation> readVideoInformation(QDataStream& in) const;
    void saveVideoInformation(QDataStream& out, const std::vector<velomira::model::VideoInformation>& items) const;
    std::vector<velomira::model::Course> readCourses(QDataStream& in) const;
    std::vector<velomira::model::DistanceMappingEntry> readDistanceMappings(QDataStream& in) const;
    void saveDistanceMappings(QDataStream& out, const std::vector<velomira::model::DistanceMappingEntry>& mappings) const;
    velomira::model::Profile readProfileEntries(QDataStream& in) const;
    void saveProfile(QDataStream& out, const velomira::model::Profile& profile) const;
    std::vector<velomira::model::PointOfInterest> readPointsOfInterest(QDataStream& in) const;
    void savePointsOfInterest(QDataStream& out, const std::vector<velomira::model::PointOfInterest>& points) const;
    std::vector<velomira::model::GeoPosition> readPositions(QDataStream& in) const;
    void savePositions(QDataStream& out, const std::vector<velomira::model::GeoPosition>& positions) const;
    std::vector<velomira::model::SectionEntry> readRoadSections(QDataStream& in) const;
    void saveRoadSections(QDataStream& out, const std::vector<velomira::model::SectionEntry>& sections) const;

    QString m_cacheRoot;
    QString m_applicationVersion;
};

} // namespace velomira::importer
