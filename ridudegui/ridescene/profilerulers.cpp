#include "ridudegui/ridescene/profilerulers.h"

#include "model/fuzzyequal.h"

#include <cmath>

namespace velomira::ridudegui {

using velomira::model::Range;
using velomira::model::UnitConverter;
namespace q = velomira::model::quantities;

namespace {

const double tenthOfAMile = UnitConverter::convertDistanceFrom(0.1, UnitConverter::Miles);
const double twentiethOfAMile = UnitConverter::convertDistanceFrom(0.05, UnitConverter::Miles);

float lowValueMapping(double, Range range, double) { return static_cast<float>(range.low()); }

} // namespace

ProfileRulerTextModel::ProfileRulerTextModel(q::Quantity quantity, QObject* parent)
    : PositionedRowsModel(parent), m_quantity(quantity), m_printer(new velomira::generalgui::QuantityPrinter(this))
{
}

void ProfileRulerTextModel::setItems(const std::vector<ProfileRulerTextItem>& items)
{
    replaceRows(items, PosRole);
}

bool ProfileRulerTextModel::sameSubject(const ProfileRulerTextItem& a, const ProfileRulerTextItem& b) const
{
    return velomira::model::fuzzyEqual(a.value, b.value);
}

QVariant ProfileRulerTextModel::data(const QModelIndex& index, int role) const
{
    const ProfileRulerTextItem* row = rowAt(index);
    if (!row)
        return {};
    const auto& item = *row;
    switch (role) {
    case DistanceRole: return item.value;
    case PosRole: return item.pos;
    case TextRole:
    case Qt::DisplayRole: return textForItem(item);
    default: return QStringLiteral("Unexpected Role");
    }
}

QHash<int, QByteArray> ProfileRulerTextModel::roleNames() const
{
    return {{DistanceRole, "distance"}, {PosRole, "pos"}, {TextRole, "text"}};
}

QString ProfileRulerTextModel::textForItem(const ProfileRulerTextItem& item) const
{
    using P = velomira::generalgui::QuantityPrinter;
    return QStringLiteral("%1 %2 ")
        .arg(m_printer->print(item.value, m_quantity, P::LowPrecision, 5),
             m_printer->unitString(m_quantity, P::LowPrecision, item.value));
}

ProfileRulersItem::ProfileRulersItem(QObject* parent)
    : ProfileRulersItem(&lowValueMapping, &lowValueMapping, parent)
{
}

ProfileRulersItem::ProfileRulersItem(Mapping distanceMapping, Mapping altitudeMapping, QObject* parent)
    : QObject(parent)
    , m_distanceTextModel(new ProfileRulerTextModel(q::Distance, this))
    , m_altitudeTextModel(new ProfileRulerTextModel(q::Altitude, this))
    , m_distanceMapping(std::move(distanceMapping))
    , m_altitudeMapping(std::move(altitudeMapping))
    , m_altitudeSpacings(calculateAltitudeMarkerDistanceForSystem(m_unitConverter))
{
}

std::vector<double> ProfileRulersItem::calculateAltitudeMarkerDistanceForSystem(const UnitConverter& converter)
{
    std::vector<double> spacings;
    for (double value : {1, 5, 10, 20, 25, 40, 50, 75, 100, 150, 200, 500, 1000, 2500})
        spacings.push_back(converter.convertAltitudeFromSystemUnit(value));
    return spacings;
}

void ProfileRulersItem::setDistanceRange(Range range)
{
    if (range == m_distanceRange)
        return;
    m_distanceRange = range;
    updateDistanceMarkers();
}

void ProfileRulersItem::setCourseStartDistance(double distance)
{
    m_courseStartDistance = distance;
    updateDistanceMarkers();
}

void ProfileRulersItem::setAltitudeRange(Range range)
{
    if (range == m_altitudeRange)
        return;
    m_altitudeRange = range;
    updateAltitudeMarkers();
}

void ProfileRulersItem::setProfileHeight(double height)
{
    m_profileHeight = height;
    updateAltitudeMarkers();
}

void ProfileRulersItem::setMoving(bool moving)
{
    m_moving = moving;
    updateDistanceMarkers();
}

void ProfileRulersItem::setTotalSize(QSizeF size)
{
    m_totalSize = size;
    updateDistanceMarkers();
    updateAltitudeMarkers();
}

void ProfileRulersItem::setDistanceLength(double length)
{
    if (length == m_distanceLength)
        return;
    m_distanceLength = length;
    updateDistanceMarkers();
}

void ProfileRulersItem::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    updateDistanceMarkers();
}

double ProfileRulersItem::determineDistanceMarkerDifference() const
{
    const bool imperial = m_unitConverter.system() == UnitConverter::Imperial;
    if (m_moving) {
        if (imperial)
            return m_fullWidth ? twentiethOfAMile : tenthOfAMile;
        return m_fullWidth ? 100.0 : 200.0;
    }
    const double target = m_distanceRange.diff() / (m_fullWidth ? 12.0 : 6.0);
    double spacing = 0.0;
    for (double candidate : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0}) {
        spacing = m_unitConverter.convertDistanceFromSystemUnit(candidate);
        if (spacing >= target)
            break;
    }
    return spacing;
}

void ProfileRulersItem::updateDistanceMarkers()
{
    m_distanceMarkers.clear();
    const double spacing = determineDistanceMarkerDifference();
    const double low = m_distanceRange.low() - m_courseStartDistance;
    const double high = m_distanceRange.high() - m_courseStartDistance;
    // A range that is empty or reversed has no marks; the spacing is positive.
    if (spacing > 0.0 && std::isfinite(low) && std::isfinite(high) && m_distanceRange.diff() > 0.0) {
        for (double mark = low - std::fmod(low, spacing); mark < high; mark += spacing)
            m_distanceMarkers.push_back(mark);
    }
    updateDistanceMarkerTextModel();
}

double ProfileRulersItem::determineAltitudeMarkerDifference()
{
    const double target = m_altitudeRange.diff() * 0.25;
    if (m_moving && m_lastAltitudeSpacing > 0.0 && target != 0.0
        && std::abs(target - m_lastAltitudeTarget) / target < 0.1)
        return m_lastAltitudeSpacing;
    double spacing = m_altitudeSpacings.back();
    for (double candidate : m_altitudeSpacings) {
        if (candidate >= target) {
            spacing = candidate;
            break;
        }
    }
    if (m_moving) {
        m_lastAltitudeTarget = target;
        m_lastAltitudeSpacing = spacing;
    }
    return spacing;
}

void ProfileRulersItem::updateAltitudeMarkers()
{
    m_altitudeMarkers.clear();
    if (m_altitudeRange.diff() > 0.0 && std::isfinite(m_altitudeRange.diff())) {
        const double spacing = determineAltitudeMarkerDifference();
        const double low = m_altitudeRange.low();
        for (double mark = low - std::fmod(low, spacing); mark < m_altitudeRange.high(); mark += spacing)
            m_altitudeMarkers.push_back(mark);
    }
    updateAltitudeMarkerTextModel();
}

void ProfileRulersItem::updateDistanceMarkerTextModel()
{
    std::vector<ProfileRulerTextItem> items;
    items.reserve(m_distanceMarkers.size());
    const double length = m_distanceLength >= 0.0 ? m_distanceLength : m_totalSize.width();
    for (double mark : m_distanceMarkers)
        items.push_back({mark, QPointF(m_distanceMapping(m_courseStartDistance + mark, m_distanceRange, length), 0.0)});
    m_distanceTextModel->setItems(items);
}

void ProfileRulersItem::updateAltitudeMarkerTextModel()
{
    std::vector<ProfileRulerTextItem> items;
    items.reserve(m_altitudeMarkers.size());
    const double band = m_totalSize.height() - m_profileHeight;
    for (double mark : m_altitudeMarkers)
        items.push_back({mark, QPointF(0.0, m_altitudeMapping(mark, m_altitudeRange, m_profileHeight) + band)});
    m_altitudeTextModel->setItems(items);
}

} // namespace velomira::ridudegui
