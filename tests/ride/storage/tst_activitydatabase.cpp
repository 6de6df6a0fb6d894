/*
 * Checks how rides, riders, courses and upload entries are written to an SQLite-style store and
 * read back, including rollback, a closed connection and the import of an older JSON store. Before
 * a test runs, a fresh temporary folder and database are set up, and afterwards the connection is
 * shut down, so rows from one test cannot reach the next. Tests mostly store a generated ride
 * through one helper, then compare the returned summary with what the class under test reads and
 * with raw SQL on the same connection. Errors reported along the way are collected in a shared
 * list, which some tests require to be empty or to hold exactly one entry.
 */
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;

using velomira::model::ActivityMetaData;
using velomira::model::ActivityMetaDataBuilder;
using velomira::model::ActivitySample;
using velomira::model::Course;
using velomira::ride::ActivityDatabase;
using velomira::util::DatabaseManager;
using namespace velomira::test;

namespace {

// Returns the first column of the first row, or -1 when the statement fails or gives no row. A
// dropped or misspelt table therefore cannot pass for an empty one in a comparison with 0.
int count(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// A ride from startDistance over `seconds` seconds at 10 m/s.
ActivityFile ride(double startDistance, int seconds, const QDateTime& start = startTime())
{
    ActivityFile activity("Alpe", "Full", start, true);
    // The bound is inclusive, so there is one sample more than there are seconds: ride(200, 70)
    // adds 71 samples, the last at second 70 and 200 + 70 * 10 = 900 metres. Without the last one
    // the expected distances would be 10 metres short.
    for (int i = 0; i <= seconds; ++i)
        activity.addSample(rideSample(i, startDistance));
    return activity;
}

} // namespace

class TestActivityDatabase : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_environment;
    // Members are destroyed in reverse order of declaration, so the activities object goes before
    // the manager it was built on, and the folder goes last, after the database file in it is no
    // longer in use.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<ActivityDatabase> m_activities;
    // Filled by the reporter lambda and emptied in init(), so its size counts the errors of the
    // current test.
    std::vector<QJsonObject> m_reports;

    // Usable only between open() and close(); outside that span m_manager is null and this would
    // dereference it.
    QSqlDatabase& db() { return m_manager->db(); }

    // The path stays the same within a test, so close() followed by open() comes back to the same
    // data. The legacy import test relies on this, and on a JSON file in the folder being picked
    // up here.
    void open()
    {
        m_manager = std::make_unique<DatabaseManager>(m_dir->filePath("velomira.db"));
        m_activities = std::make_unique<ActivityDatabase>(*m_manager, m_dir->path());
    }

    void close()
    {
        // Order matters: the activities object is built on the manager and is released first, and
        // the global shutdown comes last, when this fixture no longer holds a manager. Resetting
        // an empty pointer does nothing, so a second close() without an open() is harmless for
        // these two.
        m_activities.reset();
        m_manager.reset();
        DatabaseManager::globalShutdownDatabase();
    }

    ActivitySummary save(const RealLifeVideo& rlv, const ActivityFile& activity, int riderId = 77,
                         const QString& riderName = "Anna",
                         const Course& course = Course::createCompleteDistanceCourse("Full", 700))
    {
        // Values differ from the defaults so that savedRideReadsBack can tell a stored field from
        // an unset one. User id and course id are not set here; the 77 and -1 read back there are
        // supplied by the save.
        const ActivityMetaData metaData = ActivityMetaDataBuilder()
                                              .favorite(true)
                                              .rating(4)
                                              .virtualPower(true)
                                              .elevationCorrectionPercentage(80)
                                              .productionInformation(velomira::ant::ProductInformation(89, 2875))
                                              .videoCodec("h264")
                                              .resolution(1920)
                                              .serverId(3)
                                              .trainingSessionId(12)
                                              .build();
        return m_activities->saveActivity(rlv, course, activity, "Sweet spot", metaData, riderId, riderName, 72.5);
    }

private slots:
    void initTestCase()
    {
        velomira::util::registerErrorReporter([this](const QJsonObject& report) { m_reports.push_back(report); });
    }

    void init()
    {
        velomira::util::testing::resetErrorReports();
        velomira::util::registerErrorReporter([this](const QJsonObject& report) { m_reports.push_back(report); });
        // Emptied before open(), so an error reported while the database is being created still
        // counts towards the current test.
        m_reports.clear();
        // Replacing the pointer deletes the previous test's folder with its files; cleanup() has
        // closed that database by then.
        m_dir = std::make_unique<QTemporaryDir>();
        open();
    }

    // Qt Test calls this even when a failed check has returned early from the test, so the
    // connection does not stay open for the next one.
    void cleanup() { close(); }

    void savedRideReadsBack()
    {
        const RealLifeVideo rlv = webRide(42, "Alpe");
        // The course runs from 200 to 900 metres and the ride covers exactly that stretch in 70
        // seconds, which is why FULL_RIDE is expected.
        const Course course = Course::createLocalCourse("Full", 200, 900);
        const ActivitySummary saved = save(rlv, ride(200, 70), 77, "Anna", course);
        QVERIFY(saved.id() > 0);
        QCOMPARE(saved.completionType(), ActivitySummary::FULL_RIDE);

        // Raw SQL checks the columns themselves; a mistake made alike in writing and reading would
        // cancel out if only the class's own methods were compared. No WHERE is needed, as the
        // fresh database holds a single activity.
        QSqlQuery stored(db());
        QVERIFY(
            stored.exec("SELECT start_distance, end_distance, course_id, workout_name, completion_type FROM activity"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toDouble(), 200.0);
        QCOMPARE(stored.value(1).toDouble(), 900.0);
        // A local course has no id of its own and is stored as -1.
        QCOMPARE(stored.value(2).toInt(), -1);
        QCOMPARE(stored.value(3).toString(), QString("Sweet spot"));
        QCOMPARE(stored.value(4).toString(), QString("FULL_RIDE"));

        const std::vector<ActivitySummary> found = m_activities->findActivitySummariesForRideAndCourse(rlv, course);
        QCOMPARE(found.size(), std::size_t(1));
        const ActivitySummary& read = found.front();
        QCOMPARE(read.id(), saved.id());
        QCOMPARE(read.type(), ActivitySummary::WEB_RIDE);
        QCOMPARE(read.riderId(), 77);
        QCOMPARE(read.riderName(), QString("Anna"));
        QCOMPARE(read.rideId(), 42);
        QCOMPARE(read.rlvName(), QString("Alpe"));
        QCOMPARE(read.startTime(), startTime());
        QCOMPARE(read.startDistance(), 200.0);
        // Distance ridden is end minus start, 900 - 200 = 700, not the end position.
        QCOMPARE(read.distanceRidden(), 700.0);
        QCOMPARE(read.rideDurationSeconds(), std::chrono::seconds(70));
        QCOMPARE(read.rideFilePath(), saved.rideFilePath());
        QCOMPARE(read.workoutName(), QString("Sweet spot"));
        QCOMPARE(read.metrics().riderWeight(), 72.5);
        QCOMPARE(read.metrics().averagePower(), saved.metrics().averagePower());
        QCOMPARE(read.metrics().maxHeartRate(), saved.metrics().maxHeartRate());

        QCOMPARE(m_activities->findById(saved.id()).courseName(), QString("Full"));
        // An unknown id gives an invalid summary, so callers must test isValid() rather than
        // expect a failure.
        QVERIFY(!m_activities->findById(9999).isValid());

        const ActivityMetaData metaData = m_activities->fetchMetaDataForActivity(saved.id());
        QVERIFY(metaData.isFavorite());
        QCOMPARE(metaData.rating(), 4);
        QCOMPARE(metaData.userId(), 77);
        QCOMPARE(metaData.courseId(), -1);
        QVERIFY(metaData.isUsingVirtualPower());
        QCOMPARE(metaData.productInformation().vendorId(), 89);
        QCOMPARE(metaData.productInformation().modelId(), 2875);
        QCOMPARE(metaData.videoCodec(), QString("h264"));
        QCOMPARE(metaData.resolution(), 1920);
        QCOMPARE(metaData.trainingSessionId(), 12);
    }

    void riderIsRenamedOrAdoptedByAccount()
    {
        const RealLifeVideo rlv = webRide(1, "Alpe");
        QVERIFY(save(rlv, ride(0, 10), 77, "Anna").id() > 0);
        // Same account id with a new name: the existing row is renamed, so the rider count stays
        // at 1.
        QVERIFY(save(rlv, ride(0, 10), 77, "Anna B.").id() > 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM rider"), 1);
        QSqlQuery query(db());
        QVERIFY(query.exec("SELECT name FROM rider WHERE vmra_id = 77") && query.next());
        QCOMPARE(query.value(0).toString(), QString("Anna B."));

        // A rider first stored from a file (no account) is given the account on the same row.
        QVERIFY(m_activities->saveRiderToDatabase(-1, "Bert") > 0);
        QVERIFY(m_activities->saveRiderToDatabase(88, "Bert") > 0);
        QVERIFY(query.exec("SELECT vmra_id FROM rider WHERE name = 'Bert'") && query.next());
        // The id -1 means no account. The later call with 88 matches the row by name and fills in
        // the id, leaving two rows: the renamed rider and this one.
        QCOMPARE(query.value(0).toInt(), 88);
        QCOMPARE(count(db(), "SELECT count(*) FROM rider"), 2);
    }

    void nameOfAnotherAccountDoesNotLoseTheRide()
    {
        const RealLifeVideo rlv = webRide(1, "Alpe");
        QVERIFY(save(rlv, ride(0, 10), 77, "Anna").id() > 0);
        // Another account of the same name: stored apart, the save goes through.
        const ActivitySummary second = save(rlv, ride(0, 10, startTime().addDays(1)), 78, "Anna");
        QVERIFY(second.id() > 0);
        // Names are kept distinct by a suffix, while the account id stays the one passed in.
        QCOMPARE(m_activities->findById(second.id()).riderName(), QString("Anna (2)"));
        QCOMPARE(m_activities->findById(second.id()).riderId(), 78);
        // The name clash is settled within the save and does not surface as a reported error.
        QVERIFY(m_reports.empty());
        // Renaming the first account to a taken name is told apart too.
        QVERIFY(save(rlv, ride(0, 10), 78, "Anna").id() > 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM rider"), 2);
        const ActivitySummary renamed = save(rlv, ride(0, 10), 77, "Anna (2)");
        // The wanted name "Anna (2)" already belongs to account 78, so the suffix is added to the
        // whole requested name, giving "Anna (2) (2)".
        QCOMPARE(m_activities->findById(renamed.id()).riderName(), QString("Anna (2) (2)"));
        // A competitor from a file with that name gets a row of its own, reused next time.
        const int competitor = m_activities->saveRiderToDatabase(-1, "Anna");
        QVERIFY(competitor > 0);
        // The two accounts now hold "Anna (2) (2)" and "Anna (2)", so the plain name belongs to
        // the competitor's row, which the second call must find instead of adding another.
        QCOMPARE(m_activities->saveRiderToDatabase(-1, "Anna"), competitor);
    }

    void webRideKeepsItsNameAndLocalRideIsFoundByName()
    {
        QVERIFY(save(webRide(5, "Old name"), ride(0, 10)).id() > 0);
        // A web ride is identified by its id, so the second save reuses the row. Unlike a rider's
        // name, the ride's stored name is not updated.
        QVERIFY(save(webRide(5, "New name"), ride(0, 10)).id() > 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM ride"), 1);
        QSqlQuery query(db());
        QVERIFY(query.exec("SELECT name, local_ride FROM ride") && query.next());
        QCOMPARE(query.value(0).toString(), QString("Old name"));
        QCOMPARE(query.value(1).toInt(), 0);

        // Local rides have no id (vmra_id is NULL) and are matched by name: two saves as "Local"
        // share a row and the new name adds one, which makes 2.
        QVERIFY(save(localRide("Local"), ride(0, 10)).id() > 0);
        QVERIFY(save(localRide("Local"), ride(0, 10)).id() > 0);
        QVERIFY(save(localRide("Local renamed"), ride(0, 10)).id() > 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM ride WHERE local_ride = 1 AND vmra_id IS NULL"), 2);
    }

    void failedSaveIsRolledBackAndReported()
    {
        QSqlQuery(db()).exec("DROP TABLE activity_metrics");
        // With this table gone, the rider and ride rows can still be inserted and the save fails
        // only at the activity, so there is something to roll back.
        QSqlQuery(db()).exec("DROP TABLE activity");
        const ActivitySummary summary = save(webRide(3, "Alpe"), ride(0, 10));
        // Id 0 marks a ride that was not stored. The summary is still valid, so the caller can go
        // on showing the ride's figures.
        QCOMPARE(summary.id(), 0);
        QVERIFY(summary.isValid());
        QCOMPARE(count(db(), "SELECT count(*) FROM rider"), 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM ride"), 0);
        QCOMPARE(m_reports.size(), std::size_t(1));
        // The message holds the ids reached before the rollback: rider and ride each got 1 in
        // their empty tables, and activity=0 shows which step failed.
        QVERIFY(m_reports.front().value("errorMessage").toString().contains("rider=1 ride=1 activity=0"));
    }

    // A stored ride is never left without the rows that get it uploaded:
    // they are written with it, or neither is.
    void saveQueuesTheUploadsWithTheRide()
    {
        const ActivitySummary saved = save(webRide(3, "Alpe"), ride(0, 10));
        QVERIFY(saved.id() > 0);
        for (const auto target :
             {velomira::model::UploadTarget::Velomira, velomira::model::UploadTarget::Strava,
              velomira::model::UploadTarget::TrainingPeaks, velomira::model::UploadTarget::IntervalsIcu})
            QCOMPARE(m_activities->activityUploadStatusForTarget(saved.id(), target), ActivityDatabase::QUEUED);
        const auto unfinished = m_activities->findUnfinishedUploads(77);
        // Four targets are queued, but the result has one entry per activity with a settled flag
        // for a target, hence size 1.
        QCOMPARE(unfinished.size(), std::size_t(1));
        QCOMPARE(unfinished.front().activityId, saved.id());
        QVERIFY(!unfinished.front().velomiraSettled);
        QVERIFY(!unfinished.front().intervalsIcuSettled);

        // Only the queueing step can fail now, after the activity and its metrics have been
        // written; the counts of 1 below are the first ride alone.
        QSqlQuery(db()).exec("DROP TABLE activity_upload");
        const ActivitySummary unqueued = save(webRide(3, "Alpe"), ride(0, 10, startTime().addSecs(600)));
        QCOMPARE(unqueued.id(), 0);
        QCOMPARE(count(db(), "SELECT count(*) FROM activity"), 1);
        QCOMPARE(count(db(), "SELECT count(*) FROM activity_metrics"), 1);
        QCOMPARE(m_reports.size(), std::size_t(1));
    }

    void saveWithTheDatabaseClosed()
    {
        close();
        {
            // Opening a folder fails: the connection stays closed.
            QDir(m_dir->path()).mkdir("folder.db");
            // This inner scope destroys the activities object and then the manager before the
            // global shutdown after it, the same order as in close().
            DatabaseManager manager(m_dir->filePath("folder.db"));
            QVERIFY(!manager.db().isOpen());
            ActivityDatabase activities(manager, m_dir->path());
            // The expected warning must be announced before the call that logs it. Qt Test also
            // fails the test if the message never arrives, so this checks the warning as well as
            // silencing it.
            QTest::ignoreMessage(QtWarningMsg, "saveActivity DB not open!");
            const ActivitySummary summary = activities.saveActivity(webRide(3, "Alpe"), Course(), ride(0, 20),
                                                                    QString(), ActivityMetaData(), 7, "Anna", 70);
            QCOMPARE(summary.id(), 0);
            // Figures come from the samples, not from the database: 20 seconds at 10 m/s give 200
            // metres even though nothing was stored.
            QCOMPARE(summary.distanceRidden(), 200.0);
            QTest::ignoreMessage(QtWarningMsg, "findActivitySummariesForRide DB not open!");
            QVERIFY(activities.findActivitySummariesForRideAndCourse(webRide(3, "Alpe"), Course()).empty());
            QTest::ignoreMessage(QtWarningMsg, "fetchMetaDataForActivity DB not open!");
            QCOMPARE(activities.fetchMetaDataForActivity(1).rating(), 0);
        }
        DatabaseManager::globalShutdownDatabase();
        // Puts the fixture back in the state init() left it in.
        open();
    }

    void competitorFromFileIsStoredOnceAndRecognised()
    {
        const RealLifeVideo rlv = localRide("Local");
        const Course course = Course::createLocalCourse("Full", 0, 500);
        const ActivityFile file = ride(0, 50);
        QVERIFY(!m_activities->isRideFileAlreadyInDatabase(rlv, course, file));
        const ActivitySummary stored = m_activities->saveRideSummary(rlv, course, file, "Chris", 80, "/rides/c.tcx");
        QVERIFY(stored.id() > 0);
        // Unlike saveActivity, this path writes no metadata row for the ride.
        QCOMPARE(count(db(), "SELECT count(*) FROM activity_meta_data"), 0);
        QVERIFY(m_activities->isRideFileAlreadyInDatabase(rlv, course, file));
        // The same ride starting 60 seconds later is not recognised, so the start time is part of
        // the match.
        QVERIFY(!m_activities->isRideFileAlreadyInDatabase(rlv, course, ride(0, 50, startTime().addSecs(60))));
        QCOMPARE(m_activities->findById(stored.id()).riderId(), -1);
        QCOMPARE(m_activities->findById(stored.id()).rideFilePath(), QString("/rides/c.tcx"));
    }

    void copyForTheRidePartRecomputesFromTheFile()
    {
        const ActivitySummary summary = save(webRide(1, "Alpe"), ride(0, 100));
        const ActivityFile part = ride(0, 40);
        // Called on the class, so it needs no database. Duration, distance and power are taken
        // from the shorter file (40 seconds, 400 metres), while rider weight, start time and id
        // are carried over from the summary.
        const ActivitySummary copy = ActivityDatabase::copySummaryForOnlyRidePart(summary, part);
        QCOMPARE(copy.rideDurationSeconds(), std::chrono::seconds(40));
        QCOMPARE(copy.distanceRidden(), 400.0);
        QCOMPARE(copy.metrics().averagePower(), part.averagePower());
        QCOMPARE(copy.metrics().riderWeight(), 72.5);
        QCOMPARE(copy.startTime(), summary.startTime());
        QCOMPARE(copy.id(), summary.id());
    }

    void legacyStoreIsImportedOnceInOneTransaction()
    {
        close();
        // Removes the database that init() created, so that the next open() builds a new one with
        // the JSON file already in place.
        QFile::remove(m_dir->filePath("velomira.db"));
        QJsonArray rides;
        rides.append(QJsonObject{{"rideId", 0},
                                 {"riderName", "Dora"},
                                 {"startTime", "2019-01-02T10:00:00Z"},
                                 {"rideTime", "01:02:03"},
                                 {"rlvName", "Local"},
                                 {"courseName", "Full"},
                                 {"startDistance", 100},
                                 {"endDistance", 500},
                                 {"rideFilePath", "/r/a.tcx"},
                                 {"metrics", QJsonObject{{"averagePower", 180}, {"riderWeight", 60}}}});
        // A missing rideId is treated like the 0 above: both entries land on one local ride named
        // "Local". Course name and metrics are absent too, and the entry must still be imported.
        rides.append(QJsonObject{{"riderName", "Dora"},
                                 {"startTime", "2019-01-03T10:00:00Z"},
                                 {"rideTime", "10:00"},
                                 {"rlvName", "Local"},
                                 {"startDistance", 0},
                                 {"endDistance", 300}});
        // A non-zero rideId makes this a web ride; start time and duration are left out.
        rides.append(QJsonObject{{"rideId", 9}, {"riderName", "Ede"}, {"rlvName", "Web"}, {"endDistance", 50}});
        QFile legacy(m_dir->filePath("activitydb.json"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(QJsonDocument(QJsonObject{{"rides", rides}}).toJson());
        // Closing flushes the buffered text to disk, so that open() reads a complete file.
        legacy.close();

        open();
        QCOMPARE(count(db(), "SELECT count(*) FROM activity"), 3);
        QCOMPARE(count(db(), "SELECT count(*) FROM ride WHERE name = 'Local' AND local_ride = 1"), 1);
        QCOMPARE(count(db(), "SELECT count(*) FROM ride WHERE vmra_id = 9 AND local_ride = 0"), 1);
        QCOMPARE(count(db(), "SELECT count(*) FROM activity_meta_data"), 0);
        // The old entries carry neither a course id nor a completion type, so the import fills in
        // -1 and UNKNOWN.
        QCOMPARE(count(db(), "SELECT count(*) FROM activity WHERE course_id = -1 AND completion_type = 'UNKNOWN'"), 3);
        const ActivitySummary first = m_activities->findById(1);
        QCOMPARE(first.distanceRidden(), 400.0);
        // "01:02:03" is 3600 + 120 + 3 = 3723 seconds. Looking up id 1 relies on the entries being
        // inserted in array order into an empty table.
        QCOMPARE(first.rideDurationSeconds(), std::chrono::seconds(3723));
        QCOMPARE(first.metrics().averagePower(), 180);

        close();
        open();
        // A second import on reopening would raise the count to 6.
        QCOMPARE(count(db(), "SELECT count(*) FROM activity"), 3);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestActivityDatabase)
#include "tst_activitydatabase.moc"
