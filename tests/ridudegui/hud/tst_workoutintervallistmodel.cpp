/*
 * Checks the list model that turns a workout into rows with a summary text and a flag for the
 * current interval. Workouts, the reference FTP and the current interval are set directly on the
 * model, without a player. The tests then read the roles back and compare which model signals were
 * sent and in what order, since views depend on both.
 */
#include "ride/session/workoutintervallistmodel.h"
#include "tests/support/testenvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::ride::WorkoutIntervalListModel;

namespace {
Workout listWorkout(const std::vector<Interval>& intervals)
{
    return Workout::createLocalWorkout("Test", "", "", {}, intervals, {});
}
// The rows are alike: 60 s at 1.0 times the reference FTP. Their text therefore changes with
// setReferenceFtp and not with the row.
Workout steadyWorkout(int count)
{
    return listWorkout(std::vector<Interval>(std::size_t(count),
                                             Interval::createSteadyStateInterval(60s, 1.0, Interval::RELATIVE, 0, {})));
}
} // namespace

class TestWorkoutIntervalListModel : public QObject
{
    Q_OBJECT

private slots:
    void summaries_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("cadence");
        QTest::addColumn<QString>("summary");
        // Type 0 is steady, 1 a ramp and any other value a free ride. Steady rows ignore `to`, and
        // free rides ignore both powers. A cadence of 0 leaves out the RPM part, and hours appear
        // only when needed: 5400 s reads "1:30:00".
        QTest::newRow("steady") << 0 << 300 << 200.0 << 0.0 << 0 << "5:00 200 W";
        QTest::newRow("ramp with cadence") << 1 << 600 << 100.0 << 250.0 << 90 << "10:00 100 - 250 W 90 RPM";
        QTest::newRow("flat ramp") << 1 << 60 << 150.0 << 150.0 << 0 << "1:00 150 - 150 W";
        QTest::newRow("free ride") << 2 << 120 << 0.0 << 0.0 << 0 << "2:00 Free ride";
        QTest::newRow("hours") << 0 << 5400 << 180.0 << 0.0 << 0 << "1:30:00 180 W";
    }

    void summaries()
    {
        QFETCH(int, type);
        QFETCH(int, seconds);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, cadence);
        QFETCH(QString, summary);
        const std::chrono::seconds duration(seconds);
        // Powers are absolute because no reference FTP is set here. The free ride's slope of 1.0
        // does not show in its summary.
        const Interval interval =
            type == 0 ? Interval::createSteadyStateInterval(duration, from, Interval::ABSOLUTE, cadence, {})
            : type == 1 ? Interval::createRampInterval(duration, from, to, Interval::ABSOLUTE, cadence, {})
                        : Interval::createFreeRide(duration, 1.0, cadence, {});
        WorkoutIntervalListModel model;
        model.setWorkout(listWorkout({interval}));
        QCOMPARE(model.index(0).data(WorkoutIntervalListModel::SummaryRole).toString(), summary);
        QCOMPARE(model.roleNames().value(WorkoutIntervalListModel::SummaryRole), QByteArray("summary"));
    }

    void relativeTargetsFollowTheReferenceFtp()
    {
        WorkoutIntervalListModel model;
        model.setWorkout(steadyWorkout(2));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy longest(&model, &WorkoutIntervalListModel::maxSummaryStringChanged);
        model.setReferenceFtp(250);
        QCOMPARE(model.index(1).data(WorkoutIntervalListModel::SummaryRole).toString(), QStringLiteral("1:00 250 W"));
        // One signal covers the whole list: its second argument, the bottom right index, is row 1,
        // the last of two. The summary is 1.0 times 250, so 250 W.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(longest.count(), 1);
    }

    void longestSummaryIsTheFirstOfItsLength()
    {
        WorkoutIntervalListModel model;
        QCOMPARE(model.maximumSummaryString(), QString());
        model.setWorkout(listWorkout({Interval::createSteadyStateInterval(60s, 100, Interval::ABSOLUTE, 0, {}),
                                      Interval::createSteadyStateInterval(60s, 250, Interval::ABSOLUTE, 85, {}),
                                      Interval::createSteadyStateInterval(60s, 300, Interval::ABSOLUTE, 95, {})}));
        // Length is counted in characters, not in watts. The second and third summaries both have
        // 17, against 10 for the first, and the earlier of the two wins the tie although the later
        // one has more power.
        QCOMPARE(model.maximumSummaryString(), QStringLiteral("1:00 250 W 85 RPM"));
    }

    void replacingAWorkoutRemovesThenInserts()
    {
        WorkoutIntervalListModel model;
        // The tester checks the model's signals against its row count and data during the changes
        // below, so a wrong begin or end call would show up here too.
        QAbstractItemModelTester tester(&model);
        model.setWorkout(steadyWorkout(8));
        model.setCurrentInterval(3);
        QStringList events;
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first, int last) { events << QStringLiteral("removed %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { events << QStringLiteral("inserted %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { events << "reset"; });
        connect(&model, &WorkoutIntervalListModel::maxSummaryStringChanged, this, [&] { events << "longest"; });
        model.setWorkout(steadyWorkout(5));
        // The old rows go and the new ones come as two separate steps, without a reset. The
        // longest summary is announced last, when the new rows are in place, and even though its
        // text is the same for both workouts. The current interval, 3, outlives the exchange.
        QCOMPARE(events, QStringList({"removed 0-7", "inserted 0-4", "longest"}));
        QCOMPARE(model.currentInterval(), 3);
        events.clear();
        model.setWorkout(Workout::createEmptyWorkout());
        // An empty workout sends no insertion, since the range would run from 0 to -1. Setting the
        // FTP on the empty list then adds just one more "longest".
        QCOMPARE(events, QStringList({"removed 0-4", "longest"}));
        model.setReferenceFtp(200);
        QCOMPARE(events, QStringList({"removed 0-4", "longest", "longest"}));
    }

    void currentFlagMovesAndLeavesAfterTheLastInterval()
    {
        WorkoutIntervalListModel model;
        model.setWorkout(steadyWorkout(3));
        // The first row is current before setCurrentInterval has been called.
        QVERIFY(model.index(0).data(WorkoutIntervalListModel::CurrentIntervalRole).toBool());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setCurrentInterval(2);
        // Moving the flag touches two rows, reported separately: first row 0, which loses it, then
        // row 2, which gains it.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 2);
        // Index 3 equals the row count and stands for a finished workout. It is accepted, and no
        // row stays marked.
        model.setCurrentInterval(3);
        for (int row = 0; row < 3; ++row)
            QVERIFY(!model.index(row).data(WorkoutIntervalListModel::CurrentIntervalRole).toBool());
    }

    void onlyTheTwoRolesAnswer()
    {
        WorkoutIntervalListModel model;
        model.setWorkout(steadyWorkout(2));
        QVERIFY(!model.index(0).data(Qt::DisplayRole).isValid());
        QVERIFY(!model.index(0).data(Qt::UserRole + 9).isValid());
        // Row 2 does not exist, so siblingAtRow returns an invalid index, which data has to answer
        // with an invalid value.
        QVERIFY(!model.data(model.index(0).siblingAtRow(2), WorkoutIntervalListModel::SummaryRole).isValid());
        // A flat list has to report no children below a valid index.
        QCOMPARE(model.rowCount(model.index(0)), 0);
        QCOMPARE(model.roleNames().size(), 2);
    }

private:
    velomira::test::TestEnvironment m_env;
};

// The model needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestWorkoutIntervalListModel)
#include "tst_workoutintervallistmodel.moc"
