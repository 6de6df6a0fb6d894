#include "config/velomirasettings.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/autosavehandle.h"
#include "ride/storage/autosaverecoverer.h"
#include "ride/storage/ridetostore.h"
#include "ride/storage/tcxridereader.h"
#include "ride/storage/wholefile.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fulldisk.h"
#include "tests/support/setuprequirement.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using velomira::config::VelomiraSettings;
using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;

using velomira::model::ActivitySample;
using velomira::model::Course;
using velomira::ride::ActivityAutoSaveManager;
using velomira::util::AutoSaveRecoverer;
using namespace velomira::test;

class TestActivityAutoSave : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_rides;
    QStringList m_logLines;

    QString autoSavePath() const { return m_data->filePath("activity-autosave.dat"); }
    static QString autoSavePathIn(const QString& folder) { return folder + "/activity-autosave.dat"; }

    // Records a ride of the given samples and leaves its file behind, as a crash would.
    void recordAndCrash(const std::vector<ActivitySample>& samples, const QString& rideName = "Alpe")
    {
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        manager.onActivityStarted(webRide(1, rideName), Course::createCompleteDistanceCourse("Full", 1000));
        for (const ActivitySample& sample : samples)
            manager.onSampleTaken(sample);
    }

    static std::vector<ActivitySample> samples(int count)
    {
        std::vector<ActivitySample> list;
        for (int i = 0; i < count; ++i)
            list.push_back(
                rideSample(i).toBuilder().type(i < 2 ? ActivitySample::WARM_UP : ActivitySample::RIDE).build());
        return list;
    }

private slots:
    void initTestCase()
    {
        velomira::util::registerLogger(velomira::util::Normal, [this](const QJsonObject& line) {
            m_logLines.append(line.value("logEntry").toString());
        });
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_rides = m_data->filePath("Rides");
        VelomiraSettings().setTcxFolder(m_rides);
        m_logLines.clear();
    }

    void recordsAreEightyBytesAndReadBack()
    {
        recordAndCrash(samples(4));
        // Magic, version, two names of four characters and the time: 45 bytes.
        QCOMPARE(QFileInfo(autoSavePath()).size(), 45 + 4 * 80);
        const ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        const ActivityFile activity = manager.savedActivityFile();
        QCOMPARE(activity.rideName(), QString("Alpe"));
        QCOMPARE(activity.courseName(), QString("Full"));
        QVERIFY(qAbs(activity.startTime().secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(activity.startTime().timeSpec(), Qt::UTC);
        const std::vector<velomira::model::ActivitySample> read = activity.samples();
        QCOMPARE(read.size(), std::size_t(4));
        const auto written = samples(4);
        for (std::size_t i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].time(), written[i].time());
            QCOMPARE(read[i].type(), written[i].type());
            QCOMPARE(read[i].power(), written[i].power());
            QCOMPARE(read[i].heartRate(), written[i].heartRate());
            QCOMPARE(read[i].cadence(), written[i].cadence());
            QCOMPARE(read[i].distance(), written[i].distance());
            QCOMPARE(read[i].speed(), written[i].speed());
            QCOMPARE(read[i].altitude(), written[i].altitude());
            QCOMPARE(read[i].geoPosition().coordinate(), written[i].geoPosition().coordinate());
            QCOMPARE(read[i].pedalBalance(), -1);
        }
        QFile file(autoSavePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray::fromHex("c4c1fa5100000002"));
    }

    void waitingSamplesAndRepeatedTimesAreNotKept()
    {
        std::vector<ActivitySample> list = samples(3);
        list.insert(list.begin(), rideSample(0).toBuilder().type(ActivitySample::NOT_RECORDED).build());
        list.push_back(list.back().toBuilder().power(999).build()); // the same ride time again
        recordAndCrash(list);
        QCOMPARE(QFileInfo(autoSavePath()).size(), 45 + 4 * 80);
        const ActivityFile activity = ActivityAutoSaveManager(QFileInfo(m_data->path())).savedActivityFile();
        QCOMPARE(activity.samples().size(), std::size_t(3));
        QVERIFY(activity.samples().back().power() != 999);
    }

    void anyVersionIsReadLikeVersionTwo()
    {
        recordAndCrash(samples(3));
        QFile file(autoSavePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(4);
        file.write(QByteArray::fromHex("00000007"));
        file.close();
        QCOMPARE(ActivityAutoSaveManager(QFileInfo(m_data->path())).savedActivityFile().samples().size(),
                 std::size_t(3));
    }

    void cutRecordIsDroppedAndTheRestKept()
    {
        recordAndCrash(samples(5));
        QFile file(autoSavePath());
        QVERIFY(file.resize(file.size() - 7));
        QCOMPARE(ActivityAutoSaveManager(QFileInfo(m_data->path())).savedActivityFile().samples().size(),
                 std::size_t(4));
    }

    // A damaged auto-save (five records; one field of one record replaced by
    // the bytes given) recovers into a TCX that other programs read: the
    // reading ends at a record of a type no ride writes, a value that is no
    // number is not written, and ride time never runs back.
    void damagedAutoSaveRecoversWhatIsSound_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("offset"); // in the record's 80 bytes
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("samples");
        const QByteArray nan = QByteArray::fromHex("7ff8000000000000");
        const QByteArray infinity = QByteArray::fromHex("7ff0000000000000");
        QTest::newRow("type beyond the known ones") << 2 << 76 << QByteArray::fromHex("00000007") << 2;
        QTest::newRow("negative type") << 2 << 76 << QByteArray::fromHex("ffffffff") << 2;
        QTest::newRow("distance not a number") << 2 << 8 << nan << 5;
        QTest::newRow("speed infinite") << 2 << 16 << infinity << 5;
        QTest::newRow("altitude not a number") << 2 << 24 << nan << 5;
        QTest::newRow("last distance not a number") << 4 << 8 << nan << 5;
        QTest::newRow("first time negative") << 0 << 0 << QByteArray::fromHex("fffffffffffff254") << 4;
        QTest::newRow("time running back") << 3 << 0 << QByteArray::fromHex("00000000000001f4") << 4;
        QTest::newRow("last time before the start") << 4 << 0 << QByteArray::fromHex("fffffffffffff254") << 4;
        // Nor does it leap beyond any ride.
        QTest::newRow("time leaping to the end of the count") << 2 << 0 << QByteArray::fromHex("7fffffffffffffff") << 4;
        QTest::newRow("last time leaping a year ahead") << 4 << 0 << QByteArray::fromHex("0000000757b12c00") << 4;
        QTest::newRow("speed beyond any ride") << 2 << 16 << QByteArray::fromHex("7e37e43c8800759c") << 5;
    }

    void damagedAutoSaveRecoversWhatIsSound()
    {
        QFETCH(int, record);
        QFETCH(int, offset);
        QFETCH(QByteArray, value);
        QFETCH(int, samples);
        recordAndCrash(this->samples(5));
        {
            QFile file(autoSavePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(45 + 80 * record + offset));
            QCOMPARE(file.write(value), value.size());
        }
        if (samples < 5 && offset == 76)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged after 2 samples -- recovering those$"));
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 1);
        QFile tcx(saved.at(0).at(0).toString());
        QVERIFY(tcx.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(tcx.readAll());
        QVERIFY2(!text.contains(QRegularExpression(">-?(nan|inf)<")), qPrintable(text));
        // No negative time or duration either, and the track points in time order.
        QVERIFY2(!text.contains(QRegularExpression(">-[0-9]")), qPrintable(text));
        QStringList times;
        for (const QRegularExpressionMatch& match : QRegularExpression("<Time>([^<]+)</Time>").globalMatch(text))
            times.append(match.captured(1));
        QCOMPARE(times.size(), samples);
        QStringList ordered = times;
        ordered.sort();
        QCOMPARE(times, ordered);

        const ActivityFile read = velomira::ride::TcxRideReader().readActivityFromTcx(
            ActivitySummary::builder().rideFilePath(tcx.fileName()).build());
        const std::vector<ActivitySample> back = read.samples();
        QCOMPARE(int(back.size()), samples);
        for (std::size_t i = 1; i < back.size(); ++i) {
            QVERIFY(back[i].time() > back[i - 1].time());
            QVERIFY(back[i].distance() >= back[i - 1].distance());
        }
        QVERIFY(read.lapDurationInMilliSeconds(0) >= 0);
        QVERIFY(read.lapDurationInMilliSeconds(0) < 60000);
        for (const ActivitySample& sample : back)
            QVERIFY2(sample.speed() <= 100, qPrintable(QString::number(sample.speed())));
    }

    void recoveryWritesATcxAndRemovesTheFile()
    {
        recordAndCrash(samples(6), "Col de la Croix");
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy found(&recoverer, &AutoSaveRecoverer::autoSaveFound);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(found.size(), 1);
        QCOMPARE(saved.size(), 1);
        const QString tcx = saved.at(0).at(0).toString();
        QVERIFY(tcx.startsWith(m_rides + "/Velomira-Col_de_la_Croix-"));
        QVERIFY(!QFile::exists(autoSavePath()));
        const ActivityFile read =
            velomira::ride::TcxRideReader().readActivityFromTcx(ActivitySummary::builder().rideFilePath(tcx).build());
        QCOMPARE(read.samples().size(), std::size_t(6));
        QCOMPARE(read.nrOfLaps(), 1);
        QCOMPARE(m_logLines,
                 QStringList{"Interrupted ride recovered, Col de la Croix, 0.1 km, 0:00:05 -- saved as .tcx"});

        // Nothing left: the next start finds nothing.
        recoverer.checkAutoSave();
        QCOMPARE(found.size(), 1);
    }

    // The copies of a ride the rider saved whose store failed wait for its
    // store: they are not recovered as an interrupted ride. Another ride's
    // copy beside them is.
    void copiesOfARideToStoreAreNotRecovered()
    {
        recordAndCrash(samples(6), "Alpe");
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        velomira::ride::RideToStore noted;
        noted.rideName = "Alpe";
        noted.startTime = manager.savedActivityFile().startTime().addMSecs(-300);
        QVERIFY(!velomira::ride::writeRideToStore(m_data->path(), noted).isEmpty());
        velomira::ride::RideToStore other = noted;
        other.startTime = noted.startTime.addSecs(-3600);
        QVERIFY(!velomira::ride::writeRideToStore(m_data->path(), other).isEmpty());
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 0);
        QVERIFY(QFile::exists(autoSavePath()));

        // Without its note, the same copy is an interrupted ride.
        for (const QString& note : velomira::ride::rideToStoreNotes(m_data->path())) {
            if (velomira::ride::readRideToStore(note)->startTime == noted.startTime)
                QVERIFY(QFile::remove(note));
        }
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 1);
        QVERIFY(!QFile::exists(autoSavePath()));
    }

    // The disk fills in the middle of a ride as a real one does, no byte
    // free and no new file: the room the auto-save held ahead keeps the ride
    // protected and whole, and the ride ended then is noted to be stored in
    // the room held beside its copy. Nothing of the rooms is left once the
    // ride's copy goes.
    void fullDiskKeepsTheEndedRideWholeAndNoted()
    {
        FullDisk disk(m_data->filePath("disk"));
        VELOMIRA_REQUIRE_SETUP(disk.mounted(), "a tmpfs of its own (the test runs as root)");
        const QString folder = m_data->filePath("disk/Velomira");
        QVERIFY(QDir().mkpath(folder));
        ActivityAutoSaveManager manager((QFileInfo(folder)));
        QSignalSpy lost(&manager, &ActivityAutoSaveManager::crashProtectionLost);
        const std::vector<ActivitySample> ride = samples(900);
        velomira::ride::AutoSaveHandle handle(&manager, webRide(1, "Alpe"),
                                              Course::createCompleteDistanceCourse("Full", 1000));
        for (int i = 0; i < 8; ++i)
            manager.onSampleTaken(ride[i]);
        QVERIFY(disk.fill());
        QVERIFY(!velomira::ride::writeWholeFile(folder + "/probe.json", QByteArray(550, 'x')));
        QVERIFY(!QFile(folder + "/probe").open(QIODevice::WriteOnly));
        for (std::size_t i = 8; i < ride.size(); ++i)
            manager.onSampleTaken(ride[i]);
        QCOMPARE(lost.count(), 0);
        const QDateTime start = manager.savedActivityFile().startTime();
        // The ride's save finds the room held ahead given back to the disk.
        const auto allocated = [](const QString& path) {
            struct stat info
            {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : -1;
        };
        QVERIFY(allocated(autoSavePathIn(folder)) >= ActivityAutoSaveManager::ROOM_AHEAD / 2);
        manager.giveBackRoomAhead();
        QVERIFY(allocated(autoSavePathIn(folder)) < QFileInfo(autoSavePathIn(folder)).size() + 8192);

        const QString copy = handle.keep();
        QVERIFY(!copy.isEmpty());
        ActivityFile recording("Alpe", "Full", start, true);
        for (const ActivitySample& sample : ride)
            recording.addSample(sample);
        velomira::ride::RideToStore noted;
        noted.rideName = "Alpe";
        noted.startTime = start;
        const velomira::ride::KeptRide kept = velomira::ride::keepEndedRide(folder, recording, noted, {});
        QVERIFY(kept.whole());
        QVERIFY(kept.copyPath.isEmpty());
        QCOMPARE(velomira::ride::rideToStoreNotes(folder), QStringList{kept.notePath});
        QCOMPARE(velomira::ride::readRideToStore(kept.notePath)->startTime, start);
        QCOMPARE(manager.savedActivityFile(copy).samples().size(), ride.size());

        disk.room();
        manager.removePendingFile(copy);
        QVERIFY(QFile::remove(kept.notePath));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void unusableFilesAreRemovedWithoutATcx_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("another kind of file") << QByteArray("PK\x03\x04 not ours at all");
        QTest::newRow("header cut") << QByteArray::fromHex("c4c1fa510000000200000008");
    }

    void unusableFilesAreRemovedWithoutATcx()
    {
        QFETCH(QByteArray, content);
        QFile file(autoSavePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 0);
        QVERIFY(!QFile::exists(autoSavePath()));
        QVERIFY(!QDir(m_rides).exists() || QDir(m_rides).isEmpty());
    }

    void headerOnlyFileIsRemoved()
    {
        recordAndCrash({});
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 0);
        QVERIFY(!QFile::exists(autoSavePath()));
    }

    void failedRecoveryKeepsTheFileAndANewRideKeepsItToo()
    {
        recordAndCrash(samples(3), "First");
        // The ride folder is a file: the TCX cannot be written.
        QFile blocker(m_rides);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
            AutoSaveRecoverer recoverer(manager);
            QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
            recoverer.checkAutoSave();
            QCOMPARE(saved.size(), 0);
            QVERIFY(QFile::exists(autoSavePath()));

            // A new ride moves the unrecovered one aside rather than overwriting it.
            manager.onActivityStarted(webRide(2, "Second"), Course());
            for (const ActivitySample& sample : samples(4))
                manager.onSampleTaken(sample);
            QVERIFY(manager.isRecording());
            manager.removeAutoSaveFile(); // never while recording
            QVERIFY(QFile::exists(autoSavePath()));
            QCOMPARE(manager.pendingAutoSaveFiles().size(), 1);
        } // a crash: the second ride's file stays as well

        QVERIFY(QFile::remove(m_rides));
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        QCOMPARE(manager.pendingAutoSaveFiles().size(), 2);
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 2);
        QVERIFY(saved.at(0).at(0).toString().contains("Velomira-First-"));
        QVERIFY(saved.at(1).at(0).toString().contains("Velomira-Second-"));
        QVERIFY(manager.pendingAutoSaveFiles().isEmpty());
        QCOMPARE(QDir(m_data->path()).entryList({"activity-autosave*"}).size(), 0);
    }

    // A disk that fills while the recovered ride is written leaves no cut
    // TCX under its name, and the auto-save stays for the next start.
    // A small file (below the write buffer) reaches the disk only as it is
    // committed.
    void recoveryOnAFullDiskLeavesNoCutFile_data()
    {
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<int>("roomBytes");
        QTest::newRow("600 samples") << 600 << 16 * 1024;
        QTest::newRow("12 samples") << 12 << 1024;
        QTest::newRow("12 samples, no room") << 12 << 0;
    }

    void recoveryOnAFullDiskLeavesNoCutFile()
    {
        QFETCH(int, sampleCount);
        QFETCH(int, roomBytes);
        recordAndCrash(samples(sampleCount), "Long");
        QVERIFY(QDir().mkpath(m_rides));
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        AutoSaveRecoverer recoverer(manager);
        QSignalSpy saved(&recoverer, &AutoSaveRecoverer::autoSaveFileSavedToTcx);
        QSignalSpy failed(&recoverer, &AutoSaveRecoverer::autoSaveRecoveryFailed);
        {
            FileSizeLimit limit(roomBytes);
            QVERIFY(limit.isActive());
            recoverer.checkAutoSave();
        }
        QCOMPARE(saved.size(), 0);
        // Told, with the file it could not write.
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().at(0).toString().startsWith(m_rides));
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(QDir(m_rides).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QFile::exists(autoSavePath()));
        recoverer.checkAutoSave();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(failed.size(), 1);
    }

    void normalEndRemovesTheFile()
    {
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        manager.onActivityStarted(webRide(1, "Alpe"), Course());
        manager.onSampleTaken(rideSample(0));
        QVERIFY(QFile::exists(autoSavePath()));
        manager.onActivityFinished();
        QVERIFY(!QFile::exists(autoSavePath()));
        QVERIFY(!manager.isRecording());
    }

    void unwritableFolderWarnsOncePerRun()
    {
        ActivityAutoSaveManager manager(QFileInfo(m_data->filePath("blocked/inner")));
        QFile blocker(m_data->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        manager.onActivityStarted(webRide(1, "Alpe"), Course());
        // The ride holds its recording, to be written once the folder can be made.
        QVERIFY(manager.isRecording());
        QVERIFY(!manager.protectionLostReason().isEmpty());
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.startsWith("Auto save file not open"))
                    ++warnings;
            });
        for (int i = 0; i < 5; ++i)
            manager.onSampleTaken(rideSample(i));
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 1);
    }

    // A full disk mid-ride: the first short write says so once, in the log
    // and to the ride, however many tries fail after it. What was written
    // stays, cut back to whole records, for a recovery after a crash; a
    // normal end of the ride still removes it. Without even the header
    // nothing is kept.
    void failedWriteKeepsWhatWasWritten_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("recordedBeforeFailure");
        QTest::newRow("header does not fit") << qint64(20) << 0;
        QTest::newRow("fifth record cut") << qint64(45 + 4 * 80 + 30) << 4;
    }

    void failedWriteKeepsWhatWasWritten()
    {
        QFETCH(qint64, room);
        QFETCH(int, recordedBeforeFailure);
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg && text.contains("NOT be recoverable"))
                    warnings.append(text);
            });
        const bool kept = recordedBeforeFailure > 0;
        {
            ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
            QSignalSpy lost(&manager, &ActivityAutoSaveManager::crashProtectionLost);
            {
                FileSizeLimit limit(room);
                QVERIFY(limit.isActive());
                manager.onActivityStarted(webRide(1, "Alpe"), Course());
                for (const ActivitySample& sample : samples(12))
                    manager.onSampleTaken(sample);
            }
            qInstallMessageHandler(previous);
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.first().contains("could not be written"));
            QCOMPARE(lost.size(), 1);
            QVERIFY(!lost.first().first().toString().isEmpty());
            QVERIFY2(!lost.first().first().toString().contains("Unknown error"),
                     qPrintable(lost.first().first().toString()));
            QCOMPARE(manager.protectionLostReason(), lost.first().first().toString());
            QVERIFY(manager.isRecording());
            // The header (37 bytes with an empty course name), then the whole records.
            QCOMPARE(QFileInfo(autoSavePath()).size(), kept ? 37 + recordedBeforeFailure * 80 : 0);
            // The ride's own file is no left-over while the ride holds it.
            QVERIFY(manager.pendingAutoSaveFiles().isEmpty());
            // A crash now: the manager goes without the ride's end.
        }
        ActivityAutoSaveManager next(QFileInfo(m_data->path()));
        QCOMPARE(next.savedActivityFile().samples().size(), std::size_t(recordedBeforeFailure));
        QCOMPARE(next.protectionLostReason(), QString());

        // The same on a normal end: the file goes with it.
        next.onActivityStarted(webRide(1, "Alpe"), Course());
        {
            FileSizeLimit limit(room);
            for (const ActivitySample& sample : samples(12))
                next.onSampleTaken(sample);
        }
        next.onActivityFinished();
        QVERIFY(!next.isRecording());
        QVERIFY(next.protectionLostReason().isEmpty());
        QVERIFY(!QFile::exists(autoSavePath()));
        QCOMPARE(QDir(m_data->path()).entryList({"activity-autosave*"}, QDir::Files).size(), kept ? 1 : 0);
    }

    // A disk that fills and then has room again: the file is opened again at
    // the next sample and goes on from its last whole record, the records the
    // disk refused come first, and the ride is said to be protected again.
    // A crash afterwards finds every sample of the ride.
    void writingResumesOnceThereIsRoom_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("fullFrom"); // the sample at which the disk fills; -1: before the ride
        QTest::addColumn<int>("roomFrom"); // the first sample written with room again
        QTest::addColumn<int>("recordedWhileFull");
        QTest::newRow("full before the ride") << qint64(20) << -1 << 5 << 0;
        QTest::newRow("full from the fifth sample") << qint64(37 + 4 * 80 + 30) << 4 << 9 << 4;
        QTest::newRow("full for one sample") << qint64(37 + 7 * 80 + 79) << 7 << 8 << 7;
    }

    void writingResumesOnceThereIsRoom()
    {
        QFETCH(qint64, room);
        QFETCH(int, fullFrom);
        QFETCH(int, roomFrom);
        QFETCH(int, recordedWhileFull);
        const std::vector<ActivitySample> ride = samples(12);
        {
            ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
            QSignalSpy lost(&manager, &ActivityAutoSaveManager::crashProtectionLost);
            QSignalSpy restored(&manager, &ActivityAutoSaveManager::crashProtectionRestored);
            {
                std::optional<FileSizeLimit> limit;
                if (fullFrom < 0)
                    limit.emplace(room);
                manager.onActivityStarted(webRide(1, "Alpe"), Course());
                for (int i = 0; i < roomFrom; ++i) {
                    if (i == fullFrom)
                        limit.emplace(room);
                    manager.onSampleTaken(ride[std::size_t(i)]);
                }
                QCOMPARE(lost.size(), 1);
                QVERIFY(!manager.protectionLostReason().isEmpty());
                QCOMPARE(restored.size(), 0);
                // What a crash now would find: the records written before the disk filled.
                QCOMPARE(ActivityAutoSaveManager(QFileInfo(m_data->path())).savedActivityFile().samples().size(),
                         std::size_t(recordedWhileFull));
            }
            for (int i = roomFrom; i < int(ride.size()); ++i) {
                manager.onSampleTaken(ride[std::size_t(i)]);
                if (i == roomFrom) {
                    QCOMPARE(restored.size(), 1);
                    QVERIFY(manager.protectionLostReason().isEmpty());
                }
            }
            QCOMPARE(lost.size(), 1);
            QCOMPARE(restored.size(), 1);
            QCOMPARE(QFileInfo(autoSavePath()).size(), 37 + 12 * 80);
            // A crash now: the manager goes without the ride's end.
        }
        const std::vector<ActivitySample> read =
            ActivityAutoSaveManager(QFileInfo(m_data->path())).savedActivityFile().samples();
        QCOMPARE(read.size(), ride.size());
        for (std::size_t i = 0; i < ride.size(); ++i) {
            QCOMPARE(read[i].time(), ride[i].time());
            QCOMPARE(read[i].power(), ride[i].power());
        }
    }

    // A disk that fills again after it had room is told again.
    void aSecondFillIsToldAgain()
    {
        ActivityAutoSaveManager manager(QFileInfo(m_data->path()));
        QSignalSpy lost(&manager, &ActivityAutoSaveManager::crashProtectionLost);
        QSignalSpy restored(&manager, &ActivityAutoSaveManager::crashProtectionRestored);
        manager.onActivityStarted(webRide(1, "Alpe"), Course());
        const std::vector<ActivitySample> ride = samples(9);
        for (std::size_t i = 0; i < ride.size(); ++i) {
            std::optional<FileSizeLimit> limit;
            if (i == 2 || i == 3 || i == 6)
                limit.emplace(37 + 2 * 80);
            manager.onSampleTaken(ride[i]);
        }
        QCOMPARE(lost.size(), 2);
        QCOMPARE(restored.size(), 2);
        manager.onActivityFinished();
        QVERIFY(!QFile::exists(autoSavePath()));
    }

    // The rider reads why the auto-save stopped: a full disk as such, and
    // the system's reason for a write it cut short, never "Unknown error".
    void writeFailureNamesItsCause_data()
    {
        QTest::addColumn<QString>("device"); // empty: a file of the test's own
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full device") << "/dev/full" << qint64(0) << "^The disk .* is full: .*activity-autosave.dat";
        QTest::newRow("write cut short") << QString() << qint64(100)
                                         << "activity-autosave.dat cannot be written: File too large$";
    }

    void writeFailureNamesItsCause()
    {
        QFETCH(QString, device);
        QFETCH(qint64, sizeLimit);
        QFETCH(QString, reason);
        VELOMIRA_REQUIRE_SETUP(device.isEmpty() || QFile::exists(device), "the system's full device");
        QFile file(device.isEmpty() ? m_data->filePath("cut.dat") : device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString said;
        {
            std::optional<FileSizeLimit> limit;
            if (sizeLimit > 0) {
                limit.emplace(sizeLimit);
                QVERIFY(limit->isActive());
            }
            QCOMPARE(file.write(QByteArray(300, 'x')), qint64(300));
            QVERIFY(!file.flush());
            said = ActivityAutoSaveManager::writeFailureReason(file, autoSavePath(), 300);
        }
        QVERIFY2(QRegularExpression(reason).match(said).hasMatch(), qPrintable(said));
        QVERIFY(!said.contains("Unknown error"));
    }
};

QTEST_GUILESS_MAIN(TestActivityAutoSave)
#include "tst_activityautosave.moc"
