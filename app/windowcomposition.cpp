/*
 * Builds the main window out of the services that the application state owns. createMainWindow
 * first fills a MainWindowServices with pointers and callbacks, constructs the window from it, and
 * then connects the state's and managers' signals to the finished window. The publish functions
 * create the back-ends of the screens and enter them by name into the shell map or the settings
 * host; the wire functions connect back-ends with each other. Most callbacks hold the application
 * state by reference, so it must outlive the window and its rides. Dialogs that run their own loop
 * are mostly reached through queued connections.
 */
#include "app/windowcomposition.h"

#include "ant/continuousscanningantcentraldispatch.h"
#include "app/applicationstate.h"
#include "app/settingsrequests.h"
#include "ble/blelivesensorhub.h"
#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "importer/ridemanager.h"
#include "importer/webrideimporter.h"
#include "importer/workoutmanager.h"
#include "maingui/mainwindow.h"
#include "maingui/notices.h"
#include "maingui/preferencesqmlwindow.h"
#include "maingui/preparedshellengine.h"
#include "maingui/queueratings.h"
#include "model/unitconverter.h"
#include "model/workout.h"
#include "network/activityreplies.h"
#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ride/session/hubtrainerlinks.h"
#include "ride/session/poiapiclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/ridequeue.h"
#include "ride/storage/activitydatabase.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/catalog/catalogbackends.h"
#include "ridudegui/catalog/catalogimageproviders.h"
#include "ridudegui/challenges/challengesbackend.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "ridudegui/controls/themecolors.h"
#include "ridudegui/details/queuebuilderbackend.h"
#include "ridudegui/details/queuesummarydialog.h"
#include "ridudegui/details/ridedownloads.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "ridudegui/home/homebackend.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "ridudegui/ridestart/createcoursedialog.h"
#include "ridudegui/ridestart/endrundialog.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "ridudegui/settings/accountpanebackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "ridudegui/settings/trainerpanebackend.h"
#include "ridudegui/settings/videospanebackend.h"
#include "ridudegui/setup/downloadtestdialogbackend.h"
#include "ridudegui/setup/firstrunwizard.h"
#include "ridudegui/training/trainingbackend.h"
#include "ridudegui/training/workoutchooserdialog.h"
#include "util/desktop/flagprovider.h"
#include "util/logging.h"
#include "util/net/autoupdater.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/queueuploadmerger.h"
#include "util/upload/ridesaver.h"
#include "util/upload/unstoredrides.h"
#include "util/upload/uploadmanager.h"
#include "video/predownloadmanager.h"
#include "video/videourlchooser.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

using velomira::maingui::PreferencesQmlWindow;
using velomira::ridudegui::AccountPaneBackend;
using velomira::ridudegui::GeneralPaneBackend;
using velomira::ridudegui::IntegrationsPaneBackend;
using velomira::ridudegui::RideExperiencePaneBackend;
using velomira::ridudegui::RiderProfilePaneBackend;
using velomira::ridudegui::SensorsPaneBackend;
using velomira::ridudegui::TrainerPaneBackend;
using velomira::ridudegui::VideosPaneBackend;

namespace velomira::app {

using velomira::maingui::MainWindow;
using velomira::maingui::MainWindowServices;
using velomira::model::RealLifeVideo;

namespace {

// A competitor's recorded trace, asked of the web service.
class ApiCompetitorTraceReply : public velomira::ride::CompetitorTraceReply
{
public:
    // Wraps the network reply and becomes its parent, so that deleting the wrapper frees both. The
    // values are not copied: each getter asks the wrapped reply.
    explicit ApiCompetitorTraceReply(velomira::network::ActivityReply* reply) : m_reply(reply)
    {
        m_reply->setParent(this);
        connect(m_reply, &velomira::network::NetworkReply::finished, this, &CompetitorTraceReply::finished);
        // An abandoned request is reported as finished too, so a listener that knows that one
        // signal is not left waiting. Status and samples then tell how it went.
        connect(m_reply, &velomira::network::NetworkReply::abandoned, this, &CompetitorTraceReply::finished);
    }

    int statusCode() const override { return m_reply->statusCode(); }
    std::vector<velomira::model::ActivitySample> samples() const override
    {
        // A failed request answers an empty trace, whatever the reply may hold.
        return m_reply->statusOk() ? m_reply->samples() : std::vector<velomira::model::ActivitySample>();
    }
    QString timingSummary() const override { return m_reply->timingSummary(); }

private:
    velomira::network::ActivityReply* m_reply;
};

class ApiCompetitorTraces : public velomira::ride::CompetitorTraceSource
{
public:
    explicit ApiCompetitorTraces(velomira::network::VelomiraApiClient& api) : m_api(api) {}

    velomira::ride::CompetitorTraceReply* retrieveActivity(const velomira::model::ActivitySummary& summary) override
    {
        velomira::network::ActivityReply* reply = m_api.retrieveActivity(summary);
        // No request means no wrapper: a null reply is passed on as null, and callers have to
        // check for it.
        return reply ? new ApiCompetitorTraceReply(reply) : nullptr;
    }

private:
    velomira::network::VelomiraApiClient& m_api;
};

// What every ride of the window is made with. The ride factory holds it, so it
// lives as long as the window's ride host and its rides.
struct RideParts
{
    // Empty while the parts are put together, set once the window exists, and null again when the
    // window is destroyed. The ride factory checks it before asking for the hubs.
    QPointer<MainWindow> window;
    std::unique_ptr<velomira::ride::ApiPoiClient> pointsOfInterest;
    std::unique_ptr<ApiCompetitorTraces> competitorTraces;
    std::unique_ptr<velomira::ridudegui::WindowRideDialogs> dialogs;
    std::unique_ptr<velomira::ride::PendingRideSaves> pendingSaves;
    // Holds raw pointers to the objects owned above. As the last member it is destroyed first, so
    // it does not outlast what it points to.
    velomira::ride::RideServices services;
};

QString siteDomain(const QString& websiteUrl)
{
    QString host = QUrl(websiteUrl).host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

// Gives the ride scene functions instead of the managers themselves, so that it depends on the
// answers it needs and not on the network or database classes. Each call asks the state for its
// manager at that moment.
velomira::ridudegui::RideSceneServices rideSceneServices(ApplicationState& state)
{
    velomira::ridudegui::RideSceneServices scene;
    scene.settings = state.settings();
    scene.retrieveVideoInformation = [&state](const RealLifeVideo& rlv) {
        return state.videoUrlChooser()->retrieveDefinitiveVideoInformation(rlv);
    };
    scene.downloadedResolutionMismatch = [&state](const RealLifeVideo& rlv) {
        return state.videoUrlChooser()->downloadedResolutionMismatch(rlv);
    };
    scene.retrieveActivitiesForRide = [&state](const RealLifeVideo& rlv, const velomira::model::Course& course,
                                               int userId,
                                               velomira::ridudegui::RideSceneServices::ActivitiesAnswer answer) {
        auto* reply = state.apiClient()->retrieveActivitiesForRide(rlv, course, userId);
        // The reply serves as the connection's context and is freed with deleteLater, because it
        // is still emitting when the lambda runs. The answer is read from it before control
        // returns to the event loop, while it still exists.
        QObject::connect(reply, &velomira::network::NetworkReply::finished, reply, [reply, answer] {
            reply->deleteLater();
            answer(reply->statusOk(), reply->rlv(), reply->activitySummaries());
        });
        // Without this the scene would get no answer to an abandoned request. The ride comes from
        // the request's own arguments here, not from the reply.
        QObject::connect(reply, &velomira::network::NetworkReply::abandoned, reply, [reply, answer, rlv] {
            reply->deleteLater();
            answer(false, rlv, {});
        });
    };
    scene.localActivities = [&state](const RealLifeVideo& rlv, const velomira::model::Course& course) {
        return state.rideDatabase()->findActivitySummariesForRideAndCourse(rlv, course);
    };
    scene.reportUnreadableDownload = &velomira::util::PreDownloadManager::reportUnreadableDownload;
    return scene;
}

// The result is shared because the ride factory keeps it alive through its capture, while
// createMainWindow goes on filling it in. The dialogs are missing at this point, as they need the
// window.
std::shared_ptr<RideParts> rideParts(ApplicationState& state)
{
    auto parts = std::make_shared<RideParts>();
    parts->pointsOfInterest = std::make_unique<velomira::ride::ApiPoiClient>(*state.apiClient());
    parts->competitorTraces = std::make_unique<ApiCompetitorTraces>(*state.apiClient());
    parts->pendingSaves = std::make_unique<velomira::ride::PendingRideSaves>();
    velomira::ride::RideServices& services = parts->services;
    services.settings = state.settings();
    services.autoSaveManager = state.activityAutoSaveManager();
    // The raw pointers handed over here stay valid because the owning members live in the same
    // RideParts.
    services.poiApiClient = parts->pointsOfInterest.get();
    services.userProfile = [&state] { return state.fullUserProfile(); };
    services.saverFactory = state.activityUploads();
    services.createRideScreen = velomira::ridudegui::rideScreenFactory(rideSceneServices(state));
    services.competitorTraces = parts->competitorTraces.get();
    services.pendingSaves = parts->pendingSaves.get();
    return parts;
}

velomira::maingui::RideHost::RideFactory rideFactory(ApplicationState& state, std::shared_ptr<RideParts> parts)
{
    return [&state, parts](const velomira::model::RideStartModel& model, QObject* parent) -> velomira::ride::RideContext* {
        // The hubs are asked of the window for each ride rather than captured once. Without a
        // window the ride gets null for both.
        velomira::sensor::ISensorHub* ant = parts->window ? parts->window->antHub() : nullptr;
        velomira::sensor::ISensorHub* ble = parts->window ? parts->window->bleHub() : nullptr;
        // qobject_cast gives null for a hub that is absent or of another class, so the links are
        // built from the hubs of exactly these kinds. The links must exist before the ride, whose
        // constructor takes them, and are made its child afterwards so that they are freed with
        // it.
        auto* links = new velomira::ride::HubTrainerLinks(
            qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(ant),
            qobject_cast<velomira::ble::BleLiveSensorHub*>(ble));
        auto* ride = new velomira::ride::RideContext(model, ant, ble, links->links(), *state.liveSessionManager(),
                                                     parts->services, state.fullUserProfile(), parent, true);
        links->setParent(ride);
        return ride;
    };
}

QList<velomira::maingui::UploadedRide> uploadedRides(const std::vector<velomira::model::ActivitySummary>& summaries)
{
    // Keeps the name and the calendar day of each ride; the time of day is dropped.
    QList<velomira::maingui::UploadedRide> rides;
    for (const auto& summary : summaries)
        rides.append({summary.rlvName(), summary.startTime().date()});
    return rides;
}

// The ride-start page with a ride picked on Home or Challenges: its first course.
void loadRideStart(MainWindow& window, const RealLifeVideo& rlv)
{
    // The ride is set before its course, since the course belongs to it. A ride without courses
    // gets no setCourse call.
    window.rideDetails()->setRlv(rlv);
    if (!rlv.courses().empty())
        window.rideDetails()->setCourse(rlv.courses().front());
}

// The catalogue's back-ends, which the details pane and the queue work with.
struct Catalogue
{
    velomira::ridudegui::CatalogBackends* backends = nullptr;
    velomira::ridudegui::RideTimeEstimates* estimates = nullptr;
};

// The catalogue: both tabs, their ride-time estimates and pictures.
Catalogue publishCatalogue(ApplicationState& state, MainWindow& window, QQmlApplicationEngine& engine,
                           QVariantMap& shell)
{
    // The profile is passed as a function, so the estimates can follow a rider who signs in or
    // changes the profile after the window opened.
    auto* estimates = new velomira::ridudegui::RideTimeEstimates(
        velomira::ridudegui::RideTimeEstimates::inputsFromProfile([&state] { return state.fullUserProfile(); }),
        state.folders().cache + QStringLiteral("/ride-time-estimates.json"), &window);
    velomira::ridudegui::CatalogBackends::Services services;
    services.rides = state.rideManager();
    services.estimates = estimates;
    services.preDownloads = state.preDownloadManager();
    services.preDownloadNotifier = state.preDownloadManager();
    services.settings = state.settings();
    services.api = state.apiClient();
    // Asked at each use: the rider's id can change with a sign-in while the window is open.
    services.userId = [&state] { return state.fullUserProfile().id(); };
    auto* catalogue = new velomira::ridudegui::CatalogBackends(services, &window);
    QObject::connect(state.webRideImporter(), &velomira::importer::WebRideImporter::controlFilesImportTimedOut,
                     catalogue, &velomira::ridudegui::CatalogBackends::onControlFilesImportTimedOut);
    QObject::connect(state.webRideImporter(), &velomira::importer::WebRideImporter::error, catalogue,
                     [catalogue](velomira::importer::WebRideImporter::Error error) {
                         // The flag says whether a missing account is the cause. The web tab can
                         // then offer the sign-in for that case and a plain failure for the
                         // others.
                         catalogue->onWebImportFailed(error == velomira::importer::WebRideImporter::NoVerifiedAccount);
                     });
    // The start-up imports nothing without a verified account and may have given up on
    // the list before this window opened: the web tab says so instead of loading forever.
    if (!state.accountHandler()->isAccountVerified())
        catalogue->onWebImportFailed(true);
    else if (state.webRideImporter()->listUnavailable())
        catalogue->onWebImportFailed(false);
    // A rider signed in, from wherever: the web tab that waited for one loads.
    const auto importIfWaiting = [&state, catalogue] {
        // Both conditions count. A rider who closes the dialog without signing in starts no
        // import, and a tab that is not waiting for a sign-in is not loaded again.
        if (catalogue->webBackend()->signInNeeded() && state.accountHandler()->isAccountVerified())
            state.rideManager()->importWebRides();
    };
    QObject::connect(state.accountHandler(), &velomira::network::VelomiraAccountHandler::userLoginCompleted, catalogue,
                     importIfWaiting);
    // Queued: the dialog runs its own loop, never from inside the QML call that asked for it.
    QObject::connect(
        catalogue->webBackend(), &velomira::ridudegui::CatalogBackend::signInRequested, &window,
        [&state, &window, importIfWaiting] {
            // The dialog returns when it closes, so the check after it sees the outcome of the
            // sign-in.
            runSignInDialog(state, window);
            importIfWaiting();
        },
        Qt::QueuedConnection);
    // Flags come from the service's file host, like the ride pictures.
    velomira::util::FlagProvider::instance().setStaticFileHost(state.settings()->staticFileHostUrl());
    velomira::ridudegui::registerCatalogImageProviders(&engine);
    // The shell finds the back-ends by these keys, so a changed key has to be changed in its QML
    // as well.
    shell.insert(QStringLiteral("webCatalog"), QVariant::fromValue<QObject*>(catalogue->webBackend()));
    shell.insert(QStringLiteral("localCatalog"), QVariant::fromValue<QObject*>(catalogue->localBackend()));
    return {catalogue, estimates};
}

velomira::model::Course courseAt(const RealLifeVideo& rlv, int courseNr)
{
    // For a ride with three courses, number 2 gives the third one, while 3 and -1 fall back to the
    // first. A ride without any gives a default-constructed course, so the caller gets a value in
    // each case.
    const auto& courses = rlv.courses();
    if (courseNr >= 0 && courseNr < int(courses.size()))
        return courses[std::size_t(courseNr)];
    return courses.empty() ? velomira::model::Course() : courses.front();
}

// The catalogue's details pane: its flags go through the catalogue, its
// selected ride to the ride-start page.
void publishDetails(ApplicationState& state, MainWindow& window, QVariantMap& shell, const Catalogue& catalogue)
{
    using velomira::ridudegui::VideoDetailsBackend;
    // The estimates are the catalogue's own object, so that the pane and the lists show the same
    // ride times for a ride. This is why the catalogue has to be published first.
    VideoDetailsBackend::Services services;
    services.liveSessions = state.liveSessionManager();
    services.courses = state.customCourseManager();
    services.downloads = new velomira::ridudegui::ManagerRideDownloads(*state.preDownloadManager(), &window);
    services.estimates = catalogue.estimates;
    services.thumbnailer = state.thumbnailer();
    services.createCourseDialog = [&state](RealLifeVideo ride) -> std::optional<VideoDetailsBackend::NewCourse> {
        VideoDetailsBackend::NewCourse course;
        // The dialog writes straight into the three fields. When it answers false they are thrown
        // away and the pane gets no course.
        if (!velomira::ridudegui::runCreateNewCourseDialogQml(ride, *state.thumbnailer(), nullptr, &course.startDistance,
                                                              &course.endDistance, &course.name))
            return std::nullopt;
        return course;
    };
    auto* details = new VideoDetailsBackend(services, &window);
    details->setHeroImageProvider(window.heroImageProvider());
    // A toggle makes a round trip: the pane asks the catalogue for it, and shows the flags once
    // the ride manager reports them as changed.
    QObject::connect(details, &VideoDetailsBackend::rideFlagToggleRequested, catalogue.backends,
                     &velomira::ridudegui::CatalogBackends::onRideFlagToggleRequested);
    QObject::connect(state.rideManager(), &velomira::util::RideManager::rideFlagsChanged, details,
                     &VideoDetailsBackend::onRideFlagsChanged);
    // Its custom courses changed: the catalogue's lists and the pane show the new copy of the ride.
    QObject::connect(details, &VideoDetailsBackend::rlvDataChanged, catalogue.backends,
                     [details, rides = catalogue.backends](const RealLifeVideo& rlv) {
                         // The lists are updated first. The pane follows if it still shows this
                         // ride; another one picked in the meantime is left alone.
                         rides->onRlvDataChanged(rlv);
                         if (details->rlv() == rlv)
                             details->setRlv(rlv);
                     });
    // A saved ride may have finished a course the pane offers to resume.
    QObject::connect(state.apiClient(), &velomira::network::VelomiraApiClient::activitySaved, details,
                     &VideoDetailsBackend::refreshCourses);
    QObject::connect(details, &VideoDetailsBackend::playRequested, &window,
                     [&window](const RealLifeVideo& rlv, int courseNr) {
                         // The pane sends the place of the course in the ride's list, and courseAt
                         // turns it into the course itself.
                         loadRideStartFromRides(window, rlv, courseAt(rlv, courseNr));
                     });
    // "Ride again" with an unfinished attempt: the ride in Rides, where its course list offers to resume.
    if (auto* home = window.homeBackend()) {
        // The connection ends with the details pane, not with the catalogue, so the catalogue is
        // held by a guarded pointer and checked on each use.
        QPointer<velomira::ridudegui::CatalogBackends> rides(catalogue.backends);
        QObject::connect(home, &velomira::ridudegui::HomeBackend::openRideInRidesRequested, details,
                         [details, rides](const RealLifeVideo& rlv) {
                             // Read before the selection below, which may already bring the ride
                             // into the pane and make the comparison true. A ride that was shown
                             // all along has its courses refreshed explicitly, so that a new
                             // unfinished attempt appears.
                             const bool shownAlready = details->rlv() == rlv;
                             if (rides && rides->webBackend())
                                 rides->webBackend()->selectRide(rlv.id());
                             details->setRlv(rlv);
                             if (shownAlready)
                                 details->refreshCourses();
                         });
    }
    shell.insert(QStringLiteral("catalogDetails"), QVariant::fromValue<QObject*>(details));
}

// The window's one merger of queue uploads, made when first needed.
velomira::util::QueueUploadMerger* queueMerger(ApplicationState& state, MainWindow& window)
{
    using velomira::util::QueueUploadMerger;
    // The window's child list serves as the store: a merger made earlier is found by its type
    // among the direct children, so no separate pointer has to be kept or cleared.
    if (auto* merger = window.findChild<QueueUploadMerger*>(QString(), Qt::FindDirectChildrenOnly))
        return merger;
    auto* uploads = state.activityUploads();
    // Being a child of the window, the merger is found by the search above on the next call and is
    // freed with the window.
    return new QueueUploadMerger(uploads->stravaUploader(), uploads->trainingPeaksUploader(),
                                 uploads->intervalsIcuUploader(), &window);
}

// A rider who agreed to it has the segments that join up go to the outside
// services as one activity: their savers hold those uploads back for the merger.
void wireQueueUploads(ApplicationState& state, MainWindow& window)
{
    using velomira::maingui::RideHost;
    QObject::connect(&window.rides(), &RideHost::queueStarted, &window,
                     [&state, &window](const QList<velomira::ride::QueueSegment>& segments, bool mergeConsented) {
                         // Without consent no runs are given to the merger for this queue. With
                         // it, the merger gets the runs of segments whose ends meet within the
                         // tolerance, and shouldDefer below goes by them.
                         if (mergeConsented)
                             queueMerger(state, window)
                                 ->beginQueue(velomira::ride::contiguousRuns(
                                     segments, velomira::util::QueueUploadMerger::JOIN_TOLERANCE_METERS));
                     });
    QObject::connect(&window.rides(), &RideHost::queueSegmentSaverCreated, &window,
                     [&state, &window](int segment, velomira::ride::RideSaverInterface* saverInterface) {
                         // A saver of another class cannot hold uploads back, so it is left to
                         // upload in its usual way.
                         auto* saver = qobject_cast<velomira::util::RideSaver*>(saverInterface);
                         if (!saver)
                             return;
                         velomira::util::QueueUploadMerger* merger = queueMerger(state, window);
                         // The question is asked segment by segment. In a queue where segments 0
                         // and 1 join up and 2 stands alone, the first two are held back and the
                         // third uploads by itself.
                         if (!merger->shouldDefer(segment)) {
                             qCInfo(lcRide).nospace() << "Queue merge: NOT deferring segment " << segment
                                                      << " -- it is not inside a run of 2+";
                             return;
                         }
                         qCInfo(lcRide).nospace() << "Queue merge: deferring third-party uploads for segment "
                                                  << segment;
                         // The merger is told to expect the segment before its saver is switched
                         // to deferring, so it already waits when the upload is handed over.
                         merger->expectSegment(segment);
                         saver->setThirdPartyUploadsDeferred(true);
                         // The signal carries the ride but not its place in the queue, which is
                         // why the segment number is captured here. With the merger as context,
                         // the connection ends with either object.
                         QObject::connect(saver, &velomira::util::RideSaver::thirdPartyUploadsDeferred, merger,
                                          [merger, segment](const velomira::model::ActivitySummary& summary,
                                                            const QString& description,
                                                            const velomira::model::ActivityFile& activity) {
                                              merger->addSegment(segment, summary, description, activity);
                                          });
                     });
}

// The queue built in the catalogue rides through the window's ride host; at
// its end the rider sees the totals, may mark rides favourite and rate them.
void publishQueueBuilder(ApplicationState& state, MainWindow& window, QVariantMap& shell, const Catalogue& catalogue)
{
    using velomira::ridudegui::QueueBuilderBackend;
    auto* queue = new QueueBuilderBackend(*state.rideEtaEstimator(), &window);
    QObject::connect(queue, &QueueBuilderBackend::startQueueRequested, &window,
                     [&window, queue] { window.startQueue(queue->segments()); });
    // A workout waiting for a road does not ride a queue.
    QObject::connect(&window.rides(), &velomira::maingui::RideHost::queueStarted, &window, [&window] {
        // Looked up by name when a queue starts, because publishScreens runs publishTraining after
        // this function: there is no training back-end yet to capture.
        if (auto* training = window.findChild<velomira::ridudegui::TrainingBackend*>(
                QStringLiteral("trainingBackend"), Qt::FindDirectChildrenOnly))
            training->cancelPendingRide();
    });
    wireQueueUploads(state, window);
    // Guarded pointers, as these lambdas live as long as the window's connections and the summary
    // even runs a turn of the event loop later.
    QPointer<velomira::ridudegui::CatalogBackends> flags(catalogue.backends);
    QPointer<QueueBuilderBackend> builder(queue);
    QObject::connect(&window.rides(), &velomira::maingui::RideHost::queueCompleted, &window,
                     [&state, &window, flags, builder](const velomira::maingui::QueueTotals& totals,
                                                       const QList<velomira::maingui::QueueRideToRate>& rides) {
                         // A direct search instead of queueMerger(), which would create a merger
                         // just to end it. It stands before the early return below, so a queue
                         // that saved nothing is closed for the merger as well.
                         if (auto* merger = window.findChild<velomira::util::QueueUploadMerger*>(
                                 QString(), Qt::FindDirectChildrenOnly))
                             merger->endQueue();
                         // The built queue is emptied in either case, also when no segment was
                         // saved.
                         if (builder)
                             builder->clear();
                         // A queue that saved nothing has nothing to sum up or rate.
                         if (totals.segmentsRidden <= 0)
                             return;
                         // Gathered now and captured by value, because the signal's arguments may
                         // be gone when the timer fires. The favourite state is added from the
                         // ride manager, as the host's list does not bring it.
                         QList<velomira::ridudegui::QueueRideToRate> toRate;
                         for (const auto& ride : rides)
                             toRate.append({ride.rideId, ride.name,
                                            state.rideManager()->rideForId(ride.rideId).isFavorite()});
                         // The host finishes taking the queue down before the dialog waits.
                         QTimer::singleShot(0, &window, [&state, &window, flags, totals, toRate] {
                             QList<velomira::ridudegui::QueueRideRating> ratings;
                             velomira::ridudegui::runQueueSummaryDialogQml(
                                 totals.segmentsRidden, totals.distanceMeters, totals.elevationGainMeters,
                                 totals.durationSeconds, totals.energyKilojoules, &window, toRate,
                                 [flags](int rideId) {
                                     // Called while the dialog is open, so a favourite mark takes
                                     // effect at once. The ratings are collected and sent after
                                     // the dialog has closed.
                                     if (flags)
                                         flags->onRideFlagToggleRequested(rideId, false);
                                 },
                                 &ratings);
                             for (const auto& rating : ratings) {
                                 // A rating of 0 means that the rider gave none, and nothing is
                                 // sent for that ride.
                                 if (rating.rating > 0)
                                     velomira::maingui::saveRideRating(*state.apiClient(), rating.rideId, rating.rating);
                             }
                         });
                     });
    shell.insert(QStringLiteral("queueBuilder"), QVariant::fromValue<QObject*>(queue));
}

// Home and Challenges (made by the window from its sections) follow the catalogue.
void wireSections(ApplicationState& state, MainWindow& window)
{
    auto* home = window.homeBackend();
    // Without a Home back-end nothing below is connected, the Challenges part included.
    if (!home)
        return;
    auto* rides = state.rideManager();
    // Both a new web list and a changed flag rebuild Home's lists, so that a favourite marked
    // elsewhere shows there too.
    QObject::connect(rides, &velomira::util::RideManager::webRidesChanged, home,
                     &velomira::ridudegui::HomeBackend::rebuildCatalogueLists);
    QObject::connect(rides, &velomira::util::RideManager::rideFlagsChanged, home,
                     &velomira::ridudegui::HomeBackend::rebuildCatalogueLists);
    QObject::connect(home, &velomira::ridudegui::HomeBackend::openRideRequested, &window,
                     [&window](const RealLifeVideo& rlv) { loadRideStart(window, rlv); });
    QObject::connect(window.challengesBackend(), &velomira::ridudegui::ChallengesBackend::openRideRequested, &window,
                     [&window](const RealLifeVideo& rlv) { loadRideStart(window, rlv); });
}

// The Training section, its plan reloaded for each rider who signs in.
void publishTraining(ApplicationState& state, MainWindow& window, QVariantMap& shell)
{
    // The return type is spelled out so that the lambda hands on the state's own profile. Left to
    // deduction, it would return a copy.
    auto* training = new velomira::ridudegui::TrainingBackend(
        *state.apiClient(), [&state]() -> const velomira::config::FullUserProfile& { return state.fullUserProfile(); },
        &window);
    // publishQueueBuilder and loadRideStartFromRides find this object by its name among the
    // window's direct children. If the name or the parent changed, they would get null and quietly
    // skip the waiting workout.
    training->setObjectName(QStringLiteral("trainingBackend"));
    training->setWorkoutManager(state.workoutManager());
    QObject::connect(state.accountHandler(), &velomira::network::VelomiraAccountHandler::userLoginCompleted, training,
                     &velomira::ridudegui::TrainingBackend::onLoginCompleted);
    // Queued: the dialog runs its own loop; the plan loads once the rider has signed in.
    QObject::connect(
        training, &velomira::ridudegui::TrainingBackend::signInRequested, &window,
        [&state, &window] { runSignInDialog(state, window); }, Qt::QueuedConnection);
    shell.insert(QStringLiteral("training"), QVariant::fromValue<QObject*>(training));
}

// The Settings page's panes, published by the settings host.
void publishSettingsPanes(ApplicationState& state, MainWindow& window)
{
    PreferencesQmlWindow* host = window.settingsHost();
    auto* accounts = state.accountHandler();
    // The converter and the printer go to the rider pane by reference, so they have to live as
    // long as it does. They are made with the window as parent, like the panes.
    auto* units = new velomira::model::UnitConverter(&window);
    auto* printer = new velomira::generalgui::QuantityPrinter(&window);
    auto* general = new GeneralPaneBackend(*state.settings(), &window);
    general->setLogServices(state.apiClient(), accounts);
    auto* rider = new RiderProfilePaneBackend(*accounts, *state.rideEtaEstimator(), *units, *printer, &window);
    // The name is more than a label: the setup wizard looks up "sensors" and "general" on the host
    // under the same spelling and finds nothing if they differ.
    host->addPane(QStringLiteral("rider"), rider);
    host->addPane(QStringLiteral("general"), general);
    auto* account = new AccountPaneBackend(*accounts, *state.apiClient(), &window);
    host->addPane(QStringLiteral("account"), account);
    auto* videos = new VideosPaneBackend(*state.settings(), *accounts, state.rideManager(), state.preDownloadManager(),
                                         &window);
    host->addPane(QStringLiteral("videos"), videos);
    // Queued: the dialog runs its own loop, never from inside the QML call that asked for it.
    QObject::connect(videos, &VideosPaneBackend::requestDownloadTest, videos, [&state, &window, videos] {
        // The dialog runs its own event loop, in which the pane may be destroyed, so it is
        // refreshed after a check of this pointer. The import does not depend on the pane and runs
        // either way.
        const QPointer<VideosPaneBackend> pane(videos);
        // The servers come in two steps: the first function loads them and reports through its
        // callback, the second answers the server of one region. The context passed in belongs to
        // the caller of the load.
        velomira::ridudegui::DownloadServerSource servers{
            [&state](QObject* context, std::function<void(bool)> done) {
                state.ensureDownloadServersLoaded(context, std::move(done));
            },
            [&state](velomira::model::DownloadRegion region) { return state.downloadServerForRegion(region); }};
        velomira::ridudegui::runDownloadTestDialogQml(
            *state.settings(), std::move(servers),
            [&state, pane] {
                // A new quality choice changes which videos the catalogue offers.
                state.rideManager()->importWebRides();
                if (pane)
                    pane->refreshAfterDownloadTest();
            },
            &window);
    }, Qt::QueuedConnection);
    host->addPane(QStringLiteral("trainer"),
                  new TrainerPaneBackend(*accounts, *state.settings(), state.rideEtaEstimator(), &window));
    host->addPane(QStringLiteral("rideExperience"), new RideExperiencePaneBackend(*state.settings(), &window));
    auto* integrations = new IntegrationsPaneBackend(*accounts, state.stravaApiClient(), state.trainingPeaksClient(),
                                                     state.intervalsIcuClient(), &window);
    host->addPane(QStringLiteral("integrations"), integrations);
    auto* sensors = new SensorsPaneBackend(*accounts, &window);
    host->addPane(QStringLiteral("sensors"), sensors);
    // Comes after the panes it takes have been made, as it receives their bare pointers. The
    // trainer and ride experience panes are not among them.
    wireSettingsRequests(state, window, {rider, general, account, videos, integrations, sensors});
    host->setUpdateChecker([&state] { state.autoUpdater()->checkForUpdates(); });
    QObject::connect(general, &GeneralPaneBackend::pickTcxFolderRequested, general, [host, general] {
        // The chooser starts from the folder in use. An empty answer means that none was chosen,
        // and the setting keeps its value.
        const QString folder = host->chooseWritableFolder(QObject::tr("Choose Ride File Directory"),
                                                          PreferencesQmlWindow::startFolderFor(general->tcxFolder()));
        if (!folder.isEmpty())
            general->setTcxFolder(folder);
    });
}

// Said once: without a keyring the sign-in lives in a file of the profile
// folder, which the rider may want to know about (a shared account, a backup).
void tellAboutCredentialFile(ApplicationState& state, MainWindow* window)
{
    const QString path = state.takeCredentialFileNotice();
    if (path.isEmpty())
        return;
    // The text contains markup, so the path is escaped: a folder with "&" or "<" in its name would
    // otherwise be shown wrongly.
    velomira::ui::information(
        window, QObject::tr("Your sign-in is kept in a file"),
        QObject::tr("This computer has no keyring, so Velomira keeps your sign-in in<br><b>%1</b><br>which only your "
                    "user account can read. Once a keyring is available, Velomira moves your sign-in there and "
                    "deletes the file.")
            .arg(path.toHtmlEscaped()),
        velomira::ui::Ok);
}

// What this start had to mend or set aside, and the file notice above.
void tellStartupNotices(ApplicationState& state, MainWindow* window)
{
    tellAboutCredentialFile(state, window);
    // The notices are taken out of the state, not just read. Failures get a warning box and the
    // rest an information box, one after the other.
    for (const ApplicationState::Notice& notice : state.takeNotices()) {
        if (notice.failure)
            velomira::ui::warning(window, notice.title, notice.text, velomira::ui::Ok);
        else
            velomira::ui::information(window, notice.title, notice.text, velomira::ui::Ok);
    }
}

// The first-run wizard opens once the window stands while onboarding is not
// completed, and again on the General pane's request; its pages open the
// pairing dialog and the video settings test, and the panes then show what
// it stored.
std::function<void(MainWindow&)> setupWizardLauncher(ApplicationState& state)
{
    // The launcher captures the state alone and receives the window when called. It can therefore
    // be put into the window's services before the window exists, and be made a second time for
    // the General pane.
    return [&state](MainWindow& window) {
        // The wizard's callbacks run later, from its pages, when the window or the settings host
        // may be gone. Each of them checks the guarded pointer before using it.
        QPointer<MainWindow> shown(&window);
        const QPointer<PreferencesQmlWindow> host(shown->settingsHost());
        velomira::ridudegui::FirstRunWizardServices services;
        services.settings = state.settings();
        services.accountHandler = state.accountHandler();
        services.rideEtaEstimator = state.rideEtaEstimator();
        services.configureSensors = [&state, shown, host] {
            if (!shown)
                return;
            velomira::ridudegui::runCreateSensorConfigDialog(
                qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(shown->antHub()),
                state.fullUserProfile(), shown);
            // Runs after the pairing dialog has returned, so the pane reads what was stored there.
            // A missing host or pane simply leaves nothing to refresh.
            if (auto* sensors =
                    host ? qobject_cast<SensorsPaneBackend*>(host->pane(QStringLiteral("sensors"))) : nullptr)
                sensors->refreshAll();
        };
        services.runNetworkTest = [&state, shown] {
            if (!shown)
                return;
            // The same test as on the Videos pane, but without a refresh of that pane: afterRun
            // refreshes all panes when the wizard ends.
            velomira::ridudegui::runDownloadTestDialogQml(
                *state.settings(),
                {[&state](QObject* context, std::function<void(bool)> done) {
                     state.ensureDownloadServersLoaded(context, std::move(done));
                 },
                 [&state](velomira::model::DownloadRegion region) { return state.downloadServerForRegion(region); }},
                [&state] { state.rideManager()->importWebRides(); }, shown);
        };
        services.afterRun = [&state, host, shown] {
            // Shows in the panes what the pages changed. The start-up notices, which
            // wireSetupWizard holds back while onboarding is not completed, follow here.
            if (host)
                host->refreshPanes();
            if (shown)
                tellStartupNotices(state, shown);
        };
        velomira::ridudegui::launchSetupWizard(services, shown, shown);
    };
}

// The General pane's "run the wizard again"; at start-up the window posts it itself.
void wireSetupWizard(ApplicationState& state, MainWindow& window)
{
    QPointer<MainWindow> shown(&window);
    // The window is held by a guarded pointer and checked at launch, as the queued request may
    // arrive after it was closed.
    auto launch = [shown, open = setupWizardLauncher(state)] {
        if (shown)
            open(*shown);
    };
    // Finds the pane once publishSettingsPanes has added it, so the screens have to be published
    // before this function is called.
    if (auto* general = qobject_cast<GeneralPaneBackend*>(window.settingsHost()->pane(QStringLiteral("general"))))
        QObject::connect(general, &GeneralPaneBackend::runSetupWizardRequested, &window, launch, Qt::QueuedConnection);
    // The sign-in notice never shows over the wizard (modal over the shell):
    // while it runs, its end tells instead.
    const auto tell = [&state, shown] {
        // While onboarding is not completed nothing is taken from the state, so the notices are
        // still there for the wizard's end.
        if (shown && state.settings()->onboardingCompleted())
            tellStartupNotices(state, shown);
    };
    // Waits for the event loop, so that no message box opens while createMainWindow is still
    // connecting signals. The two connections below cover notices that fall due later; they are
    // queued to keep the boxes out of the code that emits the signals.
    QTimer::singleShot(0, &window, tell);
    QObject::connect(&state, &ApplicationState::credentialFileNoticeDue, &window, tell, Qt::QueuedConnection);
    QObject::connect(&state, &ApplicationState::noticeDue, &window, tell, Qt::QueuedConnection);
}

} // namespace

// The order matters. The ride parts come first because the services point into them, the window is
// built from the finished services, and the ride dialogs follow because they need the window.
// Connections are made last, and where the state may have changed before them, the current value
// is shown once by hand.
velomira::maingui::MainWindow* createMainWindow(ApplicationState& state, bool windowed, SensorHubs hubs,
                                                velomira::maingui::PreparedShellEngine* shellEngine)
{
    auto parts = rideParts(state);
    auto* preDownloads = state.preDownloadManager();
    auto* uploads = state.uploadManager();

    MainWindowServices services;
    services.settings = state.settings();
    services.accountHandler = state.accountHandler();
    services.liveSessions = state.liveSessionManager();
    services.antHub = hubs.ant;
    services.bleHub = hubs.ble;
    // The factory shares the parts, whose window and dialogs are still empty here. They are filled
    // in further down, and each ride reads them at the moment it is made.
    services.createRide = rideFactory(state, parts);
    services.uploads = {[uploads] { return uploads->unfinishedUploadsPresent(); },
                        [uploads] { uploads->finishFailedUploads(); }};
    services.preDownloads.anyCurrentDownloads = [preDownloads] { return preDownloads->anyCurrentDownloads(); };
    services.preDownloads.currentDownloadNamesHtml = [preDownloads] {
        return preDownloads->currentDownloadVideoNames(true);
    };
    services.preDownloads.abortAllDownloads = [preDownloads] { preDownloads->abortAllCurrentRunningDownloads(); };
    // A ride the database did not take is asked about when the window closes, and offered to it once more.
    velomira::util::UnstoredRides* unstored = state.unstoredRides();
    // One PendingRideSaves is shared by the rides, the held rides, the window and the end-of-ride
    // dialog. A save tracked by one of them is thereby known to the rest.
    unstored->setPendingSaves(parts->services.pendingSaves);
    services.preDownloads.unstoredRideCount = [unstored] { return unstored->count(); };
    services.preDownloads.unstoredRidesText = [unstored] { return unstored->text(); };
    services.preDownloads.storeUnstoredRides = [unstored] { unstored->storeAgain(); };
    services.preDownloadRideMode = [preDownloads](bool riding) { preDownloads->setRideActive(riding); };
    services.unfinishedDownloadCount = [preDownloads] {
        return int(preDownloads->getUnfinishedDownloadsForAppStart().size());
    };
    services.continueUnfinishedDownloads = [&state, preDownloads] {
        for (const auto& download : preDownloads->getUnfinishedDownloadsForAppStart()) {
            // The list of unfinished downloads is read afresh here, not taken from the earlier
            // count. A download whose ride the manager no longer knows gives an invalid ride and
            // is passed over.
            const RealLifeVideo ride = state.rideManager()->rideForId(download.rlvId());
            if (ride.isValid())
                preDownloads->startPreDownloadForRlv(ride);
        }
    };
    services.importWebRides = [&state] { state.rideManager()->importWebRides(); };
    services.websiteUrl = velomira::ridudegui::VelomiraWebsite().url();
    services.preDownloadLookup = preDownloads;
    services.thumbnailer = state.thumbnailer();
    services.etaEstimator = state.rideEtaEstimator();
    services.activityDatabase = state.rideDatabase();
    services.apiClient = state.apiClient();
    services.pendingSaves = parts->services.pendingSaves;
    services.sections.api = state.apiClient();
    services.sections.account = state.accountHandler();
    services.sections.webRides = [&state] { return state.rideManager()->webRides(); };
    services.sections.websiteDomain = siteDomain(services.websiteUrl);
    services.sections.imageHosts = {services.sections.websiteDomain, QUrl(state.settings()->staticFileHostUrl()).host()};
    // A plain value, fixed when the window is built, whereas the web rides above are a function
    // and asked again each time.
    services.sections.imperial = velomira::model::UnitConverter().system() == velomira::model::UnitConverter::Imperial;
    services.publishScreens = [&state](MainWindow& window, QQmlApplicationEngine& engine, QVariantMap& shell) {
        // Goes first because the details pane and the queue builder take its back-ends. The shell
        // map is filled along the way, so it is complete when this callback returns; the settings
        // panes go to their host instead.
        const Catalogue catalogue = publishCatalogue(state, window, engine, shell);
        publishDetails(state, window, shell, catalogue);
        publishQueueBuilder(state, window, shell, catalogue);
        publishTraining(state, window, shell);
        publishSettingsPanes(state, window);
    };

    services.setupWizard = setupWizardLauncher(state);
    if (shellEngine)
        services.shellEngine = [shellEngine = QPointer<velomira::maingui::PreparedShellEngine>(shellEngine)] {
            // The prepared engine is handed over rather than shared. If it was destroyed before
            // the window asked, the guarded pointer is null and so is the answer.
            return shellEngine ? shellEngine->takeEngine() : nullptr;
        };

    auto* window = new MainWindow(services, nullptr, windowed);
    // From here on the ride factory can reach the hubs; until this line it would build a ride with
    // none.
    parts->window = window;
    velomira::ridudegui::EndRunDialogServices endRunServices;
    endRunServices.api = state.apiClient();
    endRunServices.activityDatabase = state.rideDatabase();
    endRunServices.userProfile = [&state] { return state.accountHandler()->userProfile(); };
    // The end-of-ride dialog's saves count among those that quitting waits for.
    parts->dialogs = std::make_unique<velomira::ridudegui::WindowRideDialogs>(
        [&state, pendingSaves = parts->services.pendingSaves] {
            // Tracked before it is handed to the dialog, so that no save can begin unnoticed by
            // the wait at quitting. Tracking gets the bare pointer, while the ownership goes to
            // the dialog.
            auto saver = state.createActivitySaver();
            if (pendingSaves)
                pendingSaves->track(saver.get());
            return saver;
        },
        endRunServices, window);
    // Set on the shared services, so the factory passes it to the rides it makes from now on. The
    // object itself stays owned by the parts.
    parts->services.dialogs = parts->dialogs.get();

    wireSections(state, *window);
    wireSetupWizard(state, *window);
    QObject::connect(&state, &ApplicationState::autoSaveFileSavedToTcx, window, &MainWindow::onAutoSaveFileSavedToTcx);
    QObject::connect(&state, &ApplicationState::autoSaveRecoveryFailed, window, &MainWindow::onAutoSaveRecoveryFailed);
    QObject::connect(&state, &ApplicationState::databaseSalvaged, window, &MainWindow::onDatabaseSalvaged);
    QObject::connect(uploads, &velomira::util::UploadManager::uploadsFinished, window,
                     [window](const std::vector<velomira::model::ActivitySummary>& summaries) {
                         // The same signal is used twice: the window receives names and dates here
                         // to tell the rider, and the shell status further down learns just
                         // whether any ride went up.
                         window->onRetriedUploadsFinished(uploadedRides(summaries));
                     });
    QObject::connect(uploads, &velomira::util::UploadManager::uploadsGivenUp, window, &MainWindow::onUploadsGivenUp);
    // Said in the window while rides wait for the activity database, whether or not their Saving window is open.
    const auto tellRideStorage = [&state, status = window->shellStatus()] {
        status->setRideStorage(state.activityDatabaseWaiting(), state.ridesWaitingForStorage());
    };
    QObject::connect(&state, &ApplicationState::rideStorageChanged, window->shellStatus(), tellRideStorage);
    // Called once by hand, since the state may have changed before the window was there to hear of
    // it. The held rides below are shown in the same way.
    tellRideStorage();
    // Said in the window while rides the database did not take are held, with a Try Again.
    const auto tellUnstored = [unstored, status = window->shellStatus()] {
        status->setUnstoredRides(unstored->text());
    };
    QObject::connect(unstored, &velomira::util::UnstoredRides::changed, window->shellStatus(), tellUnstored);
    tellUnstored();
    window->shellStatus()->setUnstoredRidesStore([unstored] { unstored->storeAgain(true); });
    QObject::connect(unstored, &velomira::util::UnstoredRides::stillNotStored, window, [window](const QString& text) {
        // The text is plain but the message box can read markup, so it is escaped first.
        velomira::ui::warning(window, QObject::tr("Your ride is not stored yet"), text.toHtmlEscaped());
    });
    // The failed-uploads badge and Home's banner follow the recovery, which also ends a manual retry.
    QObject::connect(uploads, &velomira::util::UploadManager::uploadFailed, window->shellStatus(),
                     &velomira::ridudegui::ShellStatusBackend::handleUploadFailed);
    QObject::connect(uploads, &velomira::util::UploadManager::uploadsFinished, window->shellStatus(),
                     [status = window->shellStatus()](const std::vector<velomira::model::ActivitySummary>& summaries) {
                         // The uploads can finish without a single ride sent. An empty list gives
                         // false, two summaries give true.
                         status->handleUploadsFinished(!summaries.empty());
                     });
    QObject::connect(state.webRideImporter(), &velomira::importer::WebRideImporter::error, window,
                     [window](velomira::importer::WebRideImporter::Error error) {
                         // The window is told whether the ride list itself was unavailable. The
                         // catalogue listens to the same error but asks another question, whether
                         // an account is missing.
                         window->webRidesImportFailed(error == velomira::importer::WebRideImporter::RidesListUnavailable);
                     });
    // Home's and Challenges' "Sign in"; queued, the dialog runs its own loop. Each
    // page loads on its own once the rider has signed in.
    const auto signIn = [&state, window] { runSignInDialog(state, *window); };
    // Home and Challenges are checked one by one, as a window may come without either. Both share
    // one sign-in lambda, and the window as receiver ends the connections with it.
    if (auto* home = window->homeBackend())
        QObject::connect(home, &velomira::ridudegui::HomeBackend::signInRequested, window, signIn,
                         Qt::QueuedConnection);
    if (auto* challenges = window->challengesBackend())
        QObject::connect(challenges, &velomira::ridudegui::ChallengesBackend::signInRequested, window, signIn,
                         Qt::QueuedConnection);
    QObject::connect(preDownloads, &velomira::util::PreDownloadManager::finished, window->rideDetails(),
                     &velomira::ridudegui::RideDetailsBackend::onPreDownloadFinished);
    // The ride-start page chooses its workout from the library, in Training's chooser.
    window->rideDetails()->setWorkoutManager(state.workoutManager());
    window->rideDetails()->setWorkoutChooserRunner(
        [manager = QPointer<velomira::util::WorkoutManager>(state.workoutManager())](
            const RealLifeVideo& ride, const velomira::model::Course& course, int ftp,
            velomira::model::Workout* chosen) {
            // The runner may be called long after this function, so the manager is checked first.
            // False means that no workout was chosen, and the output parameter is left untouched.
            if (!manager)
                return false;
            return velomira::ridudegui::runWorkoutChooserDialogQml(ride, course, manager->workoutTags(),
                                                                   manager->workoutItemModel(), manager->workoutsPath(),
                                                                   ftp, nullptr, chosen, manager);
        });
    return window;
}

// Unlike loadRideStart, this takes the course the rider picked and picks up a workout from
// Training that was waiting for a road. The ride and the course are set first, and the workout is
// added to them.
void loadRideStartFromRides(MainWindow& window, const RealLifeVideo& rlv, const velomira::model::Course& course)
{
    window.rideDetails()->setRlv(rlv);
    window.rideDetails()->setCourse(course);
    auto* training = window.findChild<velomira::ridudegui::TrainingBackend*>(QStringLiteral("trainingBackend"),
                                                                            Qt::FindDirectChildrenOnly);
    velomira::model::Workout workout = velomira::model::Workout::createEmptyWorkout();
    int sessionId = 0;
    // Taking the pending ride also fills in the workout and its session id. Without a training
    // back-end or a waiting workout, the empty workout above is dropped and setWorkout is not
    // called.
    if (training && training->takePendingRide(&workout, &sessionId))
        window.rideDetails()->setWorkout(workout, sessionId);
}

} // namespace velomira::app
