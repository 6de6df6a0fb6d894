/*
 * Runs WorkoutManager against a temporary data folder and a fake HTTP server, covering its three
 * sources: workout files on disk, the training library and the older workout list. A test first
 * writes its files and sets its routes, then builds a manager, attaches signal spies and starts a
 * fetch or refresh. Results arrive through the event loop, so the tests wait on signals before
 * they read the manager's state. Expected warnings are announced beforehand with ignoreMessage(),
 * which also fails the test if they don't appear.
 */
#include "importer/workoutmanager.h"

#include "httpwebapi.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QtTest>

using velomira::model::Workout;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::util::WorkoutManager;

namespace {

// A workout of one steady step of 600 s. The name goes into the XML unescaped and is filled in
// before the power, so it must hold no markup and no "%2".
QByteArray zwoFile(const QString& name, double power)
{
    return QStringLiteral("<workout_file><name>%1</name><workout><SteadyState Duration=\"600\" Power=\"%2\"/>"
                          "</workout></workout_file>")
        .arg(name)
        .arg(power)
        .toUtf8();
}

// Two points at minutes 0 and 30 make a workout of 30 * 60 = 1800 s, and DESCRIPTION gives its
// name.
const QByteArray kErg = "[COURSE HEADER]\nDESCRIPTION = Base\nMINUTES WATTS\n[END COURSE HEADER]\n"
                        "[COURSE DATA]\n0 150\n30 150\n[END COURSE DATA]\n";

// Takes the entries as ready JSON, joined by commas if there are several, so tests can mix in
// entries that libraryEntry() wouldn't make.
QByteArray library(const QByteArray& entries)
{
    return R"({"workouts":[)" + entries + "]}";
}

// %3 stands in two places, so the entry's stated duration and that of its only step agree. Tests
// that need them to differ write their own JSON.
QByteArray libraryEntry(int id, const QString& name, int seconds, double power = 0.7)
{
    return QStringLiteral(R"({"workoutID":%1,"name":"%2","durationSec":%3,"typeName":"Endurance",)"
                          R"("steps":[{"type":"steady","durationSec":%3,"power":%4}]})")
        .arg(id)
        .arg(name)
        .arg(seconds)
        .arg(power)
        .toUtf8();
}

// Replaced whole, as editors save, so a scan never reads half a file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // The && chain reaches commit() only after a complete write. Otherwise the QSaveFile is
    // dropped uncommitted, and a file already at the path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

class TestWorkoutManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<FakeHttpServer> m_server;
    QString m_dataFolder;

    // Called by each test once its files and routes stand. The manager is a local of the test, so
    // it is gone before cleanup() takes away the server and the folders it uses.
    std::unique_ptr<WorkoutManager> makeManager()
    {
        return std::make_unique<WorkoutManager>(QFileInfo(m_dataFolder), m_environment->filePath(QStringLiteral("cache")),
                                                std::make_unique<fixtures::HttpWebApi>(m_server->url()));
    }
    QString workoutsFolder() const { return m_dataFolder + QStringLiteral("/Workouts"); }

private slots:
    // Qt Test calls this before each test and each data row, so files, routes and request counts
    // never carry over.
    void init()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_dataFolder = m_environment->filePath(QStringLiteral("data"));
        // An empty legacy list for tests in which the library can't be had. A later route() for
        // the same path takes its place, as the fallback test does.
        m_server->route("GET", QStringLiteral("/api/workout/7"), FakeHttpResponse::json(R"({"Workouts":[]})"));
    }

    void cleanup()
    {
        // The reverse of the order in init(): the server goes before the environment. Qt Test runs
        // this after a failed test too.
        m_server.reset();
        m_environment.reset();
    }

    void createsItsFolders()
    {
        auto manager = makeManager();
        // The constructor alone makes both folders; nothing has been fetched yet.
        QVERIFY(QFileInfo(workoutsFolder()).isDir());
        QCOMPARE(manager->workoutsPath(), QDir(workoutsFolder()).absolutePath());
        QVERIFY(QFileInfo(m_environment->filePath(QStringLiteral("cache/Workouts"))).isDir());
        // -1 means that no library has been loaded so far.
        QCOMPARE(manager->trainingLibraryAgeMs(), -1);
    }

    void importsTheWorkoutsFolder()
    {
        QDir().mkpath(workoutsFolder() + QStringLiteral("/sub"));
        // Extensions count in either case: .ZWO and .MRC are imported like .zwo.
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/Sprint.ZWO"), zwoFile(QStringLiteral("Sprints"), 1.2)));
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/base.MRC"), kErg));
        // A name of blanks counts as none, and the file's base name, Nameless, takes its place.
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/Nameless.zwo"), zwoFile(QStringLiteral("   "), 0.6)));
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/broken.erg"), "not a workout"));
        // Subfolders aren't scanned, so Deep must not turn up below.
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/sub/Deep.zwo"), zwoFile(QStringLiteral("Deep"), 1)));
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/notes.txt"), "x"));
        m_server->route("GET", QStringLiteral("/api/training/workouts"), FakeHttpResponse::withStatus(404));

        auto manager = makeManager();
        // The spies have to be there before fetchWorkouts(), or signals sent early would be
        // missed.
        QSignalSpy imported(manager.get(), &WorkoutManager::localWorkoutsImported);
        QSignalSpy added(manager.get(), &WorkoutManager::workoutAdded);
        QSignalSpy libraryDone(manager.get(), &WorkoutManager::trainingLibraryFinished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Unable to import workout from file \\[.*broken.erg\\]: ")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Training library unavailable")));
        manager->fetchWorkouts();
        QVERIFY(imported.wait());
        // The library's answer may have come while the test waited for the import. wait() looks
        // just for a new signal and would then time out, so the count is asked first.
        QVERIFY(libraryDone.count() || libraryDone.wait());

        const QString path = manager->workoutsPath() + QLatin1Char('/');
        QStringList ids;
        for (const auto& arguments : added)
            ids << arguments.at(0).toString();
        // Ids of local workouts are absolute file paths. They come in case-sensitive order, which
        // puts capitals first: Nameless, Sprint, base.
        QCOMPARE(ids, (QStringList{path + "Nameless.zwo", path + "Sprint.ZWO", path + "base.MRC"}));
        const auto workouts = manager->workouts();
        QCOMPARE(workouts.size(), std::size_t(3));
        QCOMPARE(workouts[0].name(), QStringLiteral("Nameless"));
        QCOMPARE(workouts[1].name(), QStringLiteral("Sprints"));
        QCOMPARE(workouts[2].name(), QStringLiteral("Base"));
        QCOMPARE(workouts[2].duration(), std::chrono::seconds(1800));
    }

    // A file that is no workout is missing from the workouts; the scan names it with its reason,
    // so that the rider learns why, and a later scan that reads it whole names it no more.
    void refusedFilesComeWithTheScan()
    {
        QDir().mkpath(workoutsFolder());
        const QByteArray hour = "<workout_file><name>Hour</name><workout>\n"
                                "<SteadyState Duration=\"600\" Power=\"0.6\"/>\n"
                                "<SteadyState Duration=\"3000\" Power=\"0.8\"/>\n"
                                "</workout></workout_file>";
        const QString cut = workoutsFolder() + QStringLiteral("/Hour.zwo");
        QVERIFY(writeFile(cut, hour.left(hour.indexOf("Duration=\"3000\""))));
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/empty.zwo"), QByteArray()));
        QVERIFY(
            writeFile(workoutsFolder() + QStringLiteral("/Damaged.zwo"), "<workout_file><workout><Ramp <</workout>"));
        // The header is complete but no data section follows, so the file has no points at all.
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/flat.erg"), "[COURSE HEADER]\nMINUTES WATTS\n"
                                                                          "[END COURSE HEADER]\n"));
        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/Kept.zwo"), zwoFile(QStringLiteral("Kept"), 1)));
        m_server->route("GET", QStringLiteral("/api/training/workouts"), FakeHttpResponse::withStatus(404));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Training library unavailable")));
        for (const char* name : {"Damaged.zwo", "Hour.zwo", "empty.zwo", "flat.erg"})
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("^Unable to import workout from file \\[.*/%1\\]: ").arg(QLatin1String(name))));

        auto manager = makeManager();
        QSignalSpy imported(manager.get(), &WorkoutManager::localWorkoutsImported);
        QSignalSpy refusedChanged(manager.get(), &WorkoutManager::refusedFilesChanged);
        manager->fetchWorkouts();
        QVERIFY(imported.wait());
        QCOMPARE(manager->workouts().size(), std::size_t(1));
        QCOMPARE(manager->workouts().front().name(), QStringLiteral("Kept"));
        // Four files are refused, but the signal comes once for the whole scan.
        QCOMPARE(refusedChanged.count(), 1);
        // Each entry is the bare file name and its reason. Unlike the workouts, this list is
        // sorted without regard to case: Hour comes after flat.
        QCOMPARE(
            manager->refusedFiles(),
            (QStringList{QStringLiteral("Damaged.zwo: it is damaged at line 1 (Expected '>' or '/', but got '<'.)"),
                         QStringLiteral("empty.zwo: the file is empty"),
                         QStringLiteral("flat.erg: its [COURSE DATA] holds fewer than two points of minutes and "
                                        "power"),
                         QStringLiteral("Hour.zwo: it is cut short: it ends at line 3, before its workout does")}));

        // Saved whole, the cut file is its hour; the others gone, nothing is refused.
        QVERIFY(writeFile(cut, hour));
        // Each save or removal may set off a scan of its own, so the test can't wait for one given
        // signal. It polls below until the state is right.
        for (const char* name : {"Damaged.zwo", "empty.zwo", "flat.erg"})
            QVERIFY(QFile::remove(workoutsFolder() + QLatin1Char('/') + QLatin1String(name)));
        QTRY_VERIFY_WITH_TIMEOUT(manager->refusedFiles().isEmpty(), 10000);
        // Hour and Kept. Hour now has both its steps, 600 + 3000 = 3600 s.
        QTRY_COMPARE_WITH_TIMEOUT(manager->workouts().size(), std::size_t(2), 10000);
        QCOMPARE(manager->workouts().front().name(), QStringLiteral("Hour"));
        QCOMPARE(manager->workouts().front().duration(), std::chrono::seconds(3600));
        // The first scan and at least one later one. How many scans the changes cause isn't fixed,
        // hence no exact count.
        QVERIFY(refusedChanged.count() >= 2);
    }

    void followsTheWatchedFolder()
    {
        QDir().mkpath(workoutsFolder());
        const QString sprint = workoutsFolder() + QStringLiteral("/Sprint.zwo");
        QVERIFY(writeFile(sprint, zwoFile(QStringLiteral("Sprints"), 1.2)));
        m_server->route("GET", QStringLiteral("/api/training/workouts"),
                        FakeHttpResponse::json(library(libraryEntry(1, QStringLiteral("Endurance"), 3600))));
        auto manager = makeManager();
        QSignalSpy imported(manager.get(), &WorkoutManager::localWorkoutsImported);
        QSignalSpy libraryDone(manager.get(), &WorkoutManager::trainingLibraryFinished);
        manager->fetchWorkouts();
        QVERIFY(imported.wait());
        QVERIFY(libraryDone.count() || libraryDone.wait());
        // Built from workoutsPath(), as the manager builds its ids, and not from the path the test
        // wrote to.
        const QString id = manager->workoutsPath() + QStringLiteral("/Sprint.zwo");
        auto model = manager->workoutItemModel();
        // One row for the file and one for the library entry: the model shows both sources
        // together.
        QCOMPARE(model->rowCount(), 2);

        // Attached after the first import, so the counts below cover just the changes that follow.
        QSignalSpy changed(manager.get(), &WorkoutManager::workoutChanged);
        QSignalSpy removed(manager.get(), &WorkoutManager::workoutRemoved);
        QSignalSpy added(manager.get(), &WorkoutManager::workoutAdded);

        // The same content again changes nothing; new powers do.
        QVERIFY(writeFile(sprint, zwoFile(QStringLiteral("Sprints"), 1.2)));
        QVERIFY(writeFile(sprint, zwoFile(QStringLiteral("Sprints"), 1.3)));
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), id);

        QVERIFY(writeFile(workoutsFolder() + QStringLiteral("/New.zwo"), zwoFile(QStringLiteral("New"), 1)));
        // The manager finds the new file through its watch on the folder; the test doesn't fetch
        // again.
        QVERIFY(added.wait());
        QCOMPARE(model->rowCount(), 3);

        QVERIFY(QFile::remove(sprint));
        QVERIFY(removed.wait());
        QCOMPARE(removed.at(0).at(0).toString(), id);
        // The model is the one taken before the changes: it has followed the add and the removal
        // by itself.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(manager->workouts().size(), std::size_t(2));
        // The training-library workout stays.
        QCOMPARE(manager->workouts().front().name(), QStringLiteral("New"));
        QCOMPARE(manager->workouts().back().name(), QStringLiteral("Endurance"));
    }

    void loadsTheTrainingLibrary()
    {
        // Four entries: two share id 4 and differ in power, one has no steps, and one has no id.
        m_server->route("GET", QStringLiteral("/api/training/workouts"),
                        FakeHttpResponse::json(library(libraryEntry(4, QStringLiteral("Tempo"), 1200) + ","
                                                       + libraryEntry(4, QStringLiteral("Tempo"), 1200, 0.8) + ","
                                                       + R"({"workoutID":5,"name":"Empty","steps":[]})" + ","
                                                       + R"({"name":"No id","steps":[{"type":"steady","durationSec":60}]})")));
        auto manager = makeManager();
        QSignalSpy done(manager.get(), &WorkoutManager::trainingLibraryFinished);
        QSignalSpy added(manager.get(), &WorkoutManager::workoutAdded);
        QSignalSpy changed(manager.get(), &WorkoutManager::workoutChanged);
        // Three entries could be made into workouts. The one without steps is left out, and the
        // repeated id counts twice.
        QTest::ignoreMessage(QtInfoMsg, "Training library: loaded 3 workouts (shared: chooser, Training, ride setup)");
        manager->refreshTrainingLibrary();
        // Loading is on as soon as the call returns, since the answer can only be handled once the
        // event loop runs.
        QVERIFY(manager->isTrainingLibraryLoading());
        QVERIFY(done.wait());
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // Two workouts from three loaded entries: the second one with id 4 comes as a change to
        // the first, and not as an addition.
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("training:4"));
        // An entry without an id is taken with id 0.
        QCOMPARE(added.at(1).at(0).toString(), QStringLiteral("training:0"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager->trainingLibraryLoadCount(), 1);
        // The raw library keeps all four entries as they came, also the one that makes no workout.
        QCOMPARE(manager->trainingLibrary().size(), 4);
        QVERIFY(manager->trainingLibraryAgeMs() >= 0);
        // The tag comes from the entry's typeName, "Endurance", in lower case.
        QCOMPARE(manager->workoutTags(), (std::set<QString>{QStringLiteral("endurance")}));
        QVERIFY(manager->workouts().front().webWorkout());
    }

    void findsTheLibraryEntryOfAWorkout_data()
    {
        // The raw JSON value of the entry's durationSec, so that a row can hold a text or a huge
        // number. The workout itself always lasts 1200 s.
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<bool>("found");
        // The limit is inclusive: 1260 - 1200 = 60 still matches, 1261 doesn't.
        QTest::newRow("60 s away") << QByteArray("1260") << true;
        QTest::newRow("61 s away") << QByteArray("1261") << false;
        // Without a usable duration the name alone decides.
        QTest::newRow("not a number") << QByteArray("\"long\"") << true;
        // Numbers far outside the integer range must count as far away. Converted carelessly, they
        // could end up near 1200.
        QTest::newRow("1e300 away") << QByteArray("1e300") << false;
        QTest::newRow("-1e300 away") << QByteArray("-1e300") << false;
        // 60.9 s away still matches, so the fraction is left out of the comparison.
        QTest::newRow("a fraction within 60 s") << QByteArray("1260.9") << true;
    }

    void findsTheLibraryEntryOfAWorkout()
    {
        QFETCH(QByteArray, duration);
        QFETCH(bool, found);
        m_server->route("GET", QStringLiteral("/api/training/workouts"),
                        FakeHttpResponse::json(library(
                            R"({"workoutID":1,"name":"Tempo","durationSec":)" + duration
                            + R"(,"steps":[{"type":"steady","durationSec":1200}]})")));
        auto manager = makeManager();
        QSignalSpy done(manager.get(), &WorkoutManager::trainingLibraryFinished);
        manager->refreshTrainingLibrary();
        QVERIFY(done.wait());
        const Workout tempo = manager->workouts().front();
        // The workout's duration is the sum of its steps, not the stated durationSec. That is why
        // the two can differ here.
        QCOMPARE(tempo.duration(), std::chrono::seconds(1200));
        // No match gives an empty object, whose workoutID reads as 0.
        QCOMPARE(manager->trainingLibraryEntryFor(tempo).value(QStringLiteral("workoutID")).toInt(), found ? 1 : 0);
        // The same duration under another name finds nothing: name and duration both have to fit.
        QVERIFY(manager->trainingLibraryEntryFor(tempo.withName(QStringLiteral("Other"))).isEmpty());
    }

    void fallsBackToTheLegacyListOnce()
    {
        m_server->route("GET", QStringLiteral("/api/training/workouts"), FakeHttpResponse::withStatus(503));
        // Three kinds of entry: 11 has no file address, so its data is asked for by id; {} has no
        // id and leads to nothing; 12 names the file to download.
        m_server->route("GET", QStringLiteral("/api/workout/7"),
                        FakeHttpResponse::json(QStringLiteral(R"({"Workouts":[{"workoutID":11},{},)"
                                                              R"({"workoutID":12,"WorkoutFile":"%1"}]})")
                                                   .arg(m_server->url(QStringLiteral("/files/legacy.zwo")).toString())
                                                   .toUtf8()));
        // The failure of 11 must not keep 12 from being imported.
        m_server->route("GET", QStringLiteral("/api/workout/11/data"), FakeHttpResponse::withStatus(500));
        m_server->route("GET", QStringLiteral("/files/legacy.zwo"),
                        FakeHttpResponse::ok(zwoFile(QStringLiteral("Legacy"), 0.9)));

        auto manager = makeManager();
        QSignalSpy done(manager.get(), &WorkoutManager::trainingLibraryFinished);
        QSignalSpy added(manager.get(), &WorkoutManager::workoutAdded);
        QTest::ignoreMessage(QtWarningMsg, "Training library unavailable ( 503 ) -- keeping the last copy");
        // The same 503 is met twice in this test. A refresh just reports failure; fetchWorkouts()
        // further down goes on to the legacy list.
        manager->refreshTrainingLibrary();
        QVERIFY(done.wait());
        QCOMPARE(done.at(0).at(0).toBool(), false);
        // A refresh never falls back to the legacy list.
        QCOMPARE(m_server->requests(QStringLiteral("/api/workout/7")).size(), 0);

        QTest::ignoreMessage(QtWarningMsg,
                             "Training library unavailable ( 503 ) -- falling back to the legacy workout list");
        manager->fetchWorkouts();
        QVERIFY(added.wait());
        // Legacy workouts have the plain number as id, without the "training:" in front that
        // library workouts have.
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("12"));
        QCOMPARE(added.at(0).at(1).value<Workout>().name(), QStringLiteral("Legacy"));
        QVERIFY(added.at(0).at(1).value<Workout>().webWorkout());
        QCOMPARE(m_server->requests(QStringLiteral("/api/workout/11/data")).size(), 1);
        // Workouts from the legacy list don't count as a loaded library, so there is still no age.
        QCOMPARE(manager->trainingLibraryAgeMs(), -1);
    }

    void aRefreshWhilePendingDoesNothing()
    {
        FakeHttpResponse slow = FakeHttpResponse::json(library(libraryEntry(1, QStringLiteral("A"), 60)));
        // The delay keeps the first request open while the second refresh is asked for.
        slow.delayMs = 200;
        m_server->route("GET", QStringLiteral("/api/training/workouts"), slow);
        auto manager = makeManager();
        QSignalSpy done(manager.get(), &WorkoutManager::trainingLibraryFinished);
        manager->refreshTrainingLibrary();
        manager->refreshTrainingLibrary();
        QVERIFY(done.wait());
        // The second call sent no request of its own, and the one answer serves both.
        QCOMPARE(m_server->requests(QStringLiteral("/api/training/workouts")).size(), 1);

        // A failed refresh keeps the last copy.
        m_server->route("GET", QStringLiteral("/api/training/workouts"), FakeHttpResponse::json(R"({"workouts":[]})"));
        QTest::ignoreMessage(QtWarningMsg, "Training library unavailable ( 200 ) -- keeping the last copy");
        manager->refreshTrainingLibrary();
        QVERIFY(done.wait());
        // The spy now holds both refreshes, so the newest signal is read with last().
        QCOMPARE(done.last().at(0).toBool(), false);
        QCOMPARE(manager->trainingLibrary().size(), 1);
        // The load count goes up for successful loads only.
        QCOMPARE(manager->trainingLibraryLoadCount(), 1);
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop that signals and network
// need without a display. The .moc include below is needed because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TestWorkoutManager)
#include "tst_workoutmanager.moc"
