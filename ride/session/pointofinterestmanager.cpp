/*
 * Loads a ride's points of interest and announces each one shortly after the rider has passed it.
 * loadPoi() takes the points from the ride itself or, for a web ride, from a reply that arrives
 * later; only the latter are sorted and given extra markers along each climb. setDistance() then
 * looks for a point just behind the rider and emits showPoiMessage() when it differs from the last
 * one. Until the points are loaded there is nothing to announce.
 */
#include "ride/session/pointofinterestmanager.h"

#include "ride/session/poiapiclient.h"
#include "util/logging.h"

#include <algorithm>

using velomira::model::RealLifeVideo;

namespace velomira::ride {

using velomira::model::PointOfInterest;

namespace {
// How far behind the rider a point may lie and still be announced. Being much wider than the 1 m
// step below, it loses no point to the small moves that setDistance() skips.
constexpr double ANNOUNCE_WINDOW_METRES = 50.0;
constexpr double MIN_DISTANCE_STEP_METRES = 1.0;
constexpr std::chrono::seconds MARKER_DISPLAY_DURATION{10};

const PointOfInterest& emptyPoint()
{
    static const PointOfInterest empty = PointOfInterest::createEmpty();
    return empty;
}

bool byDistance(const PointOfInterest& a, const PointOfInterest& b)
{
    return a.distance() < b.distance();
}
} // namespace

PointOfInterestManager::PointOfInterestManager(const RealLifeVideo& ride, QObject* parent)
    : QObject(parent)
    , m_ride(ride)
    , m_lastShownPoint(emptyPoint())
{
}

void PointOfInterestManager::loadPoi(PoiApiClient& apiClient)
{
    if (!m_ride.isWebRide()) {
        const auto& points = m_ride.pointsOfInterest();
        // Taken over in the ride's own order, without climb markers.
        m_pointsOfInterest = QList<PointOfInterest>(points.begin(), points.end());
        return;
    }
    PoiReply* reply = apiClient.requestPoisForRide(m_ride);
    if (!reply)
        return;
    // As a child the reply dies with this manager if it is still waiting then.
    reply->setParent(this);
    connect(reply, &PoiReply::finished, this, [this, reply] {
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        m_pointsOfInterest = generatePoisWithClimbMarkers(reply->pointsOfInterest());
    });
    connect(reply, &PoiReply::abandoned, reply, &QObject::deleteLater);
}

QList<PointOfInterest> PointOfInterestManager::generatePoisWithClimbMarkers(std::vector<PointOfInterest> points) const
{
    std::stable_sort(points.begin(), points.end(), byDistance);
    for (const PointOfInterest& point : points)
        qCDebug(lcRide) << "POI" << point.distance() << point.name() << point.description();

    // Collected apart, because inserting into points would invalidate the iterators of the search.
    QList<PointOfInterest> markers;
    auto searchFrom = points.begin();
    while (true) {
        // Pairs each bottom with the next top. With bottoms at 1000 and 2000 and a top at 3000,
        // the first bottom gets the climb and the second is passed over, as the search resumes at
        // the top. A bottom without a top ends the loop.
        const auto bottom = std::find_if(searchFrom, points.end(), [](const PointOfInterest& point) {
            return point.type() == PointOfInterest::CLIMB_BOTTOM;
        });
        if (bottom == points.end())
            break;
        const auto top = std::find_if(bottom, points.end(), [](const PointOfInterest& point) {
            return point.type() == PointOfInterest::CLIMB_TOP;
        });
        if (top == points.end())
            break;
        markers.append(createMarkersForClimb(*bottom, *top));
        *bottom = bottom->withDescription(descriptionForCompleteClimb(*bottom, *top));
        searchFrom = top;
    }

    QList<PointOfInterest> result(points.begin(), points.end());
    result.append(markers);
    // Markers were appended at the end and run from the top of a climb downwards, so a second sort
    // is needed. At equal distances the stable sort keeps a loaded point before a marker.
    std::stable_sort(result.begin(), result.end(), byDistance);
    return result;
}

QList<PointOfInterest> PointOfInterestManager::createMarkersForClimb(const PointOfInterest& bottom,
                                                                     const PointOfInterest& top) const
{
    QList<PointOfInterest> markers;
    const double unit = m_unitConverter.convertDistanceFromSystemUnit(1);
    // A unit of 0 would leave markerDistance at the top and the loop below without end. The
    // negated form catches NaN as well.
    if (!(unit > 0.0))
        return markers;
    const auto& profile = m_ride.profile();
    const QString altitudeUnit = m_quantityPrinter.unitForAltitude().toLower();
    for (int n = 1;; ++n) {
        // Counts back from the top in whole units. With a unit of 1000, a bottom at 2000 and a top
        // at 5500, markers fall at 4500, 3500 and 2500; 1500 lies before the bottom and ends the
        // loop.
        const double markerDistance = top.distance() - n * unit;
        if (markerDistance <= bottom.distance())
            break;
        // The grade of the next unit only, not of the rest of the climb: 60 m of rise over 1000 m
        // gives 6.0.
        const double nextGrade =
            (profile.altitudeForDistance(markerDistance + unit) - profile.altitudeForDistance(markerDistance)) / unit
            * 100.0;
        const double toClimb = std::trunc(profile.elevationGain(markerDistance, top.distance()));
        const QString unitText = m_quantityPrinter.unitForDistance().toLower();
        const QString description = tr("%1%2 to go, %3%4 to climb, next %5 %6%")
                                        .arg(n)
                                        .arg(unitText)
                                        .arg(m_quantityPrinter.printAltitude(toClimb))
                                        .arg(altitudeUnit)
                                        .arg(unitText)
                                        .arg(nextGrade, 0, 'f', 1);
        markers.append(PointOfInterest(PointOfInterest::CLIMB, markerDistance, bottom.name(), description,
                                       MARKER_DISPLAY_DURATION));
    }
    return markers;
}

QString PointOfInterestManager::descriptionForCompleteClimb(const PointOfInterest& bottom,
                                                            const PointOfInterest& top) const
{
    const auto& profile = m_ride.profile();
    const double length = top.distance() - bottom.distance();
    // A rise of 300 m over 5000 m gives 6.0. Bottom and top at the same distance give 0 instead of
    // a division by zero.
    const double averageGrade = length > 0.0 ? (profile.altitudeForDistance(top.distance())
                                                 - profile.altitudeForDistance(bottom.distance()))
                                                    / length * 100.0
                                              : 0.0;
    // The text has no %5: the fifth value fills %6.
    return tr("%1%2 to go, %3%4 to climb, average grade %6%")
        .arg(m_quantityPrinter.printDistance(length, 5))
        .arg(m_quantityPrinter.unitForDistance().toLower())
        .arg(m_quantityPrinter.printAltitude(profile.elevationGain(bottom.distance(), top.distance())))
        .arg(m_quantityPrinter.unitForAltitude().toLower())
        .arg(averageGrade, 0, 'f', 1);
}

void PointOfInterestManager::setDistance(double distanceOnTrack)
{
    // Steps of up to 1 m, moves backwards and NaN are ignored, and m_lastDistance stays put, so
    // small steps add up until they exceed 1 m.
    if (!(distanceOnTrack > m_lastDistance + MIN_DISTANCE_STEP_METRES))
        return;
    PointOfInterest found = emptyPoint();
    // Searched from the end, so in a sorted list the point nearest behind the rider wins. At 1030
    // the window runs from 980 to 1030, both ends excluded: of points at 990 and 1000, the latter
    // is found.
    for (auto it = m_pointsOfInterest.crbegin(); it != m_pointsOfInterest.crend(); ++it) {
        if (distanceOnTrack - ANNOUNCE_WINDOW_METRES < it->distance() && it->distance() < distanceOnTrack) {
            found = *it;
            break;
        }
    }
    if (found != m_lastShownPoint) {
        // An empty result is remembered too, but not announced. A point is thus shown once, not at
        // every step within its window.
        m_lastShownPoint = found;
        if (!found.isEmpty())
            emit showPoiMessage(found);
    }
    m_lastDistance = distanceOnTrack;
}

} // namespace velomira::ride
