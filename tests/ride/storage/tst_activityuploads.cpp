/*
 * Checks the upload rows kept for each ride and target service, against a real SQLite file in a
 * temporary directory. init() builds a new directory, manager and ride store for each test and
 * data row, saveFor() stores a ride without upload rows, and the test then adds the rows it needs.
 * Results are read back through the store's own look-ups or, where the stored text matters,
 * through plain SQL on the manager's connection. Some tests plant odd values with SQL or open a
 * second connection that writes to or locks the same file. cleanup() drops the store before the
 * manager and closes the shared connection last.
 */
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using velomira::model::ActivityFile;

using velomira::model::ActivityMetaData;
using velomira::model::Course;
using velomira::model::UploadTarget;
using velomira::ride::ActivityDatabase;
using velomira::util::DatabaseManager;
using namespace velomira::test;

class TestActivityUploads : public QObject
{
    Q_OBJECT

private:
    velomira::test::TestEnvironment m_environment;
    // Declared in order of dependence: the store is built on the manager, and the manager on a
    // file in the directory. Members are destroyed in reverse, so none outlives what it uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<ActivityDatabase> m_db;

    // Stores a five-sample ride and returns its id, with the upload table holding nothing for it.
    // Tests that store several rides pass different offsets, so that their start times differ. A
    // rider id of -1 stands for a ride without a known rider.
    int saveFor(int riderId, const QString& riderName, int secondsOffset = 0)
    {
        ActivityFile activity("Alpe", "Full", startTime().addSecs(secondsOffset), true);
        for (int i = 0; i < 5; ++i)
            activity.addSample(rideSample(i));
        const int id = m_db->saveActivity(webRide(1, "Alpe"), Course(), activity, QString(), ActivityMetaData(),
                                          riderId, riderName, 70)
                           .id();
        // Each test sets the rows it needs; those the save queued go.
        QSqlQuery(m_manager->db()).exec(QStringLiteral("DELETE FROM activity_upload WHERE activity_id = %1").arg(id));
        return id;
    }

    // Counts over the whole table, not one ride, so a row written for a wrong ride or target shows
    // up as well.
    int rows()
    {
        QSqlQuery query(m_manager->db());
        query.exec("SELECT count(*) FROM activity_upload");
        query.next();
        return query.value(0).toInt();
    }

private slots:
    void init()
    {
        // The old directory goes only here, when the pointer is replaced. By then cleanup() has
        // closed the database inside it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_manager = std::make_unique<DatabaseManager>(m_dir->filePath("velomira.db"));
        m_db = std::make_unique<ActivityDatabase>(*m_manager, m_dir->path());
    }

    void cleanup()
    {
        // The store works on the manager it was given by reference, so it must go first. The
        // connection is shared beyond a single manager and needs the explicit shutdown, or the
        // next test would go on using this test's file.
        m_db.reset();
        m_manager.reset();
        DatabaseManager::globalShutdownDatabase();
    }

    void statusIsUpsertedAndKeepsAttempts()
    {
        const int id = saveFor(7, "Anna");
        QVERIFY(m_db->saveActivityUploadStatus(id, UploadTarget::Strava, ActivityDatabase::INITIAL));
        QCOMPARE(m_db->incrementUploadAttempts(id, UploadTarget::Strava), 1);
        QCOMPARE(m_db->incrementUploadAttempts(id, UploadTarget::Strava), 2);
        QCOMPARE(m_db->incrementUploadAttempts(id, UploadTarget::Strava), 3);
        // A second save for the same ride and target has to change the row in place. Deleting and
        // inserting it anew would also leave one row, but would lose the three attempts that the
        // plain query below looks for.
        QVERIFY(m_db->saveActivityUploadStatus(id, UploadTarget::Strava, ActivityDatabase::MERGED));
        QCOMPARE(rows(), 1);
        QCOMPARE(m_db->activityUploadStatusForTarget(id, UploadTarget::Strava), ActivityDatabase::MERGED);
        QSqlQuery query(m_manager->db());
        // Reads the columns directly, since target and status are stored as names and not as enum
        // numbers. Renaming either text would make existing files unreadable to the look-ups.
        QVERIFY(query.exec("SELECT target, status, attempts FROM activity_upload") && query.next());
        QCOMPARE(query.value(0).toString(), QString("Strava"));
        QCOMPARE(query.value(1).toString(), QString("MERGED"));
        QCOMPARE(query.value(2).toInt(), 3);
    }

    void pairsWithoutARowAreLeftAlone()
    {
        const int id = saveFor(7, "Anna");
        // Zero means there was no row to count on. With a row, the first call returns 1, as in the
        // test above.
        QCOMPARE(m_db->incrementUploadAttempts(id, UploadTarget::TrainingPeaks), 0);
        QVERIFY(!m_db->updateActivityUploadStatusIfExists(id, UploadTarget::TrainingPeaks, ActivityDatabase::OK));
        QCOMPARE(rows(), 0);
        // Without a row the look-up answers FAIL, which findUnfinishedUploads() treats as settled:
        // a service the ride was never meant for is not tried later.
        QCOMPARE(m_db->activityUploadStatusForTarget(id, UploadTarget::TrainingPeaks), ActivityDatabase::FAIL);

        QVERIFY(m_db->saveActivityUploadStatus(id, UploadTarget::TrainingPeaks, ActivityDatabase::INITIAL));
        QVERIFY(m_db->updateActivityUploadStatusIfExists(id, UploadTarget::TrainingPeaks, ActivityDatabase::OK));
        QCOMPARE(m_db->activityUploadStatusForTarget(id, UploadTarget::TrainingPeaks), ActivityDatabase::OK);
    }

    void serviceIdIsStored()
    {
        const int id = saveFor(7, "Anna");
        QVERIFY(m_db->saveActivityVelomiraId(id, 5555));
        QCOMPARE(m_db->findById(id).vmraId(), 5555);
        // No ride has this id, so the update touches nothing, and that must be reported as false
        // and not as success.
        QVERIFY(!m_db->saveActivityVelomiraId(id + 100, 1));
    }

    void unknownStoredTextReadsAsFail()
    {
        const int id = saveFor(7, "Anna");
        QVERIFY(m_db->saveActivityUploadStatus(id, UploadTarget::Velomira, ActivityDatabase::PREPARED));
        QCOMPARE(m_db->activityUploadStatusForTarget(id, UploadTarget::Velomira), ActivityDatabase::PREPARED);
        // Lower-case 'ok' is not the stored name 'OK', so the match is case-sensitive. The look-up
        // must also go to the table here, since this run itself last wrote PREPARED.
        QSqlQuery(m_manager->db()).exec("UPDATE activity_upload SET status = 'ok'");
        QCOMPARE(m_db->activityUploadStatusForTarget(id, UploadTarget::Velomira), ActivityDatabase::FAIL);
    }

    // A stored hold is obeyed at most for the longest wait the uploaders
    // take, whatever its stored wait says.
    void storedHoldIsCappedWhereItIsRead_data()
    {
        // A QVariant column lets the rows carry what a damaged or older row may hold: null, text,
        // or numbers out of range.
        QTest::addColumn<QVariant>("holdSeconds");
        QTest::addColumn<qint64>("heldSeconds");
        QTest::newRow("ten minutes") << QVariant(600) << qint64(600);
        QTest::newRow("no wait kept") << QVariant() << qint64(3 * 3600);
        // Ten days are 864000 seconds and are cut to the cap of 3 * 3600 = 10800.
        QTest::newRow("ten days") << QVariant(10 * 24 * 3600) << qint64(3 * 3600);
        // 2^60 seconds would overflow a 64-bit count of milliseconds when multiplied by 1000, so
        // the cap has to apply before such a conversion.
        QTest::newRow("beyond any clock") << QVariant(qint64(1) << 60) << qint64(3 * 3600);
        // A negative wait ends at the moment of reading and does not reach into the past.
        QTest::newRow("negative") << QVariant(-5000) << qint64(0);
        QTest::newRow("text") << QVariant("soon") << qint64(3 * 3600);
    }

    void storedHoldIsCappedWhereItIsRead()
    {
        QFETCH(QVariant, holdSeconds);
        QFETCH(qint64, heldSeconds);
        const int id = saveFor(7, "Anna");
        QVERIFY(m_db->saveActivityUploadStatus(id, UploadTarget::Strava, ActivityDatabase::INITIAL));
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        QSqlQuery damage(m_manager->db());
        damage.prepare("UPDATE activity_upload SET not_before = ?, hold_seconds = ?");
        // The stored end lies 60 days ahead, far beyond every expected result. What comes back is
        // therefore decided by hold_seconds and the cap: for 600 the hold ends at now + 600
        // seconds.
        damage.addBindValue(now.addDays(60).toMSecsSinceEpoch());
        damage.addBindValue(holdSeconds);
        QVERIFY(damage.exec());
        QCOMPARE(m_db->uploadsHeldUntil(UploadTarget::Strava, now), now.addSecs(heldSeconds));
        // Read again later, the hold runs on from where it was cut, not from the new now.
        QCOMPARE(m_db->uploadsHeldUntil(UploadTarget::Strava, now.addSecs(60)), now.addSecs(heldSeconds));
    }

    // The look-ups every upload makes on the GUI thread never wait for a
    // lock another program holds, not even one that keeps readers out: they
    // answer what this run last knew, else a status still to do (the
    // uploaders then ask the service before sending). The connection's wait
    // is set far longer than any run of the test, so that a look-up that
    // waits shows whatever the machine's load.
    void lookUpsDoNotWaitForAnotherProgramsLock()
    {
        const int known = saveFor(7, "Anna");
        const int unknown = saveFor(7, "Anna", 3600);
        QVERIFY(m_db->saveActivityUploadStatus(known, UploadTarget::Strava, ActivityDatabase::PREPARED));
        QVERIFY(m_db->saveActivityUploadStatus(unknown, UploadTarget::Strava, ActivityDatabase::OK));
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // 900 seconds lie under the cap, so the hold is given back unchanged below.
        QVERIFY(m_db->holdPendingUploads(UploadTarget::Strava, now.addSecs(900), now));
        QCOMPARE(m_db->uploadsHeldUntil(UploadTarget::Strava, now), now.addSecs(900));
        {
            // Written behind this connection's back: nothing it read or wrote.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(m_dir->filePath("velomira.db"));
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QString("UPDATE activity_upload SET status = 'INITIAL' WHERE "
                                                  "activity_id = %1")
                                              .arg(unknown)));
        }
        // Qt wants every handle and query of a connection gone before it is removed, hence the
        // block around the handle above.
        QSqlDatabase::removeDatabase("another program");
        // While the file is free the table decides: the other connection's INITIAL replaces the OK
        // this run wrote itself.
        QCOMPARE(m_db->activityUploadStatusForTarget(unknown, UploadTarget::Strava), ActivityDatabase::INITIAL);
        QVERIFY(m_db->saveActivityUploadStatus(unknown, UploadTarget::TrainingPeaks, ActivityDatabase::OK));
        // 120000 ms is twice the limit checked at the end, so a single look-up that waits for the
        // lock is enough to break it.
        QVERIFY(QSqlQuery(m_manager->db()).exec("PRAGMA busy_timeout = 120000"));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(m_dir->filePath("velomira.db"));
            QVERIFY(other.open());
            // An exclusive transaction shuts out readers too when SQLite uses its rollback
            // journal. A plain write lock would still let the look-ups read the file.
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            QElapsedTimer elapsed;
            elapsed.start();
            QCOMPARE(m_db->activityUploadStatusForTarget(known, UploadTarget::Strava), ActivityDatabase::PREPARED);
            // Answered from memory. The same holds for the QUEUED state below: saveFor() deleted
            // that row with plain SQL, which the store did not see, so it still knows the state
            // its own save wrote.
            QCOMPARE(m_db->activityUploadStatusForTarget(unknown, UploadTarget::TrainingPeaks), ActivityDatabase::OK);
            // The rows its save queued, as this run wrote them; a ride it knows nothing of is still to do.
            QCOMPARE(m_db->activityUploadStatusForTarget(unknown, UploadTarget::Velomira), ActivityDatabase::QUEUED);
            // No ride has this id. With the file readable a missing row means FAIL, but under a
            // lock the row may merely be out of reach, so the answer is INITIAL and the upload is
            // not given up.
            QCOMPARE(m_db->activityUploadStatusForTarget(unknown + 1, UploadTarget::Velomira),
                     ActivityDatabase::INITIAL);
            QCOMPARE(m_db->uploadsHeldUntil(UploadTarget::Strava, now.addSecs(60)), now.addSecs(900));
            // A target without a hold gives a null date, under the lock as well.
            QCOMPARE(m_db->uploadsHeldUntil(UploadTarget::TrainingPeaks, now), QDateTime());
            // The upload recovery's reads: what they cannot read waits for a later run.
            QVERIFY(!m_db->findById(known).isValid());
            QVERIFY(m_db->findUnfinishedUploads(7).empty());
            QVERIFY2(elapsed.elapsed() < 60000, qPrintable(QString::number(elapsed.elapsed())));
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase("another program");
        // The connection's own wait comes back afterwards.
        QSqlQuery timeout(m_manager->db());
        QVERIFY(timeout.exec("PRAGMA busy_timeout") && timeout.next());
        QCOMPARE(timeout.value(0).toInt(), 120000);
    }

    // Sets up one ride for each case: partly done, barely begun, fully done, another rider's, and
    // one without a rider.
    void unfinishedUploadsOfOneRider()
    {
        const int first = saveFor(7, "Anna", 0);
        const int second = saveFor(7, "Anna", 60);
        const int done = saveFor(7, "Anna", 120);
        const int other = saveFor(8, "Bert", 180);
        const int anonymous = saveFor(-1, "Chris", 240);

        m_db->saveActivityUploadStatus(first, UploadTarget::Velomira, ActivityDatabase::OK);
        m_db->saveActivityUploadStatus(first, UploadTarget::Strava, ActivityDatabase::INITIAL);
        m_db->saveActivityUploadStatus(second, UploadTarget::Velomira, ActivityDatabase::PREPARED);
        m_db->saveActivityUploadStatus(second, UploadTarget::IntervalsIcu, ActivityDatabase::FAIL);
        m_db->saveActivityUploadStatus(done, UploadTarget::Velomira, ActivityDatabase::OK);
        m_db->saveActivityUploadStatus(done, UploadTarget::Strava, ActivityDatabase::MERGED);
        m_db->saveActivityUploadStatus(other, UploadTarget::Velomira, ActivityDatabase::INITIAL);
        m_db->saveActivityUploadStatus(anonymous, UploadTarget::Velomira, ActivityDatabase::INITIAL);

        const auto uploads = m_db->findUnfinishedUploads(7);
        // The ride in done is left out, since OK and MERGED both count as settled.
        QCOMPARE(uploads.size(), std::size_t(2));
        QCOMPARE(uploads[0].activityId, first);
        QVERIFY(uploads[0].velomiraSettled);
        QVERIFY(!uploads[0].stravaSettled);
        // The first ride has no TrainingPeaks row, and a missing row counts as settled. Its
        // IntervalsIcu is settled for the same reason, whereas the second ride's is settled by
        // FAIL.
        QVERIFY(uploads[0].trainingPeaksSettled);
        QVERIFY(uploads[0].intervalsIcuSettled);
        QCOMPARE(uploads[1].activityId, second);
        QVERIFY(!uploads[1].velomiraSettled);
        QVERIFY(uploads[1].stravaSettled);
        QVERIFY(uploads[1].intervalsIcuSettled);

        QCOMPARE(m_db->findUnfinishedUploads(8).size(), std::size_t(1));
        // The ride saved under -1 does have an INITIAL row, yet it is not offered: -1 names no
        // rider whose uploads could be resumed.
        QVERIFY(m_db->findUnfinishedUploads(-1).empty());
    }
};

// The tests need an event loop but no windows, so a core application is enough. The moc include
// below is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestActivityUploads)
#include "tst_activityuploads.moc"
