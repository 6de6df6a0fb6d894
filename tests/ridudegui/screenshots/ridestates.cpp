/*
 * Prepares the data behind the ride start page, the save window and the end-of-run window. Each
 * function returns a setup that is run later with a QML context and an owner: it builds a
 * back-end, fills it, and sets it as a context property under the name the scene uses. The owner
 * becomes the back-end's parent and deletes it, so it must outlive the view.
 */
#include "ridestates.h"

#include "model/reallifevideo.h"
#include "model/workout.h"
#include "ridudegui/endrundialog.h"
#include "ridudegui/ridedetailsbackend.h"
#include "video/predownloadlookup.h"

namespace {

// Stands in for the save window's back-end: the two properties, no saver.
class FakeSaveRide : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(int progress MEMBER progress CONSTANT)

public:
    QString message;
    int progress = 0;
    Q_INVOKABLE void start() {}
};

// Reports each ride as present but not complete, which together make a download still under way.
class DownloadingEverything : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo&) const override
    {
        return {};
    }
    bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo&) const override { return true; }
    bool isDownloadComplete(const velomira::model::RealLifeVideo&) const override { return false; }
};

// The loop ride's name holds angle brackets and an ampersand, which would be lost or altered if
// shown as markup.
velomira::model::RealLifeVideo catalogueRide(bool loop)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(7, "c.vmrt", loop ? "Lakeside <Loop> & Forest" : "Col du Mont Blanc", "", "",
                                       QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false, RealLifeVideoFileType::WEB,
                                       QUrl(), loop, RideType::ROAD, 25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 1920)};
    // Heights rise from 400 to 1650 while the slopes are left at 0. The last entry lies at 23400,
    // the length of the full course below.
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 400), ProfileEntry(12000, 0, 1210),
                                               ProfileEntry(23400, 0, 1650)});
    return RealLifeVideo(details, video, {Course::createCompleteDistanceCourse("Full ride", 23400)},
                         {DistanceMappingEntry(0, 0, 0.5)}, profile, {}, {}, {});
}

} // namespace

std::function<void(QQmlContext*, QObject*)> rideStartPage(bool loop, bool withWorkout, bool downloading)
{
    // Captures by value, because the setup runs after this function has returned and its arguments
    // are gone.
    return [=](QQmlContext* context, QObject* owner) {
        // Static, as the back-end is handed a plain pointer to it and may live on after the setup
        // ends.
        static DownloadingEverything downloads;
        velomira::ridudegui::RideDetailsServices services;
        services.preDownloads = downloading ? &downloads : nullptr;
        auto* backend = new velomira::ridudegui::RideDetailsBackend(services, owner);
        backend->setRlv(catalogueRide(loop));
        backend->setMultipleLapsChecked(loop);
        // Pacer and workout exclude each other here: the pacer is on just when no workout is set.
        backend->setUsePacer(!withWorkout);
        backend->setPacerPower(215);
        if (withWorkout) {
            using velomira::model::Interval;
            // One steady interval of 600 seconds at an absolute 240.
            backend->setWorkout(velomira::model::Workout::createLocalWorkout(
                "Sweet spot 3×10", "", "Coach Ann", {},
                {Interval::createSteadyStateInterval(std::chrono::seconds(600), 240, Interval::ABSOLUTE, 0, {})}, {}));
        }
        context->setContextProperty(QStringLiteral("backend"), backend);
    };
}

std::function<void(QQmlContext*, QObject*)> saveRideWindow(const QString& message, int progress)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* model = new FakeSaveRide;
        model->setParent(owner);
        // Both values are filled in before QML sees the object: the properties are CONSTANT, so
        // bindings would not follow a later change.
        model->message = message;
        model->progress = progress;
        context->setContextProperty(QStringLiteral("srd"), model);
    };
}

std::function<void(QQmlContext*, QObject*)> endRunWindow()
{
    return [](QQmlContext* context, QObject* owner) {
        // The back-end keeps a reference to its arguments, so they outlive every state.
        static velomira::ride::EndRunDialogArguments arguments;
        // Every run of the setup writes the same values into the one shared object, so the order
        // of states does not matter.
        arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
            catalogueRide(false), velomira::model::Course::createCompleteDistanceCourse("Full ride", 23400), {}, false,
            0, false);
        arguments.phase = velomira::model::ActivityPhase::RIDE;
        context->setContextProperty(QStringLiteral("ert"),
                                    new velomira::ridudegui::EndRunDialogBackend(arguments, owner));
    };
}

#include "ridestates.moc"
