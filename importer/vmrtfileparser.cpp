/*
 * Opens a sealed control file, decodes its fixed binary layout and builds a ride or just its
 * positions and sections. Both parse methods take the same path: check that the key storage is
 * ready, decrypt, then let parseBody check the header and decode the records. They differ in what
 * follows, since one hands the points to the GPX parser for a full ride and the other converts
 * them and computes bearings. All of them share m_storage, which is set up in the constructor and
 * also serves encryptBytes and decryptBytes.
 */
#include "importer/vmrtfileparser.h"

#include "importer/gpxfileparser.h"
#include "util/logging.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QtEndian>

using velomira::model::GeoPosition;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace {

constexpr qsizetype kHeaderBytes = 20;
// Points and sections have records of the same size, so one formula gives the body length and one
// running offset serves both loops.
constexpr qsizetype kRecordBytes = 12;
constexpr quint8 kVersion = 1;
// Built with the same little-endian conversion as the value read from the file, so the two compare
// equal on machines of either byte order.
const quint32 kVmrtMagic = qFromLittleEndian<quint32>("VMRT");

// Goes through Qt's conversion instead of a pointer cast because fields may lie at addresses that
// are not aligned for their type. The caller has to make sure that the bytes exist.
template <typename T>
T readLittleEndian(const char* data, qsizetype offset)
{
    return qFromLittleEndian<T>(data + offset);
}

} // namespace

// Hands over to the constructor below, so that both ways of getting the key pieces share one
// setup.
VmrtFileParser::VmrtFileParser(const std::vector<QUrl>& videoUrls,
                               VideoInformationProvider videoInformationProvider, QObject* parent)
    : VmrtFileParser(videoUrls, std::move(videoInformationProvider), ControlFileKeyPieces::fromSettings(), parent)
{
}

VmrtFileParser::VmrtFileParser(const std::vector<QUrl>& videoUrls,
                               VideoInformationProvider videoInformationProvider,
                               const ControlFileKeyPieces& keyPieces, QObject* parent)
    : QObject(parent)
    , m_videoUrls(videoUrls)
    , m_videoInformationProvider(std::move(videoInformationProvider))
    , m_storage(keyPieces)
{
}

QByteArray VmrtFileParser::encryptBytes(const QByteArray& plain) const
{
    return m_storage.seal(plain);
}

// Both parse methods take an empty result as a failed decryption.
QByteArray VmrtFileParser::decryptBytes(const QByteArray& container) const
{
    return m_storage.open(container);
}

RealLifeVideo VmrtFileParser::parseRemoteVmrtFile(const RealLifeVideoDetails& details,
                                                  const QByteArray& controlFile,
                                                  const std::vector<VideoInformation>& videoInformation) const
{
    // Checked first so that a missing key ends quietly instead of being logged as a decryption
    // failure for every ride.
    if (!isReady())
        return RealLifeVideo();
    const QByteArray plain = decryptBytes(controlFile);
    if (plain.isEmpty()) {
        qCWarning(lcImport, "vmrt: decrypt failed for [%s]", qPrintable(details.controlFilename()));
        return RealLifeVideo();
    }
    const TrackPointsAndSections body = parseBody(plain, details);
    if (!body)
        return RealLifeVideo();
    if (body->first.empty()) {
        qCWarning(lcImport, "vmrt: no trackpoints in [%s]", qPrintable(details.controlFilename()));
        return RealLifeVideo();
    }
    // From here on the points are treated like a GPX track, so both formats share the code that
    // builds the ride.
    const GpxFileParser builder(m_videoUrls, m_videoInformationProvider);
    return builder.buildRealLifeVideo(details, body->first, body->second, videoInformation);
}

// An answer always holds at least one position; not ready, failed decryption, a bad body and a
// body without points all give nullopt.
VmrtFileParser::PositionsAndSections VmrtFileParser::parsePositionsAndSections(
    const QByteArray& controlFile, const RealLifeVideoDetails& details) const
{
    if (!isReady())
        return std::nullopt;
    const QByteArray plain = decryptBytes(controlFile);
    if (plain.isEmpty()) {
        qCWarning(lcImport, "vmrt: rehydration decrypt failed for [%s]", qPrintable(details.controlFilename()));
        return std::nullopt;
    }
    TrackPointsAndSections body = parseBody(plain, details);
    if (!body || body->first.empty())
        return std::nullopt;

    std::vector<GeoPosition> positions = GpxFileParser::convertTrackPoints(body->first);
    double bearing = 0.0;
    // Each bearing points to the next position. The last one has no next and keeps the bearing
    // before it, and a single position gets 0. Replacing entries on the way does no harm, because
    // the coordinates are carried over unchanged.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i + 1 < positions.size())
            bearing = positions[i].coordinate().azimuthTo(positions[i + 1].coordinate());
        positions[i] = GeoPosition(positions[i].distance(), bearing, positions[i].coordinate());
    }
    return std::make_pair(std::move(positions), std::move(body->second));
}

// Decodes a 20-byte header, then all points, then all sections. The checks come in the order in
// which later reads depend on them: length before any header field, magic and version before the
// counts are believed.
VmrtFileParser::TrackPointsAndSections VmrtFileParser::parseBody(const QByteArray& plain,
                                                                 const RealLifeVideoDetails& details) const
{
    if (plain.size() < kHeaderBytes)
        return std::nullopt;
    const char* data = plain.constData();
    const auto magic = readLittleEndian<quint32>(data, 0);
    if (magic != kVmrtMagic) {
        qCWarning(lcImport, "vmrt: bad magic 0x%08x (expected 0x%08x)", magic, kVmrtMagic);
        return std::nullopt;
    }
    const auto version = static_cast<quint8>(data[4]);
    if (version != kVersion) {
        qCWarning(lcImport, "vmrt: unsupported version %d (this build understands %d)", int(version), int(kVersion));
        return std::nullopt;
    }
    const auto pointCount = readLittleEndian<quint32>(data, 8);
    const auto sectionCount = readLittleEndian<quint32>(data, 12);
    // 64-bit arithmetic: the counts come from the file and must not wrap.
    const quint64 expected = quint64(kHeaderBytes) + quint64(kRecordBytes) * (quint64(pointCount) + sectionCount);
    // The size must match exactly. For 3 points and 1 section that is 20 + 12 * 4 = 68 bytes. This
    // keeps the loops below inside the buffer and ties the reserve calls to data that is really
    // there.
    if (quint64(plain.size()) != expected) {
        qCWarning(lcImport, "vmrt: body size mismatch -- got %lld bytes, need %lld (points=%u, sections=%u)",
                  static_cast<long long>(plain.size()), static_cast<long long>(expected), pointCount,
                  sectionCount);
        return std::nullopt;
    }

    std::vector<QGeoPositionInfo> points;
    points.reserve(pointCount);
    // The file has no clock times. Point k gets this fixed start plus k seconds, so only the
    // one-second spacing carries meaning.
    const QDateTime base(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    qsizetype offset = kHeaderBytes;
    for (quint32 k = 0; k < pointCount; ++k, offset += kRecordBytes) {
        // Coordinates are whole numbers in steps of a ten-millionth of a degree and altitudes in
        // hundredths: 521234567 becomes 52.1234567 and 1250 becomes 12.5.
        const double latitude = readLittleEndian<qint32>(data, offset) / 10000000.0;
        const double longitude = readLittleEndian<qint32>(data, offset + 4) / 10000000.0;
        const double altitude = readLittleEndian<qint32>(data, offset + 8) / 100.0;
        points.emplace_back(QGeoCoordinate(latitude, longitude, altitude), base.addSecs(k));
    }

    std::vector<model::SectionEntry> sections;
    sections.reserve(sectionCount);
    // The offset is not reset, because the sections start right after the last point.
    for (quint32 k = 0; k < sectionCount; ++k, offset += kRecordBytes) {
        const double start = readLittleEndian<qint32>(data, offset) / 100.0;
        const auto surface = static_cast<model::RoadSurface>(static_cast<quint8>(data[offset + 4]));
        const auto coefficient = readLittleEndian<quint16>(data, offset + 6);
        const auto maxSpeed = readLittleEndian<quint16>(data, offset + 8);
        // A stored 0 means that the file sets no value, and the default for ride type and surface
        // is used. Otherwise 400 becomes 0.004.
        const model::crr crr = coefficient == 0 ? model::crrForRideAndRoadSurface(details.rideType(), surface)
                                                : model::crr(coefficient / 100000.0);
        // Zero again selects a default, this time by surface alone. Other values are in tenths, so
        // 455 becomes 45.5.
        const model::speed speed = maxSpeed == 0 ? model::maxSpeedForRideAndRoadSurface(surface)
                                                 : model::speed(maxSpeed / 10.0);
        sections.emplace_back(start, surface, crr, speed);
    }
    return std::make_pair(std::move(points), std::move(sections));
}

} // namespace velomira::importer
