// The ride panels on their own: the live map, and the ranking, cue sheet and
// map of a race, over demo tiles.
#include "screenshots/demotiles.h"
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"

#include "config/themes.h"
#include "model/raceposition.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/panels/racecompetitors.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickView>

#include <cmath>
#include <cstdio>

namespace {

// Draws one scene of the ride panels, with the given context objects, once
// its tiles have come.
int drawPanelScene(const QString& outDir, const QString& scene, const QString& picture,
                   const QList<QPair<QString, QObject*>>& context = {})
{
    QQuickView view;
    velomira::ridudegui::prepareQmlEngine(*view.engine());
    // Set before the source is loaded, so that the scene's bindings find these names at their
    // first evaluation. The view does not own the objects: they stay the caller's and must outlive
    // it.
    for (const auto& [name, object] : context)
        view.rootContext()->setContextProperty(name, object);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/catalogue/") + scene));
    // A qrc source loads at once, so any status but Ready is already a failure here. It counts as
    // 1 in the sum the caller builds.
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    wait(1500);
    // The picture's name without its last suffix: "ride-panels--live-map.png" gives
    // "ride-panels--live-map".
    const QString name = QFileInfo(picture).completeBaseName();
    // The results are added rather than joined with ||, so the contrast check runs whatever saving
    // the shot returned.
    return saveShot(view, outDir, name) + checkTextContrast(view, outDir, name);
}

// A race of a few riders around the rider, and a finished one of twelve.
void feedRace(velomira::ridudegui::RaceCompetitors& race, int riders, bool finished)
{
    using namespace velomira::model;
    using velomira::util::time::TimestampType;
    const TimestampType start(std::chrono::seconds(1'700'000'000));
    const Competitor me(1, QStringLiteral("Anna Maria Berg"), 61, QDate(2025, 3, 2), Qt::black, Competitor::THIS_RIDER);
    const QStringList names{QStringLiteral("Jan van Dijk"),   QStringLiteral("Marco Rossi"),
                            QStringLiteral("Anna Maria Berg"), QStringLiteral("Lena"),
                            QStringLiteral("Tom O'Neill"),     QStringLiteral("Sofia Lindqvist-Andersson"),
                            QStringLiteral("Kai"),             QStringLiteral("Yuki Tanaka"),
                            QStringLiteral("Pierre Dupont"),   QStringLiteral("Ana Souza"),
                            QStringLiteral("Mia Weber")};
    std::vector<RankingLine> lines;
    // Five riders put the rider at index 2, with two ahead and two behind; the finished race puts
    // the rider tenth, so it needs at least ten riders.
    const int riderIndex = finished ? 9 : riders / 2;
    for (int i = 0, other = 0; i < riders; ++i) {
        // Seconds behind the rider, negative for those ahead: with five riders the first has -34.6
        // and the last 34.6.
        const double gap = (i - riderIndex) * 17.3;
        if (i == riderIndex) {
            lines.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(i + 1, me, {}, 0, 8200, 8.9, 214));
            continue;
        }
        // Counted without the rider: the third other is a recorded ride under the rider's own
        // name, the fourth a pacer. Five riders are just enough to show both.
        const auto type = other == 2 ? Competitor::RECORDED : other == 3 ? Competitor::PACER : Competitor::LIVE;
        // The fifth other weighs 0.5 kg, which the ranking treats as no weight; only the race of
        // twelve gets that far.
        Competitor c(10 + other, names.value(other), other == 4 ? 0.5 : 58 + other * 3, QDate(2024, 9, 1 + other),
                     colorForCompetitor(other), type);
        c.setPacerDynamicWatts(220);
        lines.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(
            i + 1, c, std::chrono::microseconds(qint64(gap * 1e6)), gap * 9, 8200 - gap * 9, 8.1 + other * 0.2, 200));
        // On the map's route, which passes the rider heading north-north-east.
        const double step = -gap * 0.00004 / 0.0003;
        // A negative gap gives a positive step, so riders ahead lie further north. For -34.6 s the
        // step is about 4.61, which adds about 0.0014 degrees of latitude.
        const QGeoCoordinate place(46.5005 + step * 0.0003, 7.5005 + step * 0.0002 + 0.0004 * std::sin(step / 4));
        // Without a valid next position the competitor stays where this report puts it.
        race.setPositionForCompetitor(c, RacePosition(start, 8200 - gap * 9, 900, 200, 8, GeoPosition(0, -1, place)),
                                      RacePosition());
        ++other;
    }
    race.setRanking(Ranking(me, lines));
    // Comes after the positions, because the map's competitors are placed when the race time is
    // set.
    race.setCurrentRaceTime(start);
    race.setRaceFinished(finished);
}

int drawRidePanels(QApplication& app, const QString& outDir)
{
    velomira::config::applyTheme(app, velomira::config::defaultThemeId());
    velomira::test::TestEnvironment environment;
    velomira::test::FakeHttpServer tiles;
    if (!serveDemoTiles(tiles))
        return 1;
    // Both races live here, not in the scene function, so they outlast the views that point to
    // them.
    velomira::ridudegui::RaceCompetitors live;
    velomira::ridudegui::RaceCompetitors finished;
    feedRace(live, 5, false);
    feedRace(finished, 12, true);
    return drawPanelScene(outDir, QStringLiteral("LiveMapShot.qml"), QStringLiteral("ride-panels--live-map.png"))
           + drawPanelScene(outDir, QStringLiteral("RidePanelsShot.qml"),
                            QStringLiteral("ride-panels--ranking-cue-sheet-map.png"),
                            {{QStringLiteral("raceCompetitors"), &live}, {QStringLiteral("finishedCompetitors"), &finished}});
}

// Initialising this constant at program start registers the shots; nothing reads its value.
[[maybe_unused]] const bool panelsShotsRegistered = addShots({QStringLiteral("panels"), {}, drawRidePanels});

} // namespace
