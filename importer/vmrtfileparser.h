#pragma once

#include "importer/sealedstorage.h"
#include "importer/videoinformationprovider.h"
#include "model/geoposition.h"
#include "model/reallifevideo.h"
#include "model/ridephysics.h"

#include <QByteArray>
#include <QGeoPositionInfo>
#include <QObject>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace velomira::importer {

// Reads the sealed control files of web rides (".vmrt": one point per second
// of video and the road sections) and seals and opens byte arrays for the
// catalogue cache with the same key. Made for one use, read-only afterwards;
// not ready (libsodium failed or no key configured) means every answer is empty.
class VmrtFileParser : public QObject
{
    Q_OBJECT

public:
    using TrackPointsAndSections
        = std::optional<std::pair<std::vector<QGeoPositionInfo>, std::vector<model::SectionEntry>>>;
    using PositionsAndSections
        = std::optional<std::pair<std::vector<velomira::model::GeoPosition>, std::vector<model::SectionEntry>>>;

    // The key pieces come from the settings.
    VmrtFileParser(const std::vector<QUrl>& videoUrls, VideoInformationProvider videoInformationProvider,
                   QObject* parent = nullptr);
    VmrtFileParser(const std::vector<QUrl>& videoUrls, VideoInformationProvider videoInformationProvider,
                   const ControlFileKeyPieces& keyPieces, QObject* parent = nullptr);

    bool isReady() const { return m_storage.isReady(); }

    QByteArray encryptBytes(const QByteArray& plain) const;
    QByteArray decryptBytes(const QByteArray& container) const;

    // The first video record gives the frame rate of the distance mapping.
    velomira::model::RealLifeVideo parseRemoteVmrtFile(const velomira::model::RealLifeVideoDetails& details, const QByteArray& controlFile,
                                      const std::vector<velomira::model::VideoInformation>& videoInformation) const;

    // Only the positions (with bearings) and the road sections, to complete a
    // ride that the cache stored without them.
    PositionsAndSections parsePositionsAndSections(const QByteArray& controlFile,
                                                   const velomira::model::RealLifeVideoDetails& details) const;

private:
    TrackPointsAndSections parseBody(const QByteArray& plain, const velomira::model::RealLifeVideoDetails& details) const;

    std::vector<QUrl> m_videoUrls;
    VideoInformationProvider m_videoInformationProvider;
    SealedStorage m_storage;
};

} // namespace velomira::importer
