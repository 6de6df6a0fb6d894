/*
 * Paints map tiles on request and points the tile settings at the local server that hands them
 * out. The caller owns the server and must keep it alive while a map is shown.
 */
#include "demotiles.h"

#include "ridudegui/controls/tilesource.h"
#include "tests/support/fakehttpserver.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSettings>

namespace {

QByteArray demoTile(const QString& path)
{
    // The path alone decides the look: a seed of 75 gives hue 125, brightness 215 and a river from
    // y 45.
    const uint seed = qHash(path);
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(90 + int(seed % 40), 60, 200 + int(seed % 30)));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(250, 250, 245), 6));
    painter.drawLine(0, 128, 256, 100);
    painter.drawLine(90, 0, 140, 256);
    painter.setPen(QPen(QColor(120, 170, 220), 10));
    painter.drawLine(0, 30 + int(seed % 60), 256, 200);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

bool serveDemoTiles(velomira::test::FakeHttpServer& tiles)
{
    // Listening comes first, since the address stored below holds the port; on failure the
    // settings stay untouched.
    if (!tiles.listen())
        return false;
    tiles.setFallback([](const velomira::test::FakeHttpRequest& request) {
        return velomira::test::FakeHttpResponse{200, demoTile(request.path), {}};
    });
    velomira::ridudegui::TileSource::setLoopbackHttpAllowedForTesting(true);
    QSettings settings;
    settings.setValue(QLatin1String(velomira::ridudegui::ApiKeys::kTileHostSetting), tiles.url(QString()).toString());
    settings.setValue(QLatin1String(velomira::ridudegui::ApiKeys::kTileKeySetting), QStringLiteral("Ab5Xl3Hc8Yw4Wc4Do5Zy"));
    settings.sync();
    return true;
}
