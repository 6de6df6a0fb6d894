/*
 * Turns a ride's profile and the positions of rider and competitors into places for the chart,
 * rulers, gridlines and markers. Everything is mapped through two stored ranges: the distance
 * range comes first, and the altitude range is then found for that stretch. In moving mode each
 * rider step shifts the distance window, while the ruler and the altitude range are reused as long
 * as they still fit. Gridlines are read from the ruler marks, so they are placed after the rulers.
 * A hidden item stores rider and race updates and catches up once when shown.
 */
#include "ridudegui/ridescene/combinedprofilequickitem.h"

#include "model/unitconverter.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "ridudegui/ridescene/windowlength.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velomira::ridudegui {

using velomira::model::Range;
using velomira::model::UnitConverter;

namespace {

constexpr double chartShare = 0.75;
// A moving profile's ruler spans this many windows, from one window behind
// the one shown, and is laid anew only when the window leaves it.
constexpr double rulerPageWindows = 4.0;
// A moving profile keeps its altitude range while the road shown fills at
// least this share of it, and takes a new one with this margin above and
// below: its chart and altitude ruler are not rescaled at every step.
constexpr double steadyAltitudeFill = 0.7;
// The two shares depend on each other: a new range is filled to 1 / (1 + 2 * 0.1), about 0.83,
// which must stay above steadyAltitudeFill or the range would be replaced again at the next step.
constexpr double steadyAltitudeMargin = 0.1;

// Shared by every profile and chosen from the unit system when one is
// made, so both profiles of a ride use the same window.
float windowLength = 1000.0f;
// How much road behind the rider the moving window shows.
float windowLead = 200.0f;

// Lengths are in metres: 1000 and 200 for metric, half a mile and a tenth of a mile for imperial.
// The values are shared, so making a profile also sets the window of existing ones from their next
// step.
void chooseWindowForUnitSystem()
{
    const bool imperial = UnitConverter().system() == UnitConverter::Imperial;
    windowLength = imperial ? 804.672f : 1000.0f;
    windowLead = imperial ? 160.9344f : 200.0f;
}

} // namespace

// The rulers are given the same two mapping functions that place the markers, so marks and markers
// line up.
CombinedProfileQuickItem::CombinedProfileQuickItem(QQuickItem* parent)
    : QQuickItem(parent)
    , m_competitorsModel(new CompetitorsOnProfileModel(this))
    , m_chart(new SceneGraphProfileItem(this))
    , m_grid(new ProfileGridItem(this))
    , m_rulers(
          new ProfileRulersItem(&CombinedProfileQuickItem::distanceToX, &CombinedProfileQuickItem::altitudeToY, this))
{
    chooseWindowForUnitSystem();
    layoutChart();
}

// With a range of 1000 to 2000 and a width of 400, distance 1500 gives 200. Nothing is clamped:
// 2500 gives 600, beyond the right edge. An empty or infinite range gives 0.
float CombinedProfileQuickItem::distanceToX(double distance, Range range, double width)
{
    if (range.diff() > 0.0 && std::isfinite(range.diff()) && std::isfinite(width))
        return static_cast<float>(width * ((distance - range.low()) / range.diff()));
    return 0.0f;
}

// Pixels grow downwards, so the range's low value lies at the bottom: 125 in 100 to 200 on a
// height of 80 gives 60. An empty range puts everything on the bottom edge.
float CombinedProfileQuickItem::altitudeToY(double altitude, Range range, double height)
{
    if (!std::isfinite(height))
        return 0.0f;
    if (range.diff() > 0.0 && std::isfinite(range.diff()))
        return static_cast<float>(height - ((altitude - range.low()) / range.diff()) * height);
    return static_cast<float>(height);
}

// Needs a ride; callers check m_ride first. A loop ride shows the entire loop, whatever its course
// covers.
Range CombinedProfileQuickItem::calculateRangeForStaticProfile() const
{
    if (m_ride->loopRide())
        return Range(0.0, m_ride->rlv().totalDistance());
    const auto course = m_ride->course();
    return Range(course.start(), course.end());
}

// On a course from 0 to 10000 with window 1000 and lead 200, a rider at 3000 sees 2800 to 3800, at
// 100 sees 0 to 1000 and at 9900 sees 9000 to 10000. A course of 600 is shorter than the window
// and is shown whole, as 0 to 600. Without a course the result is the empty range 0 to 0.
Range CombinedProfileQuickItem::calculateDistanceRangeForMovingProfile() const
{
    const Range whole = calculateRangeForStaticProfile();
    const bool courseSet = static_cast<int>(m_ride->course().type()) != 0;
    const double length = windowLength;
    const double lead = windowLead;
    double low = 0.0;
    if (m_riderDistance >= 0.0 && courseSet)
        low = std::min(whole.high() - length, std::max(m_riderDistance - lead, 0.0));
    double high = 0.0;
    if (courseSet) {
        // Applied after the limit at the course's end, which can push low below the start on a
        // short course.
        low = std::max(whole.low(), low);
        high = std::min(whole.high(), low + length);
    }
    return Range(low, high);
}

void CombinedProfileQuickItem::updateAltitudeRange(Range distanceRange, bool steady)
{
    // Written as a negation so that a NaN length is caught as well.
    if (!(distanceRange.diff() > 0.0)) {
        m_altitudeRange = Range();
        return;
    }
    const Range found = m_profile.altitudeRangeForPart(distanceRange.low(), distanceRange.high());
    // The lowest point stays a metre above the floor, and a flat road
    // still gets a range of 20 m so it is not drawn as a steep one.
    const Range lowered = found.withLoweredLowValue(1.0);
    // A flat road at 100 is lowered to 99 and then raised by 19, giving 99 to 119.
    const Range tight = lowered.withRaisedHighValue(std::max(20.0 - lowered.diff(), 0.0));
    if (!steady) {
        m_altitudeRange = tight;
        return;
    }
    const Range shown = m_altitudeRange;
    // Keeps the range if the road still fits inside and fills enough of it. Without the second
    // test, one high climb would leave the following flat road squeezed.
    if (shown.diff() > 0.0 && shown.low() <= tight.low() && shown.high() >= tight.high()
        && tight.diff() >= steadyAltitudeFill * shown.diff())
        return;
    // A tight range of 30 gets 3 on each side and becomes 36, which is kept until the road shown
    // needs less than 25.2 or leaves it.
    const double margin = steadyAltitudeMargin * tight.diff();
    m_altitudeRange = Range(tight.low() - margin, tight.high() + margin);
}

void CombinedProfileQuickItem::placeDistanceRuler(bool rebuild)
{
    const double length = m_distanceRange.diff();
    double contentX = 0.0;
    // A profile that does not move, or has nothing to measure, gets a ruler over just the range
    // shown. The page length of 0 marks that no longer page is laid, and the grid size below
    // depends on it.
    if (!m_moving || !m_ride || !(length > 0.0) || !(width() > 0.0)) {
        m_rulerPage = m_distanceRange;
        m_rulerPageLength = 0.0;
        m_rulers->setDistanceLength(-1.0);
        m_rulers->setDistanceRange(m_distanceRange);
    } else {
        const bool inside = m_distanceRange.low() >= m_rulerPage.low() && m_distanceRange.high() <= m_rulerPage.high();
        if (rebuild || !inside || !sameWindowLength(length, m_rulerPageLength)) {
            const Range whole = calculateRangeForStaticProfile();
            // For a window from 5000 to 6000 the page is 4000 to 8000, cut off at the course's
            // ends. With a width of 400 the ruler becomes 1600 long and contentX starts at 400.
            const double low = std::max(whole.low(), m_distanceRange.low() - length);
            m_rulerPage = Range(low, std::min(whole.high(), low + rulerPageWindows * length));
            m_rulerPageLength = length;
            m_rulers->setDistanceLength(width() * m_rulerPage.diff() / length);
            m_rulers->setDistanceRange(m_rulerPage);
        }
        contentX = width() * (m_distanceRange.low() - m_rulerPage.low()) / length;
    }
    // The gridlines are laid over the ruler's whole stretch and move with it.
    m_grid->setPosition(QPointF(-contentX, 0.0));
    m_grid->setSize(
        QSizeF(m_rulerPageLength > 0.0 ? width() * m_rulerPage.diff() / m_rulerPageLength : width(), height()));
    // Signalled only on a real change; a profile that does not move stays at 0.
    if (contentX != m_contentX) {
        m_contentX = contentX;
        emit contentXChanged();
    }
}

// Copies the positions of the current ruler marks, so it has to run after any change to the
// rulers.
void CombinedProfileQuickItem::placeGridlines()
{
    std::vector<double> verticals;
    for (const auto& mark : m_rulers->distanceTextModel()->rows())
        verticals.push_back(mark.pos.x());
    std::vector<double> horizontals;
    for (const auto& mark : m_rulers->altitudeTextModel()->rows())
        horizontals.push_back(mark.pos.y());
    m_grid->setLines(std::move(verticals), std::move(horizontals));
}

QPointF CombinedProfileQuickItem::calculateRiderPosition(double distance, double altitude) const
{
    // altitudeToY counts from the top of the chart, so the chart's own offset is added to get item
    // coordinates.
    return QPointF(distanceToX(distance, m_distanceRange, width()),
                   altitudeToY(altitude, m_altitudeRange, m_chartRect.height()) + m_chartRect.y());
}

void CombinedProfileQuickItem::setRide(RideWrapper* ride)
{
    m_ride = ride;
    Range range;
    if (m_ride) {
        // The profile has to be stored before updateAltitudeRange, which reads it.
        m_profile = m_ride->rlv().profile();
        range = calculateRangeForStaticProfile();
    } else {
        m_profile = velomira::model::Profile();
    }
    m_chart->setProfile(m_profile);
    // Starts with the whole static range, also in moving mode; the next followRider narrows it to
    // the window.
    m_distanceRange = range;
    updateAltitudeRange(m_distanceRange);
    m_chart->setDistanceAndAltitudeRange(m_distanceRange, m_altitudeRange);
    m_rulers->setCourseStartDistance(m_distanceRange.low());
    placeDistanceRuler(true);
    m_rulers->setAltitudeRange(m_altitudeRange);
    placeGridlines();
}

void CombinedProfileQuickItem::setRiderDistance(double distance)
{
    // Stored even while hidden, so the catch-up on showing uses the latest distance.
    m_riderDistance = distance;
    followRider();
}

// Has a side effect: a true result also books the catch-up that itemChange carries out.
bool CombinedProfileQuickItem::heldWhileHidden()
{
    if (isVisible())
        return false;
    m_followWhenShown = true;
    return true;
}

void CombinedProfileQuickItem::followRider()
{
    if (heldWhileHidden())
        return;
    if (m_moving && m_ride) {
        // Copies from before the step, compared below to see whether any mark has moved.
        const Range page = m_rulerPage;
        const Range altitudes = m_altitudeRange;
        m_distanceRange = calculateDistanceRangeForMovingProfile();
        updateAltitudeRange(m_distanceRange, true);
        m_chart->setDistanceAndAltitudeRange(m_distanceRange, m_altitudeRange);
        placeDistanceRuler(false);
        m_rulers->setAltitudeRange(m_altitudeRange);
        // Within the ruler's stretch and the altitude range held, no mark moves.
        if (!(m_rulerPage == page && m_altitudeRange == altitudes))
            placeGridlines();
    }
    // Runs in both modes: in a static profile the rider's point moves while the chart stays.
    m_riderPosition = calculateRiderPosition(m_riderDistance, m_riderAltitude);
    emit riderPositionChanged(m_riderPosition);
}

void CombinedProfileQuickItem::setRiderAltitude(double altitude)
{
    m_riderAltitude = altitude;
    // An altitude alone moves only the rider's point, so the chart and rulers are left as they
    // are.
    if (heldWhileHidden())
        return;
    m_riderPosition = calculateRiderPosition(m_riderDistance, m_riderAltitude);
    emit riderPositionChanged(m_riderPosition);
}

void CombinedProfileQuickItem::setMoving(bool moving)
{
    // Set before placeDistanceRuler, which chooses between the long page and the plain ruler by
    // this flag.
    m_moving = moving;
    m_rulers->setMoving(moving);
    placeDistanceRuler(true);
    placeGridlines();
    emit movingChanged(moving);
}

void CombinedProfileQuickItem::setFullWidth(bool fullWidth)
{
    m_rulers->setFullWidth(fullWidth);
    placeGridlines();
    emit fullWidthChanged(fullWidth);
}

void CombinedProfileQuickItem::setRaceCompetitors(QObject* raceCompetitors)
{
    // Drops the connection to the former race, whose updates would otherwise still move the
    // markers.
    if (m_raceCompetitors)
        disconnect(m_raceCompetitors, nullptr, this, nullptr);
    m_raceCompetitors = raceCompetitors;
    // The type is just QObject, so the signal is looked up by its signature and connected by name.
    // An object without it is still accepted but delivers no positions.
    if (raceCompetitors
        && raceCompetitors->metaObject()->indexOfSignal(
               "currentCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition>)")
            >= 0)
        connect(raceCompetitors,
                SIGNAL(currentCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition>)), this,
                SLOT(onRaceCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition>)));
    emit raceCompetitorsChanged(raceCompetitors);
}

void CombinedProfileQuickItem::onRaceCompetitorPositionsUpdated(
    const std::vector<velomira::model::CompetitorRacePosition>& positions)
{
    // Kept so that a resize can place the markers again without asking the race.
    m_positions = positions;
    if (!heldWhileHidden())
        placeCompetitors();
}

void CombinedProfileQuickItem::placeCompetitors()
{
    std::vector<CompetitorsOnProfileItem> items;
    items.reserve(m_positions.size());
    for (const auto& position : m_positions)
        items.emplace_back(position.competitor,
                           QPointF(distanceToX(position.racePosition.distance(), m_distanceRange, width()),
                                   altitudeToY(position.racePosition.altitude(), m_altitudeRange, m_chartRect.height())
                                       + m_chartRect.y()));
    // Replaces the whole list, so a competitor missing from the latest positions disappears.
    m_competitorsModel->setItems(items);
}

void CombinedProfileQuickItem::layoutChart()
{
    // The chart takes the lower three quarters: a height of 200 gives a chart 150 high starting at
    // y 50.
    const double chartHeight = chartShare * height();
    m_chartRect = QRectF(0.0, height() - chartHeight, width(), chartHeight);
    m_chart->setView(m_chartRect);
    m_rulers->setProfileHeight(m_chartRect.height());
    m_rulers->setTotalSize(size());
    // The page's length in pixels depends on the width, so a resize has to lay the ruler anew.
    placeDistanceRuler(true);
}

void CombinedProfileQuickItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The flag is cleared only when the item becomes visible, as the exchange comes last in the
    // condition. With nothing held back, showing it costs nothing.
    if (change == ItemVisibleHasChanged && value.boolValue && std::exchange(m_followWhenShown, false)) {
        followRider();
        placeCompetitors();
    }
}

void CombinedProfileQuickItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Comes before the rider and competitors, whose points are worked out from the new
    // m_chartRect.
    layoutChart();
    placeGridlines();
    m_riderPosition = calculateRiderPosition(m_riderDistance, m_riderAltitude);
    emit riderPositionChanged(m_riderPosition);
    if (m_raceCompetitors)
        placeCompetitors();
}

} // namespace velomira::ridudegui
