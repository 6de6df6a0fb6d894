// The catalogue of 1,000 web rides made ready for its cards: list, filter and
// sort, every card's texts and ride-time estimate, beside filling the bare
// list model alone. And a screenful of cards' elevation profiles: painted
// when a ride first shows at its size, beside drawing them again from the
// shared picture cache as the rider scrolls back. The estimates are worked out on the thread pool on a
// first start and read from their file on the next; the figure for the GUI
// thread alone shows what a start costs the screen while they are made.
#include "bench/support/guibenchmain.h"
#include "config/velomirasettings.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"
#include "ridudegui/catalog/videolistmodel.h"
#include "ridudegui/controls/rideprofileitem.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "video/predownloadlookup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

using velomira::ridudegui::RlvSortFilterProxyModel;
using velomira::ridudegui::VideoListModel;

using velomira::model::RealLifeVideo;
using velomira::ridudegui::CatalogBackend;
using velomira::ridudegui::RideTimeEstimates;

namespace {

constexpr int kRides = 1000;

class NoPreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const RealLifeVideo&) const override { return {}; }
    bool isPreDownloadPresentOnThisComputer(const RealLifeVideo&) const override { return false; }
    bool isDownloadComplete(const RealLifeVideo&) const override { return false; }
};

std::vector<RealLifeVideo> catalogue()
{
    using namespace velomira::model;
    std::vector<RealLifeVideo> rides;
    rides.reserve(kRides);
    for (int id = 1; id <= kRides; ++id) {
        const RealLifeVideoDetails details(id, QStringLiteral("ride%1.vmrt").arg(id),
                                           QStringLiteral("Ride %1 Côte d'Azur").arg(id), QString(),
                                           QStringLiteral("Country %1").arg(id % 40), QDate(2015 + id % 10, 1, 1),
                                           QUrl(QStringLiteral("https://img.example.org/%1.jpg").arg(id)), id % 1500,
                                           3600, false, id % 300, 3.0f + (id % 20) / 10.0f, false, false,
                                           RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD, 25.0);
        const double length = 5000.0 + (id % 30) * 1000.0;
        std::vector<ProfileEntry> entries;
        double altitude = 0.0;
        for (double d = 0.0; d < length; d += 500.0) {
            const double slope = ((id + int(d / 500.0)) % 9) - 3.0;
            entries.emplace_back(d, slope, altitude);
            altitude += slope * 5.0;
        }
        entries.emplace_back(length, 0.0, altitude);
        rides.emplace_back(details,
                           std::vector<VideoInformation>{
                               VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)},
                           std::vector<Course>{}, std::vector<DistanceMappingEntry>{DistanceMappingEntry(0, 0, 0.3)},
                           Profile(ProfileType::SLOPE, entries), std::vector<PointOfInterest>{},
                           std::vector<GeoPosition>{}, std::vector<SectionEntry>{});
    }
    return rides;
}

const std::vector<RealLifeVideo>& rides()
{
    static const std::vector<RealLifeVideo> list = catalogue();
    return list;
}

RideTimeEstimates::Inputs rider(const RealLifeVideo& rlv)
{
    return {{80.0, 9.0, rlv.maximumSpeed()}, 200.0};
}

// Every card's reads, as the grid does them by row.
std::size_t readCards(CatalogBackend& backend)
{
    std::size_t characters = 0;
    for (int row = 0; row < backend.ridesFound(); ++row) {
        const RealLifeVideo rlv = backend.rlvAt(row);
        characters += size_t(backend.distanceTextFor(rlv).size() + backend.elevationTextFor(rlv).size()
                             + backend.etaTextFor(rlv).size() + backend.difficultyPillText(rlv).size());
        characters += size_t(backend.liveRidersAt(row) + backend.isFavoriteAt(row) + backend.isScheduledAt(row));
    }
    return characters;
}

struct Grid
{
    explicit Grid(const QString& estimatesFile)
        : estimates(rider, estimatesFile),
          proxy(preDownloads, [this](const RealLifeVideo& rlv) { return estimates.secondsFor(rlv); })
    {
        proxy.setSourceModel(&list);
        backend = std::make_unique<CatalogBackend>(&proxy, estimates, settings(), true);
    }

    static velomira::config::VelomiraSettings& settings()
    {
        static velomira::config::VelomiraSettings store;
        return store;
    }

    NoPreDownloads preDownloads;
    RideTimeEstimates estimates;
    VideoListModel list;
    RlvSortFilterProxyModel proxy;
    std::unique_ptr<CatalogBackend> backend;
};

void BM_BareList(benchmark::State& state)
{
    for (auto _ : state) {
        VideoListModel list;
        list.setVideos(rides());
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond);

// A first start: no estimate is known; they are made on the pool while the
// grid already shows.
void BM_GridReadyFirstStart(benchmark::State& state)
{
    double guiMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        Grid grid(folder.filePath(QStringLiteral("ride-times.json")));
        QElapsedTimer gui;
        gui.start();
        grid.list.setVideos(rides());
        grid.estimates.prepare(rides());
        benchmark::DoNotOptimize(readCards(*grid.backend));
        guiMs += gui.nsecsElapsed() / 1e6;
        grid.estimates.waitForIdle();
        benchmark::DoNotOptimize(readCards(*grid.backend));
    }
    state.counters["gui_ms_before_estimates"] = benchmark::Counter(guiMs / double(state.iterations()));
}
BENCHMARK(BM_GridReadyFirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every later start: the estimates come from their file.
void BM_GridReadyNextStart(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ride-times.json"));
    {
        Grid first(file);
        first.estimates.prepare(rides());
        first.estimates.waitForIdle();
    }
    for (auto _ : state) {
        Grid grid(file);
        grid.list.setVideos(rides());
        if (grid.estimates.busy())
            state.SkipWithError("an estimate was not kept between starts");
        benchmark::DoNotOptimize(readCards(*grid.backend));
    }
}
BENCHMARK(BM_GridReadyNextStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// About as many cards as a window shows, each profile at a wide card's size.
constexpr int kCardsOnScreen = 18;
constexpr int kProfileWidth = 272;
constexpr int kProfileHeight = 49;

std::size_t drawProfiles(std::vector<std::unique_ptr<velomira::ridudegui::RideProfileItem>>& items, QPainter& painter)
{
    std::size_t painted = 0;
    for (auto& item : items) {
        item->paint(&painter);
        ++painted;
    }
    return painted;
}

std::vector<std::unique_ptr<velomira::ridudegui::RideProfileItem>> cardProfiles(int height)
{
    std::vector<std::unique_ptr<velomira::ridudegui::RideProfileItem>> items;
    for (int i = 0; i < kCardsOnScreen; ++i) {
        auto item = std::make_unique<velomira::ridudegui::RideProfileItem>();
        item->setRlv(rides()[std::size_t(i * 37) % rides().size()]);
        item->setTransparentBackground(true);
        item->setSize(QSizeF(kProfileWidth, height));
        items.push_back(std::move(item));
    }
    return items;
}

// Rides not shown at this size before: every profile is painted.
void BM_CardProfilesFirstShown(benchmark::State& state)
{
    QImage target(kProfileWidth, kProfileHeight + 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    int height = kProfileHeight;
    for (auto _ : state) {
        state.PauseTiming();
        // A size not drawn yet, so nothing comes from the cache.
        auto items = cardProfiles(++height);
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawProfiles(items, painter));
    }
}
BENCHMARK(BM_CardProfilesFirstShown)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The same cards again (a hover, a selection, scrolling back): drawn from the cache.
void BM_CardProfilesCached(benchmark::State& state)
{
    QImage target(kProfileWidth, kProfileHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    auto items = cardProfiles(kProfileHeight);
    drawProfiles(items, painter);
    const int paintedBefore = velomira::ridudegui::RideProfileItem::paintedImageCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(drawProfiles(items, painter));
    if (velomira::ridudegui::RideProfileItem::paintedImageCount() != paintedBefore)
        state.SkipWithError("a cached profile was painted again");
}
BENCHMARK(BM_CardProfilesCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_GridReadyFirstStart", "BM_BareList"},
                                            {"BM_GridReadyNextStart", "BM_BareList"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
