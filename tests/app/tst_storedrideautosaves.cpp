// The auto-save copy of a ride whose save had stored it when the program
// ended: the copy goes, and a ride file the save had not written yet is
// written from it. Copies of rides not stored stay for the recovery. A ride
// the rider saved on a full disk is stored, whole where the disk held it
// whole, and uploaded once, at the first chance.
#include "app/storedrideautosaves.h"
#include "config/velomirasettings.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/autosavehandle.h"
#include "ride/storage/autosaverecoverer.h"
#include "ride/storage/databasemanager.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/ridetostore.h"
#include "ride/storage/tcxridereader.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/peakmemory.h"
#include "tests/support/testenvironment.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/ridesaver.h"
#include "util/upload/uploadmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;
using velomira::model::ActivitySummary;
using velomira::ride::ActivityAutoSaveManager;
using velomira::ride::ActivityDatabase;
using velomira::util::DatabaseManager;
using namespace velomira::test;

class TestStoredRideAutoSaves : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    SignedInFixture m_web;

    static int count(DatabaseManager& manager, const QString& sql)
    {
        QSqlQuery query(manager.db());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

    // The copy a ride of that name leaves when the program ends during it: 20 s recorded.
    static QDateTime recordCopy(const QString& folder, const QString& rideName)
    {
        ActivityAutoSaveManager recorder((QFileInfo(folder)));
        const QDateTime begun = QDateTime::currentDateTimeUtc();
        recorder.onActivityStarted(webRide(1, rideName), velomira::model::Course());
        for (int second = 0; second <= 20; ++second)
            recorder.onSampleTaken(rideSample(second));
        return begun;
    }


    // A ride of `seconds` recorded seconds as its copy holds it.
    static ActivityFile lakeRide(int seconds, const QDateTime& start)
    {
        ActivityFile ride(QStringLiteral("Lake"), QStringLiteral("Full"), start, true);
        for (int second = 0; second < seconds; ++second)
            ride.addSample(rideSample(second).toBuilder().type(ActivitySample::RIDE).build());
        return ride;
    }

    static bool writeCopy(const QString& path, const ActivityFile& ride)
    {
        QFile copy(path);
        return copy.open(QIODevice::WriteOnly)
               && copy.write(ActivityAutoSaveManager::fileBytes(ride))
                      == ActivityAutoSaveManager::fileBytes(ride).size();
    }

    static velomira::ride::RideToStore lakeNote(const QDateTime& start)
    {
        velomira::ride::RideToStore noted;
        noted.rideName = QStringLiteral("Lake");
        noted.rideId = 9101;
        noted.rideFileType = velomira::model::RealLifeVideoFileType::WEB;
        noted.courseName = QStringLiteral("Full");
        noted.courseType = velomira::model::Course::COMPLETE_DISTANCE;
        noted.courseEnd = 300;
        noted.riderName = QStringLiteral("Anna");
        noted.riderWeight = 70;
        noted.startTime = start;
        return noted;
    }

    static QStringList rideFilesIn(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.tcx")}, QDir::Files, QDir::Name);
    }

    static int recordedSeconds(const QString& tcx)
    {
        const ActivityFile read =
            velomira::ride::TcxRideReader().readActivityFromTcx(ActivitySummary::builder().rideFilePath(tcx).build());
        return int(read.samples().size());
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    void cleanup() { DatabaseManager::globalShutdownDatabase(); }

    void copyOfAStoredRideGoes_data()
    {
        QTest::addColumn<QString>("storedRide");
        QTest::addColumn<int>("storedOffsetSeconds");
        QTest::addColumn<bool>("rideFileWritten");
        QTest::addColumn<bool>("copyGoes");

        QTest::newRow("stored with its ride file") << "Alpe" << 0 << true << true;
        QTest::newRow("stored before its ride file was written") << "Alpe" << 0 << false << true;
        QTest::newRow("stored from the end of the warm-up") << "Alpe" << 5 << true << true;
        QTest::newRow("not stored") << QString() << 0 << false << false;
        QTest::newRow("an earlier ride of the same name stored") << "Alpe" << -600 << true << false;
        QTest::newRow("another ride stored at the time") << "Croix" << 0 << true << false;
    }

    void copyOfAStoredRideGoes()
    {
        QFETCH(QString, storedRide);
        QFETCH(int, storedOffsetSeconds);
        QFETCH(bool, rideFileWritten);
        QFETCH(bool, copyGoes);

        QTemporaryDir folder;
        const QDateTime begun = recordCopy(folder.path(), QStringLiteral("Alpe"));
        DatabaseManager manager(folder.filePath(QStringLiteral("velomira.db")));
        ActivityDatabase database(manager, folder.path());
        QString fitPath;
        QByteArray fitBefore("not a ride file the check would write");
        ActivitySummary stored;
        if (!storedRide.isEmpty()) {
            ActivityFile ride(storedRide, QString(), begun.addSecs(storedOffsetSeconds), true);
            for (int second = 0; second <= 20 - std::max(0, storedOffsetSeconds); ++second)
                ride.addSample(rideSample(second));
            stored = database.saveActivity(webRide(1, storedRide), velomira::model::Course(), ride, QString(),
                                           velomira::model::ActivityMetaData(), 7, QStringLiteral("Anna"), 70);
            QVERIFY(stored.id() > 0);
            const QFileInfo tcx(stored.rideFilePath());
            fitPath = tcx.dir().filePath(tcx.completeBaseName() + QStringLiteral(".fit"));
            QFile::remove(fitPath);
            if (rideFileWritten) {
                QFile fit(fitPath);
                QVERIFY(fit.open(QIODevice::WriteOnly));
                fit.write(fitBefore);
            }
        }

        ActivityAutoSaveManager autoSaves((QFileInfo(folder.path())));
        QCOMPARE(autoSaves.pendingAutoSaveFiles().size(), 1);
        QCOMPARE(velomira::app::removeAutoSavesOfStoredRides(autoSaves, database, false), copyGoes ? 1 : 0);
        QCOMPARE(autoSaves.pendingAutoSaveFiles().isEmpty(), copyGoes);
        if (fitPath.isEmpty())
            return;
        QFile fit(fitPath);
        if (!copyGoes || rideFileWritten) {
            // A ride file that was there is left as it is.
            QCOMPARE(fit.exists(), rideFileWritten);
            if (rideFileWritten) {
                QVERIFY(fit.open(QIODevice::ReadOnly));
                QCOMPARE(fit.readAll(), fitBefore);
            }
            return;
        }
        // The one the upload recovery will send, read back as it reads it.
        const ActivityFile written = velomira::ride::FitRideReader().readActivityFromFit(stored);
        QCOMPARE(written.samples().size(), std::size_t(21));
    }

    // A full disk never loses a ride the rider saved. The disk fills before
    // the ride, at its eighth second or at the save (a file may not grow past
    // its size then), and has room again before the ride ends, after the
    // failed save (the rider tries again) or only at the next start. The
    // ride is stored to its end, and uploaded once, at the first chance the
    // disk gives; where the disk never held it whole, the rider reads what
    // is kept, and that is what is stored.
    void fullDiskKeepsTheRide_data()
    {
        QTest::addColumn<int>("fullFrom"); // the sample at which the disk fills; -1: before the ride
        QTest::addColumn<int>("roomFrom"); // the first sample with room again; -1: none during the ride
        QTest::addColumn<bool>("roomAfterSave"); // room once the save failed, and the rider tries again
        QTest::addColumn<QString>("storedAt"); // "save", "retry", "next start" or "" (never)
        QTest::addColumn<int>("storedSeconds"); // how much of the 20-second ride is stored
        QTest::addColumn<QString>("told"); // what the failed save says of what is kept

        const QString nothing = "Nothing of it could be written to this computer.";
        const QString part = "Only the ride up to 0:07 is kept in ";
        const QString whole = "A copy of the whole ride is kept in ";
        QTest::newRow("full before the ride, kept full") << -1 << -1 << false << "" << -1 << nothing;
        QTest::newRow("full before the ride, freed before the end") << -1 << 12 << false << "save" << 20 << "";
        QTest::newRow("full before the ride, freed after the save") << -1 << -1 << true << "retry" << 20 << nothing;
        QTest::newRow("full from 8 s, kept full") << 8 << -1 << false << "next start" << 7 << part;
        QTest::newRow("full from 8 s, freed before the end") << 8 << 14 << false << "save" << 20 << "";
        QTest::newRow("full from 8 s, freed after the save") << 8 << -1 << true << "retry" << 20 << part;
        QTest::newRow("full at the save, kept full") << 21 << -1 << false << "next start" << 20 << whole;
        QTest::newRow("full at the save, freed after the save") << 21 << -1 << true << "retry" << 20 << whole;
    }

    void fullDiskKeepsTheRide()
    {
        QFETCH(int, fullFrom);
        QFETCH(int, roomFrom);
        QFETCH(bool, roomAfterSave);
        QFETCH(QString, storedAt);
        QFETCH(int, storedSeconds);
        QFETCH(QString, told);

        QTemporaryDir folder;
        m_web.makeClient();
        m_web.settings().setTcxFolder(folder.filePath(QStringLiteral("Rides")));
        m_web.settings().setSaveTcxAlongsideFit(false);
        QVERIFY(m_web.signIn());
        FakeUploadClients clients;
        auto manager = std::make_unique<DatabaseManager>(folder.filePath(QStringLiteral("velomira.db")));
        auto database = std::make_unique<ActivityDatabase>(*manager, folder.path());
        auto services = std::make_unique<velomira::util::ActivityUploadServices>(
            *database, m_web.client(), m_web.handler(), clients.strava, clients.trainingPeaks, clients.intervalsIcu);

        const velomira::model::RealLifeVideo rlv = webRide(42, QStringLiteral("Alpe"));
        const velomira::model::Course course = velomira::model::Course::createCompleteDistanceCourse("Full", 300);
        ActivityAutoSaveManager autoSaves((QFileInfo(folder.path())));
        std::optional<FileSizeLimit> full;
        if (fullFrom < 0)
            full.emplace(20);
        const QDateTime begun = QDateTime::currentDateTimeUtc();
        ActivityFile ride(rlv.name(), course.name(), begun, true);
        velomira::ride::AutoSaveHandle recording(&autoSaves, rlv, course);
        for (int second = 0; second <= 20; ++second) {
            if (second == fullFrom)
                full.emplace(QFileInfo(autoSaves.autoSaveFilePath()).size());
            if (second == roomFrom)
                full.reset();
            const ActivitySample sample = rideSample(second).toBuilder().type(ActivitySample::RIDE).build();
            autoSaves.onSampleTaken(sample);
            ride.addSample(sample);
        }
        if (fullFrom > 20)
            full.emplace(QFileInfo(autoSaves.autoSaveFilePath()).size());

        std::unique_ptr<velomira::util::RideSaver> saver = services->createRideSaver();
        saver->setCopyFolder(folder.path());
        QSignalSpy finished(saver.get(), &velomira::util::RideSaver::finished);
        QSignalSpy committed(saver.get(), &velomira::util::RideSaver::localFileCommitted);
        const velomira::model::ActivityMetaData meta =
            velomira::model::ActivityMetaDataBuilder().rating(4).favorite(true).trainingSessionId(77).build();
        saver->saveRide(ride, velomira::model::RideStartModel::forSimModeRide(rlv, course, {}, false, 0, false), meta);
        QVERIFY(finished.wait(15000));
        QCOMPARE(saver->storeFailed(), storedAt != "save");
        if (!told.isEmpty())
            QVERIFY2(saver->keptText().contains(told), qPrintable(saver->keptText()));
        if (roomAfterSave) {
            full.reset();
            QVERIFY(saver->retryStore());
            QVERIFY(finished.wait(15000));
            QVERIFY(!saver->storeFailed());
        }
        if (!saver->storeFailed())
            QTRY_COMPARE(committed.count(), 1);
        // The program ends: a ride not confirmed stored keeps its recording.
        if (committed.count() > 0)
            recording.finish();
        else
            recording.keep();
        saver.reset();
        full.reset();
        services.reset();
        database.reset();
        manager.reset();
        DatabaseManager::globalShutdownDatabase();

        // The next start, with room.
        manager = std::make_unique<DatabaseManager>(folder.filePath(QStringLiteral("velomira.db")));
        database = std::make_unique<ActivityDatabase>(*manager, folder.path());
        ActivityAutoSaveManager nextStart((QFileInfo(folder.path())));
        const velomira::app::EndedRidesOutcome outcome = velomira::app::storeEndedRides(nextStart, *database, true);
        QCOMPARE(outcome.stored.size(), storedAt == "next start" ? 1 : 0);
        QVERIFY(outcome.waiting.isEmpty());
        velomira::app::removeAutoSavesOfStoredRides(nextStart, *database, true);
        services = std::make_unique<velomira::util::ActivityUploadServices>(
            *database, m_web.client(), m_web.handler(), clients.strava, clients.trainingPeaks, clients.intervalsIcu);
        services->uploadManager().onUserAccountChanged(m_web.handler().userProfile());
        velomira::util::AutoSaveRecoverer recoverer(nextStart);
        QSignalSpy recovered(&recoverer, &velomira::util::AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();

        const int stored = storedSeconds >= 0 ? 1 : 0;
        QCOMPARE(count(*manager, "SELECT count(*) FROM activity"), stored);
        QTRY_COMPARE_WITH_TIMEOUT(count(*manager, "SELECT count(*) FROM activity_upload WHERE status NOT IN ('OK', "
                                                  "'FAIL', 'MERGED', 'NOT_SENT')"),
                                  0, 15000);
        QCOMPARE(m_web.service().requests("saveActivityFileFit").size(), stored);
        QCOMPARE(recovered.count(), 0);
        QVERIFY(nextStart.pendingAutoSaveFiles().isEmpty());
        QVERIFY(velomira::ride::rideToStoreNotes(folder.path()).isEmpty());
        if (!stored)
            return;
        QSqlQuery row(manager->db());
        QVERIFY(row.exec("SELECT id FROM activity") && row.next());
        const ActivitySummary summary = database->findById(row.value(0).toInt());
        QCOMPARE(summary.rideDurationSeconds().count(), qint64(storedSeconds));
        QCOMPARE(summary.riderName(), m_web.handler().userProfile().name());
        // Stored as the save would have stored it, whenever that was.
        const velomira::model::ActivityMetaData storedMeta = database->fetchMetaDataForActivity(summary.id());
        QCOMPARE(storedMeta.rating(), 4);
        QVERIFY(storedMeta.isFavorite());
        QCOMPARE(storedMeta.trainingSessionId(), 77);
        QCOMPARE(summary.completionType(), ActivitySummary::NOT_FINISHED);
        // Its ride file holds what was stored.
        const ActivityFile file = velomira::ride::FitRideReader().readActivityFromFit(summary);
        QCOMPARE(file.samples().size(), std::size_t(storedSeconds + 1));
    }

    // The note of a ride to store that cannot be read (cut off, say) leaves
    // its copies to the recovery: the ride comes back once, from its copy that
    // goes furthest, whichever is read first; the shorter copy goes with it,
    // and a ride file already under its name is never written over.
    void unreadableNoteRecoversTheLongestCopy_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("longerFirst");
        QTest::addColumn<bool>("fileUnderItsName");

        QTest::newRow("note cut to 200 bytes, the shorter copy first") << "cut" << false << false;
        QTest::newRow("note cut to 200 bytes, the longer copy first") << "cut" << true << false;
        QTest::newRow("note no JSON") << "garbage" << false << false;
        QTest::newRow("note empty") << "empty" << false << false;
        QTest::newRow("note cut, a ride file under its name") << "cut" << false << true;
    }

    void unreadableNoteRecoversTheLongestCopy()
    {
        QFETCH(QString, note);
        QFETCH(bool, longerFirst);
        QFETCH(bool, fileUnderItsName);

        QTemporaryDir folder;
        const QString rides = folder.filePath(QStringLiteral("Rides"));
        velomira::config::VelomiraSettings().setTcxFolder(rides);
        const QDateTime started(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        // The whole copy its save kept, and its auto-save, cut at 20 s.
        const QString first = folder.filePath(QStringLiteral("activity-autosave-20240305-070810.dat"));
        const QString second = folder.filePath(QStringLiteral("activity-autosave-20240305-070850.dat"));
        QVERIFY(writeCopy(longerFirst ? first : second, lakeRide(30, started)));
        QVERIFY(writeCopy(longerFirst ? second : first, lakeRide(20, started.addMSecs(400))));
        const QByteArray whole = QJsonDocument(lakeNote(started).toJson()).toJson(QJsonDocument::Compact);
        QVERIFY(whole.size() > 200);
        QFile noteFile(folder.filePath(QStringLiteral("ride-to-store-20240305-071000-000.json")));
        QVERIFY(noteFile.open(QIODevice::WriteOnly));
        noteFile.write(note == "cut" ? whole.left(200) : note == "garbage" ? QByteArray("\x89PNG\r\n\x1a\n") : "");
        noteFile.close();
        const QByteArray before("the ride file saved under this name");
        const QString named = velomira::ride::RideFileWriter().determineFilePath(QStringLiteral("Lake"), started);
        if (fileUnderItsName) {
            QVERIFY(QDir().mkpath(rides));
            QFile existing(named);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write(before);
        }

        DatabaseManager manager(folder.filePath(QStringLiteral("velomira.db")));
        ActivityDatabase database(manager, folder.path());
        ActivityAutoSaveManager autoSaves((QFileInfo(folder.path())));
        const velomira::app::EndedRidesOutcome outcome = velomira::app::storeEndedRides(autoSaves, database, true);
        QVERIFY(outcome.stored.isEmpty() && outcome.waiting.isEmpty() && outcome.refused.isEmpty());
        QCOMPARE(velomira::app::removeAutoSavesOfStoredRides(autoSaves, database, true), 0);
        velomira::util::AutoSaveRecoverer recoverer(autoSaves);
        QSignalSpy recovered(&recoverer, &velomira::util::AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();

        QCOMPARE(recovered.count(), 1);
        const QString tcx = recovered.first().first().toString();
        QCOMPARE(recordedSeconds(tcx), 30);
        QCOMPARE(rideFilesIn(rides).size(), fileUnderItsName ? 2 : 1);
        QCOMPARE(tcx == named, !fileUnderItsName);
        if (fileUnderItsName) {
            QFile existing(named);
            QVERIFY(existing.open(QIODevice::ReadOnly));
            QCOMPARE(existing.readAll(), before);
        }
        QVERIFY(autoSaves.pendingAutoSaveFiles().isEmpty());
        QVERIFY(velomira::ride::rideToStoreNotes(folder.path()).isEmpty());
        // The next start finds nothing to recover.
        recoverer.checkAutoSave();
        QCOMPARE(recovered.count(), 1);
    }

    // A note or a copy that is no plain file (a link to an endless device, a
    // pipe nothing writes to) is never read through: the start's storing and
    // recovery go on at once with memory flat, and store the ride noted
    // beside it. Should a read wait again, the pipe is opened from the other
    // end once the deadline passes, so that the test ends (and fails).
    void notesAndCopiesThatAreNoPlainFilesHoldNothing_data()
    {
        QTest::addColumn<QString>("name"); // the planted name in the auto-save folder
        QTest::addColumn<QString>("plant"); // "zero": a link to /dev/zero; "fifo"; "link to fifo"

        const QString note = "ride-to-store-20240305-065000-000.json";
        const QString aside = "activity-autosave-20240305-065000.dat";
        const QString current = "activity-autosave.dat";
        QTest::newRow("note, a link to /dev/zero") << note << "zero";
        QTest::newRow("note, a pipe") << note << "fifo";
        QTest::newRow("note, a link to a pipe") << note << "link to fifo";
        QTest::newRow("copy set aside, a link to /dev/zero") << aside << "zero";
        QTest::newRow("copy set aside, a link to a pipe") << aside << "link to fifo";
        QTest::newRow("copy of the last run, a link to /dev/zero") << current << "zero";
        QTest::newRow("copy of the last run, a pipe") << current << "fifo";
    }

    void notesAndCopiesThatAreNoPlainFilesHoldNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, plant);

        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        velomira::config::VelomiraSettings().setTcxFolder(folder.filePath(QStringLiteral("Rides")));
        const QDateTime started(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        QVERIFY(
            writeCopy(folder.filePath(QStringLiteral("activity-autosave-20240305-070810.dat")), lakeRide(30, started)));
        QVERIFY(!velomira::ride::writeRideToStore(folder.path(), lakeNote(started)).isEmpty());
        const QString planted = folder.filePath(name);
        const QString pipe = plant == "fifo" ? planted : elsewhere.filePath(QStringLiteral("pipe"));
        if (plant == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), planted));
        else
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        if (plant == "link to fifo")
            QVERIFY(QFile::link(pipe, planted));

        DatabaseManager manager(folder.filePath(QStringLiteral("velomira.db")));
        ActivityDatabase database(manager, folder.path());
        ActivityAutoSaveManager autoSaves((QFileInfo(folder.path())));
        velomira::util::AutoSaveRecoverer recoverer(autoSaves);
        QSignalSpy recovered(&recoverer, &velomira::util::AutoSaveRecoverer::autoSaveFileSavedToTcx);

        // The peak is counted from here on where the system lets it be reset.
        qint64 peakBefore = velomira::test::resetPeakKiB();
        if (peakBefore < 0)
            peakBefore = velomira::test::peakKiB();
        QSemaphore ended;
        std::atomic<bool> overdue = false;
        std::unique_ptr<QThread> deadline(QThread::create([&ended, &overdue, plant, pipe] {
            if (ended.tryAcquire(1, 2000))
                return;
            overdue = true;
            if (plant == "zero")
                qFatal("The start has been reading a link to /dev/zero for 2 s");
            // Each read of it waits anew.
            do {
                const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
            } while (!ended.tryAcquire(1, 20));
        }));
        deadline->start();
        const velomira::app::EndedRidesOutcome outcome = velomira::app::storeEndedRides(autoSaves, database, true);
        velomira::app::removeAutoSavesOfStoredRides(autoSaves, database, true);
        recoverer.checkAutoSave();
        ended.release();
        deadline->wait();

        QVERIFY2(!overdue, "the start waited on a pipe for 2 s");
        const qint64 peakAfter = velomira::test::peakKiB();
        if (peakBefore > 0 && peakAfter > 0)
            QVERIFY2(peakAfter - peakBefore < 64 * 1024,
                     qPrintable(QStringLiteral("the peak grew by %1 kB").arg(peakAfter - peakBefore)));
        QCOMPARE(outcome.stored.size(), 1);
        QCOMPARE(count(manager, "SELECT count(*) FROM activity WHERE ride_duration_seconds = 29"), 1);
        QCOMPARE(recovered.count(), 0);
        // What stood at the link's end is left as it was.
        if (plant != "zero")
            QVERIFY(QFileInfo(pipe).exists() || plant == "fifo");
    }

    // A ride to store that the database refuses for a reason room does not
    // mend waits no more: it comes back once as a ride file from its longest
    // copy, its note and copies go, and the next start finds nothing. Until
    // that file can be written, the note and the copies stay. A ride from a
    // file that carries the id of another stored ride is no such refusal:
    // it is stored, without the id.
    void noteTheDatabaseRefusesEndsItsWait_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("its ride's id held by another ride") << "id of another ride";
        QTest::newRow("refused by the database") << "refused";
        QTest::newRow("refused, the rides folder cannot be written") << "refused, no ride file";
    }

    void noteTheDatabaseRefusesEndsItsWait()
    {
        QFETCH(QString, refusal);

        QTemporaryDir folder;
        const QString rides = folder.filePath(QStringLiteral("Rides"));
        velomira::config::VelomiraSettings().setTcxFolder(rides);
        const QDateTime started(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        QVERIFY(writeCopy(folder.filePath(QStringLiteral("activity-autosave-20240305-070810.dat")),
                          lakeRide(20, started.addMSecs(400))));
        QVERIFY(
            writeCopy(folder.filePath(QStringLiteral("activity-autosave-20240305-070850.dat")), lakeRide(30, started)));
        velomira::ride::RideToStore noted = lakeNote(started);
        DatabaseManager manager(folder.filePath(QStringLiteral("velomira.db")));
        ActivityDatabase database(manager, folder.path());
        if (refusal == "id of another ride") {
            // As found: the largest id, no file type, beside a stored ride of that id.
            noted.rideId = 2147483647;
            noted.rideFileType = velomira::model::RealLifeVideoFileType::UNKNOWN;
            ActivityFile other(QStringLiteral("Other"), QString(), started.addDays(-1), true);
            for (int second = 0; second <= 10; ++second)
                other.addSample(rideSample(second));
            QVERIFY(database
                        .saveActivity(webRide(2147483647, QStringLiteral("Other")), velomira::model::Course(), other,
                                      QString(), velomira::model::ActivityMetaData(), 7, QStringLiteral("Anna"), 70)
                        .id()
                    > 0);
        } else {
            QSqlQuery trigger(manager.db());
            QVERIFY(trigger.exec("CREATE TRIGGER refuse_lake BEFORE INSERT ON activity WHEN NEW.course_name = 'Full' "
                                 "BEGIN SELECT RAISE(ABORT, 'this ride is refused'); END"));
        }
        QVERIFY(!velomira::ride::writeRideToStore(folder.path(), noted).isEmpty());
        if (refusal == "refused, no ride file") {
            QFile blocker(rides);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        ActivityAutoSaveManager autoSaves((QFileInfo(folder.path())));
        velomira::util::AutoSaveRecoverer recoverer(autoSaves);
        QSignalSpy recovered(&recoverer, &velomira::util::AutoSaveRecoverer::autoSaveFileSavedToTcx);
        velomira::app::EndedRidesOutcome outcome = velomira::app::storeEndedRides(autoSaves, database, true);
        if (refusal == "refused, no ride file") {
            QCOMPARE(outcome.waiting.size(), 1);
            QVERIFY(outcome.waitingForRoom);
            QVERIFY(outcome.refused.isEmpty());
            velomira::app::removeAutoSavesOfStoredRides(autoSaves, database, true);
            recoverer.checkAutoSave();
            QCOMPARE(recovered.count(), 0);
            QCOMPARE(autoSaves.pendingAutoSaveFiles().size(), 2);
            QCOMPARE(velomira::ride::rideToStoreNotes(folder.path()).size(), 1);
            // The next start, with the folder writable.
            QVERIFY(QFile::remove(rides));
            outcome = velomira::app::storeEndedRides(autoSaves, database, true);
        }
        QVERIFY(outcome.waiting.isEmpty());
        velomira::app::removeAutoSavesOfStoredRides(autoSaves, database, true);
        recoverer.checkAutoSave();
        QCOMPARE(recovered.count(), 0);
        QVERIFY(autoSaves.pendingAutoSaveFiles().isEmpty());
        QVERIFY(velomira::ride::rideToStoreNotes(folder.path()).isEmpty());

        if (refusal == "id of another ride") {
            QCOMPARE(outcome.stored.size(), 1);
            QVERIFY(outcome.refused.isEmpty());
            QCOMPARE(count(manager, "SELECT count(*) FROM activity a JOIN ride r ON r.id = a.ride_id WHERE r.name = "
                                    "'Lake' AND r.vmra_id IS NULL AND a.ride_duration_seconds = 29"),
                     1);
            QCOMPARE(count(manager, "SELECT count(*) FROM ride WHERE vmra_id = 2147483647 AND name = 'Other'"), 1);
            return;
        }
        QVERIFY(outcome.stored.isEmpty());
        QCOMPARE(outcome.refused.size(), 1);
        QVERIFY2(outcome.refused.first().reason.contains("this ride is refused"),
                 qPrintable(outcome.refused.first().reason));
        QVERIFY(outcome.refused.first().ride.startsWith("Lake of "));
        QCOMPARE(recordedSeconds(outcome.refused.first().rideFile), 30);
        QCOMPARE(rideFilesIn(rides).size(), 1);
        QCOMPARE(count(manager, "SELECT count(*) FROM activity"), 0);
        // Never again.
        outcome = velomira::app::storeEndedRides(autoSaves, database, true);
        QVERIFY(outcome.stored.isEmpty() && outcome.waiting.isEmpty() && outcome.refused.isEmpty());
        QCOMPARE(rideFilesIn(rides).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoredRideAutoSaves)
#include "tst_storedrideautosaves.moc"
