/*
 * Drives the upload manager against fake upload services and a fresh activity store, and checks
 * what a recovery run sends and what it leaves in the upload rows. A test stores rides with chosen
 * files and rows, announces a rider through onUserAccountChanged and reads the outcome from
 * uploadsFinished, the requests the fakes recorded and the database. init signs in and builds the
 * manager last, over the store, the fake clients and the web client; cleanup takes it down first.
 * startManager can be called again inside a test to play a restart, since the store and the fakes
 * outlive the manager.
 */
#include "network/upload/thirdpartyuploader.h"
#include "network/upload/uploadsinflight.h"
#include "network/upload/vmrauploader.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"
#include "util/upload/ridesaver.h"
#include "util/upload/uploadmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::network::ThirdPartyUploader;
using velomira::network::UploadsInFlight;
using velomira::network::VmraUploader;
using velomira::ride::ActivityDatabase;
using velomira::util::RideSaver;
using velomira::util::UploadManager;
using namespace velomira::test;

using Status = ActivityDatabase::UploadStatus;
// The data tables carry lists of statuses in QVariant columns, for which the type is made known
// here.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Rides are stored under this id, so a run for the signed-in rider finds them and a run for rider
// 99 does not.
constexpr int kRider = 1234; // of the canned login answer

// The position in this list gives the status and count lists below their meaning: index 0 is the
// own service, index 1 Strava. Another order here would shift the data rows.
const QList<UploadTarget> kTargets{UploadTarget::Velomira, UploadTarget::Strava, UploadTarget::TrainingPeaks,
                                   UploadTarget::IntervalsIcu};

// No ride is stored for this rider, so a run under the profile has nothing to upload and ends at
// once with an empty list.
FullUserProfile otherRider()
{
    return FullUserProfile(ApiUserProfile::fromJson({{"userID", 99}, {"userName", "Other"}, {"enabled", true}}),
                           velomira::config::SavedUserProfile());
}

} // namespace

class TestUploadManager : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    SignedInFixture m_web;
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<FakeUploadClients> m_clients;
    std::unique_ptr<UploadsInFlight> m_inFlight;
    // Declared after the store, the clients and the in-flight record, because it works on all
    // three and members are destroyed in reverse order.
    std::unique_ptr<UploadManager> m_manager;

    FakeWebService& service() { return m_web.service(); }

    // Which ride files stored() puts on disk. None writes no file at all, and CutFit writes the
    // first half of a sound FIT file.
    enum class Files { Fit, TcxOnly, FitAndBrokenTcx, None, CutFit };

    // A stored activity of the rider with its ride files and upload rows as given.
    ActivitySummary stored(const QString& name, const QList<int>& statuses, Files files = Files::Fit,
                           int startOffset = 0)
    {
        const ActivitySummary summary = m_store->save(kRider, name, 30, startOffset);
        const ActivityFile activity = activityWithLaps({30});
        const QFileInfo tcx(summary.rideFilePath());
        // The FIT file lies beside the TCX path under the same base name. completeBaseName drops
        // only the last suffix, so a dot inside the name survives.
        const QString fitPath = tcx.dir().filePath(tcx.completeBaseName() + ".fit");
        if (files == Files::Fit || files == Files::FitAndBrokenTcx)
            RideSaver::saveFitToFile(fitPath, RideSaver::saveFitToBytes(activity));
        if (files == Files::TcxOnly)
            RideSaver::saveTcxToFile(tcx.filePath(), RideSaver::saveTcxToBytes(activity));
        // The text breaks off inside a tag, so a reader that tried the TCX file first would fail
        // although the FIT file beside it is whole.
        if (files == Files::FitAndBrokenTcx)
            RideSaver::saveTcxToFile(tcx.filePath(), "<TrainingCenterDatabase><Activ");
        if (files == Files::CutFit) {
            const QByteArray whole = RideSaver::saveFitToBytes(activity);
            RideSaver::saveFitToFile(fitPath, whole.left(whole.size() / 2));
        }
        // A negative status writes no row, and a list shorter than kTargets leaves the remaining
        // targets without one: {-1, INITIAL} stores a single row, for Strava. A list must not be
        // longer than kTargets.
        for (int i = 0; i < statuses.size(); ++i)
            if (statuses[i] >= 0)
                m_store->db().saveActivityUploadStatus(summary.id(), kTargets[i], Status(statuses[i]));
        return summary;
    }

    Status status(const ActivitySummary& summary, UploadTarget target)
    {
        return m_store->db().activityUploadStatusForTarget(summary.id(), target);
    }

    // Starts a run as a sign-in does and waits for its end.
    QList<QVariant> signInAndRecover(const FullUserProfile& profile)
    {
        // The spy has to exist before the call, because a run with nothing to do reports its end
        // from within it. For the same reason the count is looked at before waiting: wait() only
        // sees later signals and would run into its 15 seconds. An empty result means that no end
        // was reported in that time.
        QSignalSpy finished(m_manager.get(), &UploadManager::uploadsFinished);
        m_manager->onUserAccountChanged(profile);
        if (finished.isEmpty() && !finished.wait(15000))
            return {};
        return finished.first();
    }

    std::vector<ActivitySummary> recoverForRider()
    {
        // The first argument of uploadsFinished is the list of rides whose uploads the run
        // completed.
        const QList<QVariant> result = signInAndRecover(m_web.handler().userProfile());
        return result.isEmpty() ? std::vector<ActivitySummary>() : result.first().value<std::vector<ActivitySummary>>();
    }

    // The manager with uploaders of its own and a fresh record of running
    // uploads, as a start of the application makes them.
    void startManager()
    {
        // The old manager goes first, since it holds a plain pointer to the in-flight record that
        // the next line replaces. The store and the clients stay, so rows, attempt counts and
        // recorded requests carry over. A clock set on the old manager is gone and has to be set
        // again.
        m_manager.reset();
        m_inFlight = std::make_unique<UploadsInFlight>();
        m_manager = std::make_unique<UploadManager>(
            m_store->db(), std::make_unique<VmraUploader>(m_store->db(), m_web.client()),
            std::make_unique<ThirdPartyUploader>(m_clients->strava, m_store->db()),
            std::make_unique<ThirdPartyUploader>(m_clients->trainingPeaks, m_store->db()),
            std::make_unique<ThirdPartyUploader>(m_clients->intervalsIcu, m_store->db()));
        m_manager->setUploadsInFlight(m_inFlight.get());
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        // The order matters: the manager built at the end takes the web client and the store's
        // database, so both must exist by then. The sign-in here happens before there is a
        // manager, which therefore knows no rider until a test tells it.
        m_web.makeClient();
        m_web.settings().setTcxFolder(m_environment.filePath("rides"));
        QVERIFY(m_web.signIn());
        m_store = std::make_unique<ActivityStore>();
        m_clients = std::make_unique<FakeUploadClients>();
        startManager();
    }

    void cleanup()
    {
        // The manager is released before the record, the clients and the store it refers to. The
        // folder goes last, so that ride files of one test are not found by the next.
        m_manager.reset();
        m_inFlight.reset();
        m_clients.reset();
        m_store.reset();
        QDir(m_environment.filePath("rides")).removeRecursively();
    }

    // Statuses per target in the order own service, Strava, TrainingPeaks,
    // intervals.icu; -1 for no row.
    void chainFollowsTheRows_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<int>>("uploads");
        // The run begins at the last target: the first two are OK and the third has no row, so a
        // single upload is expected.
        QTest::newRow("only intervals.icu unfinished")
            << QList<int>{Status::OK, Status::OK, -1, Status::INITIAL} << QList<int>{0, 0, 0, 1};
        QTest::newRow("own service, then only what is INITIAL")
            << QList<int>{Status::INITIAL, Status::OK, Status::INITIAL, -1} << QList<int>{1, 0, 1, 0};
        // Strava is the first unfinished target and is sent although it is only PREPARED. Once the
        // chain is under way, the PREPARED TrainingPeaks row is passed over and the INITIAL one of
        // intervals.icu is sent, which gives 0, 1, 0, 1.
        QTest::newRow("a PREPARED row starts the chain but is skipped later")
            << QList<int>{Status::OK, Status::PREPARED, Status::PREPARED, Status::INITIAL} << QList<int>{0, 1, 0, 1};
        // FAIL and MERGED neither start the chain nor stop it: it begins at TrainingPeaks and ends
        // there, as the last row is FAIL.
        QTest::newRow("given up and merged rows are left alone")
            << QList<int>{Status::FAIL, Status::MERGED, Status::INITIAL, Status::FAIL} << QList<int>{0, 0, 1, 0};
        // The program ended after the save stored the ride, before any upload began.
        QTest::newRow("queued by the save, nothing begun")
            << QList<int>{Status::QUEUED, Status::QUEUED, Status::QUEUED, Status::QUEUED} << QList<int>{1, 1, 1, 1};
    }

    void chainFollowsTheRows()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QList<int>, uploads);
        const ActivitySummary summary = stored("Alpe", statuses);
        const std::vector<ActivitySummary> completed = recoverForRider();
        // The ride counts as completed in each data row, also where a skipped PREPARED row or a
        // FAIL row remains.
        QCOMPARE(completed.size(), size_t(1));
        QCOMPARE(completed.front().id(), summary.id());
        // An upload to the own service is counted by its metadata request, one to the other
        // services by the bodies their fakes received.
        QCOMPARE(service().requests("saveActivityMetaData").size(), uploads[0]);
        QCOMPARE(m_clients->strava.bodies.size(), uploads[1]);
        QCOMPARE(m_clients->trainingPeaks.bodies.size(), uploads[2]);
        QCOMPARE(m_clients->intervalsIcu.bodies.size(), uploads[3]);
        for (int i = 0; i < kTargets.size(); ++i)
            if (uploads[i])
                QCOMPARE(status(summary, kTargets[i]), ActivityDatabase::OK);
        // The rides are stored without a description, so if Strava was reached at all, the first
        // description sent must be empty.
        QVERIFY(m_clients->strava.descriptions.isEmpty() || m_clients->strava.descriptions.first().isEmpty());
    }

    // The FIT file is always written, the TCX file only on request and
    // perhaps not whole: the FIT file is read first.
    void storedActivityIsReadBack_data()
    {
        // The enum travels as an int, because Files itself is not known to the meta-type system.
        QTest::addColumn<int>("files");
        QTest::newRow("FIT") << int(Files::Fit);
        QTest::newRow("FIT beside a broken TCX") << int(Files::FitAndBrokenTcx);
        QTest::newRow("TCX alone") << int(Files::TcxOnly);
    }

    void storedActivityIsReadBack()
    {
        QFETCH(int, files);
        const ActivitySummary summary = stored("Alpe", {-1, Status::INITIAL}, Files(files));
        QCOMPARE(recoverForRider().size(), size_t(1));
        QCOMPARE(m_clients->strava.bodies.size(), 1);
        QCOMPARE(status(summary, UploadTarget::Strava), ActivityDatabase::OK);
    }

    // An unreadable file is a failed attempt like any other: counted, kept
    // for the next run, given up after the third and then reported. A cut
    // FIT file is unreadable: no part of a ride goes up as the whole.
    void unreadableFileIsCountedAndReported_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("no file") << int(Files::None);
        QTest::newRow("FIT cut in half") << int(Files::CutFit);
    }

    void unreadableFileIsCountedAndReported()
    {
        QFETCH(int, files);
        const ActivitySummary summary = stored("Alpe", {-1, Status::INITIAL}, Files(files));
        // The spy stands outside the loop, so its count runs across the three runs and shows that
        // the report comes once, with the third.
        QSignalSpy gaveUp(m_manager.get(), &UploadManager::uploadsGivenUp);
        // Each run makes exactly one attempt. After runs 1 and 2 the row is still INITIAL with 1
        // and 2 attempts; run 3 brings the count to 3, turns the row to FAIL and emits
        // uploadsGivenUp.
        for (int run = 1; run <= 3; ++run) {
            QVERIFY(recoverForRider().empty());
            QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Strava), run);
            QCOMPARE(status(summary, UploadTarget::Strava),
                     run < 3 ? ActivityDatabase::INITIAL : ActivityDatabase::FAIL);
            QCOMPARE(gaveUp.count(), run < 3 ? 0 : 1);
        }
        // The file is read before anything is sent, so not one of the three attempts reached
        // Strava.
        QCOMPARE(m_clients->strava.bodies.size(), 0);
        QCOMPARE(gaveUp.first().at(0).toStringList(), QStringList{"Alpe (Strava)"});
        QCOMPARE(gaveUp.first().at(1).toBool(), true); // a third-party upload
        QCOMPARE(gaveUp.first().at(2).toBool(), false); // without data
        QCOMPARE(gaveUp.first().at(3).toBool(), false); // not the own service
    }

    // An upload that a ride saver runs right now is not started a second time.
    void uploadsRunningElsewhereAreLeftAlone()
    {
        const ActivitySummary summary = stored("Alpe", {-1, Status::INITIAL, Status::INITIAL});
        // Marks the Strava upload as running, as if another part of the program had begun it. No
        // request belongs to it, so any body Strava receives would come from the manager.
        m_inFlight->begin(summary.id(), UploadTarget::Strava);
        const std::vector<ActivitySummary> completed = recoverForRider();
        QCOMPARE(m_clients->strava.bodies.size(), 0);
        QCOMPARE(m_clients->trainingPeaks.bodies.size(), 1);
        // TrainingPeaks is still served, but the ride is not reported as completed while its
        // Strava upload is open. Passing over that upload leaves the row INITIAL and costs no
        // attempt.
        QVERIFY(completed.empty());
        QCOMPARE(status(summary, UploadTarget::Strava), ActivityDatabase::INITIAL);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Strava), 0);
    }

    // A service that asked to wait hears nothing before the time it named,
    // also from the recovery of the next start of the application; after
    // that time the rides go up.
    void retryAfterOutlivesARestart()
    {
        QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        // The lambda holds now by reference, so assigning to now moves the time of a manager that
        // already has this clock.
        const auto clock = [&now] { return now; };
        m_manager->setClock(clock);
        FakeHttpResponse busy = FakeHttpResponse::withStatus(429);
        busy.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "120"));
        service().setAnswer("saveActivityMetaData", busy);
        m_clients->strava.retryAfterSeconds = 120;
        m_clients->strava.script = {FakeUploadClient::Answer::RateLimited};
        const ActivitySummary first = stored("Alpe", {Status::INITIAL, Status::INITIAL});
        // The second ride shows that the wait holds for the service and not just for the ride that
        // was refused: below, each service has had one upload request for two rides.
        const ActivitySummary second = stored("Stelvio", {Status::INITIAL, Status::INITIAL}, Files::Fit, 3600);
        QVERIFY(recoverForRider().empty());
        // Both counts are taken after the refusal. The restarts are held against them, so that
        // even a lookup or some other request before the named time would show.
        const int ownRequests = service().allRequests().size();
        QCOMPARE(service().requests("saveActivityMetaData").size(), 1);
        QCOMPARE(m_clients->strava.bodies.size(), 1);
        const int stravaLookups = m_clients->strava.looked.size();

        // The application starts again two seconds later, and again just before the time.
        for (const int seconds : {2, 119}) {
            // Counted from the fixed start and not from the previous round, so the second round
            // stands at 119 seconds, one short of the 120 the services asked for.
            now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC).addSecs(seconds);
            // The new manager and its new in-flight record know nothing of the refusal, so the
            // wait has to come from what lives outside them.
            startManager();
            m_manager->setClock(clock);
            QVERIFY(recoverForRider().empty());
            QCOMPARE(service().allRequests().size(), ownRequests);
            QCOMPARE(m_clients->strava.bodies.size(), 1);
            QCOMPARE(m_clients->strava.looked.size(), stravaLookups);
        }
        for (const ActivitySummary& summary : {first, second}) {
            QCOMPARE(status(summary, UploadTarget::Velomira), ActivityDatabase::INITIAL);
            QCOMPARE(status(summary, UploadTarget::Strava), ActivityDatabase::INITIAL);
            // Being told to wait is no failed attempt. Were it counted, a busy service could use
            // up the three attempts of a ride.
            QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 0);
            QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Strava), 0);
        }

        service().restoreAnswers();
        // now stood at 119 seconds, so this is exactly second 120: the named time itself already
        // counts as past the wait.
        now = now.addSecs(1);
        startManager();
        m_manager->setClock(clock);
        QCOMPARE(recoverForRider().size(), size_t(2));
        for (const ActivitySummary& summary : {first, second}) {
            QCOMPARE(status(summary, UploadTarget::Velomira), ActivityDatabase::OK);
            QCOMPARE(status(summary, UploadTarget::Strava), ActivityDatabase::OK);
        }
    }

    void signInsRunOnceAndRenewalsNotAtAll()
    {
        // Connected only here, after the sign-in of init, so the manager has not heard of that
        // one. The logout below makes the next sign-in a new one, which starts the single run.
        connect(&m_web.handler(), &velomira::network::VelomiraAccountHandler::userLoginCompleted, m_manager.get(),
                &UploadManager::onUserAccountChanged);
        QSignalSpy runs(m_manager.get(), &UploadManager::uploadsFinished);
        QSignalSpy active(m_manager.get(), &UploadManager::recoveryActiveChanged);
        m_web.handler().logout();
        QVERIFY(m_web.signIn());
        QCOMPARE(runs.count(), 1);
        // The same rider signing in again only renews the token.
        QVERIFY(m_web.signIn());
        QVERIFY(m_web.handler().loginForCurrentProfile());
        QTest::qWait(0);
        // The four logins are the one of init, the two sign-ins above and the renewal. Waiting for
        // the last makes sure that a run it started would have been seen.
        QTRY_COMPARE(service().requests("login").size(), 4);
        QCOMPARE(runs.count(), 1);
        // With no ride stored the run ends without ever becoming active, so there is no change to
        // announce.
        QCOMPARE(active.count(), 0);
    }

    // One rider's uploads do not go on under another rider's sign-in.
    void riderSwitchEndsTheRun()
    {
        const ActivitySummary first = stored("Alpe", {-1, Status::INITIAL});
        const ActivitySummary second = stored("Stelvio", {-1, Status::INITIAL}, Files::Fit, 3600);
        // A stalled answer keeps the first upload open until the test sets its status code, which
        // holds the run in the middle of its work.
        m_clients->strava.script = {FakeUploadClient::Answer::Stalled};
        QSignalSpy active(m_manager.get(), &UploadManager::recoveryActiveChanged);
        QSignalSpy finished(m_manager.get(), &UploadManager::uploadsFinished);
        m_manager->onUserAccountChanged(m_web.handler().userProfile());
        QTRY_COMPARE(m_clients->strava.replies.size(), 1);
        QVERIFY(m_manager->recoveryActive());

        m_manager->onUserAccountChanged(otherRider());
        QVERIFY(!m_manager->recoveryActive());
        // One change to active as the run began and one back at the switch. The run that was cut
        // off does not emit uploadsFinished.
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.last().first().toBool(), false);
        QCOMPARE(finished.count(), 1); // the new rider's run: nothing to do
        QVERIFY(finished.first().first().value<std::vector<ActivitySummary>>().empty());

        // The first rider's late answer does not carry the old run on.
        m_clients->strava.replies.first()->setStatusCode(201);
        // The answer is still written to the first ride's row, though the run that sent it is
        // over: the service has the ride, and the row must say so.
        QTRY_COMPARE(status(first, UploadTarget::Strava), ActivityDatabase::OK);
        // An upload of the second ride would be on record from its first step.
        QVERIFY(!m_inFlight->contains(second.id(), UploadTarget::Strava));
        QCOMPARE(m_clients->strava.bodies.size(), 1);
        QCOMPARE(status(second, UploadTarget::Strava), ActivityDatabase::INITIAL);
        QCOMPARE(finished.count(), 1);
        // The second ride's row is still INITIAL, but it belongs to rider 1234 and the question is
        // answered for the rider signed in now.
        QVERIFY(!m_manager->unfinishedUploadsPresent()); // rider 99 has none
    }

    void noRunWithoutRiderOrWhileRunning()
    {
        QSignalSpy finished(m_manager.get(), &UploadManager::uploadsFinished);
        // init has signed in, but this manager was never told of a rider. The call must then do
        // nothing, not even report an empty run.
        m_manager->finishFailedUploads();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!m_manager->unfinishedUploadsPresent());

        stored("Alpe", {-1, Status::INITIAL});
        m_clients->strava.script = {FakeUploadClient::Answer::Stalled};
        m_manager->onUserAccountChanged(m_web.handler().userProfile());
        QVERIFY(m_manager->unfinishedUploadsPresent());
        QTRY_COMPARE(m_clients->strava.replies.size(), 1);
        // The Strava upload is stalled, so the first run is still going. A second run would send
        // the same ride again or report an end of its own; neither may happen.
        m_manager->finishFailedUploads();
        QCOMPARE(m_clients->strava.bodies.size(), 1);
        QCOMPARE(finished.count(), 0);
        m_clients->strava.replies.first()->setStatusCode(201);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().value<std::vector<ActivitySummary>>().size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestUploadManager)
#include "tst_uploadmanager.moc"
