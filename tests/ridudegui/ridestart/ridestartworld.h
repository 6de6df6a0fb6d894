/*
 * Builds what the ride-start page needs to be shown in tests: a fixed catalogue ride, the services
 * around it and a back-end put into one of several named states. A caller makes a RideStartWorld,
 * asks it for a back-end and hands that to prepareRideStartState with a shot. The back-end is
 * given plain pointers to the world's members, so the world has to stay alive while the back-end
 * is in use. The ride is rebuilt from the same values on each call, which is how a title picture
 * painted at construction is found again later.
 */
#pragma once

// The ride-start page's back-end as the main window makes it: a signed-in
// rider (FTP 250 W, 75 kg), the ride-time estimator over that rider and a
// thumbnailer that finds the ride's title picture already on disk. Nothing is
// stored outside a folder of its own and nothing goes on the network.
#include "config/apiuserprofile.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "model/activitysummary.h"
#include "model/reallifevideo.h"
#include "model/workout.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/ridestart/previousactivitiestablemodel.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "video/predownloadlookup.h"
#include "video/thumbnailer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QSortFilterProxyModel>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <vector>

namespace velomira::test {

// A 23.4 km climb of the web catalogue with a title picture; a loop when asked.
inline velomira::model::RealLifeVideo rideStartCatalogueRide(
    bool loop, const QUrl& picture = QUrl(QStringLiteral("https://images.test/ride-7.jpg")))
{
    using namespace velomira::model;
    // The loop's name holds <, > and &, so a page that reads names as markup shows it differently
    // from one that shows plain text. The loop flag also goes into the details, and
    // paintTitlePicture reads it back through isLoop().
    const RealLifeVideoDetails details(7, "c.vmrt", loop ? "Lakeside <Loop> & Forest" : "Col du Mont Blanc", "", "",
                                       QDate(), picture, 0, 0, false, 0,
                                       0.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), loop, RideType::ROAD,
                                       25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 1920)};
    // Climbs from 400 m to 1650 m: 810 m over the first 12 km (6.75 %), then 440 m over the last
    // 11.4 km (about 3.9 %). The last entry's distance has to agree with the 23400 m of the course
    // below.
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 400), ProfileEntry(12000, 0, 1210),
                                               ProfileEntry(23400, 0, 1650)});
    return RealLifeVideo(details, video, {Course::createCompleteDistanceCourse("Full ride", 23400)},
                         {DistanceMappingEntry(0, 0, 0.5)}, profile, {}, {}, {});
}

// Every ride on this computer is still downloading.
class RideStartDownloadingEverything : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo&) const override
    {
        return {};
    }
    // Present but not complete is the pair of answers that stands for a download still running.
    bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo&) const override { return true; }
    bool isDownloadComplete(const velomira::model::RealLifeVideo&) const override { return false; }
};

class RideStartWorld : public QObject
{
public:
    explicit RideStartWorld(QObject* owner = nullptr) : QObject(owner)
    {
        credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        profiles = std::make_unique<velomira::config::ProfileSettings>(*credentials);
        // The handler needs the client and the client needs the handler's profile, so the client
        // gets a lambda that looks the handler up only when called. It must not be called before
        // the handler is made below. The written return type keeps the result a reference; a
        // deduced one would return a copy.
        api = std::make_unique<velomira::network::VelomiraApiClient>(
            false, settings, [this]() -> const velomira::config::FullUserProfile& { return handler->userProfile(); });
        handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*api, *profiles, settings);
        handler->replaceApiUserProfile(velomira::config::ApiUserProfile::fromJson(
            QJsonObject{{"userID", 1234}, {"userName", "Rider"}, {"jwt_token", ""}, {"FTP", 250}, {"accessLevel", 1}}));
        handler->replaceSavedUserProfile(velomira::config::SavedUserProfile(
            QStringLiteral("rider@velomira.test"), QStringLiteral("subject"), QString(), QImage(),
            velomira::config::UserSimulationSettings().withUserWeight(75)));
        // No return type is written here, so each call gives the estimator a copy of the profile
        // as it is at that moment.
        estimator = std::make_unique<velomira::util::RideEtaEstimator>([this] { return handler->userProfile(); });
        thumbnailer = std::make_unique<velomira::video::Thumbnailer>(nullptr, nullptr, folder.path());
        // Has to follow the thumbnailer, which decides the path each picture is saved under.
        for (bool loop : {false, true})
            paintTitlePicture(rideStartCatalogueRide(loop));
    }

    ~RideStartWorld() override
    {
        // The handler was built on *api, so it goes first. From here on the profile lambdas have
        // no handler to read and must not be called.
        handler.reset();
        api.reset();
    }

    // A back-end over this world whose picture the engine shows as image://hero.
    velomira::ridudegui::RideDetailsBackend* backend(QQmlEngine* engine, QObject* parent, bool downloading = false)
    {
        // Static, because back-ends get only its address and may live on after this call returns.
        static RideStartDownloadingEverything everythingDownloading;
        velomira::ridudegui::RideDetailsServices services;
        services.settings = &settings;
        services.accountHandler = handler.get();
        services.thumbnailer = thumbnailer.get();
        services.etaEstimator = estimator.get();
        services.preDownloads = downloading ? &everythingDownloading : nullptr;
        // The parent deletes the back-end; with a null parent that falls to the caller. The world
        // itself is a poor parent, since ~QObject deletes children only after the members they
        // point to are gone.
        auto* made = new velomira::ridudegui::RideDetailsBackend(services, parent);
        if (engine)
            made->setHeroImageProvider(velomira::ridudegui::registerHeroImageProvider(engine));
        return made;
    }

    // Members are destroyed in reverse order, so the folder is removed from disk last, after the
    // thumbnailer that works in it. Likewise settings and credentials outlive the objects built on
    // references to them.
    QTemporaryDir folder;
    velomira::config::VelomiraSettings settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> credentials;
    std::unique_ptr<velomira::config::ProfileSettings> profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> api;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> handler;
    std::unique_ptr<velomira::util::RideEtaEstimator> estimator;
    std::unique_ptr<velomira::video::Thumbnailer> thumbnailer;

    // A sunny valley road, so the picture reads as one, where the thumbnailer
    // finds the ride's title picture.
    void paintTitlePicture(const velomira::model::RealLifeVideo& ride)
    {
        const bool loop = ride.isLoop();
        const QString path = thumbnailer->titleImageFilePathFor(ride);
        QImage image(960, 540, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 540);
        sky.setColorAt(0, QColor(110, 165, 230));
        sky.setColorAt(0.5, QColor(205, 225, 245));
        // A new QImage holds undefined pixels, so this fill has to cover all of it. The gradient's
        // last stop is at 0.5, so from y = 270 down the sky keeps one colour. The shapes after it
        // are drawn from far to near, each over the one before.
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(loop ? QColor(70, 120, 80) : QColor(95, 105, 125));
        painter.drawPolygon(QPolygon({{0, 540}, {0, 300}, {240, 140}, {470, 280}, {700, 110}, {960, 300}, {960, 540}}));
        painter.setBrush(QColor(60, 110, 55));
        painter.drawPolygon(QPolygon({{0, 540}, {0, 400}, {320, 330}, {640, 410}, {960, 350}, {960, 540}}));
        painter.setBrush(QColor(70, 70, 74));
        painter.drawPolygon(QPolygon({{420, 540}, {470, 380}, {500, 380}, {640, 540}}));
        painter.end();
        // QImage::save makes no folders and would fail without this one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path, "JPG");
    }
};

enum class RideStartShot { Ride, CoachOn, Workout, Downloading, CompetitorsPicked };
// A new state needs an entry here as well as in the enum and in both switches below; nothing
// derives this list from the enum.
inline constexpr RideStartShot kRideStartShots[] = {RideStartShot::Ride, RideStartShot::CoachOn, RideStartShot::Workout,
                                                    RideStartShot::Downloading, RideStartShot::CompetitorsPicked};

// Earlier rides of the catalogue ride, some of them the rider's own.
inline std::vector<velomira::model::ActivitySummary> rideStartEarlierRides()
{
    using velomira::model::ActivitySummary;
    std::vector<ActivitySummary> rides;
    // Name, seconds, watts and days before a fixed day, fastest first. The rows named "Rider"
    // match the world's user name. The third row has 0 W, which also sets its second metric to 0.0
    // below, so one ride comes without power data. One name holds tags and one is very long, to
    // try the table's text.
    const QList<std::tuple<const char*, int, int, int>> rows = {
        {"Marta <b>Kowalska</b>", 4380, 251, 3}, {"Rider", 4620, 236, 9},  {"Jens Olsen", 4711, 0, 40},
        {"Rider", 5012, 214, 70},                {"Ana Sofía Ruiz-Navarro de la Fuente", 5400, 198, 120},
        {"Tom", 5999, 180, 200},                 {"Li Wei", 6120, 176, 260}};
    for (const auto& [name, seconds, watts, daysAgo] : rows)
        rides.push_back(ActivitySummary::builder()
                            .riderName(QString::fromUtf8(name))
                            .startTime(QDateTime(QDate(2026, 11, 30).addDays(-daysAgo), QTime(9, 30)))
                            .rideDuration(std::chrono::seconds(seconds))
                            .distanceRidden(23400)
                            .metrics(ActivitySummary::Metrics(watts, watts > 0 ? 74.0 : 0.0))
                            .build());
    return rides;
}

// The ride-start page's states, each prepared on a back-end as the main window
// prepares it: the ride and its first course, then what the rider did.
inline void prepareRideStartState(velomira::ridudegui::RideDetailsBackend& backend, RideStartShot shot)
{
    // Only the coach state rides the loop, because it also turns on multiple laps.
    const velomira::model::RealLifeVideo ride = velomira::test::rideStartCatalogueRide(shot == RideStartShot::CoachOn);
    backend.setRlv(ride);
    backend.setCourse(ride.courses().front());
    switch (shot) {
    case RideStartShot::Ride:
    case RideStartShot::Downloading:
        // Nothing differs here: the download state comes from calling backend() with downloading
        // set to true.
        break;
    case RideStartShot::CoachOn:
        backend.setMultipleLapsChecked(true);
        backend.setUsePacer(true);
        backend.setPacerPower(215);
        break;
    case RideStartShot::Workout: {
        using velomira::model::Interval;
        const auto steady = [](int seconds, double power) {
            return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), power, Interval::RELATIVE, 0, {});
        };
        // Powers are fractions of the rider's FTP, so for the world's 250 W rider the 0.9 block is
        // 225 W. The steps add up to 3300 s, or 55 minutes.
        backend.setWorkout(velomira::model::Workout::createLocalWorkout(
            "Sweet spot 3×10", "Three blocks just under threshold with short recoveries.", "Coach Ann", {},
            {steady(600, 0.55), steady(600, 0.9), steady(300, 0.5), steady(600, 0.92), steady(300, 0.5),
             steady(600, 0.95), steady(300, 0.45)},
            {}));
        break;
    }
    case RideStartShot::CompetitorsPicked: {
        // The page's model is a sorting proxy, so the rides have to be added to the table model
        // beneath it.
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(backend.recordedCompetitorsModel());
        auto* model = qobject_cast<velomira::ridudegui::PreviousActivitiesTableModel*>(proxy->sourceModel());
        model->addActivities(rideStartEarlierRides());
        model->sort(model->defaultSortingColumn(), Qt::AscendingOrder);
        // Selection below goes by row number, so the order must be settled first. The two fastest
        // rides are those of 4380 s and 4620 s.
        backend.toggleRecordedSort(3);
        // The two fastest, the first rows the rider sees.
        backend.toggleCompetitorSelection(0);
        backend.toggleCompetitorSelection(1);
        break;
    }
    }
}

inline QString rideStartShotName(RideStartShot shot)
{
    switch (shot) {
    case RideStartShot::Ride: return QStringLiteral("ride");
    case RideStartShot::CoachOn: return QStringLiteral("loop-with-coach");
    case RideStartShot::Workout: return QStringLiteral("workout");
    case RideStartShot::Downloading: return QStringLiteral("download-in-progress");
    case RideStartShot::CompetitorsPicked: return QStringLiteral("recorded-competitors-picked");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}

} // namespace velomira::test
