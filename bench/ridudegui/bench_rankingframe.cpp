// One frame of the ride screen's ranking panel over a moving picture: a
// window of the ride screen's size (1280x800) whose picture changes at every
// frame, as the video does, with the live ranking of a race in its corner.
// The race reports its standings once a second (every twenty-fourth frame),
// the gaps growing as riders do.
// BM_RankingRaceFrame: a race of five riders, the rider in the middle;
// BM_RankingCrowdFrame: twelve riders, the panel short of room showing the
// rows around the rider; BM_NoRankingFrame: the window without the panel.
// Each is the processor time of the whole process (render thread too) per
// frame drawn.
// It wants a window system with OpenGL, as the ride screen does:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_rankingframe
#include "bench/support/guibenchmain.h"
#include "bench/support/windowframes.h"

#include "model/ranking.h"
#include "ridudegui/panels/racecompetitors.h"

#include <benchmark/benchmark.h>

#include <QQuickWindow>

#include <chrono>

namespace {

using namespace velomira::model;

// The standings after `second` seconds: the others drift away from the rider
// by a tenth of a second a second each per place.
Ranking standings(int riders, int second)
{
    const Competitor me(1, QStringLiteral("Anna Maria Berg"), 61, QDate(2025, 3, 2), Qt::black, Competitor::THIS_RIDER);
    std::vector<RankingLine> lines;
    const int riderIndex = riders / 2;
    for (int i = 0; i < riders; ++i) {
        const double distance = 8200 + second * 8.9;
        if (i == riderIndex) {
            lines.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(i + 1, me, {}, 0, distance, 8.9, 214));
            continue;
        }
        const double gap = (i - riderIndex) * (17.3 + second * 0.1);
        const Competitor other(10 + i, QStringLiteral("Rider %1").arg(i + 1), 60 + i, QDate(2024, 9, 1 + i),
                               colorForCompetitor(i), Competitor::LIVE);
        lines.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(
            i + 1, other, std::chrono::microseconds(qint64(gap * 1e6)), gap * 9, distance - gap * 9, 8.1 + i * 0.2,
            200));
    }
    return Ranking(me, lines);
}

void rankingFrames(benchmark::State& state, int riders)
{
    velomira::bench::WindowFrames frames(QByteArray(R"(
import QtQuick
import velomira
Window {
    property int picture: 0
    property var race: null
    width: 1280; height: 800; visible: true; color: "black"
    // The picture: a new one at every frame.
    Rectangle {
        anchors.fill: parent
        color: Qt.hsla((picture % 97) / 97, 0.5, 0.4, 1)
    }
    Ranking {
        visible: race !== null
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 158
        guiScale: 0.5
        maxHeight: 400
        Binding on competitors {
            when: race !== null
            value: race
        }
    }
})"));
    QQuickWindow* window = frames.window(state);
    if (!window)
        return;
    velomira::ridudegui::RaceCompetitors race;
    if (riders > 0) {
        race.setRanking(standings(riders, 0));
        window->setProperty("race", QVariant::fromValue(&race));
    }
    int picture = 0;
    frames.timeFrames(state, [&] {
        ++picture;
        if (riders > 0 && picture % 24 == 0)
            race.setRanking(standings(riders, picture / 24));
        window->setProperty("picture", picture);
    });
}

void BM_RankingRaceFrame(benchmark::State& state)
{
    rankingFrames(state, 5);
}
BENCHMARK(BM_RankingRaceFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RankingCrowdFrame(benchmark::State& state)
{
    rankingFrames(state, 12);
}
BENCHMARK(BM_RankingCrowdFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same window and picture without the panel: what any frame of it costs.
void BM_NoRankingFrame(benchmark::State& state)
{
    rankingFrames(state, 0);
}
BENCHMARK(BM_NoRankingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_RankingRaceFrame", "BM_NoRankingFrame"},
                                            {"BM_RankingCrowdFrame", "BM_NoRankingFrame"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
