// One frame of the ride screen's moving profile on a 4-hour ride (14,400
// profile points, one a second) with 100 competitors: the rider steps on,
// the window, the altitude range, the rulers and every competitor marker
// follow, and the scene-graph chart takes its new transform. Beside it, the
// bare polyline of the same profile drawn with a painter into a strip of the
// same size. A 60 Hz frame lasts 16.7 ms.
#include "bench/support/guibenchmain.h"
#include "model/course.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "ridudegui/ridescene/combinedprofilequickitem.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/sceneobjects.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSGNode>
#include <QStandardPaths>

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
    velomira::bench::RatioReporter reporter{{"BM_ProfileFrame", "BM_BarePolyline"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
