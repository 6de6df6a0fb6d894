/*
 * Drives the workout chooser's back-end without a window: what it lists and selects, how it sorts
 * and filters, and when a choice closes the dialog or first asks about a workout too long for the
 * ride. The tests get a fresh back-end from chooser(), call it as a dialog would and read its
 * getters and signal spies. Two numberings meet here: proxy rows follow sorting and filtering,
 * while keys such as "c:0" count the workouts in the order they were passed in. A loop ride's time
 * estimate is there at once; the other ride's arrives through the event loop, so those tests wait
 * for a signal.
 */
#include "ridudegui/training/workoutchooserdialog.h"
#include "ridudegui/controls/topleveldialog.h"

#include "importer/workoutitemmodel.h"
#include "importer/workoutmanager.h"
#include "ridestart/ridestartfixtures.h"
#include "tests/support/testenvironment.h"
#include "workoutlibraryfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using velomira::model::Course;
using velomira::model::Interval;
using velomira::model::RealLifeVideo;
using velomira::model::Workout;
using velomira::ridudegui::WorkoutChooserDialogBackend;
using velomira::util::WorkoutItemModel;

namespace {

// Makes a local workout of one steady interval, so its length is the given seconds and its highest
// power the given watts. The target is absolute and does not depend on the rider's FTP.
Workout workout(const QString& name, const QString& author, int seconds, std::vector<QString> tags = {},
                double watts = 200)
{
    return Workout::createLocalWorkout(
        name, name + " described", author, tags,
        {Interval::createSteadyStateInterval(std::chrono::seconds(seconds), watts, Interval::ABSOLUTE, 0, {})}, {});
}

// The model's rows follow the map's keys; the names sort otherwise.
std::unique_ptr<WorkoutItemModel> modelOf(const QList<Workout>& workouts)
{
    // The number is padded to two digits because QMap sorts its keys as text: "id10" would come
    // before "id2", but comes after "id02". Row i of the model is therefore workouts[i] for up to
    // 100 workouts, and the "c:" keys in the tests rely on that.
    QMap<QString, Workout> map;
    for (int i = 0; i < workouts.size(); ++i)
        map.insert(QString("id%1").arg(i, 2, 10, QChar('0')), workouts[i]);
    return std::make_unique<WorkoutItemModel>(map);
}

// Reads the first column of the proxy model, which shows the effect of the current sorting and
// filters. Workouts without intervals are included, unlike in workouts().
QStringList namesInProxyOrder(const WorkoutChooserDialogBackend& backend)
{
    QStringList names;
    const QAbstractItemModel* proxy = backend.workoutsModel();
    for (int row = 0; row < proxy->rowCount(); ++row)
        names << proxy->index(row, 0).data().toString();
    return names;
}

// Pulls out the keys alone, so that a test can compare which workouts are listed and in which
// order.
QStringList chooserKeysOf(const QVariantList& rows)
{
    QStringList keys;
    for (const QVariant& row : rows)
        keys << row.toMap().value("key").toString();
    return keys;
}

} // namespace

class TestWorkoutChooser : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // The second argument makes the first ride a loop and the second one not. The courses below
    // are taken from these rides, so the rides have to stay declared ahead of them.
    const RealLifeVideo m_loop = velomira::test::startableRide("Lake", true);
    const RealLifeVideo m_road = velomira::test::startableRide("Climb", false);
    const Course m_loopCourse = m_loop.courses().front();
    const Course m_roadCourse = m_road.courses().front();

    // Builds the back-end on one of the two rides. The available tags are always a and b, whatever
    // tags the workouts have, and the folder name contains angle brackets to test the escaping. A
    // manager is passed as a bare pointer, so a test declares it before the back-end and it is
    // destroyed later.
    std::unique_ptr<WorkoutChooserDialogBackend> chooser(const QList<Workout>& workouts, bool loop = true,
                                                         int ftp = 250,
                                                         const velomira::util::WorkoutManager* manager = nullptr)
    {
        return std::make_unique<WorkoutChooserDialogBackend>(loop ? m_loop : m_road, loop ? m_loopCourse : m_roadCourse,
                                                             std::set<QString>{"a", "b"}, modelOf(workouts),
                                                             "/home/rider/Work <outs>", ftp, manager);
    }

private slots:
    void startsOnTheFirstWorkoutByName()
    {
        auto backend = chooser({workout("Zeta", "Ann", 600), workout("alpha", "Bob", 60), workout("Beta", "", 120)});
        // The proxy compares case-sensitively: capitals first.
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"Beta", "Zeta", "alpha"}));
        // A fresh back-end has already selected the first proxy row, which is not the first
        // workout passed in. Beta has no author, so its author line is empty rather than "Created
        // by" with nothing after it.
        QCOMPARE(backend->selectedName(), "Beta");
        QCOMPARE(backend->selectedAuthorLine(), QString());
        QCOMPARE(backend->availableTags(), QStringList({"a", "b"}));
        QCOMPARE(backend->ftp(), 250);
        QCOMPARE(backend->myWorkoutsFolder(), "/home/rider/Work <outs>");
        // The folder is outside text: it never turns into markup.
        QVERIFY(backend->explanationHtml().contains(">/home/rider/Work &lt;outs&gt;</a>"));
        // The check above finds the escaped name in the link; this one makes sure that the raw
        // name appears nowhere else in the text.
        QVERIFY(!backend->explanationHtml().contains("<outs>"));
    }

    void emptyModels()
    {
        auto none = chooser({});
        QVERIFY(none->workouts().isEmpty());
        // With nothing to select the row is -1, and the samples and the highest power are empty
        // and 0 instead of failing.
        QCOMPARE(none->selectedProxyRow(), -1);
        QVERIFY(none->powerSamples().isEmpty());
        QCOMPARE(none->maxPowerWatts(), 0);

        const Workout blankB = Workout::createLocalWorkout("B blank", "", "", {}, {}, {});
        const Workout blankA = Workout::createLocalWorkout("A blank", "", "", {}, {}, {});
        auto blanks = chooser({blankB, blankA});
        // A workout without intervals is missing from workouts() but remains in the proxy model,
        // so it can still be the selected one.
        QVERIFY(blanks->workouts().isEmpty());
        QCOMPARE(blanks->selectedName(), "A blank");
    }

    void rowsSkipEmptyWorkoutsAndTakeLibraryValues()
    {
        // Two entries share the name: the first lies 120 s off, the second 30 s.
        const QJsonArray entries = QJsonDocument::fromJson(R"([
            {"workoutID":1,"name":"Tempo","durationSec":720,"typeName":"Far","tssAt100":99},
            {"workoutID":2,"name":"Tempo","durationSec":570,"typeName":"Tempo","tssAt100":31.4,"intensityFactor":0.8}
        ])").array();
        velomira::util::WorkoutManager manager(QFileInfo(m_environment.filePath("data")),
                                               m_environment.filePath("cache"),
                                               std::make_unique<velomira::test::FakeLibraryRequests>(entries));
        // The target is relative, 0.8 of the FTP, and the length is 600 s. That is the length the
        // two library entries of the same name are compared with, so the entry of 570 s wins over
        // the one of 720 s.
        const Workout web = Workout::createVelomiraWebWorkout(
            "Tempo", "", "", {},
            {Interval::createSteadyStateInterval(std::chrono::seconds(600), 0.8, Interval::RELATIVE, 0, {})}, {});
        const Workout blank = Workout::createLocalWorkout("Nothing", "", "", {}, {}, {});
        auto backend = chooser({web, blank, workout("Mine", "", 60)}, true, 0, &manager);
        // The key keeps the workout's place in the model: the blank one at 1 is skipped, and the
        // next is still "c:2", not "c:1".
        QCOMPARE(chooserKeysOf(backend->workouts()), QStringList({"c:0", "c:2"}));
        QVariantMap tempo = backend->workouts().first().toMap();
        QCOMPARE(tempo.value("source").toString(), "velomira");
        QCOMPARE(tempo.value("typeName").toString(), QString()); // no library yet
        // 0.8 of an FTP of 0 is 0 W, yet the row reports 1: the highest power of a listed row does
        // not drop to 0 here.
        QCOMPARE(tempo.value("maxPower").toInt(), 1);             // FTP 0: relative targets are 0 W
        QCOMPARE(backend->workouts().last().toMap().value("source").toString(), "mine");

        QSignalSpy rebuilt(backend.get(), &WorkoutChooserDialogBackend::workoutsChanged);
        // The signal is counted straight after the call with no event loop in between, so the
        // library's answer and the rebuilt rows must both arrive within it.
        manager.refreshTrainingLibrary();
        QCOMPARE(rebuilt.count(), 1);
        // The map is a copy made before the refresh and has to be read again. The type, TSS and
        // duration now come from the library entry, so the duration is 570 s and not the 600 s of
        // the interval.
        tempo = backend->workouts().first().toMap();
        QCOMPARE(tempo.value("typeName").toString(), "Tempo");
        QCOMPARE(tempo.value("tss").toDouble(), 31.4);
        QCOMPARE(tempo.value("ifText").toString(), "0.80");
        QCOMPARE(tempo.value("durationSec").toInt(), 570);
    }

    // The folder's files that are no workout are named with their reason, as the manager's
    // scans find them.
    void refusedFilesFollowTheFolder()
    {
        const QString folder = m_environment.filePath("refusing/Workouts");
        QVERIFY(QDir().mkpath(folder));
        QFile damaged(folder + "/Damaged.zwo");
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("<workout_file><workout><Ramp <") > 0);
        damaged.close();
        // The expected warning has to be announced before the scan prints it. It also counts as a
        // check: the test fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Unable to import workout from file \\[.*/Damaged.zwo\\]"));
        velomira::util::WorkoutManager manager(QFileInfo(m_environment.filePath("refusing")),
                                               m_environment.filePath("cache"),
                                               std::make_unique<velomira::test::FakeLibraryRequests>(QJsonArray()));
        auto backend = chooser({}, true, 250, &manager);
        QCOMPARE(backend->refusedFilesMessage(), QString());
        QSignalSpy changed(backend.get(), &WorkoutChooserDialogBackend::refusedFilesMessageChanged);
        QSignalSpy scanned(&manager, &velomira::util::WorkoutManager::localWorkoutsImported);
        manager.fetchWorkouts();
        // The scan's result comes through the event loop, so the message is empty before this wait
        // and set after it.
        QVERIFY(scanned.wait());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backend->refusedFilesMessage(),
                 "Could not import:\nDamaged.zwo: it is damaged at line 1 (Expected '>' or '/', but got '<'.)");
    }

    void selectionGivesOnePointASecond()
    {
        auto backend = chooser({workout("Ten", "Ann", 600, {}, 180), workout("Short", "", 60, {}, 1)});
        QSignalSpy selected(backend.get(), &WorkoutChooserDialogBackend::selectedChanged);
        // Sorted by name, Short is row 0 and Ten row 1, the reverse of the order they were passed
        // in.
        backend->setSelectedProxyRow(1); // "Ten"
        QCOMPARE(selected.count(), 1);
        QCOMPARE(backend->selectedAuthorLine(), "Created by Ann");
        QCOMPARE(backend->workoutDurationSeconds(), 600);
        const QVariantList samples = backend->powerSamples();
        // Both ends are included: 600 s give the points 0 to 600, which is 601.
        QCOMPARE(samples.size(), 601);
        QCOMPARE(samples.first().toMap().value("t").toInt(), 0);
        QCOMPARE(samples.last().toMap().value("t").toInt(), 600);
        QCOMPARE(samples.last().toMap().value("p").toInt(), 180);
        QCOMPARE(backend->maxPowerWatts(), 180);

        backend->setSelectedProxyRow(0); // "Short" at 1 W
        QCOMPARE(backend->maxPowerWatts(), 1);
        // With two rows, -1 and 2 are the nearest numbers outside the range. They leave the
        // selection alone and send no signal, so the count stays at the 2 real changes.
        for (int ignored : {-1, 2})
            backend->setSelectedProxyRow(ignored);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(backend->selectedName(), "Short");
    }

    void sorting()
    {
        auto backend = chooser({workout("A", "Zed", 300), workout("B", "Amy", 100), workout("C", "Max", 200)});
        // The selection belongs to the workout and not to the row number: C stands at row 2 by
        // name and at row 1 once sorted by author, and the signal reports that new row.
        backend->setSelectedProxyRow(2); // "C"
        QSignalSpy applied(backend.get(), &WorkoutChooserDialogBackend::sortApplied);
        backend->sortByColumn(1);
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"B", "C", "A"}));
        QCOMPARE(backend->sortAscending(), true);
        QCOMPARE(applied.takeFirst().at(0).toInt(), 1); // "C" followed
        // The same column again reverses the order. C is in the middle either way, so its row
        // stays 1.
        backend->sortByColumn(1);
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"A", "C", "B"}));
        QCOMPARE(backend->sortAscending(), false);
        QCOMPARE(backend->selectedProxyRow(), 1);
        // Column 3 cannot be sorted by; the call leaves both the column and the direction as they
        // were.
        backend->sortByColumn(3);
        QCOMPARE(backend->sortColumn(), 1);
        QCOMPARE(backend->sortAscending(), false);
        // Another column starts ascending, although the previous one was last sorted descending: B
        // has 100 s, C 200 s and A 300 s.
        backend->sortByColumn(2);
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"B", "C", "A"})); // by seconds, not by text
        QCOMPARE(backend->sortAscending(), true);
    }

    void nameFilterMatchesLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("case-insensitive") << "TEMPO" << QStringList({"Tempo (long)", "tempo+"});
        // As a regular expression "o+" would match "Tempo (long)" as well, "(l" would be invalid
        // and "." would match all three names.
        QTest::newRow("plus is a character") << "o+" << QStringList({"tempo+"});
        QTest::newRow("bracket is a character") << "(l" << QStringList({"Tempo (long)"});
        QTest::newRow("dot is a character") << "." << QStringList();
        QTest::newRow("empty text keeps all") << "" << QStringList({"Sprint", "Tempo (long)", "tempo+"});
    }

    void nameFilterMatchesLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto backend = chooser({workout("Tempo (long)", "", 600), workout("tempo+", "", 60), workout("Sprint", "", 30)});
        backend->setFilterText("x"); // so that the empty text is a change too
        QSignalSpy applied(backend.get(), &WorkoutChooserDialogBackend::filterApplied);
        backend->setFilterText(text);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(namesInProxyOrder(*backend), names);
        // The filter "x" matched no name and hid all rows, so the new filter has to select the
        // first row that shows again.
        if (!names.isEmpty())
            QCOMPARE(backend->selectedName(), names.first());
        backend->setFilterText(text);
        QCOMPARE(applied.count(), 1); // the same text changes nothing
    }

    void tagFilter_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("names");
        // The tags are searched as text, with a followed by b, and not compared as whole tags: Aab
        // has the single tag "aab" and still matches, and so does Plus with "a+b". BC has no a and
        // drops out.
        QTest::newRow("a then b, in order") << QStringList({"a", "b"}) << QStringList({"ABC", "Aab", "Plus"});
        QTest::newRow("one tag") << QStringList({"c"}) << QStringList({"ABC", "BC"});
        QTest::newRow("plus matched literally") << QStringList({"a+b"}) << QStringList({"Plus"});
        QTest::newRow("bracket matched literally") << QStringList({"(x"}) << QStringList({"Bracket"});
        QTest::newRow("case-insensitive") << QStringList({"A+B"}) << QStringList({"Plus"});
    }

    void tagFilter()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, names);
        auto backend = chooser({workout("BC", "", 60, {"b", "c"}), workout("ABC", "", 60, {"a", "b", "c"}),
                                workout("Plus", "", 60, {"a+b"}), workout("Bracket", "", 60, {"(x"}),
                                workout("Aab", "", 60, {"aab"})});
        for (const QString& tag : checked)
            backend->toggleTag(tag, true);
        QCOMPARE(namesInProxyOrder(*backend), names);
        // Unchecking the tags one by one removes the filter again, and all five workouts are back.
        for (const QString& tag : checked)
            backend->toggleTag(tag, false);
        QCOMPARE(namesInProxyOrder(*backend).size(), 5);
    }

    void aNewNameFilterDropsTheTagFilter()
    {
        auto backend = chooser({workout("BC", "", 60, {"b", "c"}), workout("ABC", "", 60, {"a", "b", "c"})});
        backend->toggleTag("a", true);
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"ABC"}));
        // Both names contain a C. If tag a still applied, BC would stay hidden, so its return
        // shows that the tag filter is gone.
        backend->setFilterText("C");
        QCOMPARE(namesInProxyOrder(*backend), QStringList({"ABC", "BC"}));
    }

    void choosingOnALoopRide_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("asks");
        // The ride time of the loop is 86400 s, and 0.9 of that is 77760 s. A workout of just that
        // length is accepted; the question starts one second above it.
        QTest::newRow("exactly 0.9 of a day") << 77760 << false;
        QTest::newRow("one second more") << 77761 << true;
    }

    void choosingOnALoopRide()
    {
        QFETCH(int, seconds);
        QFETCH(bool, asks);
        auto backend = chooser({workout("Long", "", seconds, {}, 150), workout("Another", "", 60)});
        QSignalSpy closing(backend.get(), &WorkoutChooserDialogBackend::shouldClose);
        QSignalSpy question(backend.get(), &WorkoutChooserDialogBackend::confirmTooLongRequested);
        // None of these is a key of the two workouts: a negative, missing or too large number, a
        // wrong or capital prefix, trailing or leading characters, and a number too big for an
        // int. They are ignored without a signal or a pending choice.
        for (const char* key : {"c:-1", "c:", "x:0", "c:2", "C:0", "c:0x", "c: 0", "c:99999999999"})
            backend->rideWorkout(QString::fromLatin1(key));
        QCOMPARE(closing.count() + question.count(), 0);
        QVERIFY(!backend->choicePending());

        // Long is the first workout passed in but the second by name, so the key picks by model
        // row and moves the selection along. The estimate needs no waiting here, so the outcome
        // can be checked right after the call.
        backend->rideWorkout("c:0");
        QCOMPARE(backend->selectedName(), "Long");
        QCOMPARE(backend->rideTimeEstimate(), std::optional<int>(86400));
        QCOMPARE(backend->durationWarning(), asks);
        QCOMPARE(question.count(), asks ? 1 : 0);
        QCOMPARE(closing.count(), asks ? 0 : 1);
        QCOMPARE(backend->accepted(), !asks);
        QVERIFY(!backend->choicePending());
        if (asks) {
            // Until the rider confirms, the dialog is neither accepted nor closed; the
            // confirmation does both.
            backend->confirmTooLong(); // the rider's Yes
            QVERIFY(backend->accepted());
            QCOMPARE(closing.count(), 1);
        }
    }

    void aHiddenWorkoutCannotBeChosen()
    {
        auto backend = chooser({workout("Tempo", "", 60), workout("Sprint", "", 30)});
        QSignalSpy closing(backend.get(), &WorkoutChooserDialogBackend::shouldClose);
        backend->setFilterText("Sprint");
        // "c:0" is Tempo, a valid key, but the filter has taken its row out of the proxy model, so
        // the choice is ignored.
        backend->rideWorkout("c:0");
        QCOMPARE(closing.count(), 0);
        QVERIFY(!backend->choicePending());
    }

    void choosingWaitsForTheEstimate()
    {
        // A 1 km ride takes far longer than 30 s and far less than two hours.
        auto backend = chooser({workout("Short", "", 30, {}, 300), workout("Long", "", 7200, {}, 300)}, false);
        QSignalSpy closing(backend.get(), &WorkoutChooserDialogBackend::shouldClose);
        QSignalSpy question(backend.get(), &WorkoutChooserDialogBackend::confirmTooLongRequested);
        backend->rideWorkout("c:1");
        // The choice is held back until the estimate arrives; until then the dialog neither closes
        // nor asks.
        QVERIFY(backend->choicePending());
        QCOMPARE(closing.count(), 0);
        QVERIFY(question.wait(10000));
        QVERIFY(backend->durationWarning());
        QVERIFY(!backend->accepted());
        QVERIFY(!backend->choicePending());

        // No to the question, then a workout short enough.
        backend->rideWorkout("c:0");
        QVERIFY(closing.wait(10000));
        QVERIFY(backend->accepted());
        QVERIFY(!backend->durationWarning());
        QCOMPARE(backend->selectedName(), "Short");
        QCOMPARE(question.count(), 1);
    }

    void aLaterChoiceOverridesAnEarlierEstimate()
    {
        auto backend = chooser({workout("Short", "", 30, {}, 300), workout("Long", "", 7200, {}, 300)}, false);
        QSignalSpy closing(backend.get(), &WorkoutChooserDialogBackend::shouldClose);
        QSignalSpy question(backend.get(), &WorkoutChooserDialogBackend::confirmTooLongRequested);
        backend->rideWorkout("c:1");
        // The second choice comes before the event loop has run, so the estimate for Long can
        // still arrive after it. That result must neither ask nor change the choice.
        backend->rideWorkout("c:0");
        QVERIFY(closing.wait(10000));
        QVERIFY(backend->accepted());
        QCOMPARE(backend->selectedWorkout().name(), "Short");
        // Estimates run on the global thread pool and report back through the event loop. Both are
        // emptied first, because a count of 0 would otherwise prove nothing while a result is
        // still on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(); // every estimate has come back; none asks
        QCOMPARE(question.count(), 0);
        QCOMPARE(closing.count(), 1);
    }

    void acceptAndReject()
    {
        auto backend = chooser({workout("Long", "", 80000, {}, 150)});
        QSignalSpy closing(backend.get(), &WorkoutChooserDialogBackend::shouldClose);
        QSignalSpy question(backend.get(), &WorkoutChooserDialogBackend::confirmTooLongRequested);
        // 80000 s is above the 77760 s that a loop ride allows, so accepting asks the question
        // instead of closing.
        QVERIFY(backend->durationWarning()); // the first selection was checked already
        backend->requestAccept();
        QCOMPARE(question.count(), 1);
        QCOMPARE(closing.count(), 0);
        backend->requestReject();
        // shouldClose is sent for a rejected dialog as well; accepted() tells the two endings
        // apart.
        QCOMPARE(closing.count(), 1);
        QVERIFY(!backend->accepted());
    }

    void savedGeometry_data()
    {
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<bool>("restored");
        // The smallest size itself is allowed: 1100 x 680 is restored, while one pixel less in
        // either direction is refused even if the other side is larger.
        QTest::newRow("large enough on a screen") << QVariant(QRect(0, 0, 1100, 680)) << true;
        QTest::newRow("too narrow") << QVariant(QRect(0, 0, 1099, 900)) << false;
        QTest::newRow("too low") << QVariant(QRect(0, 0, 1300, 679)) << false;
        QTest::newRow("off every screen") << QVariant(QRect(20000, 20000, 1280, 820)) << false;
        // A saved value of another type or none at all gives no geometry instead of an empty
        // rectangle.
        QTest::newRow("not a rectangle") << QVariant(QString("0,0,1280,820")) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void savedGeometry()
    {
        QFETCH(QVariant, saved);
        QFETCH(bool, restored);
        const auto rect = velomira::ridudegui::restorableDialogGeometry(saved, QSize(1100, 680));
        QCOMPARE(rect.has_value(), restored);
        // The rectangle is read only when there is one, and it has to come back unchanged, neither
        // moved nor resized.
        if (restored)
            QCOMPARE(*rect, saved.toRect());
    }
};

QTEST_MAIN(TestWorkoutChooser)
#include "tst_workoutchooser.moc"
