/*
 * Checks a profile made of distance, slope and altitude entries, and the Range type its altitude
 * queries return. Small profiles from two helpers are compared with values worked out by hand. A
 * profile remembers the entry its last slope lookup used, so at an entry's start the answer can
 * depend on earlier calls, and the order of calls on one object matters.
 */
#include "model/profile.h"

#include <QtTest>

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::Range;

// Needed for Profile to serve as a test column type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Profile)

namespace {
// (0 m, 100 m, 5 %), (200 m, 110 m, -2 %)
Profile twoStretches()
{
    // The constructor takes slope before altitude. 5 % over 200 m climbs 10 m, so the first entry
    // ends at the 110 m where the second begins.
    return Profile(ProfileType::SLOPE, {ProfileEntry(0, 5, 100), ProfileEntry(200, -2, 110)});
}

Profile altitudes(std::initializer_list<double> values)
{
    std::vector<ProfileEntry> entries;
    double d = 0;
    for (double a : values) {
        // Slope stays 0, so a gain worked out from slopes instead of altitudes would come out as
        // 0.
        entries.emplace_back(d, 0, a);
        d += 100;
    }
    return Profile(ProfileType::SLOPE, entries);
}
} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void altitudeAndSlope_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("altitude");
        QTest::addColumn<double>("slope");
        QTest::newRow("inside first") << 100.0 << 105.0 << 5.0;
        // The last entry carries on past its start: 110 m less 2 % of 100 m is 108 m. Before the
        // start the first entry runs backwards, 100 m less 5 % of 20 m.
        QTest::newRow("beyond the end") << 300.0 << 108.0 << -2.0;
        QTest::newRow("before the start") << -20.0 << 99.0 << 5.0;
    }
    void altitudeAndSlope()
    {
        QFETCH(double, distance);
        QFETCH(double, altitude);
        QFETCH(double, slope);
        const Profile profile = twoStretches();
        QCOMPARE(profile.altitudeForDistance(distance), altitude);
        QCOMPARE(profile.slopeForDistance(distance), slope);
    }

    void slopeAtAStartDependsOnTheRememberedEntry()
    {
        const Profile fresh = twoStretches();
        // 200 m ends the first entry and starts the second. A fresh profile stands on the first
        // and stays there.
        QCOMPARE(fresh.slopeForDistance(200), 5.0);

        const Profile p = twoStretches();
        QCOMPARE(p.slopeForDistance(150), 5.0);
        QCOMPARE(p.slopeForDistance(200), 5.0);
        // This lookup moves the remembered entry to the second, so the same 200 m now answers -2.
        QCOMPARE(p.slopeForDistance(250), -2.0);
        QCOMPARE(p.slopeForDistance(200), -2.0);

        const Profile three(ProfileType::SLOPE,
                            {ProfileEntry(0, 1, 0), ProfileEntry(100, 2, 1), ProfileEntry(200, 3, 3)});
        // Here 200 m lies outside the remembered first entry, so the entry starting there wins
        // over the one ending there.
        QCOMPARE(three.slopeForDistance(200), 3.0);
    }

    void altitudeRangeForPart_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<Range>("expected");
        QTest::newRow("one rising entry") << twoStretches() << 20.0 << 60.0 << Range(101, 103);
        // The road falls from 98 m to 94 m, but the range still puts the lower value first.
        QTest::newRow("one falling entry")
            << Profile(ProfileType::SLOPE, {ProfileEntry(0, -10, 100), ProfileEntry(100, 0, 90)})
            << 20.0 << 60.0 << Range(94, 98);
        // Altitudes are held at the last entry's 110 m, not extrapolated to 109 m and 106 m as
        // altitudeForDistance() would do.
        QTest::newRow("beyond the end") << twoStretches() << 250.0 << 400.0 << Range(110, 110);
        QTest::newRow("before the start") << twoStretches() << -50.0 << -10.0 << Range(100, 100);
        QTest::newRow("across a summit") << twoStretches() << 100.0 << 300.0 << Range(105, 110);
        QTest::newRow("whole ride clamped") << twoStretches() << -100.0 << 1000.0 << Range(100, 110);
        QTest::newRow("reversed distances")
            << twoStretches() << 60.0 << 20.0 << Range(101, 103);
    }
    void altitudeRangeForPart()
    {
        QFETCH(Profile, profile);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(Range, expected);
        QCOMPARE(profile.altitudeRangeForPart(a, b), expected);
    }

    void altitudeRangeLooksAtInnerEntries()
    {
        const Profile p = altitudes({100, 80, 130, 105});
        QCOMPARE(p.altitudeRange(), Range(80, 130));
    }

    void elevationGain()
    {
        const Profile p = altitudes({100, 110, 105, 120});
        // Rises add up and falls are not subtracted: 10 + 15 = 25.
        QCOMPARE(p.elevationGain(), 25.0);
        // Whole entries count, without interpolation at the ends: 100, 110, 105 rises by 10.
        QCOMPARE(p.elevationGain(50, 250), 10.0);
        QCOMPARE(p.elevationGain(150, 350), 15.0);
        // Reversed distances give 0 here, while altitudeRangeForPart() swaps them.
        QCOMPARE(p.elevationGain(250, 150), 0.0);
    }

    void rangeForDistancesSpansInForceEntries()
    {
        const Profile p = altitudes({100, 110, 105, 120});
        const auto [first, past] = p.rangeForDistances(50, 250);
        // 50 m belongs to entry 0 and 250 m to entry 2; the second iterator points one past that,
        // at 3.
        QCOMPARE(first - p.entries().begin(), 0);
        QCOMPARE(past - p.entries().begin(), 3);
    }

    // Rides without a profile reach the simulation and the drawings too.
    void emptyProfileIsFlatAndEmpty()
    {
        const Profile p;
        QVERIFY(!p.isValid());
        QCOMPARE(p.type(), ProfileType::SLOPE);
        QCOMPARE(p.totalDistance(), 0.0);
        QCOMPARE(p.slopeForDistance(50), 0.0);
        QCOMPARE(p.altitudeForDistance(50), 0.0);
        QCOMPARE(p.altitudeRange(), Range(0, 0));
        QCOMPARE(p.altitudeRangeForPart(10, 20).diff(), 0.0);
        QCOMPARE(p.elevationGain(), 0.0);
        QCOMPARE(p.elevationGain(0, 100), 0.0);
        const auto [first, past] = p.rangeForDistances(0, 100);
        QVERIFY(first == past);
    }

    void copiesRestartAtTheFirstEntry()
    {
        const Profile p = twoStretches();
        QCOMPARE(p.slopeForDistance(250), -2.0);
        const Profile copy = p;
        // The remembered entry is not copied: the copy starts at the first entry while the source
        // stays on the second.
        QCOMPARE(copy.slopeForDistance(200), 5.0);
        QCOMPARE(p.slopeForDistance(200), -2.0);
    }

    void range()
    {
        QCOMPARE(Range().low(), -1.0);
        QCOMPARE(Range().high(), -1.0);
        // Bounds are kept as given, not sorted, so the difference can be negative.
        QCOMPARE(Range(5, 2).diff(), -3.0);
        QCOMPARE(Range(5, 2).low(), 5.0);
        QVERIFY(Range(0, 10) == Range(0, 10));
        QVERIFY(!(Range(0, 10) == Range(1e-15, 10)));
        QCOMPARE(Range(2, 3).withLoweredLowValue(1), Range(1, 3));
        // The argument is an amount to add, not the new bound: 3 + 1 = 4.
        QCOMPARE(Range(2, 3).withRaisedHighValue(1), Range(2, 4));
        QCOMPARE(QVariant::fromValue(Range(1, 2)), QVariant::fromValue(Range(1, 2)));
        QString text;
        QDebug(&text) << Range(1.5, 2);
        // QDebug appends a space after the value, hence trimmed().
        QCOMPARE(text.trimmed(), QStringLiteral("[1.5, 2)"));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
