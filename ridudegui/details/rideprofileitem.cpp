/*
 * Draws a ride's elevation profile as a Qt Quick item and tells what lies under a given x
 * position. Each setter ignores a value that matches the present one; otherwise it stores the
 * value, emits its signal and calls update(), which only schedules a repaint. The drawing happens
 * later in paint(), which picks one of three ProfilePainter calls from the state the setters left
 * behind.
 */
#include "ridudegui/details/rideprofileitem.h"

#include "generalgui/quantityprinter.h"

#include <QPainter>

#include <cmath>

namespace velomira::ridudegui {

using velomira::model::RealLifeVideo;

namespace {

// The tolerance grows with the values: 5000 and 5000.000000001 differ by about 1e-9, within the
// allowed 5e-9, so they count as the same, while 5000 and 5000.001 do not. The a == b test settles
// two zeros and equal infinities.
bool sameDistance(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

RideProfileItem::RideProfileItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RideProfileItem::setRlv(const RealLifeVideo& rlv)
{
    // Only the id, the control file name and the validity decide whether this is another ride; a
    // difference elsewhere in the ride neither signals nor repaints.
    if (rlv.id() == m_rlv.id() && rlv.controlFilename() == m_rlv.controlFilename() && rlv.isValid() == m_rlv.isValid())
        return;
    m_rlv = rlv;
    emit rlvChanged();
    update();
}

void RideProfileItem::setRlvValue(const QVariant& value)
{
    // A null or foreign value from QML becomes a default-constructed ride, so binding to nothing
    // clears the profile instead of keeping the last one.
    setRlv(value.canConvert<RealLifeVideo>() ? value.value<RealLifeVideo>() : RealLifeVideo());
}

void RideProfileItem::setShowMarkers(bool show)
{
    if (show == m_showMarkers)
        return;
    m_showMarkers = show;
    emit showMarkersChanged();
    update();
}

void RideProfileItem::setTransparentBackground(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    emit transparentBackgroundChanged();
    update();
}

void RideProfileItem::setThemeColor(const QColor& color)
{
    if (color == m_themeColor)
        return;
    m_themeColor = color;
    emit themeColorChanged();
    update();
}

void RideProfileItem::setHighlightStartDistance(double distance)
{
    if (sameDistance(distance, m_highlightStart))
        return;
    m_highlightStart = distance;
    emit highlightChanged();
    update();
}

void RideProfileItem::setHighlightEndDistance(double distance)
{
    if (sameDistance(distance, m_highlightEnd))
        return;
    m_highlightEnd = distance;
    emit highlightChanged();
    update();
}

void RideProfileItem::setHighlightColor(const QColor& color)
{
    if (color == m_highlightColor)
        return;
    m_highlightColor = color;
    emit highlightChanged();
    update();
}

QString RideProfileItem::tooltipForX(double x) const
{
    if (!m_rlv.isValid() || width() <= 0 || x < 0 || x > width())
        return {};
    // Maps the pixel linearly onto the ride: at x = 100 in an item 400 wide, a ride of 20000 gives
    // 5000. The width check above keeps this from dividing by zero.
    const double distance = m_rlv.totalDistance() * x / width();
    velomira::generalgui::QuantityPrinter printer;
    using velomira::generalgui::QuantityPrinter;
    return tr("Distance %1%2, Altitude %3%4, Slope %5%")
        .arg(printer.printDistance(distance, QuantityPrinter::LowPrecision, 5),
             printer.unitString(velomira::model::quantities::Distance, QuantityPrinter::LowPrecision, 0.0),
             printer.printAltitude(m_rlv.altitudeForDistance(distance)), printer.unitForAltitude(),
             QStringLiteral("%1").arg(m_rlv.slopeForDistance(distance), 5, 'f', 1));
}

void RideProfileItem::paint(QPainter* painter)
{
    const QRect rect(0, 0, int(std::lround(width())), int(std::lround(height())));
    if (!m_rlv.isValid() || rect.width() < 1 || rect.height() < 1)
        return;
    m_painter.fillBackground = !m_transparent;
    const auto& profile = m_rlv.profile();
    // A highlight wins over the markers, but only with a start of at least 0, an end beyond the
    // start and a valid colour. The default -1.0 distances fail the first test, so the whole ride
    // is drawn, with or without markers.
    if (m_highlightStart >= 0.0 && m_highlightStart < m_highlightEnd && m_highlightColor.isValid())
        m_painter.paintProfileWithHighLight(*painter, profile, m_highlightStart, m_highlightEnd, rect,
                                            QBrush(m_highlightColor));
    else if (m_showMarkers)
        m_painter.paintProfileWithMarkersForWholeRlv(*painter, profile, rect);
    else
        m_painter.paintProfileWithoutMarkersForWholeRlv(*painter, profile, rect);
}

} // namespace velomira::ridudegui
