/*
 * Checks the value types that identify ANT senders and carry their pages: validity, equality,
 * ordering and text of ChannelId, and byte access in the two message classes. These rules matter
 * together, since equality looks at more fields than ordering does. A last test checks that a
 * sensor type survives the trip through a hub signal.
 */
#include "ant/antbroadcastmessage.h"
#include "ant/channelid.h"
#include "ant/extendedacknowledgedmessage.h"
#include "sensor/isensorhub.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariant>

using namespace velomira::ant;

class TestAntIdentities : public QObject
{
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<int>("deviceNumber");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("transmission");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all zero") << 0 << 0 << 0 << false;
        // The device number alone decides validity: a type and a transmission type do not rescue a
        // zero, while number 1 with everything else zero is valid.
        QTest::newRow("number zero, type and transmission set") << 0 << 120 << 5 << false;
        QTest::newRow("number set, rest zero") << 1 << 0 << 0 << true;
        QTest::newRow("largest number") << 65535 << 11 << 1 << true;
    }

    void validity()
    {
        QFETCH(int, deviceNumber);
        QFETCH(int, type);
        QFETCH(int, transmission);
        QFETCH(bool, valid);
        const ChannelId id {quint16(deviceNumber), AntSensorType(type), quint8(transmission)};
        QCOMPARE(id.isValid(), valid);
        // A message has no validity of its own; it follows the id even when its content is empty.
        QCOMPARE(AntBroadcastMessage(id, {}).isValid(), valid);
    }

    void invalidIdIsAllZero()
    {
        const auto id = ChannelId::createInvalidChannelId();
        QCOMPARE(id, ChannelId());
        QCOMPARE(id.deviceNumber(), 0);
        QCOMPARE(id.antSensorType(), AntSensorType::NONE);
        QCOMPARE(id.transmissionType(), 0);
    }

    // The two ids are unequal although neither sorts before the other. An ordered container such
    // as QMap, keyed by ChannelId, therefore treats them as the same key, and code that must tell
    // them apart has to compare with ==.
    void transmissionTypeOnlyCountsForEquality()
    {
        const ChannelId a(12345, AntSensorType::HEART_RATE, 1);
        const ChannelId b(12345, AntSensorType::HEART_RATE, 5);
        QVERIFY(a != b);
        QVERIFY(!(a < b));
        QVERIFY(!(b < a));
    }

    void deviceNumberOrdersFirst()
    {
        const ChannelId heartRate(2, AntSensorType::HEART_RATE, 1);
        const ChannelId power(1, AntSensorType::POWER, 1);
        QVERIFY(power < heartRate);
        QVERIFY(!(heartRate < power));
        // With equal numbers the type value decides, and power (11) comes before heart rate (120).
        QVERIFY(ChannelId(7, AntSensorType::POWER, 1) < ChannelId(7, AntSensorType::HEART_RATE, 1));
    }

    void variantsCompareChannelIds()
    {
        const auto a = QVariant::fromValue(ChannelId(1, AntSensorType::POWER, 1));
        const auto b = QVariant::fromValue(ChannelId(1, AntSensorType::POWER, 1));
        const auto c = QVariant::fromValue(ChannelId(2, AntSensorType::POWER, 1));
        QCOMPARE(a, b);
        QVERIFY(a != c);
        // The variant can order its contents only if the metatype knows the less-than operator of
        // ChannelId; otherwise the result would be Unordered.
        QCOMPARE(QVariant::compare(a, c), QPartialOrdering::Less);
    }

    void toStringNamesTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("power") << 11 << "ChanneldId{ deviceNumber: 4711, deviceType: Power }";
        QTest::newRow("trainer") << 17 << "ChanneldId{ deviceNumber: 4711, deviceType: ANT+ Smart Trainer }";
        // A type without a name leaves the name empty, hence the two spaces before the brace. The
        // spelling "ChanneldId" is part of the expected text.
        QTest::newRow("unnamed type") << 25 << "ChanneldId{ deviceNumber: 4711, deviceType:  }";
    }

    void toStringNamesTheType()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(ChannelId(4711, AntSensorType(type), 5).toString(), expected);
    }

    void broadcastContent()
    {
        const AntBroadcastMessage message(ChannelId(1, AntSensorType::POWER, 1),
                                          {0x10, 0x20, 0x30, 0x40, 0xE8, 0x03, 0x00, 0xFF});
        QCOMPARE(message.dataPage(), 0x10);
        // Shorts are read low byte first: 0xE8, 0x03 becomes 0x03E8 = 1000.
        QCOMPARE(message.contentShort(4), 1000);
        QCOMPARE(message.contentShort(6), 0xFF00);
        QCOMPARE(message.contentByte(7), 0xFF);
        // Reading past the eighth byte gives 0, so a short starting at index 7 keeps only its low
        // byte, 0xFF.
        QCOMPARE(message.contentByte(8), 0);
        QCOMPARE(message.contentShort(7), 0xFF);
    }

    void acknowledgedMessagePage()
    {
        const ChannelId id(3, AntSensorType::SMART_TRAINER, 5);
        // An empty payload reports page 0 and is not read from; otherwise the page is the first
        // byte.
        QCOMPARE(ExtendedAcknowledgedMessage(id, {}).dataPage(), 0);
        QCOMPARE(ExtendedAcknowledgedMessage(id, QByteArray::fromHex("3300")).dataPage(), 0x33);
        QCOMPARE(ExtendedAcknowledgedMessage(id, QByteArray::fromHex("33")).channelId(), id);
    }

    void hubSignalsCarryTheSensorTypeAcrossThreads()
    {
        velomira::sensor::ISensorHub hub;
        QSignalSpy spy(&hub, &velomira::sensor::ISensorHub::cadenceReceived);
        // The call is queued on the thread that runs this test, so the signal is emitted only when
        // spy.wait() spins the event loop. The hub captured by reference is still alive then.
        QMetaObject::invokeMethod(
            &hub, [&hub] { emit hub.cadenceReceived(12, AntSensorType::POWER, 90); }, Qt::QueuedConnection);
        QVERIFY(spy.wait());
        QCOMPARE(spy.at(0).at(1).value<AntSensorType>(), AntSensorType::POWER);
        QCOMPARE(spy.at(0).at(2).toInt(), 90);
    }
};

QTEST_GUILESS_MAIN(TestAntIdentities)
#include "tst_antidentities.moc"
