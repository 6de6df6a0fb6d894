// The Choose Workout window, the workouts pane, and the Training page in the
// application window, over a demo rider's plan and a small workout library.
#include "trainingshots.h"

#include "screenshots/shotfiles.h"
#include "shell/shellshots.h"
#include "training/workoutlibraryfixture.h"

#include "importer/workoutitemmodel.h"
#include "importer/workoutmanager.h"
#include "model/reallifevideo.h"
#include "model/workout.h"
#include "ridudegui/controls/workoutrows.h"
#include "ridudegui/training/workoutchooserdialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using velomira::model::Interval;
using velomira::model::Workout;

// The share is a fraction of the rider's FTP because the interval is RELATIVE: 0.9 at an FTP of
// 250 W is held at 225 W. An absolute value in watts does not belong here.
Interval steady(int seconds, double share)
{
    return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), share, Interval::RELATIVE, 0, {});
}

// Both ends are fractions of the FTP, and from may be above to for a cool-down: 0.6 to 0.4 at 250
// W falls from 150 W to 100 W.
Interval ramp(int seconds, double from, double to)
{
    return Interval::createRampInterval(std::chrono::seconds(seconds), from, to, Interval::RELATIVE, 0, {});
}

} // namespace

// The texts carry angle brackets, asterisks and a multiplication sign on purpose of display: a
// view that took a name for rich text would swallow the bracketed part. The order counts too,
// since workoutChooserWindow keys the workouts by their position, 0 to 3.
QList<Workout> demoWorkoutLibrary()
{
    // The first workout adds up to 3600 s (two ramps and three blocks of 600 s, two rests of 300
    // s), the third to 2100 s, so the rows differ in length as well as in shape.
    return {
        Workout::createVelomiraWebWorkout(
            "Sweet spot 3×10", "Three blocks of **ten minutes** just under threshold.", "Velomira Coaches",
            {"Sweet Spot", "Threshold"},
            {ramp(600, 0.45, 0.7), steady(600, 0.9), steady(300, 0.55), steady(600, 0.9), steady(300, 0.55),
             steady(600, 0.9), ramp(600, 0.6, 0.4)},
            {}),
        Workout::createVelomiraWebWorkout("Endurance base", "Steady aerobic riding.", "Velomira Coaches",
                                          {"Endurance"}, {steady(3600, 0.65)}, {}),
        Workout::createVelomiraWebWorkout("VO2 <max> 5×3", "Short and hard.", "Velomira Coaches", {"VO2max"},
                                          {steady(600, 0.5), steady(180, 1.2), steady(180, 0.5), steady(180, 1.2),
                                           steady(180, 0.5), steady(180, 1.2), steady(600, 0.5)},
                                          {}),
        Workout::createLocalWorkout("My <b>own</b> ramp test", "From my folder.", "", {"test"},
                                    {ramp(1200, 0.4, 1.3)}, {}),
    };
}

// The manager gets its web entries from the JSON below and not from demoWorkoutLibrary. The two
// lists are kept alike by hand, so a workout renamed in one has to be renamed in the other.
velomira::util::WorkoutManager* demoWorkoutManager(QObject* owner)
{
    // Names and order match the first three workouts of demoWorkoutLibrary; the fourth is a local
    // one and has no place in a web answer. Only the first entry has a summary, so rows with and
    // without one are both present.
    const QJsonArray entries = QJsonDocument::fromJson(R"([
        {"workoutID":1,"name":"Sweet spot 3×10","typeName":"Sweet Spot","tssAt100":58.2,"intensityFactor":0.83,
         "summary":"3 × 10 min at 90 %"},
        {"workoutID":2,"name":"Endurance base","typeName":"Endurance","tssAt100":42.3,"intensityFactor":0.65},
        {"workoutID":3,"name":"VO2 <max> 5×3","typeName":"VO2max","tssAt100":51.0,"intensityFactor":0.88}
    ])").array();
    // Static, so that the directory outlives this call: a local QTemporaryDir would delete it on
    // return while the manager still holds paths into it. Managers made by later calls share the
    // same directory.
    static QTemporaryDir folder;
    auto* workouts = new velomira::util::WorkoutManager(QFileInfo(folder.filePath("data")), folder.filePath("cache"),
                                                        std::make_unique<velomira::test::FakeLibraryRequests>(entries),
                                                        owner);
    // Only the web library is asked for here. The scan of the local folder is started by
    // fetchWorkouts, which refusingWorkoutManager calls and this function does not.
    workouts->refreshTrainingLibrary();
    return workouts;
}

// The ride is built whole in memory. Its course and the last profile entry both end at 18200, and
// the first and last profile entries share the value 120, so that the lap closes where it began.
// Change the length in both places.
velomira::model::RealLifeVideo demoLoopRide()
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(7, "c.vmrt", "Lakeside Loop", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), true, RideType::ROAD, 25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 1920)};
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 120), ProfileEntry(9000, 0, 310),
                                               ProfileEntry(18200, 0, 120)});
    // Exactly one course is passed. workoutChooserWindow takes courses().front(), which needs the
    // list not to be empty.
    return RealLifeVideo(details, video, {Course::createCompleteDistanceCourse("Full lap", 18200)},
                         {DistanceMappingEntry(0, 0, 0.5)}, profile, {}, {}, {});
}

namespace {

// The demo library over a folder of the rider's that holds three files the scan refuses: a
// workout cut short, an empty one and an ERG file without its data. Scanned before it is shown.
velomira::util::WorkoutManager* refusingWorkoutManager(QObject* owner)
{
    // Static for the same reason as in demoWorkoutManager: the manager goes on using the folder
    // after the return. The directory is separate from that one, so the refused files do not turn
    // up in the other scenes.
    static QTemporaryDir folder;
    const QString workouts = folder.filePath(QStringLiteral("data/Workouts"));
    QDir().mkpath(workouts);
    // Truncating makes a second call write the same three files again instead of adding to them.
    // The QFile is closed when the lambda returns, so the bytes are written out before the scan
    // starts.
    const auto write = [&workouts](const QString& name, const QByteArray& bytes) {
        QFile file(workouts + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    // The text stops inside the SteadyState tag, with the workout and the root element still open,
    // so no XML reader can finish it.
    write(QStringLiteral("Hour of Power.zwo"),
          "<?xml version=\"1.0\"?>\n<workout_file>\n<name>Hour of Power</name>\n<workout>\n"
          "<Warmup Duration=\"600\" PowerLow=\"0.4\" PowerHigh=\"0.75\"/>\n<SteadyState Dura");
    write(QStringLiteral("Tempo.zwo"), QByteArray());
    write(QStringLiteral("Over-unders.erg"), "[COURSE HEADER]\nFTP = 250\nMINUTES WATTS\n[END COURSE HEADER]\n");
    // The web side is given an empty list. The workouts the chooser lists come from the item model
    // that workoutChooserWindow builds, so the refused files are the only difference between its
    // scenes.
    auto* manager = new velomira::util::WorkoutManager(
        QFileInfo(folder.filePath(QStringLiteral("data"))), folder.filePath(QStringLiteral("cache")),
        std::make_unique<velomira::test::FakeLibraryRequests>(QJsonArray()), owner);
    // The wait is set up before the scan is started, so that its end can stop the loop. The timer
    // stops it after 10000 ms at the latest, and the manager is then returned whether or not the
    // scan has reported.
    QEventLoop loop;
    QObject::connect(manager, &velomira::util::WorkoutManager::localWorkoutsImported, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    manager->fetchWorkouts();
    loop.exec();
    return manager;
}

// Nothing is built until the returned function runs with a scene's context. Each run then makes
// its own backend and manager, both handed to owner, while the ride and the course are shared by
// all runs.
std::function<void(QQmlContext*, QObject*)> workoutChooserWindow(bool refusedFiles = false)
{
    return [refusedFiles](QQmlContext* context, QObject* owner) {
        // The back-end holds the ride and the course by reference.
        static const velomira::model::RealLifeVideo ride = demoLoopRide();
        // Initialised after ride, from which it is copied, so the two lines cannot change places.
        // It is static because the function returns long before the backend that refers to it is
        // done.
        static const velomira::model::Course course = ride.courses().front();
        // QMap sorts by key, and the keys are strings. With four workouts, "0" to "3" keep the
        // library's order; from eleven on, "10" would come before "2" and the order would change.
        QMap<QString, Workout> workouts;
        int n = 0;
        for (const Workout& workout : demoWorkoutLibrary())
            workouts.insert(QString::number(n++), workout);
        // The tag list holds the lower-case forms of the tags in demoWorkoutLibrary, in
        // alphabetical order. It is written by hand, so a new tag there has to be added here.
        auto* backend = new velomira::ridudegui::WorkoutChooserDialogBackend(
            ride, course, {"endurance", "sweet spot", "test", "threshold", "vo2max"},
            std::make_unique<velomira::util::WorkoutItemModel>(workouts),
            QStringLiteral("/home/rider/Velomira/Workouts"), 250,
            refusedFiles ? refusingWorkoutManager(owner) : demoWorkoutManager(owner), owner);
        setSceneProperty(context, QStringLiteral("wcd"), backend);
    };
}

// A workout as its graphs get it: its row's two samples a block and the ride
// start's one sample a second, for an FTP of 250 W.
std::function<void(QQmlContext*, QObject*)> workoutGraphs(const QList<Interval>& intervals)
{
    // The capture copies the intervals. The function runs after trainingStates has returned, when
    // the lists passed in, some of them temporaries, no longer exist.
    return [=](QQmlContext* context, QObject*) {
        const int ftp = 250;
        const Workout workout = Workout::createLocalWorkout("Graph", "", "", {}, {intervals.begin(), intervals.end()}, {});
        int peak = 0;
        // The call also writes peak, so it has to come before the map that reads it. The hardest
        // step of the short-sprints scene is 2.0 times 250 W, that is 500 W.
        const QVariantList series = velomira::ridudegui::workoutPowerSeries(workout, ftp, &peak);
        context->setContextProperty(QStringLiteral("workoutRow"), velomira::ridudegui::workoutGraph(workout, ftp));
        // The length in graphSeconds comes from the workout and not from the number of samples.
        // The first graph scene lasts 600 + 900 + 15 + 600 + 300 + 600 = 3015 s.
        context->setContextProperty(QStringLiteral("workoutSeries"),
                                    QVariantMap{{"samples", series},
                                                {"maxPower", peak},
                                                {"graphSeconds", int(workout.duration().count())}});
        context->setContextProperty(QStringLiteral("workoutFtp"), ftp);
    };
}

// Each State is filled by position, so a member added or moved in State shifts the meaning of
// every line here. The loop at the end has to stay behind the last entry: it turns the layout
// check on for the workouts pane and leaves the other screens as they were set.
QList<State> trainingStates()
{
    QList<State> list;
    // A warm-up ramp, steady blocks with a sprint, a cool-down ramp; then six
    // ten-second sprints and a last one beside the cool-down.
    list << State{"workout-graph", "ramps-blocks-and-a-sprint", "WorkoutGraphs.qml", {}, true, false,
                  workoutGraphs({ramp(600, 0.45, 0.7), steady(900, 0.85), steady(15, 1.5), steady(600, 0.55),
                                 steady(300, 1.0), ramp(600, 0.75, 0.45)}),
                  true};
    QList<Interval> sprints{ramp(600, 0.4, 0.65)};
    // Each pass adds 120 s: ten seconds at 450 W and 110 s at 125 W for an FTP of 250 W. After the
    // 600 s ramp the sprints start at 600, 720 and so on up to 1200 s.
    for (int i = 0; i < 6; ++i)
        sprints << steady(10, 1.8) << steady(110, 0.5);
    // The last sprint runs from 1620 to 1630 s and touches the ramp that ends at 2110 s. Ten
    // seconds are under half a percent of that width, so a graph that thins out its samples could
    // lose such a peak.
    sprints << steady(300, 0.9) << steady(10, 2.0) << ramp(480, 0.6, 0.4);
    list << State{"workout-graph", "short-sprints", "WorkoutGraphs.qml", {}, true, false, workoutGraphs(sprints), true};
    list << State{"workout-chooser", "library", "WorkoutChooser.qml", {}, true, false, workoutChooserWindow()};
    list << State{"workout-chooser", "compact", "WorkoutChooser.qml", {{"windowHeight", 600}}, false, false,
                  workoutChooserWindow()};
    // Files of the rider's folder that the scan refused, each named with its reason.
    list << State{"workout-chooser",
                  "files-not-imported",
                  "WorkoutChooser.qml",
                  {},
                  true,
                  false,
                  workoutChooserWindow(true),
                  true};
    // The workouts pane: its three forms, a menu and the ranges open, a selection, nothing found.
    const auto workouts = [](const char* mode, int width, int height) {
        // The sizes go with the state names: 1400 wide for the wide form, 820 for the narrow one,
        // and 1100 by 480 for the compact one. The mode says what is open or selected in it.
        return QVariantMap{{"mode", mode}, {"width", width}, {"height", height}};
    };
    list << State{"workouts-pane", "wide", "WorkoutsPane.qml", workouts("", 1400, 860), true, false, {}};
    list << State{"workouts-pane", "wide-selected-with-description", "WorkoutsPane.qml",
                  workouts("selected", 1400, 860), false, false, {}};
    list << State{"workouts-pane", "wide-second-page-of-ten", "WorkoutsPane.qml", workouts("paged", 1400, 860), false,
                  false, {}};
    list << State{"workouts-pane", "narrow", "WorkoutsPane.qml", workouts("", 820, 1200), false, false, {}};
    list << State{"workouts-pane", "narrow-short-selected", "WorkoutsPane.qml", workouts("selected", 820, 760), false,
                  false, {}};
    list << State{"workouts-pane", "tag-menu-open", "WorkoutsPane.qml", workouts("menu", 1400, 860), false, false, {}};
    list << State{"workouts-pane", "ranges-open-own-files", "WorkoutsPane.qml", workouts("ranges", 1400, 860), false,
                  false, {}};
    list << State{"workouts-pane", "empty-result", "WorkoutsPane.qml", workouts("empty", 1400, 860), false, false, {}};
    list << State{"workouts-pane",
                  "narrow-own-files-not-imported",
                  "WorkoutsPane.qml",
                  workouts("refused", 820, 1200),
                  true,
                  false,
                  {}};
    list << State{"workouts-pane", "compact", "WorkoutsPane.qml", workouts("compact", 1100, 480), false, false, {}};
    list << State{"workouts-pane", "compact-filters-open", "WorkoutsPane.qml", workouts("compact-filters", 1100, 480),
                  false, false, {}};
    list << State{"workouts-pane", "compact-details", "WorkoutsPane.qml", workouts("compact-details", 1100, 480), false,
                  false, {}};
    // The Training page's workouts are read as a rider reads them.
    for (State& state : list)
        state.layoutChecked = state.layoutChecked || state.screen == QLatin1String("workouts-pane");
    return list;
}

// The Training page in the window: the whole page, a tall and a narrow
// window, the settings sheet, the workouts section.
QList<ShellState> trainingShellStates()
{
    QList<ShellState> list;
    // The state's name is more than a label: its ending decides the window size, the offline flag,
    // the signed-in flag and what is opened, and the whole name goes to fillTraining. Renaming a
    // state can therefore change its picture.
    const auto page = [&list](const QString& state, bool themed) {
        QVariantMap root{{"normalPage", 5}};
        if (state.endsWith(QLatin1String("offline")))
            root.insert(QStringLiteral("offline"), true);
        // A rider signed out of the training back-end is signed out of the rail too.
        list << ShellState{state,
                           root,
                           themed,
                           !state.endsWith(QLatin1String("signed-out")),
                           [state](QQmlContext* context, QObject* owner) {
                               auto* training = new FakeTraining;
                               // The object is created without a parent, so this line is what gets
                               // it deleted together with the scene's owner.
                               training->setParent(owner);
                               // Filled before the page can see it. Most of its properties are
                               // CONSTANT and have no change signal, so a binding that had already
                               // read them would keep the old value.
                               training->fillTraining(state);
                               setSceneProperty(context, QStringLiteral("training"), training);
                           },
                           [state](QQuickWindow* window) {
                               // A name that ends in none of the four size words keeps the
                               // window's own size, as training-plan-open does. The endings
                               // exclude each other, so at most one resize takes place.
                               if (state.endsWith(QLatin1String("tall")))
                                   window->resize(1500, 2000);
                               if (state.endsWith(QLatin1String("narrow")))
                                   window->resize(820, 1600);
                               if (state.endsWith(QLatin1String("wide")))
                                   window->resize(1500, 1000);
                               if (state.endsWith(QLatin1String("compact")))
                                   window->resize(1100, 800);
                               // The sheet is looked up by its object name. Without such an object
                               // nothing is opened and the picture shows the plain page.
                               if (auto* sheet = window->findChild<QObject*>(QStringLiteral("settingsSheet"));
                                   sheet && state.endsWith(QLatin1String("sheet")))
                                   QMetaObject::invokeMethod(sheet, "open");
                               if (auto* training = window->findChild<QObject*>(QStringLiteral("page:Training"));
                                   training && state.endsWith(QLatin1String("workouts")))
                                   training->setProperty("section", QStringLiteral("workouts"));
                               // The resize, the opening sheet and the new section need some time
                               // to settle before the function returns.
                               wait(300);
                           }};
    };
    page(QStringLiteral("training-my-plan"), true);
    page(QStringLiteral("training-my-plan-action-error"), false);
    page(QStringLiteral("training-load-failed"), false);
    page(QStringLiteral("training-load-failed-offline"), true);
    page(QStringLiteral("training-signed-out"), true);
    page(QStringLiteral("training-plans"), true);
    // An open plan: its form in three window sizes, while it loads, when it
    // fails, without weeks, for a rider already on a plan, after a refused start.
    page(QStringLiteral("training-plan-open"), true);
    page(QStringLiteral("training-plan-open-wide"), true);
    page(QStringLiteral("training-plan-open-compact"), false);
    page(QStringLiteral("training-plan-open-narrow"), true);
    page(QStringLiteral("training-plan-open-loading"), false);
    page(QStringLiteral("training-plan-open-failed"), false);
    page(QStringLiteral("training-plan-open-no-weeks"), true);
    page(QStringLiteral("training-plan-open-on-this-plan"), false);
    // This name carries two choices: on-another-plan for the data and wide for the 1500 by 1000
    // window. The size has to come last, because only the ending is looked at.
    page(QStringLiteral("training-plan-open-on-another-plan-wide"), false);
    page(QStringLiteral("training-plan-open-start-error-wide"), false);
    page(QStringLiteral("training-my-plan-tall"), false);
    page(QStringLiteral("training-my-plan-narrow"), true);
    page(QStringLiteral("training-my-plan-settings-sheet"), true);
    page(QStringLiteral("training-my-plan-finished"), true);
    page(QStringLiteral("training-plans-tall"), false);
    page(QStringLiteral("training-workouts"), false);
    return list;
}

// The initialisers of these two constants do the registering during static initialisation, and
// nothing reads the constants afterwards. The functions are passed and not called, so no state is
// built at this point.
[[maybe_unused]] const bool trainingShotsRegistered = addShots({QStringLiteral("training"), trainingStates, {}});
[[maybe_unused]] const bool trainingShellStatesRegistered = addShellStates(trainingShellStates);

} // namespace
