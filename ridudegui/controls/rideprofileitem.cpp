/*
 * Paints a ride's altitude profile as a Qt Quick item and keeps the finished pictures in a cache
 * that all such items share. Setters ignore an unchanged value; otherwise they store it, signal
 * and ask for a repaint. paint() then forms a key from the ride, the size and the settings, and
 * calls paintImage() only when the cache has no picture under it. A new setting that alters the
 * picture must therefore also go into imageKey(), or an old picture is shown.
 */
#include "ridudegui/controls/rideprofileitem.h"

#include "generalgui/profilepainter.h"
#include "generalgui/quantityprinter.h"
#include "model/unitconverter.h"

#include <QCache>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace velomira::ridudegui {

namespace q = velomira::model::quantities;
using velomira::generalgui::QuantityPrinter;

namespace {

// 96 MiB, counted in bytes because paint() inserts each picture at its sizeInBytes(). At four
// bytes a pixel, a 1000x200 picture costs 800,000, so about 125 of them fit.
constexpr qsizetype cacheBytes = 100663296;

QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> cache(cacheBytes);
    return cache;
}

// Counts pictures really painted, not those served from the cache, so paintedImageCount() shows
// whether the cache works.
std::atomic<int> paintedImages{0};

QString rideKey(const velomira::model::RealLifeVideo& rlv)
{
    return QStringLiteral("%1|%2").arg(rlv.id()).arg(rlv.controlFilename());
}

// Compares identity, not the profile's data. Validity counts too, so a valid ride replaces an
// invalid one with the same id and file.
bool sameRide(const velomira::model::RealLifeVideo& a, const velomira::model::RealLifeVideo& b)
{
    return rideKey(a) == rideKey(b) && a.isValid() == b.isValid();
}

} // namespace

RideProfileItem::RideProfileItem(QQuickItem* parent) : QQuickPaintedItem(parent), m_painter(new generalgui::ProfilePainter(this))
{
    setAntialiasing(true);
    // The marks' labels are in the rider's units: a new unit system is a new picture.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            [this] { update(); });
}

void RideProfileItem::setRlv(const velomira::model::RealLifeVideo& rlv)
{
    if (sameRide(rlv, m_rlv))
        return;
    m_rlv = rlv;
    emit rlvChanged();
    update();
}

void RideProfileItem::setRlvValue(const QVariant& value)
{
    using velomira::model::RealLifeVideo;
    // A value from QML that holds no ride, such as undefined, clears the item: it becomes an
    // invalid ride, for which paint() draws nothing.
    setRlv(value.canConvert<RealLifeVideo>() ? value.value<RealLifeVideo>() : RealLifeVideo());
}

void RideProfileItem::setShowMarkers(bool showMarkers)
{
    if (showMarkers == m_showMarkers)
        return;
    m_showMarkers = showMarkers;
    emit showMarkersChanged();
    update();
}

void RideProfileItem::setHighlightStartDistance(double distance)
{
    // qFuzzyCompare() is relative to the smaller value, so against 0.0 only an exact 0.0 counts as
    // unchanged.
    if (qFuzzyCompare(distance, m_highlightStartDistance))
        return;
    m_highlightStartDistance = distance;
    emit highlightChanged();
    update();
}

void RideProfileItem::setHighlightEndDistance(double distance)
{
    if (qFuzzyCompare(distance, m_highlightEndDistance))
        return;
    m_highlightEndDistance = distance;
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

void RideProfileItem::setThemeColor(const QColor& color)
{
    if (color == m_themeColor)
        return;
    m_themeColor = color;
    emit themeColorChanged();
    update();
}

QColor RideProfileItem::labelGround() const
{
    return m_painter->labelGround;
}

// The painter holds the only copy of this colour; the getter and imageKey() read it from there.
void RideProfileItem::setLabelGround(const QColor& color)
{
    if (color == m_painter->labelGround)
        return;
    m_painter->labelGround = color;
    emit labelGroundChanged();
    update();
}

void RideProfileItem::setTransparentBackground(bool transparent)
{
    if (transparent == m_transparentBackground)
        return;
    m_transparentBackground = transparent;
    // The painter's flag has the opposite sense and must change together with the member.
    m_painter->fillBackground = !transparent;
    emit transparentBackgroundChanged();
    update();
}

QString RideProfileItem::imageKey(int width, int height) const
{
    // Each arg() fills the lowest number left, so the calls follow the numbers, not the places:
    // the ninth, "t" or nothing, lands right behind the marker flag, as in "1t". Distances are
    // rounded to one decimal, so highlights from 100.02 and 100.04 share a picture. The palette's
    // key and the unit system are included so that a change of either brings a new picture.
    return QStringLiteral("%1|%2x%3|%4%9|%5|%6|%7|%8|%10|%11")
        .arg(rideKey(m_rlv))
        .arg(width)
        .arg(height)
        .arg(m_showMarkers ? 1 : 0)
        .arg(m_highlightStartDistance, 0, 'f', 1)
        .arg(m_highlightEndDistance, 0, 'f', 1)
        .arg(m_highlightColor.isValid() ? static_cast<quint32>(m_highlightColor.rgba()) : 0u)
        .arg(QGuiApplication::palette().cacheKey())
        .arg(m_transparentBackground ? QStringLiteral("t") : QString())
        .arg(m_painter->labelGround.isValid() ? static_cast<quint32>(m_painter->labelGround.rgba()) : 0u)
        .arg(velomira::model::UnitConverter().system() == velomira::model::UnitConverter::Imperial
                 ? QStringLiteral("imperial")
                 : QStringLiteral("metric"));
}

int RideProfileItem::paintedImageCount()
{
    return paintedImages.load();
}

// Paints the picture at the given size on a transparent ground, without looking at the cache.
QImage RideProfileItem::paintImage(int width, int height) const
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect rect(0, 0, width, height);
    const auto& profile = m_rlv.profile();
    // A band needs a start of at least 0, an end beyond it and a valid colour; 500 to 500 draws
    // none. This case is tested first, so m_showMarkers counts only when there is no band.
    if (m_highlightStartDistance >= 0.0 && m_highlightStartDistance < m_highlightEndDistance
        && m_highlightColor.isValid()) {
        m_painter->paintProfileWithHighLight(painter, profile, m_highlightStartDistance, m_highlightEndDistance, rect,
                                             QBrush(m_highlightColor));
        // The band is laid over the marks at half strength, which leaves
        // their labels at 3:1 or less: they are drawn again over it.
        m_painter->paintMarkers(painter, rect, velomira::model::Range(0.0, profile.totalDistance()), 0.0,
                                profile.altitudeRange());
    } else if (m_showMarkers)
        m_painter->paintProfileWithMarkersForWholeRlv(painter, profile, rect);
    else
        m_painter->paintProfileWithoutMarkersForWholeRlv(painter, profile, rect);
    ++paintedImages;
    return image;
}

void RideProfileItem::paint(QPainter* painter)
{
    if (!m_rlv.isValid())
        return;
    const int w = static_cast<int>(std::round(width()));
    const int h = static_cast<int>(std::round(height()));
    // A side that rounds to 0, such as 0.4, leaves nothing to paint.
    if (w < 1 || h < 1)
        return;
    const QString key = imageKey(w, h);
    // The cache owns this picture, so it is drawn at once, before a later insert() could push it
    // out.
    if (const QImage* cached = imageCache().object(key)) {
        painter->drawImage(QPoint(0, 0), *cached);
        return;
    }
    // Must be drawn before insert(), which takes ownership and may delete it straight away.
    auto* image = new QImage(paintImage(w, h));
    painter->drawImage(QPoint(0, 0), *image);
    // A picture bigger than the whole cache is drawn once and not kept; insert() then frees it.
    imageCache().insert(key, image, image->sizeInBytes());
}

// Describes the ride at a horizontal place in the item; the text is empty outside the item or
// without a valid ride. The width is tested first because it divides below.
QString RideProfileItem::tooltipForX(double x) const
{
    if (!m_rlv.isValid() || x < 0.0 || width() <= 0.0 || x > width())
        return {};
    // The item's width spans the whole ride: x = 200 of 800 on a ride of 40,000 gives 10,000, and
    // x = width() gives the ride's end.
    const double distance = (x / width()) * m_rlv.totalDistance();
    const auto& profile = m_rlv.profile();
    QuantityPrinter printer;
    // One arg() call fills all the places in a single pass, so nothing in a value is taken for a
    // placeholder. The last percent sign is the slope's unit.
    return tr("Distance %1%2, Altitude %3%4, Slope %5%")
        .arg(printer.print(distance, q::Distance, QuantityPrinter::LowPrecision, 5),
             printer.unitString(q::Distance, QuantityPrinter::LowPrecision, distance),
             printer.print(profile.altitudeForDistance(distance), q::Altitude),
             printer.unitString(q::Altitude), printer.print(profile.slopeForDistance(distance), q::Grade,
                                                             QuantityPrinter::LowPrecision, 5));
}

} // namespace velomira::ridudegui
