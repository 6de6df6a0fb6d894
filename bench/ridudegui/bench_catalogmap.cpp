// The catalogue map's pins: 1,000 rides drawn in the one pin layer of the
// map item (hover and selection included), beside drawing the same 1,000
// pictures with plain painter calls (the least any drawing of them costs),
// and finding the pin under the pointer.
#include "bench/support/guibenchmain.h"
#include "ridudegui/controls/mappins.h"
#include "ridudegui/controls/tilemapitem.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>

using velomira::ridudegui::TileMapItem;

namespace {

constexpr int kPins = 1000;
const QSize kView(1000, 700);

// Both coordinates take the fractional part of the index times an irrational-like step, so the
// pins spread over latitudes 36 to 56 and longitudes -8 to 22 and fall in the same places on every
// run; pin 1 lies at about 48.36, 4.43.
QVariantList pins()
{
    QVariantList list;
    const QStringList colours{"2fb344", "f6ad00", "f76707", "e63f3f", "7c3aed"};
    for (int i = 0; i < kPins; ++i) {
        // The row equals the place in the list, so 17 and 400 in prepare() both lie within the
        // 1,000 pins.
        list.append(QVariantMap{{"row", i},
                                {"lat", 36.0 + 20.0 * std::fmod(i * 0.618034, 1.0)},
                                {"lon", -8.0 + 30.0 * std::fmod(i * 0.414214, 1.0)},
                                {"colorHex", colours.at(i % colours.size())},
                                {"name", QStringLiteral("Ride %1").arg(i)}});
    }
    return list;
}

void prepare(TileMapItem& map)
{
    map.setSize(kView);
    map.setMinimumZoomLevel(2);
    map.setMaximumZoomLevel(12);
    map.setZoomLevel(4.2);
    map.setCenter(QGeoCoordinate(46.0, 7.0));
    map.setPins(pins());
    map.setSelectedRow(17);
    map.setHoveredPin(400);
}

void BM_PlainPictures(benchmark::State& state)
{
    QImage canvas(kView, QImage::Format_ARGB32_Premultiplied);
    // Made once ahead of the loop, so the timing holds the drawing and not the making of the
    // picture.
    const QImage pin = velomira::ridudegui::MapPinQmlProvider::pinImage(QColor("#2fb344"), false, QSize(22, 34));
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // The remainders scatter the pictures over the canvas: number 100 lands at x 3700 % 980 =
        // 760, y 5300 % 660 = 20.
        for (int i = 0; i < kPins; ++i)
            painter.drawImage(QPointF((i * 37) % 980, (i * 53) % 660), pin);
    }
}
BENCHMARK(BM_PlainPictures)->Unit(benchmark::kMillisecond);

void BM_PinLayer(benchmark::State& state)
{
    TileMapItem map;
    prepare(map);
    QImage canvas(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Cleared in each pass as in BM_PlainPictures, so that the ratio of the two compares like
        // with like.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        map.paint(&painter);
    }
}
BENCHMARK(BM_PinLayer)->Unit(benchmark::kMillisecond);

void BM_PinUnderPointer(benchmark::State& state)
{
    TileMapItem map;
    prepare(map);
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.pinAt(x % kView.width(), 350));
        // As 7 and 1000 share no factor, 1,000 passes try every column at half height once.
        x += 7;
    }
}
BENCHMARK(BM_PinUnderPointer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // These strings must follow the benchmark functions' names if those change.
    velomira::bench::RatioReporter reporter{{"BM_PinLayer", "BM_PlainPictures"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
