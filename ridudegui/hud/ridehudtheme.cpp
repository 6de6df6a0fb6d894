#include "ridudegui/hud/ridehudtheme.h"

#include <QFont>
#include <QFontInfo>

namespace velomira::ridudegui {

const QString RideHudTheme::modernId = QStringLiteral("modern");
const QString RideHudTheme::classicId = QStringLiteral("classic");
const QString RideHudTheme::daylightId = QStringLiteral("daylight");

RideHudTheme::RideHudTheme(const QString& id, QObject* parent)
    : QObject(parent)
{
    const QString resolved = resolveId(id);
    if (resolved == classicId)
        setClassic();
    else if (resolved == daylightId)
        setDaylight();
    else
        setModern();
}

QString RideHudTheme::resolveId(const QString& id)
{
    if (id == modernId || id == classicId || id == daylightId)
        return id;
    return modernId;
}

namespace {
constexpr double kStandInScale = 0.8;
}

void RideHudTheme::setModern()
{
    m_id = modernId;
    m_metricsFontFamily = QStringLiteral("Digital-7 Mono");
    const bool displayFaceInstalled = QFontInfo(QFont(m_metricsFontFamily)).family() == m_metricsFontFamily;
    // The segment font that stands in for a missing display font has no
    // letters ("AVG" reads "AUG", "km/h" "6n/h"): the labels then take the
    // monospaced letter face of the daylight look.
    m_metricsLabelFontFamily = displayFaceInstalled ? m_metricsFontFamily : QStringLiteral("Roboto Mono");
    m_metricsTextColor = QColor(QStringLiteral("#f5f5f5"));
    m_metricsTextOutlined = true;
    m_metricsOutlineColor = QColor(QStringLiteral("#353839"));
    m_metricsPanelRadius = 25;
    m_metricsSeparatorColor = QColor(QStringLiteral("#30FFFFFF"));
    m_metricsCellBoxed = false;
    m_metricsCellBorderColor = Qt::transparent;
    m_metricsCellBorderWidth = 0;
    m_metricsLabelInset = 15;
    m_metricsValueColumnRatio = 0.5;
    m_metricsCellGroundColor = QColor(QStringLiteral("#353839"));
    m_metricsPanelTintColor = QColor(QStringLiteral("#353839"));
    m_metricsPanelOpaqueWhenDocked = false;
    // Its outline is one pixel round the letters: over a white sky the
    // panel must carry them, as the message plates do.
    m_metricsPanelMinimumOpacity = 0.8;
    // The segment font that stands in for a missing display font has taller and
    // wider digits; at the display font's size its lower row leaves the cell.
    m_metricsFontScale = displayFaceInstalled ? 1.0 : kStandInScale;
    m_profileGroundColor = QColor(QStringLiteral("#4E6E8A"));
    m_profileBorderColor = Qt::transparent;
    m_profileBorderWidth = 8;
    m_profileInset = 8;
    m_profileLabelColor = QColor(QStringLiteral("#F2F2F2"));
    m_profileLabelFontFamily = QStringLiteral("Roboto");
    m_profileLabelFontStyleName = QStringLiteral("Medium");
    m_profileLabelFontScale = 1.0;
    m_profileGridlineColor = QColor(QStringLiteral("#F2F2F2"));
    m_profileMinorGridlineColor = QColor(QStringLiteral("#353839"));
    m_profileMarkerOutlineDark = false;
    m_riderMarkerColor = Qt::black;
}

void RideHudTheme::setClassic()
{
    m_id = classicId;
    m_metricsFontFamily = QStringLiteral("Roboto Mono");
    m_metricsLabelFontFamily = m_metricsFontFamily;
    m_metricsTextColor = QColor(QStringLiteral("#f5f5f5"));
    m_metricsTextOutlined = false;
    m_metricsOutlineColor = QColor(QStringLiteral("#353839"));
    m_metricsPanelRadius = 0;
    m_metricsSeparatorColor = Qt::transparent;
    m_metricsCellBoxed = true;
    m_metricsCellBorderColor = QColor(QStringLiteral("#090909"));
    m_metricsCellBorderWidth = 3;
    m_metricsLabelInset = 3;
    m_metricsValueColumnRatio = 1.0 / 1.618;
    m_metricsCellGroundColor = QColor(QStringLiteral("#353839"));
    m_metricsPanelTintColor = QColor(QStringLiteral("#353839"));
    // Its figures have no outline: the cells stay dark enough under them to
    // read over a white sky, whatever opacity the rider chose.
    m_metricsPanelMinimumOpacity = 0.75;
    m_metricsFontScale = 0.72;
    m_profileGroundColor = QColor(QStringLiteral("skyblue"));
    m_profileBorderColor = QColor(QStringLiteral("#353839"));
    m_profileBorderWidth = 2;
    m_profileInset = 2;
    m_profileLabelColor = QColor(QStringLiteral("#353839"));
    m_profileLabelFontFamily = QStringLiteral("Roboto");
    m_profileLabelFontStyleName = QStringLiteral("Medium");
    m_profileGridlineColor = Qt::transparent;
    m_profileMinorGridlineColor = QColor(QStringLiteral("dimgray"));
    m_profileMarkerOutlineDark = true;
    m_riderMarkerColor = Qt::black;
}

void RideHudTheme::setDaylight()
{
    setModern();
    m_id = daylightId;
    m_metricsFontFamily = QStringLiteral("Velomira Seven");
    m_metricsLabelFontFamily = QStringLiteral("Roboto Mono");
    m_metricsFontScale = 1.0;
    m_metricsTextColor = QColor(QStringLiteral("#14171A"));
    m_metricsOutlineColor = QColor(QStringLiteral("#f5f5f5"));
    m_metricsTextOutlined = false;
    m_metricsPanelTintColor = QColor(QStringLiteral("#E8E4DA"));
    m_metricsPanelOpaqueWhenDocked = true;
    m_metricsPanelMinimumOpacity = 0.85;
    m_profileGroundColor = QColor(QStringLiteral("#D5DEE6"));
    m_profileLabelColor = QColor(QStringLiteral("#353839"));
    m_profileLabelFontFamily = QStringLiteral("Roboto Mono");
    m_profileLabelFontStyleName = QStringLiteral("Bold");
    m_profileLabelFontScale = 1.0;
    m_profileGridlineColor = QColor(QStringLiteral("#6B7680"));
    m_profileMinorGridlineColor = QColor(QStringLiteral("#A9B4BE"));
    m_profileMarkerOutlineDark = true;
    m_riderMarkerColor = Qt::black;
}

} // namespace velomira::ridudegui
