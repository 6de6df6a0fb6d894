// The ride details pane, the queue builder and the queue summary dialog in
// their states.
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"

#include "config/themes.h"
#include "importer/customcoursemanager.h"
#include "importer/rideetaestimator.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/details/queuebuilderbackend.h"
#include "ridudegui/details/queuesummarydialog.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "tests/ridudegui/catalog/composedcatalogue.h"
#include "tests/ridudegui/details/detailsfixtures.h"
#include "tests/support/testenvironment.h"
#include "video/thumbnailer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <functional>

using detailsfixtures::FakeDownloads;
using detailsfixtures::Ride;
using velomira::model::Course;
using velomira::model::RealLifeVideo;

namespace {

// A landscape for the ride's title picture, put where the thumbnailer keeps it.
void paintTitlePicture(const QString& path, int seed)
{
    QImage image(960, 464, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 464);
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 70, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 40) % 360, 130, 170));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((seed * 53) % 360, 110, 110));
    painter.drawPolygon(QPolygon({{0, 464}, {220, 160}, {430, 330}, {650, 120}, {960, 464}}));
    painter.setBrush(QColor::fromHsv((seed * 53 + 20) % 360, 90, 70));
    painter.drawPolygon(QPolygon({{0, 464}, {300, 300}, {560, 400}, {800, 280}, {960, 464}}));
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPG");
}

std::vector<Course> coursesOf(const QString& name, double length, bool resumable)
{
    std::vector<Course> courses{Course::createCompleteDistanceCourse(name, length),
                                Course::createCustomLocalCourse(QStringLiteral("Summit push"), length / 2, length),
                                Course::createCustomLocalCourse(QStringLiteral("Warm-up valley"), 0, length / 3)};
    if (resumable)
        courses.push_back(Course::createResumableRide(length * 0.4, length));
    return courses;
}

RealLifeVideo webRide(int id, const QString& name, const QString& country, int difficulty, double length, double gain,
                      const QUrl& picture)
{
    Ride r;
    r.picture = picture;
    r.id = id;
    r.released = QDate(2024, 6, 1).addDays(101 - id);
    r.name = name;
    r.difficulty = difficulty;
    r.length = length;
    r.gain = gain;
    r.country = country;
    r.description = QStringLiteral(
        "Twenty-one hairpins lead from the valley floor to the ski station. The road is wide and well surfaced, "
        "with the steepest ramps in the first three kilometres. <b>Markup stays as written.</b>");
    r.preview = QUrl(QStringLiteral("https://video.example/embed/abc123"));
    r.courses = coursesOf(name, length, id % 2 == 1);
    return detailsfixtures::make(r);
}

// The pointer resting on Start Queue, its tip drawn in the shell's own style.
void pointAtStartQueue(QQuickItem* page)
{
    QQmlComponent style(qmlEngine(page));
    style.setData("import velomira\nCalmToolTips {}", QUrl());
    if (auto* calm = qobject_cast<QQuickItem*>(style.create(qmlContext(page))))
        calm->setParentItem(page);
    // The queue's rows and strip are laid out before the pointer comes.
    wait(200);
    auto* button = page->findChild<QQuickItem*>(QStringLiteral("startQueue"));
    QQuickWindow* window = page->window();
    if (!button || !window)
        return;
    const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QMouseEvent move(QEvent::MouseMove, at, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

// What a state acts on: the pane's and the queue's back-ends, the downloads
// they see, the catalogue's tabs beside them and the page.
struct Scene
{
    velomira::ridudegui::VideoDetailsBackend& details;
    velomira::ridudegui::QueueBuilderBackend& queue;
    FakeDownloads& downloads;
    velomira::ridudegui::CatalogBackends& catalogue;
    QQuickItem* page;

    // Picked in the web list as a rider's click picks it: the pane follows the list.
    void pick(const RealLifeVideo& ride) { catalogue.webBackend()->selectRide(ride.id()); }
};

// The page as a rider's window shows it: its list offers rides, and the
// pane beside it shows the one picked there. One line per fault.
QStringList paneFaults(const QQuickItem* page, const velomira::ridudegui::VideoDetailsBackend& details)
{
    const auto* list = qobject_cast<velomira::ridudegui::CatalogBackend*>(page->property("current").value<QObject*>());
    if (!list || list->sourceCount() == 0)
        return {QStringLiteral("the list beside the pane has no ride")};
    const auto* pane = page->findChild<QQuickItem*>(QStringLiteral("detailFlick"));
    if (page->property("buildQueueMode").toBool() || !pane || !pane->isVisible())
        return {};
    const RealLifeVideo picked = list->rlvForProxyRow(list->currentRow());
    if (!picked.isValid() || !(picked == details.rlv()))
        return {QStringLiteral("the pane shows \"%1\" while the list has \"%2\" picked")
                    .arg(details.rlv().name(), picked.isValid() ? picked.name() : QStringLiteral("none"))};
    return {};
}

struct DetailsState
{
    QString state;
    QSize size;
    bool themed = false;
    std::function<void(Scene&)> act;
};

int saveView(QQuickView& view, const QString& outDir, const QString& name)
{
    return saveShot(view, outDir, name);
}

// Loads a QML file of the module into the view and shows it; false (with
// the errors printed) when it does not load.
bool showQml(QQuickView& view, const QString& file, QSize size)
{
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(file)));
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        for (const QQmlError& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return false;
    }
    view.show();
    return true;
}

// The catalogue page over a small catalogue with the details pane beside it:
// the pane shows the ride picked in the list, the queue builder takes its place.
int drawPaneStates(QApplication& app, const QString& outDir, velomira::test::TestEnvironment& environment)
{
    catalogfixtures::ComposedCatalogue catalogue(environment.filePath(QStringLiteral("cache")));
    detailsfixtures::FakeCourseRequests requests;
    velomira::util::CustomCourseManager courses(catalogue.settings, requests);
    QNetworkAccessManager network;
    velomira::video::Thumbnailer thumbnailer(&network, nullptr, environment.filePath(QStringLiteral("thumbs")));
    velomira::util::RideEtaEstimator estimator([] { return velomira::config::FullUserProfile(); });
    // Each ride's picture on its card in the list.
    const auto cardPicture = [&environment](int id) {
        const QString path = environment.filePath(QStringLiteral("cards/ride-%1.jpg").arg(id));
        paintTitlePicture(path, id);
        return QUrl::fromLocalFile(path);
    };

    const RealLifeVideo alpe = webRide(101, QStringLiteral("Alpe d'Huez: the 21 hairpins"), QStringLiteral("France"),
                                       1120, 13900, 1070, cardPicture(101));
    const RealLifeVideo stelvio = webRide(102, QStringLiteral("Passo dello Stelvio"), QStringLiteral("Italy"), 1460,
                                          24300, 1530, cardPicture(102));
    Ride local;
    local.id = 0;
    local.web = false;
    local.name = QStringLiteral("Lakeside loop (my GPX)");
    local.length = 18200;
    local.gain = 60;
    local.courses = {Course::createCompleteDistanceCourse(local.name, local.length)};
    const RealLifeVideo lakeside = detailsfixtures::make(local);
    // Every picture the pane asks for is on disk already: no video is read.
    for (RealLifeVideo ride : {alpe, stelvio, lakeside}) {
        paintTitlePicture(thumbnailer.titleImageFilePathFor(ride), ride.id());
        for (const Course& course : ride.courses())
            paintTitlePicture(thumbnailer.createPreviewFilePathFor(ride, course.start()), ride.id() + int(course.start()));
    }

    // Three rides of which the last two meet on the ground.
    const auto chained = [&cardPicture](int id, const QString& name, double from, double to) {
        Ride r;
        r.id = id;
        r.released = QDate(2024, 5, 1).addDays(201 - id);
        r.picture = cardPicture(id);
        r.name = name;
        r.country = QStringLiteral("France");
        r.difficulty = 480 + (id - 200) * 90;
        r.length = 9000 + (id - 200) * 700;
        r.gain = 120 + (id - 200) * 30;
        r.start = QGeoCoordinate(45.0 + from, 6.0);
        r.end = QGeoCoordinate(45.0 + to, 6.0);
        return detailsfixtures::make(r);
    };
    const QList<RealLifeVideo> queueRides{chained(201, QStringLiteral("Col du Télégraphe"), 0.0, 0.1),
                                          chained(202, QStringLiteral("Col du Galibier"), 0.5, 0.6),
                                          chained(203, QStringLiteral("Galibier descent"), 0.6, 0.7),
                                          chained(204, QStringLiteral("Lautaret to Briançon"), 0.7, 0.8)};
    // The web list holds the pane's rides and the queue's, newest first in
    // this order whatever the estimates that come in re-sort; the local one
    // the rider's own.
    catalogue.handWebRides(std::vector<RealLifeVideo>{alpe, stelvio, queueRides.at(0), queueRides.at(1),
                                                      queueRides.at(2), queueRides.at(3)});
    catalogue.handLocalRides({lakeside});

    const auto downloading = [](FakeDownloads& d, int id) {
        FakeDownloads::State s;
        s.present = s.active = s.downloader = true;
        d.states.insert(id, s);
    };
    const QList<DetailsState> states{
        {"web-ride", {1280, 820}, true, [&](Scene& s) { s.pick(alpe); }},
        {"course-chosen",
         {1280, 820},
         false,
         [&](Scene& s) {
             s.pick(alpe);
             s.details.setCurrentCourseIndex(1);
         }},
        {"downloading",
         {1280, 820},
         false,
         [&](Scene& s) {
             downloading(s.downloads, 102);
             s.pick(stelvio);
             emit s.downloads.progress(stelvio, 49, 120, std::chrono::seconds(75));
         }},
        {"download-queued",
         {1280, 820},
         false,
         [&](Scene& s) {
             FakeDownloads::State queued;
             queued.present = queued.queued = queued.downloader = true;
             queued.segments = 10;
             queued.total = 120;
             s.downloads.states.insert(102, queued);
             s.pick(stelvio);
         }},
        {"downloaded",
         {1280, 820},
         false,
         [&](Scene& s) {
             FakeDownloads::State complete;
             complete.present = complete.complete = true;
             s.downloads.states.insert(101, complete);
             s.pick(alpe);
         }},
        {"shared-download",
         {1280, 820},
         false,
         [&](Scene& s) {
             FakeDownloads::State shared;
             shared.present = shared.complete = shared.shared = true;
             s.downloads.states.insert(101, shared);
             s.pick(alpe);
         }},
        {"downloads-full",
         {1280, 820},
         false,
         [&](Scene& s) {
             s.downloads.isFull = true;
             s.pick(alpe);
         }},
        // The rider's own ride, picked on the local tab.
        {"local-ride",
         {1280, 820},
         false,
         [](Scene& s) { s.page->findChild<QObject*>(QStringLiteral("catalogTabs"))->setProperty("currentIndex", 1); }},
        // The list has rides whatever the filters let through, and one is picked
        // while any shows: no ride is picked only when the filters hide them all.
        {"no-ride",
         {1280, 820},
         true,
         [](Scene& s) { s.catalogue.webBackend()->applyNameFilter(QStringLiteral("Ventoux")); }},
        {"short-window-scrolls", {1280, 600}, true, [&](Scene& s) { s.pick(alpe); }},
        // Tab on Select ride: the ring stands outside the accent in every theme.
        {"tabbed-to-select-ride",
         {1280, 820},
         true,
         [&](Scene& s) {
             s.pick(alpe);
             auto* button = s.page->findChild<QQuickItem*>(QStringLiteral("selectRide"));
             QQuickWindow* window = button ? button->window() : nullptr;
             for (int tries = 0; window && tries < 100 && !button->property("visualFocus").toBool(); ++tries) {
                 window->requestActivate();
                 button->forceActiveFocus(Qt::TabFocusReason);
                 wait(20);
             }
         }},
        {"narrow-pane", {1000, 820}, false, [&](Scene& s) { s.pick(alpe); }},
        {"compact",
         {900, 480},
         false,
         [&](Scene& s) {
             downloading(s.downloads, 101);
             s.pick(alpe);
             s.page->setProperty("showingDetails", true);
         }},
        {"queue-empty", {1280, 820}, false, [](Scene& s) { s.page->setProperty("buildQueueMode", true); }},
        {"queue-one-ride",
         {1280, 820},
         false,
         [&](Scene& s) {
             s.page->setProperty("buildQueueMode", true);
             s.queue.addRide(queueRides.at(0));
         }},
        {"queue-one-ride-start-tip",
         {1280, 820},
         false,
         [&](Scene& s) {
             s.page->setProperty("buildQueueMode", true);
             s.queue.addRide(queueRides.at(0));
             pointAtStartQueue(s.page);
         }},
        {"queue-compact",
         {900, 480},
         false,
         [&](Scene& s) {
             s.page->setProperty("buildQueueMode", true);
             s.page->setProperty("showingDetails", true);
             s.queue.addRide(queueRides.at(1));
             s.queue.addRide(queueRides.at(2));
         }},
        {"queue-joined-runs",
         {1280, 820},
         true,
         [&](Scene& s) {
             s.page->setProperty("buildQueueMode", true);
             for (const RealLifeVideo& ride : queueRides)
                 s.queue.addRide(ride);
             s.queue.addRide(alpe, 1);
         }},
    };
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const DetailsState& state : states) {
        if (!drawnStateWanted(QStringLiteral("ride-details--") + state.state))
            continue;
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            if (state.themed && !themeWanted(themeId))
                continue;
            velomira::config::applyTheme(app, themeId);
            FakeDownloads downloads;
            velomira::ridudegui::VideoDetailsBackend::Services services;
            services.courses = &courses;
            services.downloads = &downloads;
            services.estimates = &catalogue.estimates;
            services.thumbnailer = &thumbnailer;
            velomira::ridudegui::VideoDetailsBackend details(services);
            velomira::ridudegui::QueueBuilderBackend queue(estimator);
            velomira::ridudegui::CatalogBackends tabs(catalogue.services());
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            QVariantMap properties = catalogfixtures::putCatalogueInto(view.engine(), tabs);
            details.setHeroImageProvider(velomira::ridudegui::registerHeroImageProvider(view.engine()));
            properties.insert(QStringLiteral("details"), QVariant::fromValue<QObject*>(&details));
            properties.insert(QStringLiteral("queue"), QVariant::fromValue<QObject*>(&queue));
            view.setInitialProperties(properties);
            view.setColor(app.palette().color(QPalette::Window));
            if (!showQml(view, QStringLiteral("CatalogPage.qml"), state.size)) {
                ++failures;
                continue;
            }
            wait(200);
            if (state.act) {
                Scene scene{details, queue, downloads, tabs, view.rootObject()};
                state.act(scene);
            }
            catalogue.estimates.waitForIdle();
            wait(900);
            QString name = QStringLiteral("ride-details--") + state.state;
            if (state.themed)
                name += "--" + QString::fromLatin1(themeId);
            failures += saveView(view, outDir, name);
            failures += reportShotProblems(paneFaults(view.rootObject(), details), outDir, name);
            failures += state.state.startsWith(QLatin1String("queue")) ? checkTextContrast(view, outDir, name)
                                                                       : checkTextLayout(view, outDir, name);
        }
    }
    return failures;
}

int drawSummaryStates(QApplication& app, const QString& outDir)
{
    struct Summary
    {
        QString state;
        qint64 seconds;
        double kilojoules;
        QList<velomira::ridudegui::QueueRideToRate> rides;
    };
    const QList<velomira::ridudegui::QueueRideToRate> three{
        {201, QStringLiteral("Col du Télégraphe"), false},
        {202, QStringLiteral("Col du Galibier: the long way over the top past the tunnel"), true},
        {203, QStringLiteral("Galibier descent"), false}};
    QList<velomira::ridudegui::QueueRideToRate> seven = three;
    for (int i = 4; i <= 7; ++i)
        seven.append({200 + i, QStringLiteral("Valley stage %1").arg(i), false});
    const QList<Summary> states{{"rated", 7385, 1480.0, three},
                                {"without-power", 2405, 0.0, three},
                                {"nothing-to-rate", 1805, 420.0, {}},
                                {"many-rides", 9000, 1900.0, seven}};
    int failures = 0;
    velomira::config::applyTheme(app, velomira::config::defaultThemeId());
    for (const Summary& summary : states) {
        velomira::ridudegui::QueueSummaryDialogBackend backend(int(summary.rides.size()) + 1, 43210.0, 1873.0,
                                                               summary.seconds, summary.kilojoules, summary.rides, {});
        if (!summary.rides.isEmpty())
            backend.setRating(0, 4);
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.setInitialProperties({{QStringLiteral("qsum"), QVariant::fromValue<QObject*>(&backend)}});
        const QSize size(480, velomira::ridudegui::QueueSummaryDialogBackend::windowHeight(int(summary.rides.size())));
        if (!showQml(view, QStringLiteral("QueueSummaryDialog.qml"), size)) {
            ++failures;
            continue;
        }
        wait(400);
        const QString name = QStringLiteral("queue-summary--") + summary.state;
        failures += saveView(view, outDir, name) + checkTextContrast(view, outDir, name);
    }
    return failures;
}

int drawDetailsStates(QApplication& app, const QString& outDir)
{
    velomira::test::TestEnvironment environment;
    return drawPaneStates(app, outDir, environment) + drawSummaryStates(app, outDir);
}

[[maybe_unused]] const bool detailsShotsRegistered = addShots({QStringLiteral("details"), {}, drawDetailsStates});

} // namespace
