// The ride-start page with its tabs and competitors, the competitor tables and
// the ride's dialogs: load competitor, create course, end of ride, save.
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"
#include "shell/shellshots.h"
#include "tests/ridudegui/ridestart/ridestartworld.h"
#include "tests/support/layout/layoutcheck.h"
#include "training/trainingshots.h"

#include "config/apiuserprofile.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/messagebox.h"

#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "model/reallifevideo.h"
#include "model/workout.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "ridudegui/ridestart/createcoursedialog.h"
#include "ridudegui/ridestart/endrundialog.h"
#include "ridudegui/ridestart/livecompetitorstablemodel.h"
#include "ridudegui/ridestart/loadcompetitordialog.h"
#include "ridudegui/ridestart/previousactivitiestablemodel.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "ridudegui/ridestart/saveridedialogbackend.h"
#include "video/predownloadlookup.h"
#include "video/thumbnailer.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

namespace {

// The marks of a ride's profile picture are painted, not texts: they read
// where, at both ends of the chart (where its height labels stand), some of
// their ink stands 4.5:1 off the ground most of that end shows. A veil or a
// band laid over the labels leaves none that does.
QStringList profileMarksRead(QQuickWindow& window)
{
    QStringList faults;
    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    const double scale = drawn.devicePixelRatio();
    for (const auto* item : window.contentItem()->findChildren<QQuickItem*>()) {
        if (!item->inherits("velomira::ridudegui::RideProfileItem") || !item->isVisible()
            || !item->property("showMarkers").toBool() || item->width() < 40)
            continue;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Past the chart's outer three pixels, where a band's or a mark's
        // edge line runs from top to bottom.
        const double end = rect.width() * 0.1;
        for (const auto& [side, left] :
             {std::pair{"left", rect.left() + 3}, std::pair{"right", rect.right() - 3 - end}}) {
            const QRect area = QRectF(left * scale, rect.top() * scale, end * scale, rect.height() * scale)
                                   .toAlignedRect()
                                   .intersected(drawn.rect());
            QList<double> luminances;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    luminances << velomira::test::relativeLuminance(QColor::fromRgb(drawn.pixel(x, y)));
            if (luminances.isEmpty())
                continue;
            std::sort(luminances.begin(), luminances.end());
            const double ground = luminances[luminances.size() / 2];
            const double darkest = luminances.front();
            const double lightest = luminances.back();
            const double best = std::max((ground + 0.05) / (darkest + 0.05), (lightest + 0.05) / (ground + 0.05));
            if (best < 4.5)
                faults << QStringLiteral("low contrast: the %1 end of %2's marks reads at most %3:1 on its ground")
                              .arg(QLatin1String(side), item->objectName())
                              .arg(best, 0, 'f', 2);
        }
    }
    return faults;
}

// Stands in for the save window's back-end: what the window reads, no saver.
class FakeSaveRide : public velomira::ridudegui::SaveRideStatus
{
    Q_OBJECT

public:
    QString message() const override { return shownMessage; }
    int progress() const override { return shownProgress; }
    QString outcome() const override { return shownOutcome; }
    void start() override {}

    QString shownMessage;
    int shownProgress = 0;
    QString shownOutcome;
};

// The load-competitor window's choice as a picture shows it.
class FakeCompetitorFile : public velomira::ridudegui::CompetitorFileChoice
{
    Q_OBJECT

public:
    FakeCompetitorFile(bool accepted, QObject* parent)
        : CompetitorFileChoice(parent)
        , m_accepted(accepted)
    {
    }

    QString rideName() const override { return QStringLiteral("Col du Mont Blanc <b>North</b>"); }
    QString courseName() const override { return QStringLiteral("Full ride"); }
    QString riderName() const override { return QStringLiteral("Marta Kowalska"); }
    void setRiderName(const QString&) override {}
    bool okEnabled() const override { return m_accepted; }
    QString acceptedFileName() const override
    {
        return m_accepted ? QStringLiteral("Morning_Ride_2024-05-12.fit") : QString();
    }
    void requestChooseFile() override {}
    void requestAccept() override {}
    void requestReject() override {}

private:
    bool m_accepted;
};

// The ride without a picture: these states draw no catalogue picture.
velomira::model::RealLifeVideo catalogueRide(bool loop)
{
    return velomira::test::rideStartCatalogueRide(loop, QUrl());
}

// The competitor tables and workout graphs on their own; selected rows picked.
std::function<void(QQmlContext*, QObject*)> competitorTables(bool withRows)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* printer = new velomira::generalgui::QuantityPrinter(owner);
        auto* live = new velomira::maingui::LiveCompetitorsTableModel(printer, owner);
        auto* own = new velomira::ridudegui::PreviousActivitiesTableModel(QStringLiteral("Rider"), owner);
        QVariantList samples;
        if (withRows) {
            // The page's own table has no signed-in rider; this one shows the rider's rows.
            own->addActivities(velomira::test::rideStartEarlierRides());
            using velomira::model::Competitor;
            using velomira::model::LiveServerSample;
            std::vector<velomira::model::LiveCompetitorServerSample> riders;
            const QList<std::pair<const char*, double>> onRide = {
                {"Zoe", 2500}, {"adam", 15000}, {"Émile", 100000}, {"A rider with a very long name indeed", 812}};
            int id = 1;
            for (const auto& [name, metres] : onRide) {
                const int riderId = id++;
                riders.emplace_back(Competitor(riderId, QString::fromUtf8(name), 70, QDate(), Qt::red, Competitor::LIVE),
                                    LiveServerSample::create({}, riderId, metres, 8, 200));
            }
            live->setCompetitors(riders);
            // Two samples an interval: warm-up, threshold, over-threshold, recovery, ramp.
            const QList<std::tuple<int, int, int>> intervals = {
                {0, 300, 120}, {300, 600, 240}, {600, 780, 300}, {780, 1000, 130}, {1000, 1200, 200}};
            for (const auto& [from, to, watts] : intervals) {
                samples << QVariantMap{{"t", from}, {"p", watts}};
                samples << QVariantMap{{"t", to}, {"p", to == 1200 ? 280 : watts}};
            }
        }
        auto* proxy = new QSortFilterProxyModel(owner);
        proxy->setSourceModel(own);
        context->setContextProperty(QStringLiteral("recordedModel"), proxy);
        context->setContextProperty(QStringLiteral("liveModel"), live);
        context->setContextProperty(QStringLiteral("graphSamples"), samples);
    };
}

// The catalogue ride over a profile of its own that climbs, levels off and
// dips, each stretch with its slope, so that the profile shows its colours.
velomira::model::RealLifeVideo climbWithItsSlopes()
{
    using velomira::model::ProfileEntry;
    const velomira::model::RealLifeVideo ride = catalogueRide(false);
    const QList<std::pair<double, double>> points = {{0, 400},     {2000, 420},   {5000, 620},   {7000, 860},
                                                     {9000, 900},  {10500, 840},  {14000, 1150}, {18000, 1420},
                                                     {20500, 1480}, {23400, 1650}};
    std::vector<ProfileEntry> entries;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const auto [distance, altitude] = points[i];
        const double slope = i + 1 < points.size()
                                 ? (points[i + 1].second - altitude) / (points[i + 1].first - distance) * 100.0
                                 : 0.0;
        entries.emplace_back(distance, slope, altitude);
    }
    return velomira::model::RealLifeVideo(ride.details(), ride.videoInformationItems(), ride.courses(),
                                          ride.distanceMappings(),
                                          velomira::model::Profile(velomira::model::ProfileType::SLOPE, entries), {},
                                          {}, {});
}

// The create-course window over a climb; a named range when named.
std::function<void(QQmlContext*, QObject*)> createCourseWindow(bool named)
{
    return [=](QQmlContext* context, QObject* owner) {
        // The thumbnailer finds the picture at the start already made.
        static QTemporaryDir folder;
        auto* thumbnailer = new velomira::video::Thumbnailer(nullptr, nullptr, folder.path(), owner);
        QImage frame(640, 360, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient sky(0, 0, 0, 360);
        sky.setColorAt(0, QColor(120, 170, 230));
        sky.setColorAt(0.55, QColor(200, 220, 240));
        sky.setColorAt(0.56, QColor(70, 110, 60));
        sky.setColorAt(1, QColor(60, 60, 64));
        painter.fillRect(frame.rect(), sky);
        painter.end();
        frame.save(thumbnailer->createPreviewFilePathFor(catalogueRide(false), 0.0));
        auto* backend = new velomira::ridudegui::CreateNewCourseDialogBackend(climbWithItsSlopes(), *thumbnailer, owner);
        if (named) {
            backend->setStartDistance(3500);
            backend->setEndDistance(15800);
            backend->setCourseName(QStringLiteral("The <b>middle</b> climb"));
        }
        setSceneProperty(context, QStringLiteral("cnc"), backend);
    };
}

// The ride-start page over the catalogue ride in one of its states.
std::function<void(QQmlContext*, QObject*)> rideStartPage(velomira::test::RideStartShot shot)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* world = new velomira::test::RideStartWorld(owner);
        auto* backend =
            world->backend(context->engine(), owner, shot == velomira::test::RideStartShot::Downloading);
        velomira::test::prepareRideStartState(*backend, shot);
        setSceneProperty(context, QStringLiteral("rideStart"), backend);
        // The estimates are worked out in the background.
        for (int i = 0; i < 100 && backend->estimatedRideTimeText().isEmpty(); ++i)
            wait(20);
    };
}

// The save window at a message, progress and outcome.
std::function<void(QQmlContext*, QObject*)> saveRideWindow(const QString& message, int progress, const QString& outcome)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* model = new FakeSaveRide;
        model->setParent(owner);
        model->shownMessage = message;
        model->shownProgress = progress;
        model->shownOutcome = outcome;
        setSceneProperty(context, QStringLiteral("srd"), model);
    };
}

// The warning box over the save window after a failure, in a window of its own.
std::function<void(QQmlContext*, QObject*)> saveWarningBox(const QString& title, const QString& text)
{
    return [=](QQmlContext* context, QObject* owner) {
        const velomira::ui::MessageBoxRequest request{
            velomira::ui::Warning,
            title,
            text,
            {},
            true,
            {QVariantMap{{"text", QStringLiteral("OK")}, {"value", int(velomira::ui::Ok)}, {"isDefault", true}}}};
        setSceneProperty(context, QStringLiteral("msgbox"), velomira::ui::messageBoxModel(request, owner));
    };
}

// The end-of-ride dialog: a local ride stopped while riding; a rated web ride
// with its standings; a personal best saved from the cool-down.
// The end of a ride: a local ride with every sensor, a rated web ride with
// its standings, a personal best while cooling down; then what fewer sensors
// leave (no heart rate, no power, nothing but the trainer's speed), the
// note that the saved file also holds the warm-up, and a web ride ended in its
// warm-up, which the own service does not take.
enum class EndRunShot {
    Riding,
    WebRated,
    PersonalBest,
    NoHeartRate,
    NoPower,
    NothingMeasured,
    WarmUpInFile,
    EndedInWarmUp
};

std::function<void(QQmlContext*, QObject*)> endRunWindow(EndRunShot shot)
{
    return [=](QQmlContext* context, QObject* owner) {
        // The back-end keeps a reference to its arguments, so they outlive every state.
        static velomira::ride::EndRunDialogArguments arguments;
        // An empty activity database in a folder of its own names the ride file; kept for the program's life.
        static QTemporaryDir folder;
        static auto* database = new velomira::ride::ActivityDatabase(
            *new velomira::util::DatabaseManager(folder.filePath("velomira.db")), folder.path());
        velomira::config::VelomiraSettings settings;
        settings.setTcxFolder(QStringLiteral("/home/rider/Documents/Velomira/Rides"));
        settings.setIncludeWarmingUpAndCoolingDownInTcx(shot == EndRunShot::WarmUpInFile
                                                        || shot == EndRunShot::EndedInWarmUp);
        const bool web =
            shot == EndRunShot::WebRated || shot == EndRunShot::PersonalBest || shot == EndRunShot::EndedInWarmUp;
        // A climb with its slopes, so that the profile shows its colours.
        velomira::model::RealLifeVideo ride = climbWithItsSlopes();
        if (!web) {
            const velomira::model::RealLifeVideoDetails details("Col du Mont Blanc.gpx", "Col du Mont Blanc", "",
                                                                velomira::model::RealLifeVideoFileType::GPX);
            ride = velomira::model::RealLifeVideo(details, ride.videoInformationItems(), ride.courses(),
                                                  ride.distanceMappings(), ride.profile(), {}, {}, {});
        }
        arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
            ride, velomira::model::Course::createCompleteDistanceCourse("Full ride", 23400), {}, false, 0, false);
        arguments.phase = shot == EndRunShot::PersonalBest    ? velomira::model::ActivityPhase::COOL_DOWN
                          : shot == EndRunShot::EndedInWarmUp ? velomira::model::ActivityPhase::WARM_UP
                                                              : velomira::model::ActivityPhase::RIDE;
        arguments.ftp = 250;
        arguments.riderWeightKg = 74;
        const bool power = shot != EndRunShot::NoPower && shot != EndRunShot::NothingMeasured;
        const bool heartRate = shot != EndRunShot::NoHeartRate && shot != EndRunShot::NothingMeasured;
        const bool cadence = shot != EndRunShot::NothingMeasured;
        // Five minutes of warm-up before the ride part, when the ride had one;
        // 53 s of it and no ride part for the ride ended in its warm-up.
        const bool endedInWarmUp = shot == EndRunShot::EndedInWarmUp;
        const int warmUp = shot == EndRunShot::WarmUpInFile ? 300 : endedInWarmUp ? 53 : 0;
        const int rideSeconds = endedInWarmUp ? -1 : 3000;
        // 50 minutes up the first 12 km: surges every five minutes.
        arguments.activityFile = velomira::model::ActivityFile("Col du Mont Blanc", "Full ride",
                                                               QDateTime(QDate(2026, 5, 17), QTime(9, 30)), true);
        for (int second = 0; second <= warmUp + rideSeconds; ++second) {
            const int ridden = std::max(0, second - warmUp);
            const int watts = second < warmUp ? 140 : ridden % 300 < 40 ? 330 : (ridden % 300 < 200 ? 215 : 170);
            arguments.activityFile.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(second))
                                                 .type(second < warmUp ? velomira::model::ActivitySample::WARM_UP
                                                                       : velomira::model::ActivitySample::RIDE)
                                                 .power(power ? watts : 0)
                                                 .heartRate(heartRate ? 120 + watts / 8 : 0)
                                                 .cadence(cadence ? 88 : 0)
                                                 .pedalBalance(power ? 51 : -1)
                                                 .speed(4.0)
                                                 .distance(ridden * 4.0)
                                                 .distanceOnTrack(ridden * 4.0)
                                                 .altitude(ride.profile().altitudeForDistance(ridden * 4.0))
                                                 .build());
        }
        velomira::ridudegui::EndRunDialogServices services;
        services.activityDatabase = database;
        services.userProfile = [] {
            return velomira::config::FullUserProfile(
                velomira::config::ApiUserProfile::fromJson(
                    QJsonObject{{"userID", 1234}, {"userName", QStringLiteral("Rider One")}}),
                velomira::config::SavedUserProfile());
        };
        auto* backend = new velomira::ridudegui::EndRunDialogBackend(arguments, services, owner);
        const auto earlier = [](const QString& name, int seconds, int riderId) {
            return velomira::model::ActivitySummary::builder()
                .riderName(name)
                .riderId(riderId)
                .rideDuration(std::chrono::seconds(seconds))
                .build();
        };
        if (shot == EndRunShot::WebRated) {
            backend->setRating(4);
            backend->setFavorite(true);
            backend->computeLeaderboardFromList({earlier("Marta Kowalska", 2710, 7), earlier("Jonas Berg", 2855, 8),
                                                 earlier("Léa Dubois", 2930, 9), earlier("Tom O'Neill", 2990, 10),
                                                 earlier("Sven Aalto", 3020, 11), earlier("Rider One", 2960, 1234),
                                                 earlier("Ana Ruiz", 3150, 12), earlier("Kenji Mori", 3300, 13)});
        } else if (shot == EndRunShot::PersonalBest) {
            backend->setRating(5);
            backend->computeLeaderboardFromList({earlier("Rider One", 3100, 1234), earlier("Marta Kowalska", 3050, 7),
                                                 earlier("Jonas Berg", 3240, 8)});
        }
        setSceneProperty(context, QStringLiteral("ert"), backend);
    };
}

// The ride-start page over the loop ride with a library workout on its
// Workout tab, or a pacer for its Coach tab.
std::function<void(QQmlContext*, QObject*)> rideStartWithLibraryWorkout(bool withWorkout)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* world = new velomira::test::RideStartWorld(owner);
        const velomira::model::RealLifeVideo ride = velomira::test::rideStartCatalogueRide(true);
        auto* backend = world->backend(context->engine(), owner);
        backend->setWorkoutManager(demoWorkoutManager(owner));
        backend->setRlv(ride);
        if (!ride.courses().empty())
            backend->setCourse(ride.courses().front());
        if (withWorkout) {
            backend->setWorkout(demoWorkoutLibrary().first());
        } else {
            backend->setUsePacer(true);
            backend->setPacerPower(215);
        }
        setSceneProperty(context, QStringLiteral("rideStart"), backend);
        for (int i = 0; i < 100 && backend->estimatedRideTimeText().isEmpty(); ++i)
            wait(20);
    };
}

QList<State> rideStartStates()
{
    QList<State> list;
    using velomira::test::RideStartShot;
    for (RideStartShot shot : velomira::test::kRideStartShots)
        list << State{"ride-start", velomira::test::rideStartShotName(shot), "RideStart.qml", {}, shot != RideStartShot::Downloading,
                      false, rideStartPage(shot)};
    list << State{"ride-start", "workout-tab-library-workout", "RideStartTabs.qml", {}, true, true,
                  rideStartWithLibraryWorkout(true)};
    list << State{"ride-start", "workout-tab-no-workout", "RideStartTabs.qml", {}, false, true,
                  rideStartWithLibraryWorkout(false)};
    list << State{"ride-start", "coach-tab", "RideStartTabs.qml", {{"tab", "coachTab"}}, true, true,
                  rideStartWithLibraryWorkout(false)};
    list << State{"ride-start", "compact-workout-tab", "RideStartTabs.qml", {{"pageHeight", 500}}, false, true,
                  rideStartWithLibraryWorkout(true)};
    list << State{"competitor-tables", "wide", "CompetitorTables.qml", {}, true, false, competitorTables(true)};
    list << State{"competitor-tables", "compact", "CompetitorTables.qml", {{"compact", true}}, false, false,
                  competitorTables(true)};
    list << State{"competitor-tables", "empty", "CompetitorTables.qml", {}, true, false, competitorTables(false), true};
    list << State{"competitor-tables",     "loading", "CompetitorTables.qml", {{"recordedLoading", true}}, true, false,
                  competitorTables(false), true};
    list << State{"competitor-tables",     "failed", "CompetitorTables.qml", {{"recordedFailed", true}}, true, false,
                  competitorTables(false), true};
    list << State{"competitor-tables",
                  "offline",
                  "CompetitorTables.qml",
                  {{"recordedFailed", true}, {"offline", true}, {"compact", true}},
                  true,
                  false,
                  competitorTables(false),
                  true};
    // As wide as the page gives the table in a 1280-wide window: every heading and value whole.
    list << State{
        "competitor-tables",    "picked", "CompetitorTables.qml", {{"picked", true}, {"tableWidth", 640}}, true, false,
        competitorTables(true), true};
    const auto loadCompetitor = [](bool ok) {
        return [=](QQmlContext* context, QObject* owner) {
            setSceneProperty(context, QStringLiteral("ltcx"), new FakeCompetitorFile(ok, owner));
        };
    };
    list << State{"load-competitor", "no-file-yet", "LoadCompetitor.qml", {}, true, false, loadCompetitor(false)};
    list << State{"load-competitor", "file-accepted", "LoadCompetitor.qml", {}, false, false, loadCompetitor(true)};
    list << State{"create-course", "opened", "CreateCourse.qml", {}, true, false, createCourseWindow(false), true};
    list << State{"create-course", "named-range", "CreateCourse.qml", {}, true, false, createCourseWindow(true), true};
    list << State{"end-run", "riding", "EndRun.qml", {}, true, false, endRunWindow(EndRunShot::Riding)};
    list << State{"end-run", "web-ride-rated-with-standings", "EndRun.qml", {}, true, false,
                  endRunWindow(EndRunShot::WebRated)};
    list << State{"end-run", "personal-best-narrow", "EndRun.qml", {{"width", 760}, {"height", 900}}, false, false,
                  endRunWindow(EndRunShot::PersonalBest)};
    list << State{
        "end-run", "without-back-end", "EndRun.qml", {{"ert", QVariant::fromValue<QObject*>(nullptr)}}, false, false,
        {}};
    list << State{"end-run", "no-heart-rate", "EndRun.qml", {}, true, false, endRunWindow(EndRunShot::NoHeartRate),
                  true};
    list << State{"end-run",
                  "no-power-narrow",
                  "EndRun.qml",
                  {{"width", 760}, {"height", 900}},
                  true,
                  false,
                  endRunWindow(EndRunShot::NoPower),
                  true};
    list << State{
        "end-run", "nothing-measured", "EndRun.qml", {}, false, false, endRunWindow(EndRunShot::NothingMeasured), true};
    list << State{
        "end-run", "warm-up-in-saved-file", "EndRun.qml", {}, true, false, endRunWindow(EndRunShot::WarmUpInFile),
        true};
    list << State{"end-run", "web-ride-ended-in-its-warm-up",         "EndRun.qml", {}, true,
                  false,     endRunWindow(EndRunShot::EndedInWarmUp), true};
    // Tab has moved the focus to Cancel: the ring shows where it is, and the
    // key hint says that Return now cancels.
    list << State{"end-run",
                  "tabbed-to-cancel",
                  "EndRun.qml",
                  {{"tabTo", "continueRide"}},
                  true,
                  false,
                  endRunWindow(EndRunShot::Riding)};
    // A rider's larger desktop font: every label of the summary grows with it.
    list << State{"end-run",
                  "larger-application-font",
                  "EndRun.qml",
                  {{"width", 1180}, {"height", 1000}},
                  false,
                  false,
                  [](QQmlContext* context, QObject* owner) {
                      const QFont usual = QApplication::font();
                      QFont larger = usual;
                      larger.setPointSizeF(usual.pointSizeF() * 1.4);
                      QApplication::setFont(larger);
                      QObject::connect(owner, &QObject::destroyed, [usual] { QApplication::setFont(usual); });
                      endRunWindow(EndRunShot::WebRated)(context, owner);
                  },
                  true};
    list << State{"save-ride", "saving", "SaveRide.qml", {}, true, false, saveRideWindow("FIT file saved", 62, "saving")};
    list << State{"save-ride",
                  "waiting-for-database",
                  "SaveRide.qml",
                  {},
                  true,
                  false,
                  saveRideWindow("Ride kept: waiting for the activity database", 0, "saving")};
    list << State{"save-ride", "saved", "SaveRide.qml", {}, true, false,
                  saveRideWindow("Ride has been saved successfully", 100, "saved")};
    // A web ride ended in its warm-up: saved here, not taken by the service.
    list << State{"save-ride",
                  "saved-not-sent",
                  "SaveRide.qml",
                  {},
                  true,
                  false,
                  saveRideWindow("Saved on this computer, not sent to Velomira", 100, "saved")};
    // The failures: the window in the failure colour, and the warning box over it that says why.
    const QString diskFull = QStringLiteral(
        "The ride file could not be written to the rides folder. Velomira keeps a copy of the ride and writes the "
        "file the next time it starts. Check the rides folder in <a href=\"velomira:settings/general\">Settings → "
        "General</a>.<br><br>The disk /home/rider/Velomira/Rides is full: it needs 2.4\u00a0MB more.");
    const QString uploadsFailed = QStringLiteral(
        "Could not upload the activity to: Strava, TrainingPeaks.<br><br>Your ride is saved locally. These uploads "
        "will be retried automatically the next time Velomira starts. If a service keeps failing, try re-connecting "
        "it in <a href=\"velomira:settings/integrations\">Settings → Integrations</a>.");
    const QString noData = QStringLiteral(
        "This ride recorded no data, so there was nothing to upload.<br><br>This usually means no trainer or power "
        "meter was connected. Check <a href=\"velomira:settings/sensors\">Settings → Sensors</a> before your next "
        "ride.");
    list << State{"save-ride",
                  "local-save-failed",
                  "SaveRide.qml",
                  {},
                  true,
                  false,
                  saveRideWindow("Error saving activity", 75, "saveFailed"),
                  true};
    list << State{"save-ride",
                  "local-save-failed-box",
                  "WindowDialog.qml",
                  {},
                  true,
                  false,
                  saveWarningBox("Error saving activity", diskFull),
                  true};
    list << State{"save-ride",
                  "upload-failed",
                  "SaveRide.qml",
                  {},
                  true,
                  false,
                  saveRideWindow("Error uploading activity", 100, "uploadFailed"),
                  true};
    list << State{"save-ride",
                  "upload-failed-box",
                  "WindowDialog.qml",
                  {},
                  true,
                  false,
                  saveWarningBox("Error uploading activity", uploadsFailed),
                  true};
    list << State{"save-ride",
                  "nothing-to-upload",
                  "SaveRide.qml",
                  {},
                  true,
                  false,
                  saveRideWindow("Nothing to upload", 100, "uploadFailed"),
                  true};
    list << State{"save-ride",
                  "nothing-to-upload-box",
                  "WindowDialog.qml",
                  {},
                  true,
                  false,
                  saveWarningBox("Error uploading activity", noData),
                  true};
    // The page is read as a rider reads it in every state.
    for (State& state : list) {
        state.layoutChecked = state.layoutChecked || state.screen == QLatin1String("ride-start");
        if (state.screen == QLatin1String("end-run") || state.screen == QLatin1String("create-course"))
            state.check = profileMarksRead;
    }
    return list;
}

// The page in the application window, opened from Home, at the usual screen
// sizes and the window's smallest size.
QList<ShellState> rideStartShellStates()
{
    using velomira::test::RideStartShot;
    QList<ShellState> list;
    for (const QSize size : {QSize(1920, 1080), QSize(1600, 1000), QSize(1280, 720), QSize(1024, 700)}) {
        for (RideStartShot shot : velomira::test::kRideStartShots) {
            const QString name = QStringLiteral("ride-start-from-home-%1-%2x%3")
                                     .arg(velomira::test::rideStartShotName(shot))
                                     .arg(size.width())
                                     .arg(size.height());
            list << ShellState{name,
                               {{"normalPage", 1}, {"originPage", 3}},
                               false,
                               true,
                               rideStartPage(shot),
                               [size](QQuickWindow* window) {
                                   window->resize(size);
                                   wait(300);
                               }};
        }
    }
    return list;
}

[[maybe_unused]] const bool rideStartShotsRegistered = addShots({QStringLiteral("ridestart"), rideStartStates, {}});
[[maybe_unused]] const bool rideStartShellStatesRegistered = addShellStates(rideStartShellStates);

} // namespace

#include "ridestartshots.moc"
