/*
 * Checks the table model that shows workouts: its cells, roles and headers, and how its rows
 * follow added, changed and removed workouts. Each test builds its own model, mostly from the two
 * workouts of collection(), and calls the model's slots directly, so no manager or event loop is
 * needed. Where rows are read or changed, a QAbstractItemModelTester is attached to check that the
 * model keeps Qt's rules while the test works on it.
 */
#include "importer/workoutitemmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using velomira::model::Interval;
using velomira::model::Workout;
using velomira::util::WorkoutItemModel;

namespace {

// The single steady interval makes the workout's duration equal to the given seconds.
Workout workout(const QString& name, int seconds, std::vector<QString> tags = {})
{
    return Workout::createLocalWorkout(
        name, QString(), QStringLiteral("Coach"), tags,
        {Interval::createSteadyStateInterval(std::chrono::seconds(seconds), 0.8, Interval::RELATIVE, 0, {})}, {});
}

// QMap sorts by key, so "a" (Alpha) becomes row 0 and "b" (Bravo) row 1, although they are written
// the other way round.
QMap<QString, Workout> collection()
{
    return {{QStringLiteral("b"), workout(QStringLiteral("Bravo"), 3725, {QStringLiteral("vo2"), QStringLiteral("ftp")})},
            {QStringLiteral("a"), workout(QStringLiteral("Alpha"), 90)}};
}

} // namespace

class TestWorkoutItemModel : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndRoles()
    {
        WorkoutItemModel model(collection());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        // The model is a flat table: a row has no children.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        // Rows in id order.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Alpha"));
        const QModelIndex bravo = model.index(1, 2);
        // 3725 s = 1 h (3600) + 2 min (120) + 5 s. The sort role gives the plain number, since
        // texts such as " 1:30" and "1:02:05" wouldn't sort by length of time.
        QCOMPARE(bravo.data().toString(), QStringLiteral("1:02:05"));
        QCOMPARE(bravo.data(WorkoutItemModel::sortRole).toLongLong(), 3725);
        // Bravo was given its tags as vo2, ftp; they are shown sorted.
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("ftp, vo2"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Coach"));
        // The named roles answer for the row from any column: the tags column gives the name here.
        QCOMPARE(model.index(0, 3).data(WorkoutItemModel::nameRole).toString(), QStringLiteral("Alpha"));
        // Below an hour the hours are left out and the minutes padded with a space: 90 s is "
        // 1:30".
        QCOMPARE(model.index(0, 0).data(WorkoutItemModel::durationRole).toString(), QStringLiteral(" 1:30"));
        QCOMPARE(model.index(1, 0).data(WorkoutItemModel::tagsRole).toString(), QStringLiteral("ftp, vo2"));
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.roleNames().size(), 5);
        // The roles start at Qt::UserRole, 256, and the five of them end at 260.
        QCOMPARE(model.roleNames().value(256), QByteArray("sortRole"));
        QCOMPARE(model.roleNames().value(260), QByteArray("tagsRole"));
    }

    void headers()
    {
        WorkoutItemModel model({});
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Tags"));
        // A section past the last column gives an empty string, while a role without header data
        // gives an invalid variant.
        QCOMPARE(model.headerData(4, Qt::Horizontal), QVariant(QString()));
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void followsChanges()
    {
        WorkoutItemModel model(collection());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.onWorkoutAdded(QStringLiteral("0"), workout(QStringLiteral("Zero"), 60));
        QCOMPARE(model.rowCount(), 3);
        // A new workout goes to the end, though its id "0" sorts before "a". Id order holds just
        // for the rows the model starts with.
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Zero"));

        model.onWorkoutChanged(QStringLiteral("a"), workout(QStringLiteral("Alpha 2"), 60));
        QCOMPARE(changed.count(), 1);
        // One signal spans the row, from column 0 to column 3, so that each cell is redrawn.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(0, 3));
        QCOMPARE(model.workout(model.index(0, 2)).name(), QStringLiteral("Alpha 2"));

        // Unknown ids are ignored: a change doesn't add a row, and neither call sends dataChanged.
        model.onWorkoutChanged(QStringLiteral("unknown"), workout(QStringLiteral("X"), 1));
        model.onWorkoutRemoved(QStringLiteral("unknown"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.rowCount(), 3);

        model.onWorkoutRemoved(QStringLiteral("b"));
        QCOMPARE(model.rowCount(), 2);
        // With row 1 gone, Zero moves up from row 2.
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Zero"));
        // index() gives an invalid index for a row that doesn't exist, and workout() answers that
        // with an empty workout.
        QVERIFY(model.workout(model.index(5, 0)).isEmpty());
        QVERIFY(!model.index(5, 0).data().isValid());
    }
};

QTEST_GUILESS_MAIN(TestWorkoutItemModel)
#include "tst_workoutitemmodel.moc"
