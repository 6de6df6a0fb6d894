// One frame of the ride screen's dial bar over a moving picture: a window of
// the ride screen's size (1280x800) whose picture changes at every frame, as
// the video does, with the bar at its foot.
// BM_DialBarRideFrame: the bar docked, the figures changing at the ride's
// pace (speed, power, cadence and heart rate at every frame, the distances as
// the rider rolls on at 30 km/h, the ride time once a second of 24
// pictures); BM_DialBarStillFiguresFrame: the same bar with figures that do
// not change, what its drawing alone costs; BM_OverVideoRideFrame and
// BM_OverVideoStillFrame: the bar over the video, its panel see-through and
// its figures outlined, as a ride over the film shows it; BM_NoBarFrame: the
// window without the bar.
// Each is the processor time of the whole process (render thread too) per
// frame drawn.
// It wants a window system with OpenGL, as the ride screen does:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_dialbarframe
#include "bench/support/guibenchmain.h"
#include "bench/support/windowframes.h"
#include "config/activitymetrics.h"
#include "config/measure.h"

#include <benchmark/benchmark.h>

#include <QQuickWindow>
#include <QTime>

#include <cmath>

using velomira::config::ActivityMetrics;

namespace {

constexpr int kPicturesPerSecond = 24;

void barFrames(benchmark::State& state, bool bar, bool liveFigures, bool overVideo = false)
{
    velomira::bench::WindowFrames frames(QByteArray(R"(
import QtQuick
import velomira
Window {
    property alias metrics: metrics
    property int picture: 0
    width: 1280; height: 800; visible: true; color: "black"
    ActivityMetrics { id: metrics }
    // The picture: a new one at every frame.
    Rectangle {
        anchors.fill: parent
        color: Qt.hsla((picture % 97) / 97, 0.5, 0.4, 1)
    }
    Loader {
        active: )") + (bar ? "true" : "false")
                                         + R"(
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: RideDialBar {
            width: 1280; fillWidth: true; maxHeight: 110; activityMetrics: metrics
            guiControl: RideGuiControl { Component.onCompleted: setShowTransparentProfile()"
                                         + QByteArray(overVideo ? "true" : "false") + R"() }
        }
    }
})");
    QQuickWindow* window = frames.window(state);
    if (!window)
        return;
    auto* metrics = qobject_cast<ActivityMetrics*>(window->property("metrics").value<QObject*>());
    // Every sensor present, so that the bar shows all its free-ride cells.
    for (auto* measure :
         {metrics->speedMeasure(), metrics->powerMeasure(), metrics->cadenceMeasure(), metrics->heartRateMeasure()})
        measure->setCurrentValue(100);
    int picture = 0;
    double distance = 12000.0;
    frames.timeFrames(state, [&] {
        ++picture;
        window->setProperty("picture", picture);
        if (liveFigures) {
            const double wobble = std::sin(picture / 5.0);
            distance += 8.5 / kPicturesPerSecond;
            metrics->speedMeasure()->setCurrentValue(30.0 + wobble);
            metrics->powerMeasure()->setCurrentValue(200 + std::round(20 * wobble));
            metrics->cadenceMeasure()->setCurrentValue(90 + std::round(3 * wobble));
            metrics->heartRateMeasure()->setCurrentValue(140 + std::round(2 * wobble));
            metrics->setDistanceTravelled(distance);
            metrics->setDistanceOnTrack(distance);
            metrics->setSlope(4.0 + wobble);
            metrics->setElevation(300.0 + distance / 100.0);
            if (picture % kPicturesPerSecond == 0)
                metrics->setRideDurationString(QTime(0, 0).addSecs(600 + picture / kPicturesPerSecond).toString());
        }
    });
}

void BM_DialBarRideFrame(benchmark::State& state)
{
    barFrames(state, true, true);
}
BENCHMARK(BM_DialBarRideFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DialBarStillFiguresFrame(benchmark::State& state)
{
    barFrames(state, true, false);
}
BENCHMARK(BM_DialBarStillFiguresFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OverVideoRideFrame(benchmark::State& state)
{
    barFrames(state, true, true, true);
}
BENCHMARK(BM_OverVideoRideFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OverVideoStillFrame(benchmark::State& state)
{
    barFrames(state, true, false, true);
}
BENCHMARK(BM_OverVideoStillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same window and picture without the bar: what any frame of it costs.
void BM_NoBarFrame(benchmark::State& state)
{
    barFrames(state, false, false);
}
BENCHMARK(BM_NoBarFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_DialBarRideFrame", "BM_NoBarFrame"},
                                            {"BM_DialBarStillFiguresFrame", "BM_NoBarFrame"},
                                            {"BM_OverVideoRideFrame", "BM_NoBarFrame"},
                                            {"BM_OverVideoStillFrame", "BM_NoBarFrame"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
