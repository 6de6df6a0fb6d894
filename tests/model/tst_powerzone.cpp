/*
 * Checks the zones that PowerZone::zonesForFtp() derives from an FTP value: their bounds for three
 * inputs, and names and colours for some of them.
 */
#include "model/powerzone.h"

#include <QTest>

using velomira::model::PowerZone;

class TestPowerZone : public QObject {
    Q_OBJECT

private slots:
    void boundsFromFtp_data();
    void boundsFromFtp();
    void namesAndColours();
};

using Bounds = QList<QPair<int, int>>;

void TestPowerZone::boundsFromFtp_data()
{
    QTest::addColumn<int>("ftp");
    QTest::addColumn<Bounds>("bounds");
    // Zones after the first start one above the previous upper bound, so whole numbers meet no gap
    // or overlap. The last one ends at 100 times the FTP.
    QTest::newRow("200") << 200 << Bounds{{0, 110}, {111, 150}, {151, 180}, {181, 210}, {211, 242}, {243, 20000}};
    // Fractions are cut: 55 % of 250 is 137.5 and becomes 137.
    QTest::newRow("250 floors") << 250
                                << Bounds{{0, 137}, {138, 187}, {188, 225}, {226, 262}, {263, 302}, {303, 25000}};
    // Upper bounds are all 0 here while later zones still start at 1, so those hold no value.
    QTest::newRow("0") << 0 << Bounds{{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
}

void TestPowerZone::boundsFromFtp()
{
    QFETCH(int, ftp);
    QFETCH(Bounds, bounds);
    const std::vector<PowerZone> zones = PowerZone::zonesForFtp(ftp);
    Bounds actual;
    for (const PowerZone& zone : zones) {
        actual.append({zone.lowerBound(), zone.upperBound()});
    }
    // Comparing whole lists also pins the number and order of zones.
    QCOMPARE(actual, bounds);
}

void TestPowerZone::namesAndColours()
{
    const std::vector<PowerZone> zones = PowerZone::zonesForFtp(250);
    QCOMPARE(zones.size(), 6u);
    QCOMPARE(zones[0].name(), QStringLiteral("1 Active Recovery"));
    QCOMPARE(zones[0].color(), QColor(50, 139, 255));
    QCOMPARE(zones[3].name(), QStringLiteral("4 Lactate Treshold"));
    QCOMPARE(zones[5].name(), QStringLiteral("6 Anaerobic"));
    QCOMPARE(zones[5].color(), QColor(128, 0, 128));
    QCOMPARE(zones[5].color().alpha(), 255);
}

QTEST_GUILESS_MAIN(TestPowerZone)
#include "tst_powerzone.moc"
