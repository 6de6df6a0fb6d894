#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fixtures {

struct GpxPoint
{
    double lat;
    double lon;
    std::optional<double> ele; // none: no ele element
    std::optional<qint64> ms; // time from 2024-05-01T08:00:00Z; none: no time element
    std::optional<double> speed = std::nullopt;
};

struct GpxSurface
{
    QString attributes; // written as is inside <surface .../>
};

inline QDateTime gpxBaseTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
}

// A GPX 1.1 document with one track and, when sections are given, the road
// sections in the track's extensions (schema-valid: our elements live in a
// namespace of their own).
inline QString gpx(const std::vector<GpxPoint>& points, const std::vector<GpxSurface>& sections = {})
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<gpx version=\"1.1\" creator=\"tests\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
                                  "     xmlns:vm=\"urn:velomira:road-sections\">\n"
                                  "<trk><name>t</name>\n");
    if (!sections.empty()) {
        text += QStringLiteral("<extensions><vm:vmra>");
        for (const GpxSurface& s : sections)
            text += QStringLiteral("<vm:surface %1/>").arg(s.attributes);
        text += QStringLiteral("</vm:vmra></extensions>\n");
    }
    text += QStringLiteral("<trkseg>\n");
    for (const GpxPoint& p : points) {
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">").arg(p.lat, 0, 'f', 8).arg(p.lon, 0, 'f', 8);
        if (p.ele)
            text += QStringLiteral("<ele>%1</ele>").arg(*p.ele, 0, 'f', 2);
        if (p.ms)
            text += QStringLiteral("<time>%1</time>").arg(gpxBaseTime().addMSecs(*p.ms).toString(Qt::ISODateWithMs));
        if (p.speed)
            text += QStringLiteral("<extensions><vm:speed>%1</vm:speed></extensions>").arg(*p.speed);
        text += QStringLiteral("</trkpt>\n");
    }
    text += QStringLiteral("</trkseg></trk>\n</gpx>\n");
    return text;
}

} // namespace fixtures
