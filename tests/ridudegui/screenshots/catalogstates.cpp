/*
 * Draws the ride catalogue page and a live map into PNG files, with demo data in place of a
 * rider's own. One ride manager is filled by hand through the web source's signal and shared by
 * the catalogue pictures, as are the settings and the time estimates. Each picture then gets its
 * own back-ends and its own window: the theme is applied, the page loaded and shown, the state's
 * action run, and the window grabbed after a pause. The live map comes last, with tiles served
 * from this machine, and its result is added to the count of failures.
 */
#include "catalogstates.h"

#include "config/themes.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "ridudegui/catalogbackend.h"
#include "ridudegui/catalogbackends.h"
#include "ridudegui/catalogimageproviders.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "ridudegui/qmlmodule.h"
#include "ridudegui/ridetimeestimates.h"
#include "ridudegui/tilesource.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/ridudegui/catalogfixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QSettings>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <functional>

using velomira::model::RealLifeVideo;

namespace {

// Gives the ride manager a web source that fetches nothing: the rides arrive when
// drawCatalogStates() emits allRlvsImported itself. Completed marks and flags are dropped, so
// nothing is kept of them here.
class DemoWebRides : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int, const QString&, bool) const override {}
};

// Paints a sky and a hill in colours worked out from the id, so a ride looks the same in each run.
// Id 101 gives a sky from hue 137 (3737 % 360) to hue 177, and a hill of hue 313. The file is
// named after the id, so two rides with one id in the same folder would share a picture.
QUrl demoPicture(const QString& folder, int id)
{
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor::fromHsv((id * 37) % 360, 90, 235));
    sky.setColorAt(1, QColor::fromHsv((id * 37 + 40) % 360, 140, 160));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((id * 53) % 360, 120, 90));
    painter.setPen(Qt::NoPen);
    // The product is taken before the remainder, so the left peak lies at y 90 to 145: id 101
    // gives 90 + 505 % 60 = 115.
    painter.drawPolygon(QPolygon({{0, 270}, {140, 90 + id * 5 % 60}, {260, 200}, {380, 110}, {480, 270}}));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("ride-%1.png").arg(id));
    image.save(path);
    return QUrl::fromLocalFile(path);
}

// Builds a ride that climbs its whole gain in the first half and is flat in the second. The
// remaining details vary with the id through remainders, so neighbouring rides differ yet stay the
// same from run to run.
RealLifeVideo demoRide(int id, const QString& name, const QString& country, int difficulty, double gain, double length,
                       bool web, const QUrl& picture, bool favorite = false)
{
    using namespace velomira::model;
    // The remainders keep the date valid: years 2020 to 2024, months 1 to 12. Id 101 gives 1 June
    // 2021.
    const RealLifeVideoDetails details(id, name + QStringLiteral(".vmrt"), name,
                                       QStringLiteral("A demo ride through %1.").arg(country), country,
                                       QDate(2020 + id % 5, 1 + id % 12, 1), picture, difficulty, 3600, favorite,
                                       100 + id * 7, 3.5f + (id % 3) * 0.5f, id % 4 == 0, id % 5 == 0,
                                       web ? RealLifeVideoFileType::WEB : RealLifeVideoFileType::GPX, QUrl(), false,
                                       RideType::ROAD, 25.0);
    // Divides the gain below, so the length must not be zero. A gain of 850 over 11800 makes a
    // half of 5900 and a slope of about 14.4 percent.
    const double half = length / 2;
    std::vector<ProfileEntry> entries{{0.0, 100.0 * gain / half, 0.0}, {half, 0.0, gain}, {length, 0.0, gain}};
    return RealLifeVideo(details,
                         {VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)}, {},
                         {DistanceMappingEntry(0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries), {}, {}, {});
}

std::vector<RealLifeVideo> demoCatalogue(const QString& folder, bool web)
{
    struct Row
    {
        const char* name;
        const char* country;
        int difficulty;
        double gain;
        double length;
    };
    // Accents, a colon, an apostrophe and markup are in the names on purpose of the picture: a
    // page that took names for rich text would show "Ring" in bold. Row order fixes the ids, so a
    // row put in between changes the pictures and favourites of those after it.
    const Row rows[] = {
        {"Col du Télégraphe", "France", 980, 850, 11800},    {"Passo dello Stelvio", "Italy", 1460, 1530, 24300},
        {"Zürich: Üetliberg", "Switzerland", 420, 390, 6100}, {"Lakeside Loop", "Austria", 150, 60, 18200},
        {"Ötztal Glacier Road", "Austria", 1210, 1180, 13400}, {"Coastal Sprint", "Spain", 90, 25, 9800},
        {"Alpe d'Huez", "France", 1120, 1070, 13900},        {"Hill Country Gravel", "United States", 610, 480, 32000},
        {"Dolomites <b>Ring</b>", "Italy", 870, 910, 41000},   {"Tulip Fields", "Netherlands", 40, 10, 25500},
    };
    std::vector<RealLifeVideo> rides;
    int id = web ? 100 : 500;
    for (const Row& row : rows) {
        ++id;
        if (!web && id % 3 != 0)
            continue;
        // Web ids run from 101 to 110, so the favourites are 103, 106 and 109, the ids that leave
        // 1 when divided by 3.
        rides.push_back(demoRide(id, QString::fromUtf8(row.name), QString::fromUtf8(row.country), row.difficulty,
                                 row.gain, row.length, web, web ? demoPicture(folder, id) : QUrl(), id % 3 == 1));
    }
    return rides;
}

// Keeps the event loop turning while it waits, which a plain sleep would not: timers, loading and
// animations go on. The 20 ms limit lets the clock be looked at between rounds of events.
void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A themed state is drawn once per colour theme, another once in the default theme. An empty act
// leaves the page as it opens.
struct CatalogState
{
    QString state;
    QSize size;
    bool themed = false;
    std::function<void(velomira::ridudegui::CatalogBackends&, QQuickItem* page)> act;
};

// Tiles of a made-up country, each its own shade with a road grid, served
// from 127.0.0.1 as the tile service would.
QByteArray demoTile(const QString& path)
{
    // Shade and river follow from the path alone, so a tile asked for twice looks the same. A seed
    // of 75 gives hue 125, brightness 215 and a river starting at y 45.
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
    // A buffer has no file name to tell the format from, so it is named here.
    image.save(&buffer, "PNG");
    return png;
}

int drawLiveMap(const QString& outDir)
{
    // Declared before the view and so destroyed after it: the server is there for as long as the
    // map can ask for tiles.
    velomira::test::FakeHttpServer tiles;
    if (!tiles.listen())
        return 1;
    tiles.setFallback([](const velomira::test::FakeHttpRequest& request) {
        return velomira::test::FakeHttpResponse{200, demoTile(request.path), {}};
    });
    velomira::ridudegui::TileSource::setLoopbackHttpAllowedForTests(true);
    QSettings settings;
    // The port is known only once the server listens, and the page is loaded further down, so the
    // settings have to be written between the two.
    settings.setValue(QLatin1String(velomira::ridudegui::ApiKeys::kTileHostSetting), tiles.url(QString()).toString());
    settings.setValue(QLatin1String(velomira::ridudegui::ApiKeys::kTileKeySetting), QStringLiteral("Ab5Xl3Hc8Yw4Wc4Do5Zy"));
    settings.sync();
    QQuickView view;
    velomira::ridudegui::prepareQmlEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/catalogue/LiveMapShot.qml")));
    // A qrc page loads at once, so the status is already final here.
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    pause(1500);
    const QString path = QDir(outDir).filePath(QStringLiteral("ride-panels--live-map.png"));
    return view.grabWindow().save(path) ? 0 : 1;
}

} // namespace

// A themed state counts once for each theme it fails in, and the live map adds at most 1.
int drawCatalogStates(QApplication& app, const QString& outDir)
{
    // Comes first so that it goes last: the ride cache and the demo pictures lie in its folder.
    velomira::test::TestEnvironment environment;
    velomira::config::VelomiraSettings settings;
    DemoWebRides web;
    catalogfixtures::PreDownloads preDownloads;
    velomira::util::RideManager rides(environment.filePath(QStringLiteral("cache")), web, settings,
                                      [](const QUrl&) { return velomira::model::VideoInformation(); });
    // Emitted after the ride manager is made, since a signal reaches only receivers already
    // connected.
    emit web.allRlvsImported(demoCatalogue(environment.path(), true));
    // Apart from the ride's own maximum speed the inputs are fixed, so no rider's settings change
    // the estimates.
    velomira::ridudegui::RideTimeEstimates estimates(
        [](const RealLifeVideo& rlv) {
            return velomira::ridudegui::RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0};
        },
        QString());

    // The actions run on a page already shown. The tab action needs a child whose objectName is
    // "catalogTabs", and "zzz" occurs in no demo name, which leaves the list empty.
    const QList<CatalogState> states{
        {"web-rides", {1280, 800}, true, {}},
        {"local-rides-none-installed", {1280, 800}, false,
         [](auto&, QQuickItem* page) { page->findChild<QObject*>(QStringLiteral("catalogTabs"))->setProperty("currentIndex", 1); }},
        {"no-ride-matches", {1280, 800}, false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->applyNameFilter(QStringLiteral("zzz")); }},
        {"top-rated-not-completed", {1280, 800}, false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->showTopRatedNotCompleted(); }},
        {"compact-list", {900, 480}, false, {}},
        {"compact-details", {900, 480}, false,
         [](auto&, QQuickItem* page) { page->setProperty("showingDetails", true); }},
    };
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const CatalogState& state : states) {
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            velomira::config::applyTheme(app, themeId);
            // New for each picture, so a filter set by one state does not reach the next. Being
            // declared before the view, they also outlive the page bound to them.
            velomira::ridudegui::CatalogBackends backends(
                {&rides, &estimates, &preDownloads, nullptr, &settings, nullptr, [] { return 0; }});
            estimates.waitForIdle();
            velomira::ridudegui::VideoDetailsBackend::Services detailsServices;
            detailsServices.estimates = &estimates;
            velomira::ridudegui::VideoDetailsBackend details(detailsServices);
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            velomira::ridudegui::registerCatalogImageProviders(view.engine());
            // Set before the source, because the page's bindings look these names up while it
            // loads.
            view.rootContext()->setContextProperty(QStringLiteral("webBackend"), backends.webBackend());
            view.rootContext()->setContextProperty(QStringLiteral("localBackend"), backends.localBackend());
            view.rootContext()->setContextProperty(QStringLiteral("detailsBackend"), &details);
            // Here the window sizes the page, so 900 by 480 really reaches its layout; the live
            // map does the reverse.
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(state.size);
            view.setColor(app.palette().color(QPalette::Window));
            view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("CatalogPage.qml"))));
            if (view.status() != QQuickView::Ready || !view.rootObject()) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            view.show();
            pause(300);
            if (state.act)
                state.act(backends, view.rootObject());
            // Gives the page time to settle after the action, before it is grabbed.
            pause(900);
            const QImage image = view.grabWindow();
            QString name = QStringLiteral("catalogue--") + state.state;
            if (state.themed)
                name += "--" + QString::fromLatin1(themeId);
            const QString path = QDir(outDir).filePath(name + ".png");
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                ++failures;
            }
        }
    }
    // Left to the end because it changes the stored tile host and key and does not put them back.
    return failures + drawLiveMap(outDir);
}
