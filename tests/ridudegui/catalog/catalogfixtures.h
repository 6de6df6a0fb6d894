/*
 * Builds made-up rides for the catalogue's tests from a plain struct of defaults, so that a test
 * names just the fields it is about. One function turns the struct into a full ride with details,
 * profile and, when a start is given, a two-point track. Beside it stands a pre-download lookup
 * that answers from a set of ride ids the test fills.
 */
#pragma once

#include "model/reallifevideo.h"
#include "video/predownloadlookup.h"

#include <QGeoCoordinate>
#include <QSet>

namespace catalogfixtures {

struct Ride
{
    int id = 1;
    QString name = QStringLiteral("Ride");
    QString country = QStringLiteral("Italy");
    QDate released = QDate(2024, 1, 1);
    int difficulty = 500;
    int popularity = 0;
    float rating = 4.0f;
    bool favorite = false;
    bool scheduled = false;
    bool completed = false;
    velomira::model::RideType type = velomira::model::RideType::ROAD;
    double length = 5000.0;
    // Metres climbed over the first half of the ride.
    double gain = 100.0;
    // Invalid by default, which leaves the ride without positions; latitude 0, longitude 0 is
    // valid and does give it a track.
    QGeoCoordinate start;
};

// A web ride climbing gain metres over its first half, then flat.
inline velomira::model::RealLifeVideo make(const Ride& r)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(r.id, r.name + QStringLiteral(".vmrt"), r.name, QString(), r.country, r.released,
                                       QUrl(), r.difficulty, 3600, r.favorite, r.popularity, r.rating, r.completed,
                                       r.scheduled, RealLifeVideoFileType::WEB, QUrl(), false, r.type, 25.0);
    const double half = r.length / 2;
    // The slope is in percent: the defaults give 100.0 * 100 / 2500 = 4 up to 2500 m, then flat at
    // a height of 100 m. The length must not be zero, since half of it is the divisor.
    std::vector<ProfileEntry> entries{{0.0, 100.0 * r.gain / half, 0.0}, {half, 0.0, r.gain}, {r.length, 0.0, r.gain}};
    std::vector<GeoPosition> positions;
    if (r.start.isValid()) {
        positions.emplace_back(0.0, -1.0, r.start);
        positions.emplace_back(r.length, -1.0, QGeoCoordinate(r.start.latitude() + 0.01, r.start.longitude()));
    }
    return RealLifeVideo(details,
                         {VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)}, {},
                         {DistanceMappingEntry(0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries), {}, positions, {});
}

class PreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo&) const override
    {
        return {};
    }
    bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo& rlv) const override
    {
        return present.contains(rlv.id());
    }
    bool isDownloadComplete(const velomira::model::RealLifeVideo& rlv) const override
    {
        return present.contains(rlv.id());
    }
    QSet<int> present;
};

} // namespace catalogfixtures
