// Saving 1,000 activities to the database (rider, ride, activity, metrics and
// metadata in one transaction each), beside a bare loop of 1,000 single-row
// INSERT transactions on the same kind of file.

#include "bench/ride/benchsupport.h"
#include "model/course.h"
#include "model/profile.h"
#include "model/reallifevideo.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::Profile;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

namespace {

// Both benchmarks loop this many times and report it as their item count, so their rates can be
// read against each other.
constexpr int kActivities = 1000;

// Only the id and the name vary between calls. The fixed details and empty lists keep the ride
// itself from making one save dearer than another.
RealLifeVideo webRide(int id, const QString& name)
{
    const RealLifeVideoDetails details(id, "control.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false,
                                       false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(), {}, {}, {});
}

// Each n starts an hour later than the one before, so no two activities share a start time: n = 25
// starts on 2 January at 09:00 UTC. The samples are one second and 9 m apart, the last at 59 s and
// 531 m.
ActivityFile shortRide(int n)
{
    ActivityFile activity("Ride", "Full", QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(n * 3600), true);
    for (int i = 0; i < 60; ++i)
        activity.addSample(velomira::model::ActivitySample::builder(std::chrono::milliseconds(i * 1000))
                               .distance(i * 9.0)
                               .power(200)
                               .cadence(90)
                               .heartRate(140)
                               .build());
    return activity;
}

void BM_SaveThousandActivities(benchmark::State& state)
{
    std::vector<ActivityFile> rides;
    // The activities are built before the timed loop, so making their samples does not count
    // towards the cost of saving.
    for (int i = 0; i < kActivities; ++i)
        rides.push_back(shortRide(i));
    int run = 0;
    for (auto _ : state) {
        // The run number gives each pass a file name of its own, so a pass does not begin with
        // rows from the one before.
        const QString path = velomira::bench::sandbox().filePath(QStringLiteral("save-%1.db").arg(run++));
        {
            velomira::util::DatabaseManager manager(path);
            velomira::ride::ActivityDatabase activities(manager, velomira::bench::sandbox().path());
            // Twenty ride ids are used in turn, so each comes back 50 times: i = 0 and i = 20 both
            // save id 1, "Ride 0", and i = 37 saves id 18, "Ride 17".
            for (int i = 0; i < kActivities; ++i) {
                const ActivitySummary summary = activities.saveActivity(
                    webRide(1 + i % 20, QStringLiteral("Ride %1").arg(i % 20)), velomira::model::Course(), rides[std::size_t(i)],
                    QString(), velomira::model::ActivityMetaData(), 77, QStringLiteral("Anna"), 70);
                benchmark::DoNotOptimize(summary.id());
            }
        }
        // The block above has ended, so the activity database and then its manager are gone before
        // the shared database is shut down; only then is the file removed. This clean-up runs
        // inside the timed loop.
        velomira::util::DatabaseManager::globalShutdownDatabase();
        QFile::remove(path);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kActivities);
}
BENCHMARK(BM_SaveThousandActivities)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareInsertLoopBaseline(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        const QString path = velomira::bench::sandbox().filePath(QStringLiteral("bare-%1.db").arg(run++));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE activity (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                              "rider_id INTEGER, ride_id INTEGER, start_time TEXT, distance REAL)"));
            // The statement is prepared once and run again for each row. Values are bound by
            // position, so the four binds below must keep the order of the column list.
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO activity (rider_id, ride_id, start_time, distance) VALUES (?, ?, ?, ?)"));
            for (int i = 0; i < kActivities; ++i) {
                // A transaction for each row makes every insert pay for its own commit. One
                // transaction around the loop would be far cheaper and no match for saving
                // activities one by one.
                db.transaction();
                insert.addBindValue(1);
                insert.addBindValue(i % 20);
                insert.addBindValue(QStringLiteral("2026-01-01T08:00:00.000Z"));
                insert.addBindValue(i * 10.0);
                insert.exec();
                db.commit();
            }
            db.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, which is
        // why both live in the inner block. Removing it also frees the name "bare" for the next
        // pass.
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
        QFile::remove(path);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kActivities);
}
BENCHMARK(BM_BareInsertLoopBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt's SQL drivers need an application object, so it is made before anything opens a database.
    QCoreApplication app(argc, argv);
    velomira::bench::sandbox();
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false\nvelomira.util.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
