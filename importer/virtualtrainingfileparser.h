#pragma once

#include "model/course.h"
#include "model/geoposition.h"
#include "model/pointofinterest.h"
#include "model/profile.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace velomira::importer {

namespace virtualtrainingfileparser {

// Raw rows as the file writes them, before conversion.
struct ProfileEntry
{
    double distance = 0.0;
    double height = 0.0;
};

struct DistanceMappingEntry
{
    double frame = 0.0;
    double distance = 0.0;
};

} // namespace virtualtrainingfileparser

// Reads a Virtual Training ride: an XML file with the ride's name, its video's
// file name and frame rate, altitudes, segments, a frame-to-distance table,
// points of interest and positions. Made for one file.
class VirtualTrainingFileParser : public QObject
{
    Q_OBJECT

public:
    VirtualTrainingFileParser(const std::vector<QUrl>& videoFiles, QObject* parent = nullptr);

    velomira::model::RealLifeVideo parseVirtualTrainingFile(const QUrl& url) const;

    velomira::model::RealLifeVideo parseXml(const QUrl& url, QXmlStreamReader& reader) const;
    QUrl findVideoFile(const QString& text) const;
    std::vector<virtualtrainingfileparser::ProfileEntry> readProfileEntries(QXmlStreamReader& reader) const;
    std::vector<velomira::model::ProfileEntry> convertProfileEntries(
        const std::vector<virtualtrainingfileparser::ProfileEntry>& rows) const;
    std::vector<model::Course> readCourses(QXmlStreamReader& reader) const;
    std::vector<virtualtrainingfileparser::DistanceMappingEntry> readDistanceMappings(
        QXmlStreamReader& reader) const;
    std::vector<velomira::model::DistanceMappingEntry> convertDistanceMappings(
        const std::vector<virtualtrainingfileparser::DistanceMappingEntry>& rows) const;
    std::vector<model::PointOfInterest> readPointsOfInterest(QXmlStreamReader& reader) const;
    std::vector<velomira::model::GeoPosition> readPositions(QXmlStreamReader& reader) const;
    std::vector<model::Course> correctCourses(double totalDistance, const std::vector<model::Course>& courses) const;

private:
    std::vector<QUrl> m_videoFiles;
};

} // namespace velomira::importer
