// The ride catalogue over a demo catalogue: its tabs, filters, compact forms,
// the queue builder and the map over demo tiles.
#include "screenshots/demotiles.h"
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"

#include "config/themes.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "tests/ridudegui/catalog/composedcatalogue.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using velomira::model::RealLifeVideo;

namespace {

// Paints a hilly landscape whose colours follow from the ride's id, so a ride looks the same in
// each run. The URL points at a file in the given folder, which must exist as long as the picture
// may still be loaded.
QUrl demoPicture(const QString& folder, int id)
{
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 270);
    // The remainder keeps the hue within 0 to 359: id 101 gives 3737 % 360 = 137 here and 177 for
    // the lower stop.
    sky.setColorAt(0, QColor::fromHsv((id * 37) % 360, 90, 235));
    sky.setColorAt(1, QColor::fromHsv((id * 37 + 40) % 360, 140, 160));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((id * 53) % 360, 120, 90));
    painter.setPen(Qt::NoPen);
    // The product is taken before the remainder, so the left peak lies between y = 90 and y = 145;
    // id 101 gives 90 + 505 % 60 = 115.
    painter.drawPolygon(QPolygon({{0, 270}, {140, 90 + id * 5 % 60}, {260, 200}, {380, 110}, {480, 270}}));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("ride-%1.png").arg(id));
    image.save(path);
    return QUrl::fromLocalFile(path);
}

// A winding track of some kilometres from a start point; none without one.
std::vector<velomira::model::GeoPosition> demoTrack(double lat, double lon, double length)
{
    std::vector<velomira::model::GeoPosition> track;
    // The row's default coordinates stand for "no place known", so a ride cannot be put at exactly
    // 0, 0 this way.
    if (lat == 0 && lon == 0)
        return track;
    // 61 points make 60 equal steps and the last one falls exactly on the ride's length: 24300 m
    // gives a point every 405 m. The cosine is 1 at the start, so the track begins 0.012 degrees
    // east of the given point.
    for (int i = 0; i <= 60; ++i) {
        const double f = i / 60.0;
        track.emplace_back(f * length, -1,
                           QGeoCoordinate(lat + 0.05 * f + 0.01 * std::sin(f * 9), lon + 0.06 * f + 0.012 * std::cos(f * 7)));
    }
    return track;
}

// Everything not passed in is derived from the id, so that the cards differ yet stay the same from
// run to run. Id 105, for example, gets October 2020, popularity 835, rating 3.5, and is scheduled
// but not completed. The remainders keep the month within 1 to 12 and the rating at 3.5, 4.0 or
// 4.5.
RealLifeVideo demoRide(int id, const QString& name, const QString& country, int difficulty, double gain, double length,
                       bool web, const QUrl& picture, bool favorite = false, double lat = 0, double lon = 0)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(id, name + QStringLiteral(".vmrt"), name,
                                       QStringLiteral("A demo ride through %1.").arg(country), country,
                                       QDate(2020 + id % 5, 1 + id % 12, 1), picture, difficulty, 3600, favorite,
                                       100 + id * 7, 3.5f + (id % 3) * 0.5f, id % 4 == 0, id % 5 == 0,
                                       web ? RealLifeVideoFileType::WEB : RealLifeVideoFileType::GPX, QUrl(), false,
                                       RideType::ROAD, 25.0);
    const double half = length / 2;
    // All the climbing lies in the first half: 1530 m over 24300 m gives 100 * 1530 / 12150, about
    // 12.6 percent, then flat.
    std::vector<ProfileEntry> entries{{0.0, 100.0 * gain / half, 0.0}, {half, 0.0, gain}, {length, 0.0, gain}};
    return RealLifeVideo(details,
                         {VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)}, {},
                         {DistanceMappingEntry(0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries), {},
                         demoTrack(lat, lon, length), {});
}

// Web rides get the ids 101 to 110 and a painted picture each, written to the folder; local rides
// take a third of the same rows and no picture.
std::vector<RealLifeVideo> demoCatalogue(const QString& folder, bool web)
{
    struct Row
    {
        const char* name;
        const char* country;
        int difficulty;
        double gain;
        double length;
        double lat = 0;
        double lon = 0;
    };
    // A row without coordinates gets no track and so has no place on the map. The names hold
    // accents and markup, which must reach the page as plain UTF-8 text.
    const Row rows[] = {
        {"Col du Télégraphe", "France", 980, 850, 11800, 45.20, 6.44},
        {"Passo dello Stelvio", "Italy", 1460, 1530, 24300, 46.53, 10.45},
        {"Zürich: Üetliberg", "Switzerland", 420, 390, 6100, 47.35, 8.49},
        {"Lakeside Loop", "Austria", 150, 60, 18200, 47.80, 13.05},
        {"Ötztal Glacier Road", "Austria", 1210, 1180, 13400, 46.87, 10.92},
        {"Coastal Sprint", "Spain", 90, 25, 9800, 41.38, 2.18},
        {"Alpe d'Huez", "France", 1120, 1070, 13900, 45.09, 6.07},
        {"Hill Country Gravel", "United States", 610, 480, 32000},
        {"Dolomites <b>Ring</b>", "Italy", 870, 910, 41000, 46.55, 11.85},
        {"Tulip Fields", "Netherlands", 40, 10, 25500, 52.27, 4.55},
    };
    std::vector<RealLifeVideo> rides;
    // Separate ranges keep a web ride and a local ride of the same row from sharing an id.
    int id = web ? 100 : 500;
    for (const Row& row : rows) {
        ++id;
        // The id counts on for skipped rows too, so the local list holds 501, 504, 507 and 510:
        // the first, fourth, seventh and tenth row.
        if (!web && id % 3 != 0)
            continue;
        rides.push_back(demoRide(id, QString::fromUtf8(row.name), QString::fromUtf8(row.country), row.difficulty,
                                 row.gain, row.length, web, web ? demoPicture(folder, id) : QUrl(), id % 3 == 1, row.lat,
                                 row.lon));
    }
    return rides;
}

// One picture to draw: how the catalogue and the page are set up, and what is done to the page
// before it is taken.
struct CatalogState
{
    // Goes behind "catalogue--" into both the picture's name and the check whether this state is
    // wanted.
    QString state;
    QSize size;
    // Drawn once for each wanted theme when set, otherwise once in the default theme.
    bool themed = false;
    // Runs when the page is shown and its rides are in; may be empty.
    std::function<void(velomira::ridudegui::CatalogBackends&, QQuickItem* page)> act;
    // The catalogue has not come in (yet): no rides at all on either tab.
    bool noRides = false;
    // The page gets its back-ends once it is shown, as the window hands them.
    bool handedLate = false;
    // The catalogue answers once the page is shown.
    bool answersLate = false;
};

// Draws each wanted state in a page and back-ends of its own and returns the number of failures,
// so zero means that all went well. Demo tiles that cannot be served end the run at once with 1.
int drawCatalogStates(QApplication& app, const QString& outDir)
{
    // Made first and so destroyed last: the caches and the painted pictures lie in its folder, and
    // the catalogues below use them to the end.
    velomira::test::TestEnvironment environment;
    velomira::test::FakeHttpServer tiles;
    if (!serveDemoTiles(tiles))
        return 1;
    // Shared by all states with rides. Only web rides are handed in, so the local tab is empty in
    // each picture.
    catalogfixtures::ComposedCatalogue catalogue(environment.filePath(QStringLiteral("cache")));
    catalogue.handWebRides(demoCatalogue(environment.path(), true));
    catalogfixtures::ComposedCatalogue noCatalogue(environment.filePath(QStringLiteral("cache-empty")));

    // The values are positional, in the order of the struct. A lone true behind the action
    // therefore means noRides, "false, true" means handedLate, and a third value sets answersLate.
    const QList<CatalogState> states{
        {"web-rides", {1280, 800}, true, {}},
        {"local-rides-none-installed",
         {1280, 800},
         false,
         [](auto&, QQuickItem* page) {
             // The tabs are found by object name, so renaming them in the page needs the same
             // change here. Index 1 is the tab of local rides.
             page->findChild<QObject*>(QStringLiteral("catalogTabs"))->setProperty("currentIndex", 1);
         }},
        {"no-ride-matches",
         {1280, 800},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) {
             // No demo ride has this in its name, so the list runs empty although the catalogue
             // holds rides.
             b.webBackend()->applyNameFilter(QStringLiteral("zzz"));
         }},
        {"top-rated-not-completed",
         {1280, 800},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->showTopRatedNotCompleted(); }},
        {"web-rides-loading", {1280, 800}, true, {}, true},
        {"web-rides-failed",
         {1280, 800},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setImportTimedOut(true); },
         true},
        {"web-rides-failed-compact",
         {900, 480},
         false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setImportTimedOut(true); },
         true},
        {"web-rides-list-failed",
         {1280, 800},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setFailed(true); },
         true},
        {"web-rides-list-failed-compact",
         {900, 480},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setFailed(true); },
         true},
        {"web-rides-offline",
         {1280, 800},
         true,
         [](auto&, QQuickItem* page) { page->setProperty("offline", true); },
         true},
        {"web-rides-sign-in",
         {1280, 800},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setSignInNeeded(true); },
         true},
        {"web-rides-sign-in-narrow",
         {1000, 720},
         true,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setSignInNeeded(true); },
         true},
        {"local-rides-none-installed-compact",
         {900, 480},
         false,
         [](auto&, QQuickItem* page) {
             page->findChild<QObject*>(QStringLiteral("catalogTabs"))->setProperty("currentIndex", 1);
         }},
        {"web-rides-loading-compact", {900, 480}, false, {}, true},
        {"web-rides-loading-narrow", {1000, 720}, false, {}, true},
        {"web-rides-failed-narrow",
         {1000, 720},
         false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) { b.webBackend()->setImportTimedOut(true); },
         true},
        {"no-ride-matches-compact",
         {900, 480},
         false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) {
             b.webBackend()->applyNameFilter(QStringLiteral("zzz"));
         }},
        {"local-rides-none-installed-narrow",
         {1000, 720},
         false,
         [](auto&, QQuickItem* page) {
             page->findChild<QObject*>(QStringLiteral("catalogTabs"))->setProperty("currentIndex", 1);
         }},
        {"web-rides-narrow", {1000, 720}, true, {}},
        {"no-ride-matches-narrow",
         {1000, 720},
         false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem*) {
             b.webBackend()->applyNameFilter(QStringLiteral("zzz"));
         }},
        {"web-rides-handed-after-the-answer", {1280, 800}, false, {}, false, true},
        {"web-rides-catalogue-answers-after-the-page-is-shown", {1280, 800}, false, {}, false, true, true},
        {"compact-list", {900, 480}, false, {}},
        {"compact-filters-expanded",
         {900, 480},
         true,
         [](auto&, QQuickItem* page) {
             page->findChild<QObject*>(QStringLiteral("filterBar"))->setProperty("expanded", true);
         }},
        {"compact-details",
         {900, 480},
         false,
         [](auto&, QQuickItem* page) { page->setProperty("showingDetails", true); }},
        {"build-queue", {1280, 800}, true, [](auto&, QQuickItem* page) { page->setProperty("buildQueueMode", true); }},
        // The List | Map choice is remembered, so the map states come last.
        {"web-rides-map", {1280, 800}, true, [](auto&, QQuickItem* page) { page->setProperty("mapMode", true); }},
        {"web-rides-map-selected",
         {1280, 800},
         false,
         [](velomira::ridudegui::CatalogBackends& b, QQuickItem* page) {
             page->setProperty("mapMode", true);
             // Rows count from zero in the order shown, so this is the second ride of the list.
             b.webBackend()->selectRow(1);
         }},
        {"compact-map", {900, 480}, false, [](auto&, QQuickItem* page) { page->setProperty("mapMode", true); }},
    };
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const CatalogState& state : states) {
        if (!drawnStateWanted(QStringLiteral("catalogue--") + state.state))
            continue;
        // Without themes the loop runs once and t is not used to look up a theme.
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            if (state.themed && !themeWanted(themeId))
                continue;
            // Comes before the view is made, as the view's background is read from the
            // application's palette below.
            velomira::config::applyTheme(app, themeId);
            // A catalogue of its own for each picture, which answers only once the page is shown.
            std::unique_ptr<catalogfixtures::ComposedCatalogue> late;
            if (state.answersLate)
                late = std::make_unique<catalogfixtures::ComposedCatalogue>(
                    environment.filePath(QStringLiteral("cache-late-%1").arg(t)));
            // A late catalogue wins over the other two; noRides takes the one that is never handed
            // a ride.
            catalogfixtures::ComposedCatalogue& shown = late ? *late : state.noRides ? noCatalogue : catalogue;
            // Back-ends, details and view are locals of one pass, and the view is declared last.
            // It is thus destroyed first, while the objects its page points to are still there.
            velomira::ridudegui::CatalogBackends backends(shown.services());
            // A ride time still being worked out shows as a placeholder, so the estimates asked
            // for so far are finished before the page is drawn.
            shown.estimates.waitForIdle();
            velomira::ridudegui::VideoDetailsBackend::Services detailsServices;
            detailsServices.estimates = &shown.estimates;
            velomira::ridudegui::VideoDetailsBackend details(detailsServices);
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            QVariantMap properties = catalogfixtures::putCatalogueInto(view.engine(), backends);
            properties.insert(QStringLiteral("details"), QVariant::fromValue<QObject*>(&details));
            // A copy taken before anything is removed, from which the late hand-over below gets
            // the two models back.
            const QVariantMap models = properties;
            if (state.handedLate) {
                properties.remove(QStringLiteral("webModel"));
                properties.remove(QStringLiteral("localModel"));
            }
            // Initial properties take effect when the root object is created, so they must be set
            // before the source.
            view.setInitialProperties(properties);
            // The page follows the view's size, which is how a state's size brings out the narrow
            // and compact forms.
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(state.size);
            view.setColor(app.palette().color(QPalette::Window));
            view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("CatalogPage.qml"))));
            // A page that does not load counts as one failure for this theme; its errors are
            // printed and the next picture is tried.
            if (view.status() != QQuickView::Ready || !view.rootObject()) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            view.show();
            wait(300);
            // The models come first and the rides after them, so a state with both flags shows the
            // page without models, then with empty ones, then filled.
            if (state.handedLate) {
                view.rootObject()->setProperty("webModel", models.value(QStringLiteral("webModel")));
                view.rootObject()->setProperty("localModel", models.value(QStringLiteral("localModel")));
            }
            if (late) {
                wait(100);
                // Paints the same ten pictures again under the same names, since the ids do not
                // change.
                late->handWebRides(demoCatalogue(environment.path(), true));
                late->estimates.waitForIdle();
            }
            // Comes after the rides, so that a filter or a selection finds rows to work on.
            // Calling an empty std::function would throw, hence the check.
            if (state.act)
                state.act(backends, view.rootObject());
            // Gives the page time to follow the action before the picture is taken.
            wait(900);
            const QString name = shotName(QStringLiteral("catalogue--") + state.state, state.themed, themeId);
            // Both checks add to the same count, so one picture can raise it more than once.
            failures += saveShot(view, outDir, name);
            failures += checkTextLayout(view, outDir, name);
        }
    }
    return failures;
}

// Initialising this constant registers the pictures before main runs; nothing reads its value. The
// group is called "catalog", while the pictures' names begin with "catalogue--".
[[maybe_unused]] const bool catalogShotsRegistered = addShots({QStringLiteral("catalog"), {}, drawCatalogStates});

} // namespace
