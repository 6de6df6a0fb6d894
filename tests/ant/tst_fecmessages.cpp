/*
 * Checks how raw trainer pages are decoded into values. A helper turns hex text into a broadcast,
 * which is wrapped in the message class under test; no stick or event loop takes part.
 */
#include "ant/fecmessages.h"

#include <QTest>

using namespace velomira::ant;

namespace {
// The text must give at least eight bytes, since the loop reads that many unchecked.
AntBroadcastMessage page(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    AntBroadcastMessage::Content content {};
    for (int i = 0; i < 8; ++i)
        content[size_t(i)] = quint8(bytes[i]);
    return AntBroadcastMessage(ChannelId(1, AntSensorType::SMART_TRAINER, 5), content);
}
} // namespace

class TestFeCMessages : public QObject
{
    Q_OBJECT

private slots:
    void trainerData_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("hasCadence");
        QTest::addColumn<int>("cadence");
        QTest::addColumn<int>("power");
        QTest::addColumn<bool>("configurationNeeded");
        QTest::newRow("plain") << QByteArray("19105a0000c80000") << true << 90 << 200 << false;
        // cadence() still returns the raw 255, so callers must ask hasCadence() first.
        QTest::newRow("no cadence") << QByteArray("1910ff0000c80000") << false << 255 << 200 << false;
        // Only the low four bits of 7f belong to the power: 0xF and ff make 0xFFF. The upper bits
        // are status flags.
        QTest::newRow("status bits over the power") << QByteArray("19105a0000ff7f00") << true << 90 << 0xFFF << true;
        QTest::newRow("high power") << QByteArray("19105a0000e80300") << true << 90 << 1000 << false;
        QTest::newRow("configuration needed") << QByteArray("19105a0000c84000") << true << 90 << 200 << true;
    }

    void trainerData()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, hasCadence);
        QFETCH(int, cadence);
        QFETCH(int, power);
        QFETCH(bool, configurationNeeded);
        const FeCTrainerDataMessage data(page(hex));
        QCOMPARE(data.hasCadence(), hasCadence);
        QCOMPARE(data.cadence(), cadence);
        QCOMPARE(data.instantaneousPower(), power);
        QCOMPARE(data.userConfigurationNeeded(), configurationNeeded);
    }

    void capabilitiesAndGeneralData()
    {
        const FeCCapabilitiesMessage capabilities(page("36ffffffffd00707"));
        QCOMPARE(capabilities.maxResistanceNewtons(), 2000);
        QVERIFY(capabilities.simulationModeSupported());
        // 07 and 03 differ in bit 0x04, which marks simulation mode.
        QVERIFY(!FeCCapabilitiesMessage(page("36ffffffffd00703")).simulationModeSupported());
        QCOMPARE(GeneralFeCMessage(page("1019000000000000")).equipmentType(), 25);
        QTest::ignoreMessage(QtDebugMsg, "This is not a stationary bike trainer! 23");
        // Only the low five bits count: 0xf7 & 0x1f = 23.
        QCOMPARE(GeneralFeCMessage(page("10f7000000000000")).equipmentType(), 23);
    }
};

QTEST_GUILESS_MAIN(TestFeCMessages)
#include "tst_fecmessages.moc"
