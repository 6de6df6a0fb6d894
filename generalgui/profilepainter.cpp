/*
 * Draws an elevation profile in two layers: filled slope segments first, then distance lines,
 * altitude lines and their labels on top. With markers, paintProfileWithMarkers sets one text line
 * aside at the top, lets drawProfilePixmap fill the rest and hands over to paintMarkers; without
 * them drawProfilePixmap gets the full rectangle. Both layers widen a level altitude range in the
 * same way and use 0.9 of the height, so lines and terrain share one scale. Marker steps are
 * picked in the rider's units but kept in metres, like the profile's distances and altitudes. A
 * separate lookup turns relative power into a zone colour.
 */
#include "generalgui/profilepainter.h"

#include "generalgui/quantityprinter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace velomira::generalgui {

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::Range;
using velomira::model::UnitConverter;

namespace {

// A level profile has no altitude span to scale by; it is drawn as a
// band of one metre with the ride in its middle.
Range drawableAltitudeRange(const Range& range)
{
    // A NaN span fails the first comparison, so it takes the one-metre band below as well.
    if (range.diff() > 0.0 && std::isfinite(range.diff()))
        return range;
    // A level ride at 80 m becomes 79.5 to 80.5 m; without a finite low end the band is centred on
    // 0.
    const double level = std::isfinite(range.low()) ? range.low() : 0.0;
    return Range(level - 0.5, level + 0.5);
}

// Guards the divisions by a ride's length: zero, negative, infinite and NaN spans are all refused.
bool usableSpan(double span) { return std::isfinite(span) && span > 0.0; }

// The entry in force at a distance: the last one not beyond it, or the first.
std::size_t entryIndexFor(const std::vector<ProfileEntry>& entries, double distance)
{
    // Relies on entries sorted by ascending distance, since the scan stops at the first one
    // beyond. With entries at 0, 100 and 250 m, a distance of 120 m gives index 1. An empty list
    // also gives 0, so the caller has to check the size before indexing.
    std::size_t index = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].distance() > distance)
            break;
        index = i;
    }
    return index;
}

// Looked up at each paint rather than stored, so a changed application palette shows at the next
// repaint.
QColor paletteColor(QPalette::ColorRole role) { return QGuiApplication::palette().color(role); }

QPen markerPen(Qt::PenStyle style)
{
    return QPen(QBrush(paletteColor(QPalette::Text)), 1, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

ProfilePainter::ProfilePainter(QObject* parent) : QObject(parent) {}

// The offset of 0 makes the distance labels count from the start of the ride.
void ProfilePainter::paintProfileWithMarkersForWholeRlv(QPainter& painter, const Profile& profile,
                                                        const QRect& rect) const
{
    paintProfileWithMarkers(painter, profile, rect, Range(0.0, profile.totalDistance()), 0.0,
                            profile.altitudeRange());
}

// No text line is set aside here, so the profile gets the full height of the rectangle.
void ProfilePainter::paintProfileWithoutMarkersForWholeRlv(QPainter& painter, const Profile& profile,
                                                           const QRect& rect) const
{
    drawProfilePixmap(painter, rect, profile, Range(0.0, profile.totalDistance()), profile.altitudeRange());
}

void ProfilePainter::paintProfileWithHighLight(QPainter& painter, const Profile& profile, double startDistance,
                                               double endDistance, const QRect& rect, const QBrush& brush) const
{
    paintProfileWithMarkersForWholeRlv(painter, profile, rect);
    const double total = profile.totalDistance();
    // The band's edges are fractions of the total, so a ride without length gets no band.
    if (!usableSpan(total))
        return;
    // In a 20000 m ride drawn 1000 pixels wide, a course from 5000 to 8000 m covers x 250 to 400.
    const double x1 = startDistance / total * rect.width();
    const double x2 = endDistance / total * rect.width();
    QColor color = brush.color();
    // Replaces the alpha of the caller's brush, so that the profile and its markers stay visible
    // through the band.
    color.setAlphaF(0.5);
    painter.save();
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawRect(QRectF(x1, 0, x2 - x1, rect.height()));
    painter.restore();
}

void ProfilePainter::paintProfileWithMarkers(QPainter& painter, const Profile& profile, const QRect& rect,
                                             const Range& distanceRange, double distanceOffset,
                                             const Range& altitudeRange, const std::optional<QFont>& font) const
{
    // Has to come before the height is measured, because the strip for the distance labels is one
    // line of this font.
    if (font)
        painter.setFont(*font);
    // Fills the label strip too; drawProfilePixmap only fills the area below it.
    if (fillBackground)
        painter.fillRect(rect, paletteColor(QPalette::Base));
    const int h = QFontMetrics(painter.font(), painter.device()).height();
    const QRect profileRect(rect.left(), rect.top() + h, rect.width(), rect.height() - h);
    painter.save();
    drawProfilePixmap(painter, profileRect, profile, distanceRange, altitudeRange);
    painter.restore();
    // Gets the full rectangle, not profileRect: distance lines start in the label strip, and
    // paintMarkers takes the same text height off again for the altitude lines.
    paintMarkers(painter, rect, distanceRange, distanceOffset, altitudeRange, font);
}

void ProfilePainter::paintMarkers(QPainter& painter, const QRect& rect, const Range& distanceRange,
                                  double distanceOffset, const Range& altitudeRange,
                                  const std::optional<QFont>& font) const
{
    painter.save();
    if (font)
        painter.setFont(*font);
    drawDistanceMarkers(painter, rect, distanceRange.low(), distanceRange.high(), distanceOffset);
    const int h = QFontMetrics(painter.font(), painter.device()).height();
    drawAltitudeMarkers(painter, QRect(rect.left(), rect.top() + h, rect.width(), rect.height() - h), altitudeRange);
    painter.restore();
}

void ProfilePainter::drawProfilePixmap(QPainter& painter, const QRect& rect, const Profile& profile,
                                       const Range& distanceRange, const Range& altitudeRange) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    if (fillBackground)
        painter.fillRect(rect, paletteColor(QPalette::Base));
    // An outline would be stretched by the metre scaling set below and would show between
    // neighbouring segments.
    painter.setPen(Qt::NoPen);

    const auto& entries = profile.entries();
    const double distanceSpan = distanceRange.diff();
    const Range altitudes = drawableAltitudeRange(altitudeRange);
    // A ride without length has nothing to spread over the width.
    if (entries.size() >= 2 && usableSpan(distanceSpan)) {
        // Whole segments are drawn, beginning with the one that contains the low end of the range.
        const std::size_t start = entryIndexFor(entries, distanceRange.low());
        const std::size_t end = entryIndexFor(entries, distanceRange.high());
        const double altitudeSpan = altitudes.diff();

        // Both shifts are in pixels and so must precede the scaling. Afterwards x counts metres
        // from the low end and y counts metres down from the highest altitude. At 300 pixels
        // height and a 150 m span the top 30 pixels stay free and each metre takes 1.8 pixels,
        // which puts the lowest altitude at 300.
        painter.translate(rect.topLeft());
        painter.translate(0, 0.1 * rect.height());
        painter.scale(rect.width() / distanceSpan, rect.height() / altitudeSpan * 0.9);
        painter.setRenderHint(QPainter::Antialiasing);

        // Each segment reaches about one pixel, and at least 0.1 m, into the next, which hides the
        // seams antialiasing would leave between them. For 10000 m on 1000 pixels that is 10 m.
        const double overlap = std::max(distanceSpan / rect.width(), 0.1);
        const double low = distanceRange.low();
        const double high = altitudes.high();
        // The last entry only closes the segment before it, hence the test on i + 1. The segment
        // in force at the high end is included, so the profile reaches the right edge.
        for (std::size_t i = start; i + 1 < entries.size() && i <= end; ++i) {
            const ProfileEntry& p = entries[i];
            const ProfileEntry& n = entries[i + 1];
            const QPolygonF polygon{QPointF(p.distance() - low, altitudeSpan),
                                    QPointF(p.distance() - low, high - p.altitude()),
                                    QPointF(n.distance() - low + overlap, high - n.altitude()),
                                    QPointF(n.distance() - low + overlap, altitudeSpan)};
            // A segment takes the slope of the entry it starts from.
            painter.setBrush(profileColor.isValid() ? profileColor : slopeColor(p.slope()));
            painter.drawPolygon(polygon);
        }
    }
    // Drops the metre scaling, which would distort whatever is drawn next.
    painter.restore();
}

QColor ProfilePainter::slopeColor(double slope)
{
    // Slopes outside -12 to 20 percent share the colours at the ends of the scale, which keeps u
    // within 0 to 320.
    const double clamped = std::clamp(slope, -12.0, 20.0);
    const int u = int(std::lround((clamped + 12.0) * 10.0));
    // The hue runs from blue through green to red and then wraps round to purple: -12 percent
    // gives 240, 0 gives 120, 12 gives 0 and 20 gives 280. Beyond 240 the subtraction starts from
    // 600, since a hue may not be negative.
    const int hue = u <= 240 ? 240 - u : 600 - u;
    return QColor::fromHsv(hue, 255, 255);
}

void ProfilePainter::drawDistanceMarkers(QPainter& painter, const QRect& rect, double low, double high,
                                         double distanceOffset) const
{
    const double span = high - low;
    if (!usableSpan(span) || rect.width() <= 0)
        return;
    painter.setPen(markerPen(Qt::SolidLine));
    const double step = determineDistanceMarkers(span, rect.width());
    const QFontMetrics metrics(painter.font(), painter.device());
    // Marks lie on whole steps counted from the offset, not from the visible low end. With low
    // 1500, offset 0 and step 1000 the first mark is at 1000, left of the visible range, and the
    // next at 2000.
    for (double d = std::trunc((low - distanceOffset) / step) * step + distanceOffset; d < high; d += step) {
        const double x = (d - low) / span * rect.width();
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
        // Labels count from the offset, so the mark at the offset itself reads zero.
        const QString label = distanceLabel(d - distanceOffset);
        const QRect box(int(x + 2), rect.top(), metrics.boundingRect(label).width(),
                        metrics.boundingRect(label).height());
        drawLabel(painter, box, label);
    }
}

void ProfilePainter::drawAltitudeMarkers(QPainter& painter, const QRect& rect, const Range& altitudeRange) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The same widening as in drawProfilePixmap, so a level ride's lines match its band and the
    // span is never zero.
    const Range range = drawableAltitudeRange(altitudeRange);
    const double span = range.diff();
    const double step = determineAltitudeMarkers(span);
    painter.setPen(markerPen(Qt::DashLine));
    const QFontMetrics metrics(painter.font());
    // Starts at the first step strictly above the low end and stops before the high end. From 120
    // to 310 m the step is 50 m, with lines at 150, 200, 250 and 300.
    for (double a = std::floor(range.low() / step) * step + step; a < range.high(); a += step) {
        // The factor 0.9 must stay equal to the one in drawProfilePixmap, or the lines drift away
        // from the terrain.
        const double y = rect.bottom() - rect.height() * (a - range.low()) / span * 0.9;
        painter.drawLine(QPointF(0, y), QPointF(rect.width(), y));
        const QString label = altitudeLabel(a);
        const int w = metrics.boundingRect(label).width();
        const int h = metrics.height();
        // Each line carries its label twice, above the line at the left and at the right end.
        drawLabel(painter, QRectF(2, y - h, w + 3, h), label);
        drawLabel(painter, QRectF(rect.width() - 2 - (w + 3), y - h, w + 3, h), label);
    }
}

void ProfilePainter::drawLabel(QPainter& painter, const QRectF& box, const QString& label) const
{
    if (labelGround.isValid()) {
        // A plate a little larger than the text's box: the label keeps the
        // contrast of the text on that ground, whatever slope lies under it.
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelGround);
        painter.drawRoundedRect(box.adjusted(-2, 0, 2, 0), 2, 2);
        painter.restore();
    }
    // Uses the pen set for the marker lines, which is why the plate's pen is undone first.
    painter.drawText(box, Qt::AlignLeft, label);
}

double ProfilePainter::determineDistanceMarkers(double distanceSpan, int width) const
{
    static constexpr std::array<double, 10> kSteps{0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 20, 50};
    const auto unit = m_unitConverter.system() == UnitConverter::Imperial ? UnitConverter::Miles
                                                                          : UnitConverter::Kilometers;
    // Aims at ten marks per 1440 pixels. For 30 km at that width 3000 m are wanted, and the first
    // step not smaller is 5 km. The width must be positive, which drawDistanceMarkers checks.
    const double wanted = distanceSpan / (width / 1440.0 * 10.0);
    for (double step : kSteps) {
        const double metres = UnitConverter::convertDistanceFrom(step, unit);
        if (metres >= wanted)
            return metres;
    }
    // Very long spans keep the largest step and simply get more marks.
    return UnitConverter::convertDistanceFrom(kSteps.back(), unit);
}

double ProfilePainter::determineAltitudeMarkers(double altitudeSpan) const
{
    static constexpr std::array<double, 9> kSteps{1, 5, 10, 20, 50, 100, 200, 500, 1000};
    // Aims at no more than five intervals: a 300 m span wants 60 m and gets 100 m in metric units.
    // Steps are round numbers in the displayed unit, so imperial lines fall on whole feet.
    const double wanted = altitudeSpan / 5.0;
    for (double step : kSteps) {
        const double metres = m_unitConverter.convertAltitudeFromSystemUnit(step);
        if (metres >= wanted)
            return metres;
    }
    return m_unitConverter.convertAltitudeFromSystemUnit(kSteps.back());
}

QString ProfilePainter::distanceLabel(double distance) const
{
    return QuantityPrinter::formatDistance(distance, m_unitConverter.system() == UnitConverter::Imperial);
}

QString ProfilePainter::altitudeLabel(double altitude) const
{
    return QuantityPrinter::formatAltitude(altitude, m_unitConverter.system() == UnitConverter::Imperial);
}

QColor colorForRelativePower(double ratio)
{
    struct Zone
    {
        // Inclusive upper bound; the zone begins where the one before it ends, so the table must
        // stay in ascending order.
        double upTo;
        QColor color;
    };
    static const std::array<Zone, 5> kZones{{{0.55, QColor(50, 139, 255)},
                                             {0.75, QColor(89, 192, 87)},
                                             {0.9, QColor(255, 204, 63)},
                                             {1.05, QColor(255, 103, 56)},
                                             {1.21, QColor(255, 49, 17)}}};
    static const QColor kAbove(128, 0, 128);
    // The first match wins: 0.75 is still green, 0.76 already yellow. Ratios above 1.21, and NaN,
    // which fails every comparison, get the last colour.
    for (const Zone& zone : kZones) {
        if (ratio <= zone.upTo)
            return zone.color;
    }
    return kAbove;
}

} // namespace velomira::generalgui

