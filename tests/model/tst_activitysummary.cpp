/*
 * Covers ActivitySummary: its builder and copying with... methods, its validity and speed rules,
 * its match against a ride and course, its equality, and the text form of its completion type. Two
 * helpers supply the fixtures, one building a minimal ride and the other a summary with an hour's
 * duration, so that table rows state only the values that matter. Validity hinges on the duration:
 * a summary that was never given one is invalid, and zero is already enough to be valid.
 */
#include "model/activitysummary.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QTest>

using velomira::model::ActivitySummary;
using velomira::model::ActivitySummaryBuilder;
using velomira::model::Profile;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

using namespace std::chrono_literals;
using velomira::model::Course;

namespace {

// Builds a ride in which only the id and the name vary; the rest is filler needed by the long
// constructor. These two are what the matching test compares with the summary's ride id and ride
// name.
RealLifeVideo webRide(int id, const QString& name)
{
    const RealLifeVideoDetails details(id, "control.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(), {}, {}, {});
}

// Distances are in metres. The fixed duration of 3600 s makes the summary valid, and equality rows
// can override it.
ActivitySummary rodeOn(int rideId, const QString& rideName, double startDistance, double distanceRidden)
{
    return ActivitySummary::builder()
        .rideId(rideId)
        .rlvName(rideName)
        .startDistance(startDistance)
        .distanceRidden(distanceRidden)
        .rideDuration(3600s)
        .build();
}

} // namespace

class TestActivitySummary : public QObject {
    Q_OBJECT

private slots:
    void defaultSummaryIsNotValid();
    void negativeDurationIsStoredAsZero();
    void averageSpeed();
    void buildersAndCopies();
    void matchesWithRlvAndCourse_data();
    void matchesWithRlvAndCourse();
    void equality_data();
    void equality();
    void completionTypeText_data();
    void completionTypeText();
    void unknownCompletionTextWarns_data();
    void unknownCompletionTextWarns();
    void wattPerKg_data();
    void wattPerKg();
    void travelsAsMetaType();
};

void TestActivitySummary::defaultSummaryIsNotValid()
{
    const ActivitySummary summary = ActivitySummary::builder().build();
    QVERIFY(!summary.isValid());
    // -1 s marks a duration that was never set, which is what makes this summary invalid.
    QCOMPARE(summary.rideDurationSeconds(), -1s);
    QVERIFY(!summary.hasVmraId());
    QVERIFY(!summary.hasWorkout());
    QCOMPARE(summary.id(), 0);
    QCOMPARE(summary.type(), ActivitySummary::LOCAL_RIDE);
    QCOMPARE(summary.completionType(), ActivitySummary::NOT_FINISHED);
    // The name is null and not merely empty, which is stricter than isEmpty().
    QVERIFY(summary.riderName().isNull());
    QVERIFY(!summary.startTime().isValid());
    QCOMPARE(summary.metrics().averagePower(), 0);
    QVERIFY(summary.shareStats().isEmpty());
    // Without a usable duration the speed is reported as 0 and no division takes place.
    QCOMPARE(summary.averageSpeed(), 0.0);
}

void TestActivitySummary::negativeDurationIsStoredAsZero()
{
    // A negative duration passed to the setter becomes 0 s, so it does not bring back the unset
    // state: this summary is valid, although it was given -5 s.
    const ActivitySummary summary = ActivitySummary::builder().distanceRidden(100).rideDuration(-5s).build();
    QVERIFY(summary.isValid());
    QCOMPARE(summary.rideDurationSeconds(), 0s);
    // 100 m in 0 s must give 0 and not infinity.
    QCOMPARE(summary.averageSpeed(), 0.0);
}

void TestActivitySummary::averageSpeed()
{
    const ActivitySummary summary =
        ActivitySummary::builder().startDistance(500).distanceRidden(12000).rideDuration(1800s).build();
    // Speed is the ridden distance over the duration, 12000 m / 1800 s, about 6.67 m/s. The start
    // distance of 500 m must not enter into it.
    QCOMPARE(summary.averageSpeed(), 12000.0 / 1800.0);
    // The end is derived as start plus ridden distance: 500 + 12000 = 12500.
    QCOMPARE(summary.endDistance(), 12500.0);
}

void TestActivitySummary::buildersAndCopies()
{
    const ActivitySummary::Metrics metrics(210, 88, 145, 600, 110, 180, 350.5, 340.25, 70.0);
    const ActivitySummary summary = ActivitySummary::builder()
                                        .id(3)
                                        .vmraId(99)
                                        .type(ActivitySummary::WEB_RIDE)
                                        .riderId(42)
                                        .riderName("Rider")
                                        .rideId(7)
                                        .startTime(QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC))
                                        .rlvName("Ride")
                                        .courseName("Course")
                                        .completionType(ActivitySummary::FULL_RIDE)
                                        .rideFilePath("/tmp/a.fit")
                                        .metrics(metrics)
                                        .workoutName("")
                                        .rideDuration(60s)
                                        .build();
    QVERIFY(summary.hasVmraId());
    // The workout name was set to "", which is empty but not null. That counts as having a
    // workout, whereas the default summary has none.
    QVERIFY(summary.hasWorkout());
    QCOMPARE(summary.riderId(), 42);
    QCOMPARE(summary.type(), ActivitySummary::WEB_RIDE);
    QCOMPARE(summary.metrics().maxHeartRate(), 180);
    QCOMPARE(summary.metrics().elevationLoss(), 340.25);
    // Average power over rider weight: 210 W / 70 kg = 3.0.
    QCOMPARE(summary.metrics().wattPerKg(), 3.0);
    // The summary is const, so withId() and its siblings return changed copies and leave the
    // original as it was.
    QCOMPARE(summary.withId(8).id(), 8);
    // -1 stands for having no such id, so this clears the 99 set above.
    QCOMPARE(summary.withVmraId(-1).hasVmraId(), false);
    const QJsonObject stats{{"kcal", 500}};
    QCOMPARE(summary.withShareStats(stats).shareStats(), stats);
    // Share statistics take no part in equality, so a copy with statistics still equals the one
    // without.
    QVERIFY(summary.withShareStats(stats) == summary);
    QCOMPARE(summary.toBuilder().courseName("Other").build().courseName(), QStringLiteral("Other"));
    QCOMPARE(ActivitySummaryBuilder(summary).build().rideFilePath(), QStringLiteral("/tmp/a.fit"));
}

void TestActivitySummary::matchesWithRlvAndCourse_data()
{
    QTest::addColumn<ActivitySummary>("summary");
    QTest::addColumn<bool>("matches");
    // Measured against the 10000 m course, the start is 3 m off and the ridden distance 4 m short,
    // both under 5 m.
    QTest::newRow("within both tolerances") << rodeOn(7, "Alps", 3, 9996) << true;
    // The limit is exclusive: a start that is exactly 5 m off no longer matches.
    QTest::newRow("started 5 m late") << rodeOn(7, "Alps", 5, 10000) << false;
    // The start may be off in either direction, so the sign of the difference must be dropped
    // before comparing.
    QTest::newRow("started 4.9 m early") << rodeOn(7, "Alps", -4.9, 10000) << true;
    QTest::newRow("rode exactly 5 m short") << rodeOn(7, "Alps", 0, 9995) << false;
    // Both the id and the name have to agree; this row and the next each break one of them.
    QTest::newRow("other ride with the same name") << rodeOn(8, "Alps", 0, 10000) << false;
    QTest::newRow("other name") << rodeOn(7, "Alps 2", 0, 10000) << false;
}

void TestActivitySummary::matchesWithRlvAndCourse()
{
    QFETCH(ActivitySummary, summary);
    QFETCH(bool, matches);
    const Course course = Course::createLocalCourse("c", 0, 10000);
    QCOMPARE(summary.matchesWithRlvAndCourse(webRide(7, "Alps"), course), matches);
}

void TestActivitySummary::equality_data()
{
    QTest::addColumn<ActivitySummary>("a");
    QTest::addColumn<ActivitySummary>("b");
    QTest::addColumn<bool>("equal");
    const ActivitySummary base = rodeOn(7, "Alps", 0, 10000);
    QTest::newRow("rider id") << base << base.toBuilder().riderId(5).build() << true;
    QTest::newRow("metrics") << base << base.toBuilder().metrics(ActivitySummary::Metrics(300, 80.0)).build() << true;
    // The tolerance is relative to the size of the values, so against 0 even a tiny difference
    // such as 1e-9 counts. An absolute tolerance would give another result here.
    QTest::newRow("start distance 0 and 1e-9")
        << base << base.toBuilder().startDistance(1e-9).build() << false;
    // The distances differ by about 1e-10 m, which a double can still represent at 10000, so a
    // plain == on the numbers would fail this row.
    QTest::newRow("distance ridden within fuzz")
        << base << base.toBuilder().distanceRidden(10000 * (1 + 1e-14)).build() << true;
    // The base has a null workout name. Equality treats null and empty alike, even though
    // hasWorkout() tells them apart.
    QTest::newRow("workout null and empty") << base << base.toBuilder().workoutName("").build() << true;
    QTest::newRow("duration") << base << base.toBuilder().rideDuration(1s).build() << false;
    QTest::newRow("completion") << base << base.toBuilder().completionType(ActivitySummary::FULL_RIDE).build()
                                << false;
    QTest::newRow("file path") << base << base.toBuilder().rideFilePath("x").build() << false;
    QTest::newRow("vmra id") << base << base.withVmraId(1) << false;
}

void TestActivitySummary::equality()
{
    QFETCH(ActivitySummary, a);
    QFETCH(ActivitySummary, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestActivitySummary::completionTypeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The plain numbers pin the enum's values as well as the texts, so reordering the enumerators
    // makes these rows fail.
    QTest::newRow("not finished") << 0 << "NOT_FINISHED";
    QTest::newRow("full ride") << 1 << "FULL_RIDE";
    QTest::newRow("track laps") << 2 << "MULTIPLE_TRACK_LAPS";
}

void TestActivitySummary::completionTypeText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(ActivitySummary::completionTypeAsString(ActivitySummary::CompletionType(type)), text);
    // The text is parsed back, so both directions must use the same spelling.
    QCOMPARE(int(ActivitySummary::completionTypeFromString(text)), type);
    // 7 is not an enumerator; converting it must yield a fallback text and not an empty string.
    QCOMPARE(ActivitySummary::completionTypeAsString(ActivitySummary::CompletionType(7)), QStringLiteral("UNKNOWN"));
}

void TestActivitySummary::unknownCompletionTextWarns_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case") << "full_ride";
    // The fallback text for unlisted values is not itself a readable completion type, so it does
    // not survive a round trip.
    QTest::newRow("unknown") << "UNKNOWN";
    QTest::newRow("empty") << "";
}

void TestActivitySummary::unknownCompletionTextWarns()
{
    QFETCH(QString, text);
    // The expectation must be registered before the call that warns. Qt Test fails the test if the
    // message does not turn up, and the text has to match exactly, so the rejected value is
    // printed without quotes. For the empty row the message ends in a blank.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Unknown ActivitySummary::CompletionType " + text));
    QCOMPARE(ActivitySummary::completionTypeFromString(text), ActivitySummary::NOT_FINISHED);
}

void TestActivitySummary::wattPerKg_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("wattPerKg");
    // A weight of zero or below yields 0 and not a division; with 80 kg the 200 W used below give
    // 2.5.
    QTest::newRow("no weight") << 0.0 << 0.0;
    QTest::newRow("negative weight") << -80.0 << 0.0;
    QTest::newRow("80 kg") << 80.0 << 2.5;
}

void TestActivitySummary::wattPerKg()
{
    QFETCH(double, weight);
    QFETCH(double, wattPerKg);
    const ActivitySummary::Metrics metrics(200, weight);
    QCOMPARE(metrics.wattPerKg(), wattPerKg);
    QCOMPARE(metrics.averagePower(), 200);
    // This constructor takes only the average power and the weight, and leaves the other figures
    // at 0.
    QCOMPARE(metrics.maxPower(), 0);
    QCOMPARE(metrics.riderWeight(), weight);
}

void TestActivitySummary::travelsAsMetaType()
{
    const std::vector<ActivitySummary> list{rodeOn(1, "a", 0, 1)};
    QCOMPARE(QVariant::fromValue(list).value<std::vector<ActivitySummary>>().size(), 1u);
    // Comparing variants that hold summaries relies on operator== being known to the meta type.
    QVERIFY(QMetaType::fromType<ActivitySummary>().isEqualityComparable());
}

QTEST_GUILESS_MAIN(TestActivitySummary)
#include "tst_activitysummary.moc"
