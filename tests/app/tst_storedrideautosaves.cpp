// The auto-save copy of a ride whose save had stored it when the program
// ended: the copy goes, and a ride file the save had not written yet is
// written from it. Copies of rides not stored stay for the recovery.
#include "app/storedrideautosaves.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "ride/storage/fitridereader.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::ride::ActivityAutoSaveManager;
using velomira::ride::ActivityDatabase;
using velomira::util::DatabaseManager;
using namespace velomira::test;

class TestStoredRideAutoSaves : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;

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

private slots:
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
};

QTEST_GUILESS_MAIN(TestStoredRideAutoSaves)
#include "tst_storedrideautosaves.moc"
