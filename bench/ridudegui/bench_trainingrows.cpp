// The workout rows of a training library of 500 workouts, rebuilt as the
// Training page needs them, beside reading every workout's targets once (the
// conversion the library application does anyway). The rows are built on the
// thread pool: the GUI thread's share is measured apart, and showing the page
// again with nothing changed must not build them again.
#include "bench/support/guibenchmain.h"
#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "importer/workoutmanager.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/training/trainingbackend.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

using velomira::ridudegui::TrainingBackend;

namespace {

constexpr int kWorkouts = 500;

QJsonArray library()
{
    QJsonArray entries;
    for (int id = 1; id <= kWorkouts; ++id) {
        QJsonArray steps{QJsonObject{{"type", "warmup"}, {"durationSec", 600}, {"powerLow", 0.4}, {"power", 0.7}}};
        for (int set = 0; set < 4 + id % 5; ++set)
            steps.append(QJsonObject{{"type", "intervals"},
                                     {"repeat", 3},
                                     {"on", QJsonObject{{"durationSec", 120}, {"power", 1.05}, {"cadence", 95}}},
                                     {"off", QJsonObject{{"durationSec", 60}, {"power", 0.55}}}});
        steps.append(QJsonObject{{"type", "cooldown"}, {"durationSec", 300}, {"power", 0.6}, {"powerHigh", 0.4}});
        entries.append(QJsonObject{{"workoutID", id},
                                   {"name", QStringLiteral("Workout %1").arg(id)},
                                   {"typeName", "Threshold"},
                                   {"tssAt100", 40.0 + id % 60},
                                   {"intensityFactor", 0.8},
                                   {"durationSec", 3000},
                                   {"tags", QJsonArray{"Threshold", "indoor"}},
                                   {"steps", steps}});
    }
    return entries;
}

class LibraryRequests : public velomira::util::WorkoutRequests
{
public:
    void requestWorkoutsForUser(QObject*, std::function<void(const std::vector<velomira::util::WorkoutListEntry>&)> done) override
    {
        done({});
    }
    void requestWorkout(int, QObject*, std::function<void(const velomira::model::Workout&)> done) override
    {
        done({});
    }
    void requestWorkout(const QUrl&, const QString&, QObject*, std::function<void(const velomira::model::Workout&)> done) override
    {
        done({});
    }
    void requestTrainingLibrary(QObject*, std::function<void(const velomira::util::TrainingLibraryAnswer&)> done) override
    {
        velomira::util::TrainingLibraryAnswer answer;
        answer.ok = true;
        answer.statusCode = 200;
        answer.object = QJsonObject{{"workouts", library()}};
        done(answer);
    }
};

// The Training page's back-end over a workout manager that has the library.
struct Page
{
    Page()
        : api(false, settings, [this]() -> const velomira::config::FullUserProfile& { return profile; }),
          manager(QFileInfo(folder.path()), folder.filePath("cache"), std::make_unique<LibraryRequests>()),
          backend(api, [this]() -> const velomira::config::FullUserProfile& { return profile; })
    {
        QObject::connect(&backend, &TrainingBackend::workoutsChanged, [this] { ++builds; });
        manager.refreshTrainingLibrary();
        backend.setWorkoutManager(&manager);
        backend.applyLibrary();
        while (backend.workouts().size() != kWorkouts)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    void waitForBuild(int before)
    {
        while (builds == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    QTemporaryDir folder;
    velomira::config::VelomiraSettings settings;
    velomira::config::FullUserProfile profile;
    velomira::network::VelomiraApiClient api;
    velomira::util::WorkoutManager manager;
    TrainingBackend backend;
    int builds = 0;
};

void BM_ReadTargetsOnce(benchmark::State& state)
{
    const QJsonArray entries = library();
    for (auto _ : state) {
        for (const QJsonValue& entry : entries)
            benchmark::DoNotOptimize(TrainingBackend::serverWorkout(entry.toObject()).duration());
    }
}
BENCHMARK(BM_ReadTargetsOnce)->Unit(benchmark::kMillisecond);

// A change of the workouts: every row is built again, off the GUI thread.
void BM_RebuildRows(benchmark::State& state)
{
    Page page;
    double guiMs = 0;
    for (auto _ : state) {
        const int before = page.builds;
        QElapsedTimer gui;
        gui.start();
        // What the folder watcher reports after a change of one of the rider's files.
        emit page.manager.workoutChanged(QString(), velomira::model::Workout());
        guiMs += gui.nsecsElapsed() / 1e6;
        page.waitForBuild(before);
        if (page.backend.workouts().size() != kWorkouts)
            state.SkipWithError("rows missing");
    }
    state.counters["gui_ms"] = benchmark::Counter(guiMs / double(state.iterations()));
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page shown again with nothing changed: no rows are built.
void BM_ShowUnchanged(benchmark::State& state)
{
    Page page;
    QCoreApplication::processEvents();
    const int before = page.builds;
    for (auto _ : state) {
        page.backend.rebuildWorkouts();
        QCoreApplication::processEvents();
    }
    if (page.builds != before)
        state.SkipWithError("rows were built again with nothing changed");
}
BENCHMARK(BM_ShowUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    velomira::bench::RatioReporter reporter{{"BM_RebuildRows", "BM_ReadTargetsOnce"},
                                            {"BM_ShowUnchanged", "BM_ReadTargetsOnce"}};
    return velomira::bench::runGuiBenchmarks(argc, argv, reporter);
}
