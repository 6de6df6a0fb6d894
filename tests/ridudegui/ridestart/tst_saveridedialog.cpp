/*
 * Runs the save window's backend through whole saves and checks what the rider is told against
 * what was really stored, sent and committed. init() builds a store, upload clients and services
 * for the coming test, and a saver from those services is moved into the backend together with the
 * start model, the activity and a callback that counts commits. Faults such as a read-only
 * database are set up before start(), because the save's course depends on them from then on.
 * Results arrive through the event loop, so the tests listen first, start, and then wait for a
 * signal.
 */
#include "ridudegui/ridestart/saveridedialogbackend.h"

#include "ride/storage/ridetostore.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/ridesaver.h"
#include "util/upload/unstoredrides.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using velomira::model::ActivityMetaData;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::ridudegui::SaveRideDialogBackend;
using velomira::util::ActivityUploadServices;
using velomira::util::RideSaver;
using namespace velomira::test;

namespace {

// Builds the start model from a WEB ride with a default profile and empty lists, joined to one
// complete-distance course.
RideStartModel webRideStart()
{
    const velomira::model::RealLifeVideoDetails details(
        42, "control.vmrt", "Alpe", "A long climb", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
        velomira::model::RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD, 25.0);
    const RealLifeVideo ride(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
    return RideStartModel::forSimModeRide(ride, Course::createCompleteDistanceCourse("Full", 300), {}, false, 0, false);
}

// A web ride ended in its warm-up: saved here, not taken by the own service.
velomira::model::ActivityFile warmUpOnly()
{
    velomira::model::ActivityFile::Lap lap;
    // Rebuilds each of the thirty samples, seconds 0 to 29, with the WARM_UP type, so the lap
    // holds no sample of any other kind.
    for (int second = 0; second < 30; ++second)
        lap.samples.push_back(rideSample(second).toBuilder().type(velomira::model::ActivitySample::WARM_UP).build());
    return velomira::model::ActivityFile("Col de la Croix", "Full course", startTime(), true)
        .toBuilder()
        .laps({lap})
        .build();
}

} // namespace

// The save window against a real saver, database and rides folder, with the
// uploads answered by the fake web service and fake outside services.
class TestSaveRideDialog : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    // Declared after m_environment, so it is constructed after it and destroyed before it.
    SignedInFixture m_web;
    // The services are built from this store's database and from the clients below, so both must
    // outlive m_services.
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<FakeUploadClients> m_clients;
    std::unique_ptr<ActivityUploadServices> m_services;
    RideStartModel m_startModel = webRideStart();

    QString ridesFolder() const { return m_environment.filePath("rides"); }

    int storedActivities()
    {
        QSqlQuery query(m_store->manager().db());
        return query.exec("SELECT COUNT(*) FROM activity") && query.next() ? query.value(0).toInt() : -1;
    }

    // Creates a plain file called "blocker" and points the rides folder at a path beneath it. No
    // directory can be made below a file, so creating the folder fails whatever rights the user
    // has. init() sets the usual folder again for the next test.
    void blockRidesFolder()
    {
        QFile blocker(m_environment.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_web.settings().setTcxFolder(m_environment.filePath("blocker/rides"));
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    // Runs before every test row. The client is made first, because signing in and the upload
    // services both come after it and the services are handed it.
    void init()
    {
        m_web.makeClient();
        m_web.settings().setTcxFolder(ridesFolder());
        // Set again for every row, since savingEndsWithItsTrueOutcome() changes it from its tcx
        // column and m_web lives on between rows.
        m_web.settings().setSaveTcxAlongsideFit(false);
        QVERIFY(m_web.signIn());
        m_store = std::make_unique<ActivityStore>();
        m_clients = std::make_unique<FakeUploadClients>();
        m_services = std::make_unique<ActivityUploadServices>(m_store->db(), m_web.client(), m_web.handler(),
                                                              m_clients->strava, m_clients->trainingPeaks,
                                                              m_clients->intervalsIcu);
    }

    // Takes things down in the reverse order of init(): the services go before the clients and the
    // store they were built from. The files go last, so one row's rides are not there for the
    // next.
    void cleanup()
    {
        m_services.reset();
        m_clients.reset();
        m_store.reset();
        QDir(ridesFolder()).removeRecursively();
        // The blocker is normally a file; the line after covers the case of a directory by that
        // name. Where neither exists, both calls do nothing.
        QFile::remove(m_environment.filePath("blocker"));
        QDir(m_environment.filePath("blocker")).removeRecursively();
    }

    // An empty fault means nothing is broken, and empty reasonNames means no warning may appear.
    // Committed and outcome are separate columns because they can differ: with Strava refusing,
    // the ride is committed although the outcome is uploadFailed.
    void savingEndsWithItsTrueOutcome_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("tcx");
        QTest::addColumn<QString>("fileMessage");
        QTest::addColumn<QString>("finalMessage");
        QTest::addColumn<QString>("reasonNames");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("all saved, FIT only") << "" << false << "FIT file saved" << "Ride has been saved successfully"
                                             << "" << true << "saved";
        QTest::newRow("all saved, FIT and TCX") << "" << true << "FIT and TCX files saved"
                                                << "Ride has been saved successfully" << "" << true << "saved";
        QTest::newRow("Strava refused") << "strava" << false << "FIT file saved" << "Error uploading activity"
                                        << "Strava" << true << "uploadFailed";
        QTest::newRow("ended in its warm-up") << "warm-up" << false << "FIT file saved"
                                              << "Saved on this computer, not sent to Velomira"
                                              << "" << true << "saved";
        QTest::newRow("rides folder cannot be made") << "folder" << false << "Could not save the ride file"
                                                     << "Error saving activity" << "rides folder" << false
                                                     << "saveFailed";
        QTest::newRow("database refuses the ride") << "read-only" << false << "Could not save the ride file"
                                                   << "Error saving activity"
                                                   << "readonly" << false << "saveFailed";
    }

    void savingEndsWithItsTrueOutcome()
    {
        QFETCH(QString, fault);
        QFETCH(bool, tcx);
        QFETCH(QString, fileMessage);
        QFETCH(QString, finalMessage);
        QFETCH(QString, reasonNames);
        QFETCH(bool, committed);
        QFETCH(QString, outcome);
        m_web.settings().setSaveTcxAlongsideFit(tcx);
        if (fault == "strava")
            m_clients->strava.script = {FakeUploadClient::Answer::Refused, FakeUploadClient::Answer::Refused,
                                        FakeUploadClient::Answer::Refused};
        if (fault == "folder")
            blockRidesFolder();
        if (fault == "read-only")
            QVERIFY(QSqlQuery(m_store->manager().db()).exec("PRAGMA query_only = 1"));

        int commits = 0;
        SaveRideDialogBackend backend(m_services->createRideSaver(), m_startModel, ActivityMetaData(),
                                      fault == "warm-up" ? warmUpOnly() : activityWithLaps({30}),
                                      [&commits] { ++commits; });
        // Keeps every message, as the one about the files is replaced by later ones and can
        // afterwards be found only in this list.
        QStringList messages;
        connect(&backend, &SaveRideDialogBackend::messageChanged, this, [&] { messages << backend.message(); });
        // The runner's box is modal: the window waits behind it, on its final word.
        QStringList warnings;
        QString messageUnderBox;
        // The handler runs inside the emit, so it reads the message the window shows at the moment
        // the box comes up.
        connect(&backend, &SaveRideDialogBackend::warning, this, [&](const QString& text) {
            warnings << text;
            messageUnderBox = backend.message();
        });
        // wait() succeeds only for a signal that arrives while it is waiting, so the close has to
        // come from the event loop after start() has returned.
        QSignalSpy closes(&backend, &SaveRideDialogBackend::shouldClose);
        QCOMPARE(backend.outcome(), QStringLiteral("saving"));
        backend.start();
        // The second call must change nothing. A second save would show below as another close,
        // stored activity or commit.
        backend.start();
        // It always ends, and closes by itself: after a second of success, or once the box is gone.
        QVERIFY(closes.wait(15000));
        QCOMPARE(closes.count(), 1);
        QCOMPARE(backend.outcome(), outcome);

        // With the folder blocked the ride still reaches the database, so one row is expected
        // there even though the outcome is saveFailed and nothing is committed.
        QCOMPARE(storedActivities(), fault == "read-only" ? 0 : 1);
        QVERIFY2(messages.contains(fileMessage), qPrintable(messages.join(" | ")));
        QCOMPARE(backend.message(), finalMessage);
        QCOMPARE(commits, committed ? 1 : 0);
        // Rows that expect no warning end in this branch; the checks after it are for the failing
        // rows.
        if (reasonNames.isEmpty()) {
            QVERIFY(warnings.isEmpty());
            QCOMPARE(backend.progress(), 100);
            // A ride the service does not take is not sent, and the window's last word says so.
            QCOMPARE(m_web.service().requests("saveActivityMetaData").isEmpty(), fault == "warm-up");
            return;
        }
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(messageUnderBox, finalMessage);
        // For the read-only row the name sought, "readonly", is part of SQLite's own error text.
        QVERIFY2(warnings[0].contains(reasonNames), qPrintable(warnings[0]));
        if (fault == "strava")
            QVERIFY2(warnings[0].startsWith("Could not upload the activity to: Strava.<br><br>Your ride is saved "
                                            "locally. These uploads will be retried automatically"),
                     qPrintable(warnings[0]));
        // The warning is HTML, so the path is compared in native separators and then escaped, or a
        // character such as & would spoil the match.
        if (fault == "folder") {
            // The file that could not be written is named.
            QVERIFY(warnings[0].contains(
                QDir::toNativeSeparators(m_environment.filePath("blocker/rides")).toHtmlEscaped()));
            QVERIFY(!messages.contains("Ride has been saved successfully"));
            QVERIFY(backend.progress() <= 75);
        }
        if (fault == "read-only") {
            // Not saved, not uploaded, and said so; the copy comes back at the next start.
            QVERIFY2(warnings[0].contains("neither saved nor uploaded"), qPrintable(warnings[0]));
            QVERIFY(!warnings[0].contains("Could not upload"));
            QVERIFY(!messages.contains("Ride has been saved successfully"));
            QCOMPARE(m_web.service().requests("saveActivityMetaData").size(), 0);
        }
    }

    // A ride the database refuses is kept, whole: the box says what is kept
    // and where, and offers to try again. Tried again once there is room, the
    // window shows the save through to its end. Closed instead, the ride stays
    // with the keeper of such rides, which stores it when asked again, and
    // its copy and note go once it is stored.
    void refusedRideIsKeptUntilStored_data()
    {
        QTest::addColumn<bool>("tryAgainInTheBox");
        QTest::newRow("tried again from the box") << true;
        QTest::newRow("box closed, stored later") << false;
    }

    // Both rows begin with the same refusal and end with the same checks: one stored activity, one
    // commit, one FIT upload and no copy left. They differ in who starts the second attempt, the
    // warning handler or the keeper.
    void refusedRideIsKeptUntilStored()
    {
        QFETCH(bool, tryAgainInTheBox);
        // Declared before the keeper and the saver, so the folder is removed only after both are
        // gone.
        QTemporaryDir copies;
        velomira::util::UnstoredRides keeper;
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        saver->setCopyFolder(copies.path());
        // Taken before the saver is moved into the backend. It turns null when the saver is
        // destroyed, which is how the test sees whether the saver is still alive.
        QPointer<RideSaver> watched = saver.get();
        connect(saver.get(), &RideSaver::notStored, &keeper, [&keeper, watched] { keeper.hold(watched); });
        QSqlDatabase& db = m_store->manager().db();
        QVERIFY(QSqlQuery(db).exec("PRAGMA query_only = 1"));

        int commits = 0;
        auto backend = std::make_unique<SaveRideDialogBackend>(std::move(saver), m_startModel, ActivityMetaData(),
                                                               activityWithLaps({30}), [&commits] { ++commits; });
        QStringList warnings;
        bool couldTryAgain = false;
        // Trying again happens inside the signal, before the backend can go on to close, so one
        // close covers both attempts. The text is appended first, making the size 1 on the first
        // warning; a second warning would not try again, and so could not loop.
        connect(backend.get(), &SaveRideDialogBackend::warning, this, [&](const QString& text) {
            warnings << text;
            couldTryAgain = backend->canTryAgain();
            // The rider makes room while the box is up.
            if (tryAgainInTheBox && warnings.size() == 1) {
                // Writing must be allowed before tryAgain(), or the second attempt would meet the
                // same refusal.
                QVERIFY(QSqlQuery(db).exec("PRAGMA query_only = 0"));
                backend->tryAgain();
            }
        });
        QSignalSpy closes(backend.get(), &SaveRideDialogBackend::shouldClose);
        backend->start();
        QVERIFY(closes.wait(15000));
        QCOMPARE(closes.count(), 1);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(couldTryAgain);
        QVERIFY2(warnings[0].contains("neither saved nor uploaded"), qPrintable(warnings[0]));
        QVERIFY2(warnings[0].contains("A copy of the whole ride is kept in "
                                      + QDir::toNativeSeparators(copies.path()).toHtmlEscaped()),
                 qPrintable(warnings[0]));
        // A read-only database on a disk with room: nothing to make room for.
        QVERIFY2(warnings[0].contains("until it is stored or Velomira ends: try again."), qPrintable(warnings[0]));
        QVERIFY2(!warnings[0].contains("make room"), qPrintable(warnings[0]));

        if (tryAgainInTheBox) {
            QCOMPARE(backend->outcome(), QStringLiteral("saved"));
            QCOMPARE(backend->message(), QStringLiteral("Ride has been saved successfully"));
        } else {
            QCOMPARE(backend->outcome(), QStringLiteral("saveFailed"));
            QCOMPARE(keeper.count(), 1);
            QVERIFY2(keeper.text().contains("is not stored yet"), qPrintable(keeper.text()));
            // The window goes; the ride stays held, and the next start would find its note.
            backend.reset();
            // The saver was moved into the backend, yet it outlives it here, because the keeper
            // took hold of it on notStored.
            QVERIFY(watched);
            QCOMPARE(velomira::ride::rideToStoreNotes(copies.path()).size(), 1);
            QCOMPARE(storedActivities(), 0);
            QVERIFY(QSqlQuery(db).exec("PRAGMA query_only = 0"));
            keeper.storeAgain(true);
            // The saver goes away only after the event loop has run, so this is polled and not
            // checked at once.
            QTRY_VERIFY(watched.isNull());
        }
        QCOMPARE(keeper.count(), 0);
        QCOMPARE(storedActivities(), 1);
        // The refused attempt must not have counted: only the attempt that stored the ride calls
        // the callback.
        QTRY_COMPARE(commits, 1);
        QCOMPARE(m_web.service().requests("saveActivityFileFit").size(), 1);
        QVERIFY(velomira::ride::rideToStoreNotes(copies.path()).isEmpty());
        QTRY_VERIFY(velomira::ride::autoSaveCopiesIn(copies.path()).isEmpty());
    }

    // The window may be closed, or the application quit, while the save runs.
    void closingTheWindowLeavesTheSaveToFinish()
    {
        int commits = 0;
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        QPointer<RideSaver> watched = saver.get();
        // Listens to the saver itself, since the backend and its signals are gone before the save
        // ends.
        QSignalSpy finished(saver.get(), &RideSaver::finished);
        auto backend = std::make_unique<SaveRideDialogBackend>(std::move(saver), m_startModel, ActivityMetaData(),
                                                               activityWithLaps({30}), [&commits] { ++commits; });
        backend->start();
        // Destroyed right after start(), before the event loop has run again. The zero commits
        // that follow show the save was still under way.
        backend.reset();
        QCOMPARE(commits, 0);
        QVERIFY(watched);

        QVERIFY(finished.wait(15000));
        QCOMPARE(commits, 1);
        QCOMPARE(storedActivities(), 1);
        // The callback refers to the local commits, so the test must not return while the saver
        // could still call it.
        QTRY_VERIFY(watched.isNull());
        QVERIFY(QFileInfo::exists(ridesFolder()));
    }

    // A window never started deletes its saver and stores nothing.
    void unstartedWindowSavesNothing()
    {
        int commits = 0;
        std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
        QPointer<RideSaver> watched = saver.get();
        {
            SaveRideDialogBackend backend(std::move(saver), m_startModel, ActivityMetaData(), activityWithLaps({30}),
                                          [&commits] { ++commits; });
        }
        // Checked without waiting: the saver has to be gone as soon as the backend's destructor is
        // done.
        QVERIFY(watched.isNull());
        QCOMPARE(storedActivities(), 0);
        QCOMPARE(commits, 0);
    }
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included after it.
QTEST_MAIN(TestSaveRideDialog)
#include "tst_saveridedialog.moc"
