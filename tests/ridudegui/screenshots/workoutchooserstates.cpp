#include "workoutchooserstates.h"

#include "training/workoutlibraryfixture.h"
#include "importer/workoutitemmodel.h"
#include "importer/workoutmanager.h"
#include "model/reallifevideo.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "ridudegui/training/workoutchooserdialog.h"

#include "config/apiuserprofile.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using velomira::model::Interval;
using velomira::model::Workout;

Interval steady(int seconds, double share)
{
    return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), share, Interval::RELATIVE, 0, {});
}

Interval ramp(int seconds, double from, double to)
{
    return Interval::createRampInterval(std::chrono::seconds(seconds), from, to, Interval::RELATIVE, 0, {});
}

QList<Workout> library()
{
    return {
        Workout::createVelomiraWebWorkout(
            "Sweet spot 3×10", "Three blocks of **ten minutes** just under threshold.", "Velomira Coaches",
            {"Sweet Spot", "Threshold"},
            {ramp(600, 0.45, 0.7), steady(600, 0.9), steady(300, 0.55), steady(600, 0.9), steady(300, 0.55),
             steady(600, 0.9), ramp(600, 0.6, 0.4)},
            {}),
        Workout::createVelomiraWebWorkout("Endurance base", "Steady aerobic riding.", "Velomira Coaches",
                                          {"Endurance"}, {steady(3600, 0.65)}, {}),
        Workout::createVelomiraWebWorkout("VO2 <max> 5×3", "Short and hard.", "Velomira Coaches", {"VO2max"},
                                          {steady(600, 0.5), steady(180, 1.2), steady(180, 0.5), steady(180, 1.2),
                                           steady(180, 0.5), steady(180, 1.2), steady(600, 0.5)},
                                          {}),
        Workout::createLocalWorkout("My <b>own</b> ramp test", "From my folder.", "", {"test"},
                                    {ramp(1200, 0.4, 1.3)}, {}),
    };
}

velomira::util::WorkoutManager* manager(QObject* owner)
{
    const QJsonArray entries = QJsonDocument::fromJson(R"([
        {"workoutID":1,"name":"Sweet spot 3×10","typeName":"Sweet Spot","tssAt100":58.2,"intensityFactor":0.83,
         "summary":"3 × 10 min at 90 %"},
        {"workoutID":2,"name":"Endurance base","typeName":"Endurance","tssAt100":42.3,"intensityFactor":0.65},
        {"workoutID":3,"name":"VO2 <max> 5×3","typeName":"VO2max","tssAt100":51.0,"intensityFactor":0.88}
    ])").array();
    static QTemporaryDir folder;
    auto* workouts = new velomira::util::WorkoutManager(QFileInfo(folder.filePath("data")), folder.filePath("cache"),
                                                        std::make_unique<velomira::test::FakeLibraryRequests>(entries),
                                                        owner);
    workouts->refreshTrainingLibrary();
    return workouts;
}

velomira::model::RealLifeVideo loopRide()
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(7, "c.vmrt", "Lakeside Loop", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), true, RideType::ROAD, 25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 1920)};
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 120), ProfileEntry(9000, 0, 310),
                                               ProfileEntry(18200, 0, 120)});
    return RealLifeVideo(details, video, {Course::createCompleteDistanceCourse("Full lap", 18200)},
                         {DistanceMappingEntry(0, 0, 0.5)}, profile, {}, {}, {});
}

// A rider with an FTP of 250 W, known only to this account handler: nothing is stored.
class Rider : public QObject
{
public:
    explicit Rider(QObject* owner) : QObject(owner)
    {
        settings = std::make_unique<velomira::config::VelomiraSettings>();
        credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        profiles = std::make_unique<velomira::config::ProfileSettings>(*credentials);
        api = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *settings, [this]() -> const velomira::config::FullUserProfile& { return handler->userProfile(); });
        handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*api, *profiles, *settings);
        handler->replaceApiUserProfile(velomira::config::ApiUserProfile::fromJson(
            QJsonObject{{"userID", 1234}, {"userName", "Rider"}, {"jwt_token", ""}, {"FTP", 250}, {"accessLevel", 1}}));
    }
    ~Rider() override
    {
        handler.reset();
        api.reset();
    }

    std::unique_ptr<velomira::config::VelomiraSettings> settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> credentials;
    std::unique_ptr<velomira::config::ProfileSettings> profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> api;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> handler;
};

} // namespace

std::function<void(QQmlContext*, QObject*)> workoutChooserWindow()
{
    return [](QQmlContext* context, QObject* owner) {
        // The back-end holds the ride and the course by reference.
        static const velomira::model::RealLifeVideo ride = loopRide();
        static const velomira::model::Course course = ride.courses().front();
        QMap<QString, Workout> workouts;
        int n = 0;
        for (const Workout& workout : library())
            workouts.insert(QString::number(n++), workout);
        auto* backend = new velomira::ridudegui::WorkoutChooserDialogBackend(
            ride, course, {"endurance", "sweet spot", "test", "threshold", "vo2max"},
            std::make_unique<velomira::util::WorkoutItemModel>(workouts), QStringLiteral("/home/rider/Velomira/Workouts"),
            250, manager(owner), owner);
        context->setContextProperty(QStringLiteral("wcd"), backend);
    };
}

std::function<void(QQmlContext*, QObject*)> rideStartWithLibraryWorkout(bool withWorkout)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* rider = new Rider(owner);
        velomira::ridudegui::RideDetailsServices services;
        services.accountHandler = rider->handler.get();
        auto* backend = new velomira::ridudegui::RideDetailsBackend(services, owner);
        backend->setWorkoutManager(manager(owner));
        backend->setRlv(loopRide());
        if (withWorkout) {
            backend->setWorkout(library().first());
        } else {
            backend->setUsePacer(true);
            backend->setPacerPower(215);
        }
        context->setContextProperty(QStringLiteral("backend"), backend);
    };
}
