// One frame of the ride screen's live map over a moving picture: a window of
// the ride screen's size (1280x800) whose picture changes at every frame, as
// the video does, with the map card of the small size (166x128, tilted 60°)
// in its corner, no tiles (the map service is not asked), the route drawn.
// The rider rolls on at 30 km/h, a twenty-fourth of a second a frame, and
// turns a little, so the card paints again at every frame as it does in a
// ride.
// BM_LiveMapRouteCrossingFrame: a straight road across the card, most of it
// off the card; BM_LiveMapRouteAlongFrame: a road the rider rides along,
// running up the card; BM_LiveMapNoPositionFrame: the map shown with its
// route before the ride has a position (a ride without one: nothing to draw);
// BM_NoMapFrame: the window without the map.
// Each is the processor time of the whole process (render thread too) per
// frame drawn.
// It wants a window system with OpenGL, as the ride screen does:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_livemapframe
#include "bench/support/guibenchmain.h"
#include "bench/support/windowframes.h"

#include <benchmark/benchmark.h>

#include <QQuickWindow>

namespace {

enum class Route { None, Crossing, Along, NoPosition };

void mapFrames(benchmark::State& state, Route route)
{
    // The road across the way runs 1.2 km each side of the rider's start;
    // the road along it, 3 km ahead; a point every 5 m.
    const QByteArray bearing = route == Route::Crossing ? "90" : "0";
    velomira::bench::WindowFrames frames(QByteArray(R"(
import QtQuick
import QtPositioning
import velomira
Window {
    property int picture: 0
    readonly property var start: QtPositioning.coordinate(46.5, 7.5)
    width: 1280; height: 800; visible: true; color: "black"
    // The picture: a new one at every frame.
    Rectangle {
        anchors.fill: parent
        color: Qt.hsla((picture % 97) / 97, 0.5, 0.4, 1)
    }
    TileMapItem {
        visible: )") + QByteArray(route == Route::None ? "false" : "true")
                                         + R"(
        x: 1098; y: 15; width: 166; height: 128
        tilt: 60; cornerRadius: 15; zoomLevel: 16
        showRoute: true
        routeColor: Qt.rgba(1, 0, 0, 0.35)
        routeWidth: 4.6
        route: {
            const points = []
            for (let i = -240; i <= 600; ++i)
                points.push(start.atDistanceAndAzimuth(Math.abs(i) * 5, (i < 0 ? 180 : 0) + )"
                                         + bearing + R"())
            return points
        }
        // 30 km/h along the road ridden, 24 pictures a second.
        center: )"
                                         + QByteArray(route == Route::NoPosition
                                                          ? "QtPositioning.coordinate()"
                                                          : "start.atDistanceAndAzimuth(picture * 30 / 3.6 / 24, 0)")
                                         + R"(
        bearing: 2 * Math.sin(picture / 50)
    }
})");
    QQuickWindow* window = frames.window(state);
    if (!window)
        return;
    int picture = 0;
    frames.timeFrames(state, [&] { window->setProperty("picture", ++picture); });
}

void BM_LiveMapRouteCrossingFrame(benchmark::State& state)
{
    mapFrames(state, Route::Crossing);
}
BENCHMARK(BM_LiveMapRouteCrossingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LiveMapRouteAlongFrame(benchmark::State& state)
{
    mapFrames(state, Route::Along);
}
BENCHMARK(BM_LiveMapRouteAlongFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LiveMapNoPositionFrame(benchmark::State& state)
{
    mapFrames(state, Route::NoPosition);
}
BENCHMARK(BM_LiveMapNoPositionFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same window and picture without the map: what any frame of it costs.
void BM_NoMapFrame(benchmark::State& state)
{
    mapFrames(state, Route::None);
}
BENCHMARK(BM_NoMapFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_LiveMapRouteCrossingFrame", "BM_NoMapFrame"},
                                            {"BM_LiveMapRouteAlongFrame", "BM_NoMapFrame"},
                                            {"BM_LiveMapNoPositionFrame", "BM_NoMapFrame"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
