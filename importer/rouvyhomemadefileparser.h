#pragma once

#include "importer/videoinformationprovider.h"
#include "model/geoposition.h"
#include "model/profile.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace velomira::importer {

// Reads a home-made ride: an XML file with the ride's name, its video's file
// name, altitude points along the route and video points tying distances to
// video times. Made for one file.
class RouvyHomeMadeFileParser : public QObject
{
    Q_OBJECT

public:
    struct AltitudePointEntry
    {
        double distance = 0.0;
        double latitude = 0.0;
        double longitude = 0.0;
        double altitude = 0.0;
    };

    struct VideoPointEntry
    {
        double distance = 0.0;
        double videoTime = 0.0;
    };

    // The candidate list is not copied: it must outlive the parser.
    RouvyHomeMadeFileParser(const std::vector<QUrl>& videoFiles, VideoInformationProvider videoInformationLookup,
                            QObject* parent = nullptr);

    velomira::model::RealLifeVideo parse(const QUrl& url) const;

    velomira::model::RealLifeVideo parseXml(const QUrl& url, QXmlStreamReader& reader) const;
    QUrl findVideoFile(const QString& name) const;
    std::vector<AltitudePointEntry> readAltitudePoints(QXmlStreamReader& reader) const;
    std::vector<VideoPointEntry> readVideoPoints(QXmlStreamReader& reader) const;
    velomira::model::Profile convertToProfile(const std::vector<AltitudePointEntry>& points) const;
    std::vector<velomira::model::GeoPosition> convertToPositions(const std::vector<AltitudePointEntry>& points) const;
    std::vector<velomira::model::DistanceMappingEntry> convertDistanceMappings(const std::vector<VideoPointEntry>& points,
                                                              double frameRate) const;

private:
    const std::vector<QUrl>& m_videoFiles;
    VideoInformationProvider m_videoInformationLookup;
};

} // namespace velomira::importer
