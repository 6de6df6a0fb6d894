// The ride details pane, the queue builder and the queue summary dialog in
// their states.
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"

#include "config/themes.h"
#include "config/velomirasettings.h"
#include "importer/customcoursemanager.h"
#include "importer/rideetaestimator.h"
#include "ridudegui/catalog/catalogimageproviders.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "ridudegui/details/queuebuilderbackend.h"
#include "ridudegui/details/queuesummarydialog.h"
#include "ridudegui/details/videodetailsbackend.h"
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

RealLifeVideo webRide(int id, const QString& name, int difficulty, double length, double gain)
{
    Ride r;
    r.id = id;
    r.name = name;
    r.difficulty = difficulty;
    r.length = length;
    r.gain = gain;
    r.country = QStringLiteral("France");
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

struct DetailsState
{
    QString state;
    QSize size;
    bool themed = false;
    std::function<void(velomira::ridudegui::VideoDetailsBackend&, velomira::ridudegui::QueueBuilderBackend&,
                       FakeDownloads&, QQuickItem* page)>
        act;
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

// The catalogue page with the details pane beside it, without catalogue tabs:
// the pane and the queue builder fill the right-hand column.
int drawPaneStates(QApplication& app, const QString& outDir, velomira::test::TestEnvironment& environment)
{
    velomira::config::VelomiraSettings settings;
    detailsfixtures::FakeCourseRequests requests;
    velomira::util::CustomCourseManager courses(settings, requests);
    QNetworkAccessManager network;
    velomira::video::Thumbnailer thumbnailer(&network, nullptr, environment.filePath(QStringLiteral("thumbs")));
    velomira::ridudegui::RideTimeEstimates estimates(
        [](const RealLifeVideo& rlv) {
            return velomira::ridudegui::RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0};
        },
        QString());
    velomira::util::RideEtaEstimator estimator([] { return velomira::config::FullUserProfile(); });

    const RealLifeVideo alpe = webRide(101, QStringLiteral("Alpe d'Huez: the 21 hairpins"), 1120, 13900, 1070);
    const RealLifeVideo stelvio = webRide(102, QStringLiteral("Passo dello Stelvio"), 1460, 24300, 1530);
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
    const auto chained = [](int id, const QString& name, double from, double to) {
        Ride r;
        r.id = id;
        r.name = name;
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

    const auto downloading = [](FakeDownloads& d, int id) {
        FakeDownloads::State s;
        s.present = s.active = s.downloader = true;
        d.states.insert(id, s);
    };
    const QList<DetailsState> states{
        {"web-ride", {1280, 820}, true, [&](auto& b, auto&, auto&, QQuickItem*) { b.setRlv(alpe); }},
        {"course-chosen",
         {1280, 820},
         false,
         [&](auto& b, auto&, auto&, QQuickItem*) {
             b.setRlv(alpe);
             b.setCurrentCourseIndex(1);
         }},
        {"downloading",
         {1280, 820},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem*) {
             downloading(d, 102);
             b.setRlv(stelvio);
             emit d.progress(stelvio, 49, 120, std::chrono::seconds(75));
         }},
        {"download-queued",
         {1280, 820},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem*) {
             FakeDownloads::State s;
             s.present = s.queued = s.downloader = true;
             s.segments = 10;
             s.total = 120;
             d.states.insert(102, s);
             b.setRlv(stelvio);
         }},
        {"downloaded",
         {1280, 820},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem*) {
             FakeDownloads::State s;
             s.present = s.complete = true;
             d.states.insert(101, s);
             b.setRlv(alpe);
         }},
        {"shared-download",
         {1280, 820},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem*) {
             FakeDownloads::State s;
             s.present = s.complete = s.shared = true;
             d.states.insert(101, s);
             b.setRlv(alpe);
         }},
        {"downloads-full",
         {1280, 820},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem*) {
             d.isFull = true;
             b.setRlv(alpe);
         }},
        {"local-ride", {1280, 820}, false, [&](auto& b, auto&, auto&, QQuickItem*) { b.setRlv(lakeside); }},
        {"no-ride", {1280, 820}, true, {}},
        {"short-window-scrolls", {1280, 600}, true, [&](auto& b, auto&, auto&, QQuickItem*) { b.setRlv(alpe); }},
        {"narrow-pane", {1000, 820}, false, [&](auto& b, auto&, auto&, QQuickItem*) { b.setRlv(alpe); }},
        {"compact",
         {900, 480},
         false,
         [&](auto& b, auto&, FakeDownloads& d, QQuickItem* page) {
             downloading(d, 101);
             b.setRlv(alpe);
             page->setProperty("showingDetails", true);
         }},
        {"queue-empty",
         {1280, 820},
         false,
         [&](auto&, auto&, auto&, QQuickItem* page) { page->setProperty("buildQueueMode", true); }},
        {"queue-one-ride",
         {1280, 820},
         false,
         [&](auto&, velomira::ridudegui::QueueBuilderBackend& q, auto&, QQuickItem* page) {
             page->setProperty("buildQueueMode", true);
             q.addRide(queueRides.at(0));
         }},
        {"queue-one-ride-start-tip",
         {1280, 820},
         false,
         [&](auto&, velomira::ridudegui::QueueBuilderBackend& q, auto&, QQuickItem* page) {
             page->setProperty("buildQueueMode", true);
             q.addRide(queueRides.at(0));
             pointAtStartQueue(page);
         }},
        {"queue-compact",
         {900, 480},
         false,
         [&](auto&, velomira::ridudegui::QueueBuilderBackend& q, auto&, QQuickItem* page) {
             page->setProperty("buildQueueMode", true);
             page->setProperty("showingDetails", true);
             q.addRide(queueRides.at(1));
             q.addRide(queueRides.at(2));
         }},
        {"queue-joined-runs",
         {1280, 820},
         true,
         [&](auto&, velomira::ridudegui::QueueBuilderBackend& q, auto&, QQuickItem* page) {
             page->setProperty("buildQueueMode", true);
             for (const RealLifeVideo& ride : queueRides)
                 q.addRide(ride);
             q.addRide(alpe, 1);
         }},
    };

    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const DetailsState& state : states) {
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
            services.estimates = &estimates;
            services.thumbnailer = &thumbnailer;
            velomira::ridudegui::VideoDetailsBackend details(services);
            velomira::ridudegui::QueueBuilderBackend queue(estimator);
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            velomira::ridudegui::registerCatalogImageProviders(view.engine());
            details.setHeroImageProvider(velomira::ridudegui::registerHeroImageProvider(view.engine()));
            view.rootContext()->setContextProperty(QStringLiteral("detailsBackend"), &details);
            view.rootContext()->setContextProperty(QStringLiteral("queueBuilderBackend"), &queue);
            view.setColor(app.palette().color(QPalette::Window));
            if (!showQml(view, QStringLiteral("CatalogPage.qml"), state.size)) {
                ++failures;
                continue;
            }
            wait(200);
            if (state.act)
                state.act(details, queue, downloads, view.rootObject());
            estimates.waitForIdle();
            wait(900);
            QString name = QStringLiteral("ride-details--") + state.state;
            if (state.themed)
                name += "--" + QString::fromLatin1(themeId);
            failures += saveView(view, outDir, name);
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
        view.rootContext()->setContextProperty(QStringLiteral("qsum"), &backend);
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

[[maybe_unused]] const bool registered = addShots({QStringLiteral("details"), {}, drawDetailsStates});

} // namespace
