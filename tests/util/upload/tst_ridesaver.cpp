/*
 * Runs RideSaver from saveRide() to its finished signal against a fake web service, three fake
 * upload clients and a SQLite store, then checks the database rows, the rides folder and what the
 * services received. Faults come from outside the saver: a second connection holding the database,
 * a page or file size limit, a full disk, a plain file where a folder is needed. init() builds the
 * store, clients and upload services anew and cleanup() drops them in reverse order. Signal spies
 * are attached before saveRide(), and the waits run the event loop in which the save goes on.
 */
#include "network/upload/thirdpartyuploader.h"
#include "network/upload/vmrauploader.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/ridetostore.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fulldisk.h"
#include "tests/support/setuprequirement.h"
#include "tests/support/testenvironment.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/ridesaver.h"
#include "util/upload/unstoredrides.h"
#include "util/upload/uploadmanager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySummary;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::UploadTarget;
using velomira::ride::ActivityDatabase;
using velomira::util::ActivityUploadServices;
using velomira::util::RideSaver;
using velomira::util::UploadManager;
using namespace velomira::test;

namespace {

// The id 42 and the text "A long climb" are checked again later: the ride-completed handler has to
// report 42, and the uploads to the outside services carry the text as their description.
RealLifeVideo describedWebRide(const QString& name)
{
    const velomira::model::RealLifeVideoDetails details(
        42, "control.vmrt", name, "A long climb", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
        velomira::model::RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
}

// The longest the GUI thread went without running its event loop while it
// lives, measured by a timer that asks to run every 10 ms.
class StallProbe
{
public:
    // The first gap counts from construction, so a stall that begins before the first tick is
    // measured too.
    StallProbe()
    {
        m_timer.setInterval(10);
        // The lambda holds this, and the connection ends with m_timer, which is a member, so it
        // cannot run after the probe is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // restart() returns the time since the last tick and begins the next gap in one call,
            // so no time falls between two gaps.
            m_longest = std::max(m_longest, m_sinceLast.restart());
            ++m_ticks;
        });
        // Started before the timer, since the first tick calls restart() on it and that needs a
        // running clock.
        m_sinceLast.start();
        m_timer.start();
    }
    // Takes in the gap still open at the time of the call. With a longest finished gap of 12 ms
    // and the last tick 300 ms ago it returns 300, so a stall shows even before the next tick has
    // run.
    qint64 longestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }
    // Shows that the event loop did run: a probe with no ticks has measured nothing but its own
    // age.
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// Another program's write lock on the database file, until release().
class HeldDatabase
{
public:
    // Exclusive: not even a reader gets in (another program amid its commit).
    explicit HeldDatabase(const QString& path, bool exclusive = false)
    {
        {
            // SQLite locks between connections, so a second named connection in the same process
            // shuts the store out just as another process would.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
            db.setDatabaseName(path);
            // IMMEDIATE takes the write lock at once instead of at the first write. m_held stays
            // false if the file does not open or the lock is refused, which is why the tests check
            // held() before they rely on it.
            m_held = db.open() && QSqlQuery(db).exec(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
        }
    }
    ~HeldDatabase() { release(); }
    bool held() const { return m_held; }
    // May be called more than once: the tests call it when the hold is over and the destructor
    // calls it again.
    void release()
    {
        // The flag is cleared as it is read, so a second call does not roll back again.
        if (std::exchange(m_held, false))
            QSqlQuery(QSqlDatabase::database(kName)).exec("ROLLBACK");
        // Asked apart from m_held, since the connection is registered even when the lock was not
        // obtained.
        if (QSqlDatabase::contains(kName)) {
            // Works on temporaries: removeDatabase() complains of a connection still in use while
            // a QSqlDatabase copy of it is alive.
            QSqlDatabase::database(kName).close();
            QSqlDatabase::removeDatabase(kName);
        }
    }

private:
    // One fixed name means one HeldDatabase at a time; adding a connection under a name already
    // taken replaces the earlier one.
    static constexpr const char* kName = "another program";
    bool m_held = false;
};

// The ride name given here ends up in the name of the ride file, as "Velomira-Alpe-..." for the
// default.
RideStartModel startModel(const QString& rideName = QStringLiteral("Alpe"))
{
    return RideStartModel::forSimModeRide(describedWebRide(rideName), Course::createCompleteDistanceCourse("Full", 300),
                                          {}, false, 0, false);
}

} // namespace

// Test slots share the members below, which init() sets up afresh before each slot and each data
// row. Two tests replace the store within their own body and have to rebuild the services on top
// of it as well.
class TestRideSaver : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    // Lives for the whole run: the service is started once, while the client and the sign-in are
    // renewed for each test.
    SignedInFixture m_web;
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<FakeUploadClients> m_clients;
    // Built on the store's database and the fake clients, so it is reset before either of them
    // wherever the store is replaced.
    std::unique_ptr<ActivityUploadServices> m_services;

    FakeWebService& service() { return m_web.service(); }
    // The same path in each test, so a file left there would be seen by the next one; cleanup()
    // removes the folder.
    QString ridesFolder() const { return m_environment.filePath("rides"); }

    // Saves the ride and waits until every branch has ended.
    std::unique_ptr<RideSaver> save(const ActivityFile& activity, bool deferred = false,
                                    const QString& rideName = QStringLiteral("Alpe"))
    {
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setThirdPartyUploadsDeferred(deferred);
        // wait() answers to a signal emitted while it waits, so this helper counts on finished
        // coming from the event loop and not from within saveRide().
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        saver->saveRide(activity, startModel(rideName), ActivityMetaData());
        // A time-out is only a warning here. The saver is returned all the same, and it is the
        // caller's checks that fail the test.
        if (!finished.wait(15000))
            qWarning("the save did not finish");
        return saver;
    }

    // Reads the first row found and does not check that it is the only one; heldDatabase() counts
    // the rows itself. With no row, or a query that fails, an empty summary comes back, so callers
    // check id() > 0 before using it.
    ActivitySummary onlyActivity()
    {
        QSqlQuery query(m_store->manager().db());
        if (!query.exec("SELECT id FROM activity") || !query.next())
            return {};
        return m_store->db().findById(query.value(0).toInt());
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    // Sign-in comes before the upload services are made, so they start out with a signed-in rider.
    void init()
    {
        m_web.makeClient();
        // Set again for each test because some tests point the folder below a plain file or switch
        // the TCX file on. The warm-up setting is not reset here, so the tests that change it put
        // it back themselves.
        m_web.settings().setTcxFolder(ridesFolder());
        m_web.settings().setSaveTcxAlongsideFit(false);
        QVERIFY(m_web.signIn());
        m_store = std::make_unique<ActivityStore>();
        m_clients = std::make_unique<FakeUploadClients>();
        m_services =
            std::make_unique<ActivityUploadServices>(m_store->db(), m_web.client(), m_web.handler(), m_clients->strava,
                                                     m_clients->trainingPeaks, m_clients->intervalsIcu);
    }

    // Goes from user to used: the services work on the clients and on the store's database, so
    // they are dropped first.
    void cleanup()
    {
        m_services.reset();
        m_clients.reset();
        m_store.reset();
        // Tests that expect an empty folder or exactly one file in it depend on this.
        QDir(ridesFolder()).removeRecursively();
    }

    void finishedRideIsStoredWrittenAndUploadedEverywhere()
    {
        QList<int> completedRides;
        // Collects the ids so that the last check can tell one call from several, as well as the
        // right id from a wrong one.
        m_services->setRideCompletedHandler([&completedRides](int rideId) { completedRides << rideId; });
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        QSignalSpy committed(saver.get(), &RideSaver::localFileCommitted);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        QSignalSpy stravaFinished(saver.get(), &RideSaver::stravaUploadFinished);
        saver->saveRide(activityWithLaps({30}), startModel(), ActivityMetaData());
        QVERIFY(finished.wait(15000));

        QVERIFY(saver->vmraUploadSuccessful());
        QVERIFY(saver->stravaUploadSuccessful());
        QVERIFY(saver->trainingPeaksUploadSuccessful());
        QVERIFY(saver->intervalsIcuUploadSuccessful());
        // This signal is the leave to drop the auto-save copy, so it has to come exactly once for
        // a stored ride.
        QCOMPARE(committed.count(), 1);
        QCOMPARE(stravaFinished.first().first().toBool(), true);

        const ActivitySummary stored = onlyActivity();
        QVERIFY(stored.id() > 0);
        QCOMPARE(stored.riderName(), QStringLiteral("Rider One"));
        // The ride's id at the own service, which the row has once that service has answered.
        QCOMPARE(stored.vmraId(), 512);
        // The name is made of a fixed prefix, the ride name and the start time, here 5 March 2024,
        // 07:08:09.
        const QString fitPath = QDir(ridesFolder()).filePath("Velomira-Alpe-2024_03_05_07_08_09.fit");
        // Read back by way of the stored row, so this checks both the path the row leads to and
        // the content: a lap of 30 gives 30 samples.
        QCOMPARE(velomira::ride::FitRideReader().readActivityFromFit(stored).samples().size(), size_t(30));
        QVERIFY(QFile::exists(fitPath));
        QVERIFY(!QFile::exists(stored.rideFilePath())); // the TCX file only on request

        QCOMPARE(service().requests("saveActivityFileFit").size(), 1);
        for (FakeUploadClient* client : m_clients->all()) {
            QCOMPARE(client->bodies.size(), 1);
            QCOMPARE(client->descriptions.first(), QStringLiteral("A long climb"));
            // They start once the own service has the ride, so they carry its id and statistics.
            QCOMPARE(client->summaries.first().vmraId(), 512);
            // The share statistics arrive with the own service's answer; finding 3 kudos here
            // shows that the outside uploads did not start from the summary as it was before that
            // answer.
            QCOMPARE(client->summaries.first().shareStats().value("kudos").toInt(), 3);
        }
        // The own service has an upload row like the outside ones, so all four targets are asked
        // in the same way.
        for (UploadTarget target :
             {UploadTarget::Velomira, UploadTarget::Strava, UploadTarget::TrainingPeaks, UploadTarget::IntervalsIcu})
            QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), target), ActivityDatabase::OK);
        // 42 is the id from describedWebRide(), not the row's id and not the 512 of the own
        // service.
        QCOMPARE(completedRides, QList<int>{42});
    }

    // A workout ended during its warm-up holds no riding of the course, which
    // the own service does not take: the ride and its file are kept, and its
    // row and the saver say it was not sent, never that it was uploaded.
    void rideWithoutItsRidePartIsKeptAndSaidNotSent()
    {
        const bool kept = m_web.settings().includeWarmingUpAndCoolingDownInTcx();
        // A guard rather than a last line, because a failing QVERIFY returns from the middle of
        // the test and the setting would then leak into later tests.
        const auto restore =
            qScopeGuard([this, kept] { m_web.settings().setIncludeWarmingUpAndCoolingDownInTcx(kept); });
        // With warm-up included the samples count as data and go into the FIT file.
        // rideWithoutRidePartStillFinishes() has the opposite setting, where the same kind of ride
        // has no data at all.
        m_web.settings().setIncludeWarmingUpAndCoolingDownInTcx(true);
        ActivityFile warmUp("Alpe", "Full", startTime(), true);
        // Seconds 0 to 53 inclusive make 54 samples, the number expected from the FIT file below.
        for (int second = 0; second <= 53; ++second)
            warmUp.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(second))
                                 .type(velomira::model::ActivitySample::WARM_UP)
                                 .distance(second * 5.0)
                                 .power(150)
                                 .build());
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        QSignalSpy ownService(saver.get(), &RideSaver::velomiraUploadFinished);
        saver->saveRide(warmUp, startModel(), ActivityMetaData());
        QVERIFY(finished.wait(15000));

        // The branch reports its end even though nothing was sent; its argument, false, says that
        // the ride was not uploaded.
        QCOMPARE(ownService.count(), 1);
        QCOMPARE(ownService.first().first().toBool(), false);
        // The service would not take this ride on a second try either, so no retry may be offered.
        QVERIFY(!saver->hasRetryableFailure());
        const ActivitySummary stored = onlyActivity();
        QVERIFY(stored.id() > 0);
        // A state of its own, apart from INITIAL and PREPARED, which other tests see on rides that
        // still wait to be sent.
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Velomira),
                 ActivityDatabase::NOT_SENT);
        // Neither of the two requests of an own-service upload may go out, the metadata one
        // included, or the service would hold a ride without its file.
        QCOMPARE(service().requests("saveActivityMetaData").size(), 0);
        QCOMPARE(service().requests("saveActivityFileFit").size(), 0);
        const QString fitPath = QDir(ridesFolder()).filePath("Velomira-Alpe-2024_03_05_07_08_09.fit");
        QCOMPARE(velomira::ride::FitRideReader().readActivityFromFit(stored).samples().size(), size_t(54));
        QVERIFY(QFile::exists(fitPath));
        // A ride of the course is taken, by the same rule the end view tells.
        QVERIFY(!RideSaver::ownServiceTakes(startModel().rlv(), warmUp));
        // The counterpart to the line above: a rule that refused everything would pass that check
        // alone.
        QVERIFY(RideSaver::ownServiceTakes(startModel().rlv(), activityWithLaps({30})));
    }

    void tcxFileIsWrittenBesideTheFitWhenAsked()
    {
        m_web.settings().setSaveTcxAlongsideFit(true);
        // The returned saver is destroyed at the end of this statement, so what follows looks only
        // at the row and the file.
        save(activityWithLaps({30}));
        const ActivitySummary stored = onlyActivity();
        // Polled, so the TCX file may land after finished. Asking for the size rather than for
        // existence keeps an empty file from passing.
        QTRY_VERIFY(QFileInfo(stored.rideFilePath()).size() > 0);
        QVERIFY(stored.rideFilePath().endsWith("Velomira-Alpe-2024_03_05_07_08_09.tcx"));
    }

    // Refused uploads are recorded as failed, announced, and sent again by the
    // next recovery run.
    void refusedUploadsAreRecordedAndRetriedLater()
    {
        // Only the file request is refused. The metadata request before it succeeds, which leaves
        // the ride PREPARED at the own service instead of INITIAL.
        service().setStatus("saveActivityFileFit", 500);
        // Three refusals in a row; an answer after those is an acceptance, which the recovery
        // further down relies on.
        m_clients->strava.script = {FakeUploadClient::Answer::Refused, FakeUploadClient::Answer::Refused,
                                    FakeUploadClient::Answer::Refused};
        QSignalSpy announced(&m_services->uploadManager(), &UploadManager::uploadFailed);
        std::unique_ptr<RideSaver> saver = save(activityWithLaps({30}));
        QVERIFY(!saver->vmraUploadSuccessful());
        QVERIFY(!saver->stravaUploadSuccessful());
        QVERIFY(saver->trainingPeaksUploadSuccessful());
        // Two services refused the ride, yet the rider is told once for the ride and not once for
        // each service.
        QCOMPARE(announced.count(), 1);

        const ActivitySummary stored = onlyActivity();
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Velomira),
                 ActivityDatabase::PREPARED);
        // The whole save counts as one attempt, whatever was sent again within it.
        QCOMPARE(m_store->attempts(stored.id(), UploadTarget::Velomira), 1);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Strava),
                 ActivityDatabase::INITIAL);
        QCOMPARE(m_store->attempts(stored.id(), UploadTarget::Strava), 1);

        // Has to come before the recovery is set off, or the file request would get the 500 again.
        service().restoreAnswers();
        // Attached before the account change, which is what starts the recovery run.
        QSignalSpy recovered(&m_services->uploadManager(), &UploadManager::uploadsFinished);
        // The next sign-in is the next chance.
        m_services->uploadManager().onUserAccountChanged(m_web.handler().userProfile());
        QVERIFY(recovered.wait(15000));
        const auto summaries = recovered.first().first().value<std::vector<ActivitySummary>>();
        // One ride recovered at two services is reported as one summary.
        QCOMPARE(summaries.size(), size_t(1));
        QCOMPARE(summaries.front().id(), stored.id());
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Velomira),
                 ActivityDatabase::OK);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Strava), ActivityDatabase::OK);
        // The own service already had the ride: only its file went again.
        QCOMPARE(service().requests("saveActivityMetaData").size(), 1);
        // Three refused bodies and the one accepted in the end: 3 + 1 = 4.
        QCOMPARE(m_clients->strava.bodies.size(), 4);
        // Still the one from the save: a target that is already OK is left out of the recovery.
        QCOMPARE(m_clients->trainingPeaks.bodies.size(), 1);
    }

    void deferredSaveHandsTheOutsideUploadsOver()
    {
        // One service is disconnected, so that the state of a deferred upload can be told from
        // that of an upload nobody wants.
        m_clients->trainingPeaks.connected = false;
        QSignalSpy announced(&m_services->uploadManager(), &UploadManager::uploadFailed);
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setThirdPartyUploadsDeferred(true);
        QSignalSpy handedOver(saver.get(), &RideSaver::thirdPartyUploadsDeferred);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        saver->saveRide(activityWithLaps({30}), startModel(), ActivityMetaData());
        QVERIFY(finished.wait(15000));

        QCOMPARE(handedOver.count(), 1);
        // The handed-over summary already has the own service's id, so the hand-over comes after
        // that upload and whoever takes it can send complete data.
        QCOMPARE(handedOver.first().at(0).value<ActivitySummary>().vmraId(), 512);
        QCOMPARE(handedOver.first().at(1).toString(), QStringLiteral("A long climb"));
        QCOMPARE(handedOver.first().at(2).value<ActivityFile>().samples().size(), size_t(30));
        // The sum is 0 only if no outside client was given anything, as sizes cannot be negative.
        QCOMPARE(m_clients->strava.bodies.size() + m_clients->trainingPeaks.bodies.size()
                     + m_clients->intervalsIcu.bodies.size(),
                 0);
        const ActivitySummary stored = onlyActivity();
        // Left at INITIAL, still to be sent. OK here would lose the upload if the hand-over were
        // never acted on.
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::Strava),
                 ActivityDatabase::INITIAL);
        // Nothing waits for a service the rider has not connected.
        QCOMPARE(m_store->db().activityUploadStatusForTarget(stored.id(), UploadTarget::TrainingPeaks),
                 ActivityDatabase::OK);
        // Not successful, as nothing was sent, but no failure either: the next check wants no
        // announcement.
        QVERIFY(!saver->stravaUploadSuccessful());
        QCOMPARE(announced.count(), 0);
    }

    // A database another program holds longer than the busy time-out keeps
    // neither the GUI thread nor the ride: the ride waits, the rider is told,
    // nothing goes anywhere for an activity that is not stored, and once the
    // database answers the ride is stored once and at every service once.
    // A hold is counted in the tries a real one of that length would see
    // (one a second), so that none takes its real time.
    void heldDatabase_data()
    {
        // Names the moment at which the lock is taken; heldDatabase() compares these strings to
        // choose the lock and the checks.
        QTest::addColumn<QString>("heldDuring");
        QTest::addColumn<int>("holdSeconds");
        // Three lengths times four moments make twelve rows.
        for (const int seconds : {3, 15, 60}) {
            QTest::addRow("the start, %d s", seconds) << "start" << seconds;
            QTest::addRow("the ride's row, %d s", seconds) << "ride row" << seconds;
            QTest::addRow("the upload state, %d s", seconds) << "status writes" << seconds;
            QTest::addRow("the upload state and its reads, %d s", seconds) << "status reads" << seconds;
        }
    }

    // Takes the lock at the chosen moment, lets the saver try as often as a hold of that length
    // would allow, checks that the GUI thread kept running, then releases the lock and expects the
    // same end state in all rows. With the intervals at 10 ms, a hold of 60 needs at least 61
    // tries, well under a second of waiting between them.
    void heldDatabase()
    {
        QFETCH(QString, heldDuring);
        QFETCH(int, holdSeconds);
        // Overwritten in the "start" case, where a new store with a file of its own takes the
        // place of this one.
        QString path = m_store->manager().db().databaseName();
        // Null until the hold begins, which the request handler below uses to take the lock just
        // once.
        std::unique_ptr<HeldDatabase> lock;
        std::unique_ptr<StallProbe> probe;
        // The exclusive lock shuts readers out too and is used where reads must be blocked as
        // well; the other rows block writes only. The probe starts with the lock, so it measures
        // the time under the lock and not the set-up.
        const auto hold = [&] {
            lock = std::make_unique<HeldDatabase>(path, heldDuring == "status reads" || heldDuring == "start");
            probe = std::make_unique<StallProbe>();
        };
        if (heldDuring == "start") {
            // Held before the program opens it, so that not even its check gets in.
            m_services.reset();
            m_store.reset();
            // The store calls this with the file's path before it opens the file, which is the
            // only point at which the lock can be there first.
            m_store = std::make_unique<ActivityStore>([&](const QString& file) {
                path = file;
                hold();
            });
            // Makes sure the hold took effect: a store that had opened after all would make the
            // rest of this row meaningless.
            QVERIFY(m_store->manager().waitingToOpen());
            m_store->manager().setReopenInterval(10);
            // The old services worked on the store just dropped, so new ones are built on the new
            // store's database.
            m_services = std::make_unique<ActivityUploadServices>(m_store->db(), m_web.client(), m_web.handler(),
                                                                  m_clients->strava, m_clients->trainingPeaks,
                                                                  m_clients->intervalsIcu);
        }
        // Three waits are shortened in this test: opening the file, writing the upload state, and
        // storing the ride.
        m_store->db().setRetryInterval(10);
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setStoreRetryInterval(10);
        QSignalSpy waiting(saver.get(), &RideSaver::storeWaiting);
        QSignalSpy committed(saver.get(), &RideSaver::localFileCommitted);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        if (heldDuring == "ride row")
            hold();
        else
            connect(&service().server(), &FakeHttpServer::requestReceived, saver.get(), [&] {
                // Later requests find the pointer set, even after release(), so the database is
                // not locked a second time.
                if (!lock)
                    hold();
            });
        saver->saveRide(activityWithLaps({30}), startModel(), ActivityMetaData());
        if (heldDuring == "ride row" || heldDuring == "start") {
            QVERIFY(lock->held());
            // Told while it waits, and nothing is sent or written before it is stored.
            QTRY_COMPARE(waiting.count(), 1);
            QVERIFY(saver->waitingForStore());
            // More tries than seconds: the row for 3 goes on at the fourth try. This also shows
            // that the saver keeps trying and does not give up after some of them.
            QTRY_VERIFY(saver->storeAttempts() > holdSeconds);
            QCOMPARE(service().requests("saveActivityMetaData").size(), 0);
            for (FakeUploadClient* client : m_clients->all())
                QCOMPARE(client->bodies.size(), 0);
            // The auto-save copy is the only copy on disk at this point and must not be given up
            // yet.
            QCOMPARE(committed.count(), 0);
            QVERIFY(QDir(ridesFolder()).entryList(QDir::Files).isEmpty());
        } else {
            QTRY_VERIFY(lock && lock->held());
            // Here the save finishes while the lock is still held: the uploads go through, and
            // only the writes of their state wait.
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
            QVERIFY(m_store->db().uploadWritesWaiting());
            // At one tick per 10 ms this holds the lock over many turns of the event loop, so a
            // blocking write would have had time to show as a stall.
            QTRY_VERIFY(probe->ticks() > holdSeconds);
            // The rider is told only when the ride itself waits; upload states that wait do not
            // concern them.
            QCOMPARE(waiting.count(), 0);
        }
        // Read before the release, so that ending the lock does not count as a stall.
        const qint64 longestStall = probe->longestMs();
        lock->release();
        // Ten times the probe's interval: room for a slow machine, but not for a busy time-out on
        // the GUI thread.
        QVERIFY2(longestStall < 100, qPrintable(QStringLiteral("held for %1 ms").arg(longestStall)));

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // finished does not mean that the upload states are written, so the checks below have to
        // wait for these writes.
        QTRY_VERIFY(!m_store->db().uploadWritesWaiting());
        QVERIFY(!saver->waitingForStore());
        QCOMPARE(committed.count(), 1);
        QSqlQuery rows(m_store->manager().db());
        QVERIFY(rows.exec("SELECT count(*) FROM activity") && rows.next());
        // Many tries, one row: a try that failed must not leave a row for the next one to add to.
        QCOMPARE(rows.value(0).toInt(), 1);
        // Real ids start at 1, so a match would be a state written for a ride that had no row yet.
        QVERIFY(rows.exec("SELECT count(*) FROM activity_upload WHERE activity_id < 1") && rows.next());
        QCOMPARE(rows.value(0).toInt(), 0);
        const ActivitySummary stored = onlyActivity();
        QCOMPARE(stored.vmraId(), 512);
        // One request each: trying the store again must not send the ride again.
        QCOMPARE(service().requests("saveActivityMetaData").size(), 1);
        QCOMPARE(service().requests("saveActivityFileFit").size(), 1);
        for (FakeUploadClient* client : m_clients->all())
            QCOMPARE(client->bodies.size(), 1);
        // Read back through a connection of its own: what is written, not what waits.
        {
            // Kept in a block so that the handle and the queries are gone before the connection is
            // removed by name.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "reader");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery statuses(other);
            QVERIFY(statuses.exec(
                QString("SELECT target, status FROM activity_upload WHERE activity_id = %1").arg(stored.id())));
            QStringList found;
            while (statuses.next())
                found << statuses.value(0).toString() + '=' + statuses.value(1).toString();
            // The query has no ORDER BY, so the rows may come in any order.
            found.sort();
            QCOMPARE(found, QStringList({"Intervals.icu=OK", "Strava=OK", "TrainingPeaks=OK", "Velomira=OK"}));
            QSqlQuery id(other);
            QVERIFY(id.exec(QString("SELECT vmra_id FROM activity WHERE id = %1").arg(stored.id())) && id.next());
            QCOMPARE(id.value(0).toInt(), 512);
        }
        QSqlDatabase::removeDatabase("reader");
    }

    // A store the database refuses is a failed save: said so, with the
    // database's reason, and nothing is written or sent for a ride that has
    // no row, so that its auto-save copy (never let go) brings it back whole.
    void refusedStoreIsAFailedSave_data()
    {
        QTest::addColumn<QString>("fault");
        // A part of the database's own message, looked for without regard to case in the error the
        // saver gives.
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "disk full"
                                   << "database or disk is full";
        // Waits first and fails afterwards: the lock ends as a full database, and the reason given
        // has to be the later one.
        QTest::newRow("held, then full") << "held, then full"
                                         << "database or disk is full";
        QTest::newRow("write error") << "write error"
                                     << "I/O error";
        QTest::newRow("read-only") << "read-only"
                                   << "readonly";
        QTest::newRow("database not open") << "closed"
                                           << "not open";
    }

    void refusedStoreIsAFailedSave()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QSqlDatabase& db = m_store->manager().db();
        // With query_only set, SQLite refuses writes on this connection and still allows reads.
        if (fault == "read-only")
            QVERIFY(QSqlQuery(db).exec("PRAGMA query_only = 1"));
        if (fault == "closed")
            db.close();
        // The file may not grow by a page: the ride's long name needs several.
        const auto fill = [&db] {
            // Caps the database at its present size: with 20 pages in the file the cap is 20, and
            // a write that needs a 21st fails as on a full disk.
            QSqlQuery pages(db);
            QVERIFY(pages.exec("PRAGMA page_count") && pages.next());
            QVERIFY(QSqlQuery(db).exec(QString("PRAGMA max_page_count = %1").arg(pages.value(0).toInt())));
        };
        if (fault == "disk full")
            fill();
        // Empty in the other rows, and therefore also the switch for the checks on waiting further
        // down.
        std::optional<HeldDatabase> lock;
        if (fault == "held, then full")
            lock.emplace(db.databaseName());
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setStoreRetryInterval(10);
        QSignalSpy waitEnded(saver.get(), &RideSaver::storeWaitEnded);
        QSignalSpy commits(saver.get(), &RideSaver::localFileCommitted);
        QSignalSpy saved(saver.get(), &RideSaver::localSaveFinished);
        QSignalSpy failed(saver.get(), &RideSaver::localSaveFailed);
        QSignalSpy waiting(saver.get(), &RideSaver::storeWaiting);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        {
            // The journal of the save's transaction is the first file to grow.
            std::optional<FileSizeLimit> limit;
            if (fault == "write error")
                limit.emplace(1000);
            // The 6000 characters are there for the page cap: a short name might fit into a page
            // that the file already has.
            saver->saveRide(activityWithLaps({30}), startModel("Alpe " + QString(6000, 'x')), ActivityMetaData());
        }
        if (lock) {
            QVERIFY(lock->held());
            // Shows that the saver was still trying while the lock was on, so the failure below
            // ends a wait and is not a first refusal.
            QTRY_VERIFY(saver->storeAttempts() > 15);
            // Done before the release, or a try in between could store the ride. The lock is not
            // exclusive, so reading the page count works under it.
            fill();
            lock->release();
        }
        // Compares the count instead of calling wait(), so a finished emitted within saveRide()
        // counts as well.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(saver->storeFailed());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(waiting.count(), lock ? 1 : 0);
        // A wait that was announced is also announced as over, even when it ends in failure, so
        // that no notice of it stays up.
        QCOMPARE(waitEnded.count(), waiting.count());
        QCOMPARE(commits.count(), 0);
        QVERIFY2(saver->localSaveError().contains(reason, Qt::CaseInsensitive), qPrintable(saver->localSaveError()));
        QVERIFY(!saver->vmraUploadSuccessful());
        QVERIFY(!saver->stravaUploadSuccessful());
        // Not a failure to be retried: there is nothing stored to retry from.
        QVERIFY(!saver->hasRetryableFailure());
        QCOMPARE(service().requests("saveActivityMetaData").size(), 0);
        QCOMPARE(service().requests("saveActivityFileFit").size(), 0);
        for (FakeUploadClient* client : m_clients->all())
            QCOMPARE(client->bodies.size(), 0);
        QVERIFY(QDir(ridesFolder()).entryList(QDir::Files).isEmpty());
        // The fault is taken back before the database is read, so the count below looks at a
        // working connection.
        if (fault == "read-only")
            QVERIFY(QSqlQuery(db).exec("PRAGMA query_only = 0"));
        // The saver does not reopen the connection, so it is opened here for the count to run at
        // all.
        if (fault == "closed")
            QVERIFY(db.open());
        QSqlQuery rows(db);
        QVERIFY(rows.exec("SELECT (SELECT count(*) FROM activity) + (SELECT count(*) FROM activity_upload)"));
        QVERIFY(rows.next());
        // Counts cannot be negative, so a sum of 0 means that both tables are empty.
        QCOMPARE(rows.value(0).toInt(), 0);
    }

    // A ride the database refused on a disk full as a real one is (no byte
    // free, no new file): what the rider reads of it says how the disk is
    // when it is read, full while it is, with room once it has, and the
    // rides' notice in the window changes by itself when the disk does.
    void rideNotStoredTellsTheDiskAsItIsNow()
    {
        // The services stand on the store that init() made, so they go first.
        m_services.reset();
        // One store at a time: the one going shuts the shared connection down.
        m_store.reset();
        std::optional<FullDisk> disk;
        // The small disk has to be mounted on the folder before the database file is made there,
        // hence the callback that runs before the store opens.
        m_store = std::make_unique<ActivityStore>(
            [&disk](const QString& path) { disk.emplace(QFileInfo(path).absolutePath()); });
        VELOMIRA_REQUIRE_SETUP(disk->mounted(), "a tmpfs of its own (the test runs as root)");
        m_services =
            std::make_unique<ActivityUploadServices>(m_store->db(), m_web.client(), m_web.handler(), m_clients->strava,
                                                     m_clients->trainingPeaks, m_clients->intervalsIcu);
        // Declared after disk, so it runs before disk is destroyed and the store closes its file
        // while the disk is still there. cleanup() would come too late, as disk is local to this
        // test.
        const auto cleanUp = qScopeGuard([this] {
            m_services.reset();
            m_store.reset();
        });
        // Filled only now, since the store needed room to create its tables.
        QVERIFY(disk->fill());
        std::unique_ptr<RideSaver> saver = save(activityWithLaps({30}));
        QVERIFY(saver->storeFailed());
        velomira::util::UnstoredRides unstored;
        // release() gives the saver up, so the pointer here is null from now on and must not be
        // used again.
        unstored.hold(saver.release());
        QSignalSpy changed(&unstored, &velomira::util::UnstoredRides::changed);
        const QString full = unstored.text();
        // 0x00A0 is a no-break space, which keeps the number and its unit on one line; a plain
        // space in the search text would not match.
        QVERIFY2(full.contains("is full") && full.contains(QString("only 0%1bytes is free").arg(QChar(0x00A0)))
                     && full.contains("make room on the disk"),
                 qPrintable(full));

        disk->room();
        // Nothing in the test asks for an update: the change has to be noticed by itself, within
        // 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 20000);
        const QString room = unstored.text();
        // The old advice has to be gone too, not just joined by the new text.
        QVERIFY2(!room.contains("is full") && !room.contains("is free") && !room.contains("make room"),
                 qPrintable(room));
        QVERIFY2(room.contains("has room again") && room.contains("try again"), qPrintable(room));
    }

    // The ride's auto-save copy may go only once the database row and the FIT
    // file both exist.
    void localCopyIsCommittedOnlyWhenStored_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("localSaved");
        QTest::newRow("stored") << "" << true << true;
        // Without a row the ride is not stored, and without its file, as in the next row, it is
        // stored but not saved whole. Neither allows the auto-save copy to go.
        QTest::newRow("database closed") << "database" << false << false;
        QTest::newRow("rides folder cannot be made") << "folder" << false << false;
    }

    void localCopyIsCommittedOnlyWhenStored()
    {
        QFETCH(QString, fault);
        QFETCH(bool, committed);
        QFETCH(bool, localSaved);
        if (fault == "database")
            m_store->manager().db().close();
        if (fault == "folder") {
            // A plain file in the place of a parent folder makes creating the folder fail whoever
            // runs the test; missing permissions would not stop root.
            QFile blocker(m_environment.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            m_web.settings().setTcxFolder(m_environment.filePath("blocker/rides"));
        }
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        QSignalSpy commits(saver.get(), &RideSaver::localFileCommitted);
        QSignalSpy saved(saver.get(), &RideSaver::localSaveFinished);
        QSignalSpy failed(saver.get(), &RideSaver::localSaveFailed);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        saver->saveRide(activityWithLaps({30}), startModel(), ActivityMetaData());
        QVERIFY(finished.wait(15000));
        QCOMPARE(commits.count(), committed ? 1 : 0);
        // Exactly one of the two signals comes: saved for a good save, failed for the other rows.
        QCOMPARE(saved.count(), localSaved ? 1 : 0);
        QCOMPARE(failed.count(), localSaved ? 0 : 1);
        // A failure names the file that could not be written.
        QCOMPARE(saver->localSaveError().isEmpty(), localSaved);
        if (fault == "folder")
            QVERIFY2(
                saver->localSaveError().contains(QDir::toNativeSeparators(m_environment.filePath("blocker/rides"))),
                qPrintable(saver->localSaveError()));
        QCOMPARE(finished.count(), 1);
    }

    // A ride stored without its ride file keeps a whole copy for the next
    // start to write the file from: its auto-save copy when that holds it
    // whole, else one written from memory. Nothing is noted to store again,
    // and the rider reads which it is.
    void rideFileNotWrittenKeepsAWholeCopy_data()
    {
        QTest::addColumn<int>("autoSavedSeconds"); // -1: no auto-save copy
        QTest::addColumn<bool>("copyWritten");
        // The ride has 30 samples. With none or 12 of them on disk the saver writes a copy of its
        // own; with all 30 the copy already there is enough.
        QTest::newRow("no auto-save copy") << -1 << true;
        QTest::newRow("auto-save copy cut short") << 12 << true;
        QTest::newRow("auto-save copy whole") << 30 << false;
    }

    void rideFileNotWrittenKeepsAWholeCopy()
    {
        QFETCH(int, autoSavedSeconds);
        QFETCH(bool, copyWritten);
        QTemporaryDir copies;
        const ActivityFile ride = activityWithLaps({30});
        // A value of 0 would make an empty copy, -1 makes none; the rows use the latter.
        if (autoSavedSeconds >= 0) {
            // Has the ride's own start time and its first samples, as a copy saved during this
            // very ride would.
            ActivityFile part("Alpe", "Full", ride.startTime(), true);
            for (int second = 0; second < autoSavedSeconds; ++second)
                part.addSample(rideSample(second));
            QFile file(QDir(copies.path()).filePath("activity-autosave.dat"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written in the auto-save manager's own format, so the saver can read it like a real
            // one.
            file.write(velomira::ride::ActivityAutoSaveManager::fileBytes(part));
        }
        QFile blocker(m_environment.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_web.settings().setTcxFolder(m_environment.filePath("blocker/rides"));
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setCopyFolder(copies.path());
        QSignalSpy notStored(saver.get(), &RideSaver::notStored);
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        saver->saveRide(ride, startModel(), ActivityMetaData());
        QVERIFY(finished.wait(15000));
        // The row is in the database and only the file is missing, so this is a failed local save
        // but not a failed store.
        QVERIFY(!saver->storeFailed());
        QCOMPARE(notStored.count(), 0);
        QVERIFY(!saver->localSaveSuccessful());
        QVERIFY(saver->kept().whole());
        // The path is set only when the saver wrote a copy itself; it stays empty when the
        // auto-save copy serves.
        QCOMPARE(saver->kept().copyPath.isEmpty(), !copyWritten);
        QVERIFY(saver->kept().notePath.isEmpty());
        // A note here would have the ride stored a second time, although its row exists.
        QVERIFY(velomira::ride::rideToStoreNotes(copies.path()).isEmpty());
        QVERIFY2(saver->keptText().startsWith("A copy of the whole ride is kept in "
                                              + QDir::toNativeSeparators(copies.path())),
                 qPrintable(saver->keptText()));
        QVERIFY2(saver->keptText().contains("writes the ride file from it the next time it starts"),
                 qPrintable(saver->keptText()));
        if (copyWritten) {
            // Read back from disk, since a path alone does not show that the copy holds all 30
            // samples.
            const ActivityFile copy = velomira::ride::ActivityAutoSaveManager(QFileInfo(copies.path()))
                                          .savedActivityFile(saver->kept().copyPath);
            QCOMPARE(copy.rideName(), QStringLiteral("Alpe"));
            QCOMPARE(copy.samples().size(), std::size_t(30));
        }
        QFile::remove(m_environment.filePath("blocker"));
    }

    void rideWithoutRidePartStillFinishes()
    {
        // With warm-up left out, ten warm-up samples leave nothing to write, which
        // activityHasNoData() then reports.
        m_web.settings().setIncludeWarmingUpAndCoolingDownInTcx(false);
        ActivityFile warmUpOnly("Alpe", "Full", startTime(), true);
        for (int i = 0; i < 10; ++i)
            warmUpOnly.addSample(velomira::model::ActivitySample::builder(std::chrono::milliseconds(i * 1000))
                                     .type(velomira::model::ActivitySample::WARM_UP)
                                     .build());
        std::unique_ptr<RideSaver> saver = save(warmUpOnly);
        QVERIFY(saver->activityHasNoData());
        m_web.settings().setIncludeWarmingUpAndCoolingDownInTcx(true);
    }

    // Ride names become file names inside the rides folder, whatever they hold.
    void rideNamesStayInsideTheRidesFolder()
    {
        // Holds path separators, a control character and more letters than common file systems
        // allow in a name, which is 255 bytes. The hex escape ends at the n, as that is no hex
        // digit.
        const QString name = QStringLiteral("../../escape\x01now ") + QString(300, QLatin1Char('x'));
        std::unique_ptr<RideSaver> saver = save(activityWithLaps({30}), false, name);
        QCOMPARE(saver->vmraUploadSuccessful(), true);
        const QStringList files = QDir(ridesFolder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Slashes, the control character and the space each become an underscore, while the dots
        // stay: without a slash they no longer lead out of the folder.
        QVERIFY(files.first().startsWith("Velomira-.._.._escape_now_xxx"));
        // The long name is cut in the middle part, so the start time that tells two rides of one
        // name apart is still there.
        QVERIFY(files.first().endsWith("-2024_03_05_07_08_09.fit"));
        QVERIFY(QDir(m_environment.path()).entryList({"*.fit"}, QDir::Files).isEmpty());
    }

    // A disk that fills up while a ride file is written leaves nothing under
    // the file's name: no cut FIT for the upload recovery to take for the
    // ride, no empty TCX. A file of that name from before stays as it was.
    // A file smaller than the write buffer reaches the disk only as it is
    // committed, so those rows are the ones a commit that trusts its last
    // flush gets wrong.
    void failedWriteLeavesNothingUnderTheFinalName_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("samples");
        // The size up to which a file may grow while it is written. It has to be below the size of
        // the ride file, or the write would succeed.
        QTest::addColumn<int>("roomBytes");
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("FIT") << true << 3600 << 16 * 1024 << false;
        QTest::newRow("TCX") << false << 3600 << 16 * 1024 << false;
        QTest::newRow("FIT over an earlier file") << true << 3600 << 16 * 1024 << true;
        // Fails with 256 bytes of room; the next row allows none, so that not even the first byte
        // can be written.
        QTest::newRow("1 KiB FIT") << true << 30 << 256 << false;
        QTest::newRow("1 KiB FIT, no room at all") << true << 30 << 0 << false;
        QTest::newRow("12 KiB TCX") << false << 11 << 4 * 1024 << false;
        QTest::newRow("12 KiB TCX over an earlier file") << false << 11 << 4 * 1024 << true;
    }

    void failedWriteLeavesNothingUnderTheFinalName()
    {
        QFETCH(bool, fit);
        QFETCH(int, samples);
        QFETCH(int, roomBytes);
        QFETCH(bool, earlierFile);
        // 3600 samples are made as two laps of 1800, shorter rides as a single lap.
        const ActivityFile activity =
            samples > 1800 ? activityWithLaps({samples / 2, samples / 2}) : activityWithLaps({samples});
        // The bytes are made before the limit is on, so what fails is the writing and not the
        // making of the file.
        const QByteArray bytes = fit ? RideSaver::saveFitToBytes(activity) : RideSaver::saveTcxToBytes(activity);
        QVERIFY2(bytes.size() > roomBytes, qPrintable(QString::number(bytes.size())));
        // Keeps the rows honest: the long rides must be written in several goes, the short ones
        // must fit into a single buffer, or they would not test the two ways of failing.
        if (samples > 1800)
            QVERIFY(bytes.size() > 64 * 1024);
        else
            QVERIFY2(bytes.size() < 16 * 1024, qPrintable(QString::number(bytes.size())));
        // cleanup() removed the folder after the last test, and the earlier file needs it.
        QVERIFY(QDir().mkpath(ridesFolder()));
        const QString path = ridesFolder() + (fit ? "/Velomira-Alpe-1.fit" : "/Velomira-Alpe-1.tcx");
        if (earlierFile) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        bool saved = true;
        {
            // In a block of its own, so that the limit is gone before the folder is checked and
            // the second write is made.
            FileSizeLimit limit(roomBytes);
            QVERIFY(limit.isActive());
            saved = fit ? RideSaver::saveFitToFile(path, bytes) : RideSaver::saveTcxToFile(path, bytes);
        }
        QVERIFY(!saved);
        // Hidden files are listed as well, so a temporary file left behind would show under
        // whatever name it has.
        const QStringList left = QDir(ridesFolder()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, earlierFile ? QStringList{QFileInfo(path).fileName()} : QStringList());
        if (earlierFile) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            // The content is compared, since a file cut to nothing would still be listed under its
            // name.
            QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        }

        // With room again the same call writes the whole file.
        QVERIFY(fit ? RideSaver::saveFitToFile(path, bytes) : RideSaver::saveTcxToFile(path, bytes));
        QCOMPARE(QFileInfo(path).size(), bytes.size());
    }

    void tcxWithoutBytesIsNotWritten()
    {
        // Having no bytes counts as a failed save and returns false, so the caller does not take
        // an empty file for a ride.
        QVERIFY(!RideSaver::saveTcxToFile(ridesFolder() + "/Velomira-Empty-1.tcx", QByteArray()));
        QVERIFY(!QFile::exists(ridesFolder() + "/Velomira-Empty-1.tcx"));
    }
};

// Starts a core application without a GUI; its event loop is what the timers, the fake server and
// the waits in the tests run on.
QTEST_GUILESS_MAIN(TestRideSaver)
#include "tst_ridesaver.moc"
