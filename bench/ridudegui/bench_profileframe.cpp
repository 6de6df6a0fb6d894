// One frame of the ride screen's moving profile on a 4-hour ride (14,400
// profile points, one a second) with 100 competitors: the rider steps on,
// the window, the altitude range, the rulers and every competitor marker
// follow, and the scene-graph chart takes its new transform. Beside it, the
// bare polyline of the same profile drawn with a painter into a strip of the
// same size. A 60 Hz frame lasts 16.7 ms.
// BM_ProfileStripFrame: the ride screen's moving profile strip itself (chart,
// gridlines, rulers and the rider's pin, no competitors) in a window of its
// own, the rider a sixtieth of a second further at each frame: the
// processor time of the whole process (render threads too) per frame drawn;
// beside it, BM_EmptyStripFrame, the same window with nothing in it.
// BM_CompleteProfileStripFrame: the same strip showing the whole ride, as
// the complete profile does.
// BM_ProfileStripFigureFrame and BM_EmptyStripFigureFrame: both beside a
// figure whose text changes at each frame, as the HUD's do, so that the
// renderer lays every batch of the window anew at each frame.
// It wants a window system with OpenGL, as the ride screen does:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_profileframe
#include "bench/support/guibenchmain.h"
#include "bench/support/windowframes.h"
#include "model/course.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ridudegui/ridescene/combinedprofilequickitem.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/sceneobjects.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGNode>

#include <cmath>

using namespace velomira::model;
using velomira::ridudegui::CombinedProfileQuickItem;
using velomira::ridudegui::RideWrapper;
using velomira::ridudegui::SceneGraphProfileItem;

namespace {

constexpr int kPoints = 14400;
constexpr double kSpacing = 8.5; // metres a second at about 30 km/h
constexpr int kCompetitors = 100;
const QSize kStrip(1920, 220);

Profile fourHourProfile()
{
    std::vector<ProfileEntry> entries;
    double altitude = 300.0;
    for (int i = 0; i < kPoints; ++i) {
        const double slope = 6.0 * std::sin(i / 400.0) + 2.0 * std::sin(i / 37.0);
        entries.emplace_back(i * kSpacing, slope, altitude);
        altitude += kSpacing * slope / 100.0;
    }
    return Profile(ProfileType::SLOPE, entries);
}

RealLifeVideo fourHourRide()
{
    const Profile profile = fourHourProfile();
    const RealLifeVideoDetails details(1, "long.vmrt", "Long", "", "", QDate(2024, 1, 1), QUrl(), 3, 14400, false, 1,
                                       4.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD,
                                       25.0);
    return RealLifeVideo(details, {VideoInformation()},
                         {Course::createCompleteDistanceCourse("Full", profile.totalDistance())},
                         {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {});
}

// Lets the benchmark ask for the chart's node as the scene graph would.
class ChartNode : public SceneGraphProfileItem
{
public:
    using SceneGraphProfileItem::updatePaintNode;
};

std::vector<CompetitorRacePosition> competitorsAround(double distance, const Profile& profile)
{
    std::vector<CompetitorRacePosition> positions;
    positions.reserve(kCompetitors);
    for (int i = 0; i < kCompetitors; ++i) {
        const double d = distance + (i - kCompetitors / 2) * 15.0;
        positions.push_back({Competitor(i + 1, QStringLiteral("C%1").arg(i), 70, QDate(), colorForCompetitor(i),
                                        Competitor::RECORDED),
                             RacePosition({}, d, profile.altitudeForDistance(d), 200, 8.0, GeoPosition())});
    }
    return positions;
}

void BM_ProfileFrame(benchmark::State& state)
{
    RideWrapper ride;
    ride.setRlv(fourHourRide());
    const Profile profile = ride.rlv().profile();
    CombinedProfileQuickItem item;
    item.setSize(kStrip);
    item.setMoving(true);
    item.setRide(&ride);
    QSGNode* node = static_cast<ChartNode*>(item.chart())->updatePaintNode(nullptr, nullptr);
    double distance = 20000.0;
    for (auto _ : state) {
        distance += kSpacing / 60.0;
        item.setRiderDistance(distance);
        item.setRiderAltitude(profile.altitudeForDistance(distance));
        item.onRaceCompetitorPositionsUpdated(competitorsAround(distance, profile));
        node = static_cast<ChartNode*>(item.chart())->updatePaintNode(node, nullptr);
        benchmark::DoNotOptimize(node);
    }
    delete node;
}
BENCHMARK(BM_ProfileFrame)->Unit(benchmark::kMicrosecond);

// Frames of a window of the strip's size showing `strip` (a QML item with the
// properties of RidersAndProfileItem), the rider a step further each frame.
void stripFrames(benchmark::State& state, const char* strip, bool withFigure = false, bool moving = true)
{
    RideWrapper ride;
    ride.setRlv(fourHourRide());
    const Profile profile = ride.rlv().profile();
    velomira::bench::WindowFrames frames(QByteArray(R"(
import QtQuick
import velomira
Window {
    property alias ride: strip.ride
    property alias metrics: metrics
    property bool withFigure: false
    property alias moving: strip.moving
    width: 1920; height: 220; visible: true; color: "black"
    component Empty: Item { property var ride; property bool moving; property var activityMetrics; property real guiScale }
    QtObject { id: metrics; property real distanceOnTrack: 20000; property real elevation: 0 }
    )") + strip + R"( { id: strip; anchors.fill: parent; moving: true; activityMetrics: metrics; guiScale: 1 }
    Text { visible: withFigure; color: "white"; text: metrics.distanceOnTrack.toFixed(1) }
})");
    QQuickWindow* window = frames.window(state);
    if (!window)
        return;
    window->setProperty("ride", QVariant::fromValue(&ride));
    window->setProperty("withFigure", withFigure);
    window->setProperty("moving", moving);
    QObject* metrics = window->property("metrics").value<QObject*>();
    double distance = 20000.0;
    frames.timeFrames(state, [&] {
        distance += kSpacing / 60.0;
        metrics->setProperty("distanceOnTrack", distance);
        metrics->setProperty("elevation", profile.altitudeForDistance(distance));
        window->update();
    });
}

void BM_ProfileStripFrame(benchmark::State& state)
{
    stripFrames(state, "RidersAndProfileItem");
}
BENCHMARK(BM_ProfileStripFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The strip showing the whole four hours, as the ride screen's complete profile does.
void BM_CompleteProfileStripFrame(benchmark::State& state)
{
    stripFrames(state, "RidersAndProfileItem", false, false);
}
BENCHMARK(BM_CompleteProfileStripFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same window without the strip: what any frame of it costs.
void BM_EmptyStripFrame(benchmark::State& state)
{
    stripFrames(state, "Empty");
}
BENCHMARK(BM_EmptyStripFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both again beside a figure that changes at each frame, as the HUD's do:
// its text's nodes come and go, and the renderer lays the window's batches anew.
void BM_ProfileStripFigureFrame(benchmark::State& state)
{
    stripFrames(state, "RidersAndProfileItem", true);
}
BENCHMARK(BM_ProfileStripFigureFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EmptyStripFigureFrame(benchmark::State& state)
{
    stripFrames(state, "Empty", true);
}
BENCHMARK(BM_EmptyStripFigureFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BarePolyline(benchmark::State& state)
{
    const Profile profile = fourHourProfile();
    const Range altitudes = profile.altitudeRange();
    QPolygonF line;
    for (const auto& entry : profile.entries())
        line << QPointF(entry.distance() / profile.totalDistance() * kStrip.width(),
                        kStrip.height() - (entry.altitude() - altitudes.low()) / altitudes.diff() * kStrip.height());
    QImage strip(kStrip, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(strip.constBits());
    }
}
BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_ProfileFrame", "BM_BarePolyline"},
                                            {"BM_ProfileStripFrame", "BM_EmptyStripFrame"},
                                            {"BM_CompleteProfileStripFrame", "BM_EmptyStripFrame"},
                                            {"BM_ProfileStripFigureFrame", "BM_EmptyStripFigureFrame"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
