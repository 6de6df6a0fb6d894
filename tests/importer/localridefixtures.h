#pragma once

#include "gpxfixtures.h"
#include "ridefixtures.h"

#include "model/videoinformation.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <vector>

namespace fixtures {

// Every video is 25 frames a second and 300 frames long.
inline velomira::model::VideoInformation localVideo(const QUrl& url)
{
    return velomira::model::VideoInformation::createForLocalVideoExtended(url, 25.0, QStringLiteral("h264"), 300, 1000);
}

inline bool writeAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes);
}

// A GPX ride of a few hundred metres going north, with its video beside it.
inline bool gpxRideWithVideo(const QString& folder, const QString& baseName, const QString& gpxSuffix = QStringLiteral("gpx"))
{
    std::vector<GpxPoint> points;
    for (int i = 0; i < 10; ++i)
        points.push_back({45.0 + i * 0.0003, 6.0, 100.0 + i, i * 1000});
    return writeAt(folder + QLatin1Char('/') + baseName + QLatin1Char('.') + gpxSuffix, gpx(points).toUtf8())
        && writeAt(folder + QLatin1Char('/') + baseName + QStringLiteral(".mp4"), QByteArray());
}

// The same ride with the time of one point inside left out, which the GPX reader refuses.
inline bool untimedGpxRideWithVideo(const QString& folder, const QString& baseName)
{
    std::vector<GpxPoint> points;
    for (int i = 0; i < 10; ++i)
        points.push_back({45.0 + i * 0.0003, 6.0, 100.0 + i, i * 1000});
    points[4].ms.reset();
    return writeAt(folder + QLatin1Char('/') + baseName + QStringLiteral(".gpx"), gpx(points).toUtf8())
           && writeAt(folder + QLatin1Char('/') + baseName + QStringLiteral(".mp4"), QByteArray());
}

} // namespace fixtures
