/*
 * Drives the backend of the dialog that adds a competitor from a recorded ride file, without any
 * window. A test writes a file to disk, hands it to loadTcx, and then looks at okEnabled, the
 * emitted signals and, after requestAccept, the rows in a real database. Loading decides whether
 * the file fits the ride and course; accepting stores it and asks the window to close. The tests
 * also make the store fail in several ways and expect a warning, no stored row and a dialog that
 * can try again.
 */
#include "ridudegui/ridestart/loadcompetitordialog.h"

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "ride/storage/ridefilewriter.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <optional>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;
using velomira::model::Course;
using velomira::model::GeoPosition;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::LoadCompetitorFromTcxDialogBackend;

namespace {

const QGeoCoordinate kStart(45.0, 6.0);

// A 2 km ride heading north from kStart, with positions; its course starts at 0.
RealLifeVideo positionedRide()
{
    using namespace velomira::model;
    // File type and ride data are fixed; what the tests depend on are the course and the positions
    // set further down.
    const RealLifeVideoDetails details(3, "c.vmrt", "Col", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
                                       RealLifeVideoFileType::GPX, QUrl(), false, RideType::ROAD, 25.0);
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 100), ProfileEntry(2000, 0, 150)});
    // The only course runs from 0 to 1000 m, so a competitor's file is measured against 1000 m
    // although the ride itself is 2000 m long.
    return RealLifeVideo(details, {}, {Course::createLocalCourse("First km", 0, 1000)}, {DistanceMappingEntry(0, 0, 0.5)},
                         profile, {}, {GeoPosition(0, 0, kStart), GeoPosition(2000, 0, kStart.atDistanceAndAzimuth(2000, 0))},
                         {});
}

} // namespace

// Qt Test runs all tests on one object of this class. The database is new for each test and each
// data row, through init and cleanup, while the ride, the course and the file counter live on from
// test to test.
class TestLoadCompetitorDialog : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // Declared before m_database, which is built from a reference to the manager and therefore
    // must be destroyed first.
    std::unique_ptr<velomira::util::DatabaseManager> m_manager;
    std::unique_ptr<velomira::ride::ActivityDatabase> m_database;
    velomira::config::VelomiraSettings m_settings;
    // A default profile, for a user who has entered nothing; it goes to each dialog backend as the
    // current user.
    velomira::config::FullUserProfile m_nobody;
    // Must stay above m_course: members are initialised in the order of declaration, and m_course
    // is taken from this ride's course list.
    RealLifeVideo m_ride = positionedRide();
    Course m_course = m_ride.courses().front();
    // Numbers the files from writeRide, so that a later file does not overwrite an earlier one in
    // the same folder.
    int m_files = 0;

    // A recorded ride of the given length starting offset metres from the
    // course start (no positions at all when offset is negative).
    QString writeRide(double metres, double offset, const QString& suffix = ".tcx", int minute = 0)
    {
        ActivityFile activity("Col", "First km", QDateTime(QDate(2026, 4, 2), QTime(10, minute)), true);
        // One sample a second at 10 m/s, up to and including the full length: 1010 m gives seconds
        // 0 to 101, which is 102 samples. A length that is not a multiple of ten would end at the
        // last full ten metres.
        for (int second = 0; second * 10.0 <= metres; ++second) {
            auto builder = ActivitySample::builder(std::chrono::seconds(second)).distance(second * 10.0).power(200);
            // The point is first moved east by the offset and then north by the distance ridden.
            // The whole track therefore runs parallel to the course: with an offset of 50 it stays
            // about 50 m beside it, not just at the start.
            if (offset >= 0)
                builder.geoPosition(GeoPosition(second * 10.0, 0,
                                                kStart.atDistanceAndAzimuth(offset, 90).atDistanceAndAzimuth(second * 10.0, 0)));
            activity.addSample(builder.build());
        }
        const QString path = m_environment.filePath(QStringLiteral("ride%1%2").arg(++m_files).arg(suffix));
        QFile file(path);
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // string; a failed write ends the whole run instead. The file is closed when it goes out
        // of scope, so its contents are complete before a caller loads the path.
        if (!file.open(QIODevice::WriteOnly) || !velomira::ride::RideFileWriter().writeTcx(activity, &file))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Asks the database rather than the backend, so a test sees what was really stored for this
    // ride and course.
    int storedCompetitors() const
    {
        return int(m_database->findActivitySummariesForRideAndCourse(m_ride, m_course).size());
    }

private slots:
    void init()
    {
        m_manager = std::make_unique<velomira::util::DatabaseManager>(m_environment.filePath("velomira.db"));
        m_database = std::make_unique<velomira::ride::ActivityDatabase>(*m_manager);
    }

    void cleanup()
    {
        // The order matters: m_database refers to the manager and goes first, then the manager,
        // then the global shutdown. Only after that is the file removed, because an open database
        // file cannot be deleted on every platform. The next init then starts with an empty
        // database.
        m_database.reset();
        m_manager.reset();
        velomira::util::DatabaseManager::globalShutdownDatabase();
        QFile::remove(m_environment.filePath("velomira.db"));
    }

    void fileMustStartAtTheCourseAndCoverIt_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("warning");
        // The file keeps its positions to a few centimetres.
        QTest::newRow("9.5 m off, longer than the course") << 1010.0 << 9.5 << "";
        // Together with the row above, this puts the limit for the distance from the course start
        // between 9.5 and 10.5 m.
        QTest::newRow("10.5 m off") << 1010.0 << 10.5 << "Not a file for this ride and course";
        // A file must be longer than the course, not just as long: 1000 m is refused here, while
        // 1010 m passes in the first row.
        QTest::newRow("exactly the course's length") << 1000.0 << 0.0 << "Not a file for this ride and course";
        // A negative offset makes writeRide leave out the positions. The length would be enough,
        // so the missing positions alone lead to the refusal.
        QTest::newRow("no positions") << 1500.0 << -1.0 << "Not a file for this ride and course";
    }

    void fileMustStartAtTheCourseAndCoverIt()
    {
        QFETCH(double, metres);
        QFETCH(double, offset);
        QFETCH(QString, warning);
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        QSignalSpy warnings(&backend, &LoadCompetitorFromTcxDialogBackend::warning);
        backend.loadTcx(writeRide(metres, offset));
        // An empty expected warning marks a row that must be accepted: OK is enabled and no
        // warning arrives. Any other row expects exactly one warning and a disabled OK.
        QCOMPARE(backend.okEnabled(), warning.isEmpty());
        QCOMPARE(warnings.count(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(warnings.first().at(0).toString(), warning);
            // These files do hold distances, so the details in the second argument must not blame
            // missing ones. The next test covers the case where they do.
            QVERIFY(!warnings.first().at(1).toString().contains("no distance information"));
        }
    }

    void unreadableFileTellsOfMissingDistance_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named FIT, upper case") << "broken.FIT";
        QTest::newRow("any other name is read as TCX") << "broken.gpx";
    }

    void unreadableFileTellsOfMissingDistance()
    {
        QFETCH(QString, name);
        const QString path = m_environment.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This text is neither FIT nor TCX, so whichever reader the name selects gets no activity
        // out of it.
        file.write("not an activity");
        file.close();
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        QSignalSpy warnings(&backend, &LoadCompetitorFromTcxDialogBackend::warning);
        backend.loadTcx(path);
        QVERIFY(!backend.okEnabled());
        QCOMPARE(warnings.count(), 1);
        // The note has to be the last thing in the details, set apart from the text before it by a
        // blank line.
        QVERIFY(warnings.first().at(1).toString().endsWith("\n\nNote: There is no distance information in the file."));
    }

    // Stored once under the rider's name; the same file again is refused.
    void acceptedFileIsStoredOnce()
    {
        const QString path = writeRide(1200, 0);
        {
            LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
            QCOMPARE(backend.riderName(), "Unknown");
            // The name field starts as "Unknown", but an emptied one is stored as "Unknown Rider",
            // as the check on the stored row shows.
            backend.setRiderName("");
            QSignalSpy information(&backend, &LoadCompetitorFromTcxDialogBackend::information);
            QSignalSpy closes(&backend, &LoadCompetitorFromTcxDialogBackend::shouldClose);
            // Accepting before any file was loaded must leave the window open.
            backend.requestAccept();
            QCOMPARE(closes.count(), 0);
            backend.loadTcx(path);
            backend.requestAccept();
            QCOMPARE(information.count(), 1);
            QCOMPARE(information.first().at(0).toString(), "Activity added");
            QCOMPARE(closes.count(), 1);
        }
        const auto stored = m_database->findActivitySummariesForRideAndCourse(m_ride, m_course);
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored.front().riderName(), "Unknown Rider");

        // A new backend, made after the first one is gone, so it can know of the earlier file only
        // from the database. The duplicate is already reported on loading, before OK could be
        // pressed.
        LoadCompetitorFromTcxDialogBackend again(m_ride, m_course, m_settings, m_nobody, *m_database);
        QSignalSpy warnings(&again, &LoadCompetitorFromTcxDialogBackend::warning);
        again.loadTcx(path);
        QVERIFY(!again.okEnabled());
        QCOMPARE(warnings.first().at(0).toString(), "Duplicate Activity");
    }

    // A file whose Id is the moment of its export, 18 days after the ride, is stored under the day
    // of the ride, where its first lap starts.
    void competitorIsStoredUnderItsRidesDate()
    {
        const QString path = writeRide(1200, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        const qsizetype id = xml.indexOf("<Id>");
        QVERIFY(id >= 0);
        // Replaces everything from the opening tag up to, but not including, the closing tag,
        // which stays in place and keeps the XML well formed.
        xml.replace(id, xml.indexOf("</Id>") - id, "<Id>2026-04-20T18:02:00Z");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(xml) == xml.size());
        file.close();

        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        backend.loadTcx(path);
        QVERIFY(backend.okEnabled());
        backend.requestAccept();
        const auto stored = m_database->findActivitySummariesForRideAndCourse(m_ride, m_course);
        QCOMPARE(int(stored.size()), 1);
        // writeRide starts its rides at 10:00 local time on 2 April. QDateTime compares moments,
        // so the check holds whatever time zone the stored value is expressed in.
        QCOMPARE(stored.front().startTime(), QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    }

    // A matching file followed by one that does not match cannot be saved.
    void laterBadFileDisablesOk()
    {
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        backend.loadTcx(writeRide(1200, 0));
        QVERIFY(backend.okEnabled());
        // The length is fine here, but the track is 50 m away from the course start, well beyond
        // the limit.
        backend.loadTcx(writeRide(1200, 50));
        QVERIFY(!backend.okEnabled());
        // Called directly although OK is disabled: the backend itself has to refuse, and the
        // activity from the first file must not be stored in place of the second.
        backend.requestAccept();
        QCOMPARE(storedCompetitors(), 0);
    }

    // The dialog names the file OK would store: none at first, the latest
    // good one, and none again once a later file was refused.
    void theFileOkWouldStoreIsNamed()
    {
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        QSignalSpy named(&backend, &LoadCompetitorFromTcxDialogBackend::acceptedFileNameChanged);
        QCOMPARE(backend.acceptedFileName(), QString());
        const QString first = writeRide(1200, 0);
        backend.loadTcx(first);
        QCOMPARE(backend.acceptedFileName(), QFileInfo(first).fileName());
        // Differs from the first ride in length and start time as well as in name, so it is a ride
        // of its own.
        const QString second = writeRide(1300, 0, QStringLiteral(".tcx"), 5);
        backend.loadTcx(second);
        QCOMPARE(backend.acceptedFileName(), QFileInfo(second).fileName());
        backend.loadTcx(writeRide(1200, 50));
        QCOMPARE(backend.acceptedFileName(), QString());
        // One signal for each change: nothing to the first name, first to second, and second to
        // nothing.
        QCOMPARE(named.count(), 3);
    }

    // "Activity added" only once the database holds it.
    void closedDatabaseIsNotReportedAsAdded()
    {
        // A folder cannot be opened as the database.
        cleanup();
        // The call to cleanup above has let go of the database from init, so this manager is the
        // one in use. Qt Test calls cleanup again after the test; the file is already gone by then
        // and the removal simply returns false.
        m_manager = std::make_unique<velomira::util::DatabaseManager>(m_environment.path());
        m_database = std::make_unique<velomira::ride::ActivityDatabase>(*m_manager);
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        backend.loadTcx(writeRide(1200, 0));
        // Checking the file does not need a working database, so the failure only shows up when
        // the store is attempted.
        QVERIFY(backend.okEnabled());
        QSignalSpy information(&backend, &LoadCompetitorFromTcxDialogBackend::information);
        QSignalSpy warnings(&backend, &LoadCompetitorFromTcxDialogBackend::warning);
        QSignalSpy closes(&backend, &LoadCompetitorFromTcxDialogBackend::shouldClose);
        backend.requestAccept();
        QCOMPARE(information.count(), 0);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), "Activity not added");
        QCOMPARE(closes.count(), 0);
    }

    // A store the database does not take is "not added", with its reason:
    // nothing of it stays, the shared connection is left without an open
    // transaction, and the window never waits for another program's lock.
    // Once the fault is gone, OK stores it.
    void refusedStoreIsNotAdded_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("commit refused") << "commit refused";
        QTest::newRow("disk full at commit") << "disk full";
        QTest::newRow("a reader holds the file") << "reader";
    }

    void refusedStoreIsNotAdded()
    {
        QFETCH(QString, fault);
        // The connection the store uses too. That matters below, since temporary tables and
        // triggers exist only on the connection that created them.
        QSqlDatabase& db = m_manager->db();
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        backend.loadTcx(writeRide(1200, 0));
        QVERIFY(backend.okEnabled());
        // A long name: the rider's row takes pages the file does not have yet.
        backend.setRiderName("Rider " + QString(6000, 'x'));
        QSignalSpy information(&backend, &LoadCompetitorFromTcxDialogBackend::information);
        QSignalSpy warnings(&backend, &LoadCompetitorFromTcxDialogBackend::warning);
        QSignalSpy closes(&backend, &LoadCompetitorFromTcxDialogBackend::shouldClose);

        QSqlDatabase reader;
        if (fault == "commit refused") {
            // A constraint checked only at the commit fails it.
            for (const char* sql :
                 {"PRAGMA foreign_keys = ON", "CREATE TEMP TABLE refusal_parent (id INTEGER PRIMARY KEY)",
                  "CREATE TEMP TABLE refusal (parent INTEGER REFERENCES refusal_parent(id) DEFERRABLE INITIALLY "
                  "DEFERRED)",
                  "CREATE TEMP TRIGGER refuse AFTER INSERT ON main.activity BEGIN INSERT INTO refusal VALUES (1); END"})
                QVERIFY2(QSqlQuery(db).exec(sql), sql);
        }
        if (fault == "reader") {
            // A connection name of its own keeps this one apart from the application's connection
            // to the same file.
            reader = QSqlDatabase::addDatabase("QSQLITE", "another program");
            reader.setDatabaseName(db.databaseName());
            QVERIFY(reader.open());
            QSqlQuery reading(reader);
            // In SQLite a plain BEGIN takes no lock yet; the SELECT takes the shared one, and the
            // open transaction holds it after the query object is gone. A writer cannot complete
            // its commit while that lock is held.
            QVERIFY(reading.exec("BEGIN") && reading.exec("SELECT count(*) FROM activity") && reading.next());
        }
        QElapsedTimer clock;
        {
            // The limit exists only while this object does. It is set to the present size of the
            // file, which therefore cannot grow, and ends with the block so that the later retry
            // can write.
            std::optional<velomira::test::FileSizeLimit> full;
            if (fault == "disk full")
                full.emplace(QFileInfo(db.databaseName()).size());
            clock.start();
            backend.requestAccept();
        }
        const qint64 took = clock.elapsed();
        // A store that waited for the reader's lock to go away would block the window's thread and
        // exceed this time.
        QVERIFY2(took < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(took)));
        QCOMPARE(information.count(), 0);
        QCOMPARE(closes.count(), 0);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), "Activity not added");
        QVERIFY2(warnings.first().at(1).toString().contains("The database said: "),
                 qPrintable(warnings.first().at(1).toString()));
        // No transaction is left open: a new one begins.
        QVERIFY2(db.transaction(), qPrintable(db.lastError().text()));
        // Ends the trial transaction, so that the retry below can begin its own.
        QVERIFY(db.rollback());

        if (fault == "commit refused")
            QVERIFY(QSqlQuery(db).exec("DROP TRIGGER temp.refuse"));
        if (fault == "reader") {
            // The rollback gives up the shared lock. The handle is then replaced by an empty one
            // before removeDatabase, because Qt expects no object to use a connection that is
            // being removed.
            QSqlQuery(reader).exec("ROLLBACK");
            reader.close();
            reader = QSqlDatabase();
            QSqlDatabase::removeDatabase("another program");
        }
        QCOMPARE(storedCompetitors(), 0);
        // The loaded activity survives the failed store, so the user can press OK again without
        // choosing the file once more. One row at the end shows that the first attempt left
        // nothing behind.
        QVERIFY(backend.okEnabled());
        backend.requestAccept();
        QCOMPARE(information.count(), 1);
        QCOMPARE(information.first().at(0).toString(), "Activity added");
        QCOMPARE(storedCompetitors(), 1);
    }

    void chooseFileAsksInTheRidesFolder()
    {
        LoadCompetitorFromTcxDialogBackend backend(m_ride, m_course, m_settings, m_nobody, *m_database);
        QSignalSpy asks(&backend, &LoadCompetitorFromTcxDialogBackend::chooseFileRequested);
        // The backend opens no file dialog itself; it emits a signal with the folder to start in
        // and leaves the choice to whoever listens.
        backend.requestChooseFile();
        QCOMPARE(asks.count(), 1);
        QCOMPARE(asks.first().at(0).toString(), m_settings.tcxFolder());
    }
};

QTEST_MAIN(TestLoadCompetitorDialog)
#include "tst_loadcompetitordialog.moc"
