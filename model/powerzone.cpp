/*
 * Splits power into adjoining zones by scaling a fixed table of fractions with the rider's FTP.
 * The table is built on first use and shared by later calls; each call returns fresh zones in
 * ascending order.
 */
#include "model/powerzone.h"

#include <cmath>

namespace velomira::model {

namespace {

struct ZoneDefinition {
    QString name;
    QColor color;
    double upperFractionOfFtp;
};

const std::vector<ZoneDefinition>& zoneTable()
{
    // The last zone's fraction only makes it open-ended.
    static const std::vector<ZoneDefinition> table{
        {QStringLiteral("1 Active Recovery"), QColor(50, 139, 255), 0.55},
        {QStringLiteral("2 Endurance"), QColor(89, 192, 87), 0.75},
        {QStringLiteral("3 Tempo"), QColor(255, 204, 63), 0.90},
        {QStringLiteral("4 Lactate Treshold"), QColor(255, 103, 56), 1.05},
        {QStringLiteral("5 VO2Max"), QColor(255, 49, 17), 1.21},
        {QStringLiteral("6 Anaerobic"), QColor(128, 0, 128), 100.0},
    };
    return table;
}

} // namespace

PowerZone::PowerZone(const QString& name, const QColor& color, int lowerBound, int upperBound)
    : m_name(name), m_color(color), m_lowerBound(lowerBound), m_upperBound(upperBound)
{
}

std::vector<PowerZone> PowerZone::zonesForFtp(int ftp)
{
    std::vector<PowerZone> zones;
    // Carried from zone to zone: each starts one watt above the previous upper bound, so whole
    // watts neither overlap nor fall between zones.
    int lowerBound = 0;
    for (const ZoneDefinition& definition : zoneTable()) {
        // Rounds down to whole watts: for an FTP of 250, 137.5 becomes 137 and the second zone
        // runs from 138 to 187.
        const int upperBound = static_cast<int>(std::floor(definition.upperFractionOfFtp * ftp));
        zones.emplace_back(definition.name, definition.color, lowerBound, upperBound);
        lowerBound = upperBound + 1;
    }
    return zones;
}

} // namespace velomira::model
