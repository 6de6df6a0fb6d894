#pragma once

#include "importer/videoinformationprovider.h"
#include "model/geoposition.h"
#include "model/profile.h"
#include "model/reallifevideo.h"
#include "model/ridephysics.h"

#include <QDateTime>
#include <QGeoPositionInfo>
#include <QObject>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstddef>
#include <vector>

namespace velomira::importer {

// Builds a ride from a GPX track recorded along a video of the same base
// name. The building half also serves the web rides' control files, which
// carry one track point per second of video.
class GpxFileParser : public QObject
{
    Q_OBJECT

public:
    // Time stamps further apart than this are a break in the recording (a
    // paused logger, a clock reset), not a gap to be filled second by second.
    static constexpr qint64 kMaximumFilledGapMs = 60 * 1000;
    // Untimed track points left out at either end; more at an end refuse the file.
    static constexpr std::ptrdiff_t kMaximumUntimedEndPoints = 2;

    GpxFileParser(const std::vector<QUrl>& videoUrls, VideoInformationProvider videoInformationProvider,
                  QObject* parent = nullptr);

    // A refused file leaves the reason in refusal, when given, as the log says it.
    velomira::model::RealLifeVideo parseLocalGpxFile(const QUrl& url, QString* refusal = nullptr) const;
    QUrl videoFileForGpsFile(const QUrl& url) const;
    // The empty ride, with a warning that says why, for text that is no XML, for a route
    // (rte) or waypoints (wpt) without a track, for no track point, for a track whose points
    // stand at one place or carry one time, and for a track with points that carry no time
    // stamp, beyond a few at either end: the video follows the ride by those times.
    velomira::model::RealLifeVideo parseXml(const velomira::model::RealLifeVideoDetails& details, const QString& text,
                                            const std::vector<velomira::model::VideoInformation>& videoInformation) const;

    // Road sections may stand inside a track too (in its extensions); they
    // go to sections when given.
    std::vector<QGeoPositionInfo> readTrackPoints(QXmlStreamReader& reader, const velomira::model::RealLifeVideoDetails& details,
                                                  std::vector<model::SectionEntry>* sections = nullptr) const;
    QGeoPositionInfo readTrackPoint(QXmlStreamReader& reader) const;
    std::vector<model::SectionEntry> readSections(QXmlStreamReader& reader,
                                                  const velomira::model::RealLifeVideoDetails& details) const;
    model::SectionEntry readSection(QXmlStreamReader& reader, const velomira::model::RealLifeVideoDetails& details) const;

    // No track point, or a track that comes to fewer than two positions, builds no ride:
    // noRide, when given, then says why.
    velomira::model::RealLifeVideo buildRealLifeVideo(
        const velomira::model::RealLifeVideoDetails& details, const std::vector<QGeoPositionInfo>& trackPoints,
        const std::vector<model::SectionEntry>& sections,
        const std::vector<velomira::model::VideoInformation>& videoInformation, QString* noRide = nullptr) const;

    std::vector<QGeoPositionInfo> interpolateMissingTrackPoints(
        const std::vector<QGeoPositionInfo>& trackPoints) const;
    QGeoPositionInfo interpolateBetween(const QGeoPositionInfo& a, const QGeoPositionInfo& b,
                                        const QDateTime& time) const;

    static std::vector<velomira::model::GeoPosition> convertTrackPoints(const std::vector<QGeoPositionInfo>& trackPoints);
    static double distanceBetweenPoints(const QGeoPositionInfo& a, const QGeoPositionInfo& b);

    std::vector<velomira::model::GeoPosition> smoothAltitudes(const std::vector<velomira::model::GeoPosition>& positions) const;
    std::vector<velomira::model::ProfileEntry> convertProfileEntries(const std::vector<velomira::model::GeoPosition>& positions) const;
    std::vector<velomira::model::ProfileEntry> smoothSlopes(const std::vector<velomira::model::ProfileEntry>& entries) const;
    std::vector<velomira::model::DistanceMappingEntry> convertDistanceMappings(
        double frameRate, const std::vector<QGeoPositionInfo>& trackPoints) const;

private:
    velomira::model::RealLifeVideo parse(QXmlStreamReader& reader, const velomira::model::RealLifeVideoDetails& details,
                                         const std::vector<velomira::model::VideoInformation>& videoInformation,
                                         QString* refusal = nullptr) const;

    std::vector<QUrl> m_videoUrls;
    VideoInformationProvider m_videoInformationProvider;
};

} // namespace velomira::importer
