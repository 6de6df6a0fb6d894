/*
 * Compares the control pages built for a trainer, byte by byte, with expected hex text. The rows
 * cover ordinary values, both ends of the clamped ranges and input that is not a number.
 * Multi-byte fields are sent low byte first.
 */
#include "sensor/fecpages.h"

#include <QTest>

#include <limits>

using namespace velomira::ant;
using velomira::model::crr;
using velomira::model::RoadSurface;

class TestFeCPages : public QObject
{
    Q_OBJECT

private slots:
    // The pages are built while this table is filled, so a crash in a page function shows up here
    // and not in controlPages().
    void controlPages_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // Rider weight counts in 0.01 kg: 75 kg is 7500 = 0x1d4c, sent as 4c 1d.
        QTest::newRow("user configuration defaults") << fec::userConfigurationPage(75, 8) << QByteArray("374c1dff0f0a4600");
        QTest::newRow("rider 80.5 kg") << fec::userConfigurationPage(80.5, 8) << QByteArray("37721fff0f0a4600");
        // Bike weight counts in 0.05 kg and takes 12 bits: 9.35 kg is 187 = 0x0bb. Its low digit
        // shares a byte with a fixed f, giving bf 0b.
        QTest::newRow("bike 9.35 kg") << fec::userConfigurationPage(75, 9.35) << QByteArray("374c1dffbf0b4600");
        QTest::newRow("wind 0.58") << fec::windResistancePage(0.58) << QByteArray("32ffffffff337f64");
        QTest::newRow("wind 0.609") << fec::windResistancePage(0.609) << QByteArray("32ffffffff357f64");
        QTest::newRow("flat") << fec::trackResistancePage(0, crr(0.004)) << QByteArray("33ffffffff204e50");
        // Slope is sent as (percent + 200) * 100: 5 % gives 20500 = 0x5014, and the limits of -200
        // and 200 % give 0 and 40000. The coefficient counts in 0.00005, so 0.004 becomes 80 =
        // 0x50.
        QTest::newRow("5 %") << fec::trackResistancePage(5, crr(0.004)) << QByteArray("33ffffffff145050");
        QTest::newRow("-10 %") << fec::trackResistancePage(-10, crr(0.004)) << QByteArray("33ffffffff384a50");
        QTest::newRow("above 200 %") << fec::trackResistancePage(250, crr(0.004)) << QByteArray("33ffffffff409c50");
        QTest::newRow("below -200 %") << fec::trackResistancePage(-250, crr(0.004)) << QByteArray("33ffffffff000050");
        // Converting NaN to an integer is undefined in C++, so it needs a defined result: here the
        // same bytes as the lower limit.
        QTest::newRow("slope not a number") << fec::trackResistancePage(nan, crr(0.004)) << QByteArray("33ffffffff000050");
        QTest::newRow("coefficient clamped high") << fec::trackResistancePage(0, crr(0.02)) << QByteArray("33ffffffff204eff");
        QTest::newRow("coefficient clamped low") << fec::trackResistancePage(0, crr(-0.001)) << QByteArray("33ffffffff204e00");
        QTest::newRow("coefficient not a number") << fec::trackResistancePage(0, crr(nan)) << QByteArray("33ffffffff204e00");
        QTest::newRow("200 W") << fec::targetPowerPage(200) << QByteArray("31ffffffffff2003");
        // Power counts in quarter watts: 62.5 W is 250 = 0xfa. 20000 W would be 80000, more than
        // 16 bits hold, and stays at ffff.
        QTest::newRow("62.5 W") << fec::targetPowerPage(62.5) << QByteArray("31fffffffffffa00");
        QTest::newRow("negative target") << fec::targetPowerPage(-20) << QByteArray("31ffffffffff0000");
        QTest::newRow("target above the field") << fec::targetPowerPage(20000) << QByteArray("31ffffffffffffff");
        QTest::newRow("target not a number") << fec::targetPowerPage(nan) << QByteArray("31ffffffffff0000");
        QTest::newRow("asphalt") << fec::roadSurfacePage(RoadSurface::ASPHALT) << QByteArray("fc0000000000ff00");
        QTest::newRow("hard cobblestones") << fec::roadSurfacePage(RoadSurface::COBBLESTONES_HARD)
                                           << QByteArray("fc00000000036300");
        QTest::newRow("wooden boards") << fec::roadSurfacePage(RoadSurface::WOODEN_BOARDS)
                                       << QByteArray("fc00000000096300");
    }

    void controlPages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        // toHex() gives lower-case digits without separators, so the expected text must be written
        // that way.
        QCOMPARE(bytes.toHex(), expected);
    }
};

QTEST_GUILESS_MAIN(TestFeCPages)
#include "tst_fecpages.moc"
