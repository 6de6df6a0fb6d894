#include "model/distancelookup.h"

#include <QtTest>

#include <vector>

using velomira::model::DistanceLookup;

namespace {
struct Mark
{
    double start;
    int tag;
    double distance() const { return start; }
};

using Lookup = DistanceLookup<Mark>;

Lookup marks(std::initializer_list<double> starts)
{
    std::vector<Mark> list;
    int tag = 0;
    for (double s : starts)
        list.push_back({s, tag++});
    return Lookup(std::move(list));
}

// Moves the remembered position to the entry with this tag by a search.
void restOn(const Lookup& lookup, int tag)
{
    lookup.entryAt(-1e300);
    if (tag > 0)
        QCOMPARE(lookup.entryAt(lookup[tag].start + 0.5)->tag, tag);
}
} // namespace

class TestDistanceLookup : public QObject
{
    Q_OBJECT

private slots:
    void emptyAnswersEnd()
    {
        const Lookup lookup;
        QVERIFY(lookup.entryAt(0) == lookup.end());
        QVERIFY(lookup.entryAt(100) == lookup.end());
    }

    // The answer depends on where the remembered position rests only at a
    // distance equal to the start of the entry after it.
    void entryInForce_data()
    {
        QTest::addColumn<int>("restingOn");
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal start of next keeps remembered") << 0 << 100.0 << 0;
        QTest::newRow("just past next steps forward") << 0 << 150.0 << 1;
        QTest::newRow("equal start two ahead searches") << 0 << 200.0 << 2;
        QTest::newRow("beyond all") << 0 << 250.0 << 2;
        QTest::newRow("jump back searches") << 2 << 50.0 << 0;
        QTest::newRow("jump back to an exact start") << 2 << 100.0 << 1;
        QTest::newRow("before the first") << 0 << -5.0 << 0;
        QTest::newRow("before the first from the end") << 2 << -5.0 << 0;
        QTest::newRow("resting stays resting") << 1 << 120.0 << 1;
        QTest::newRow("exact start of remembered") << 1 << 100.0 << 1;
    }
    void entryInForce()
    {
        QFETCH(int, restingOn);
        QFETCH(double, distance);
        QFETCH(int, expected);
        const Lookup lookup = marks({0, 100, 200});
        restOn(lookup, restingOn);
        QCOMPARE(lookup.entryAt(distance)->tag, expected);
        // The answer becomes the remembered position.
        QCOMPARE(lookup.entryAt(lookup[expected].start + 0.5)->tag, expected);
    }

    void singleEntryAnswersItEverywhere()
    {
        const Lookup lookup = marks({10});
        for (double d : {-100.0, 10.0, 1e9})
            QCOMPARE(lookup.entryAt(d)->tag, 0);
    }

    void copiesForgetThePosition()
    {
        const Lookup lookup = marks({0, 100, 200});
        restOn(lookup, 2);
        const Lookup copy = lookup;
        // At 100 a lookup resting on the first entry keeps it; one resting
        // on the third searches and finds the second.
        QCOMPARE(copy.entryAt(100)->tag, 0);
        QCOMPARE(lookup.entryAt(100)->tag, 1);
    }

    void walkingForwardMatchesSearch()
    {
        std::vector<Mark> list;
        for (int i = 0; i < 500; ++i)
            list.push_back({i * 7.5, i});
        const Lookup walker(list);
        for (double d = -3; d < 4000; d += 0.9) {
            const auto after = std::upper_bound(
                list.begin(), list.end(), d, [](double v, const Mark& m) { return v < m.start; });
            const int expectedTag = after == list.begin() ? 0 : (after - 1)->tag;
            const int got = walker.entryAt(d)->tag;
            // Only an exact start may still answer the entry before it.
            if (got != expectedTag)
                QVERIFY(got == expectedTag - 1 && list[expectedTag].start == d);
        }
    }

    void notANumberAnswersAnEntry()
    {
        const Lookup lookup = marks({0, 100, 200});
        restOn(lookup, 1);
        QVERIFY(lookup.entryAt(std::numeric_limits<double>::quiet_NaN()) != lookup.end());
    }
};

QTEST_GUILESS_MAIN(TestDistanceLookup)
#include "tst_distancelookup.moc"
