/*
 * Feeds hand-made broadcasts straight into an AntMessageDemuxer and checks which announcements,
 * readings and outgoing messages it emits. There is no stick and hardly any waiting: signals
 * arrive during the call, so their order can be compared exactly. The demuxer keeps a handler for
 * known devices, and trainer commands work only after a broadcast has made the trainer known.
 * reset() forgets that state, and later broadcasts build it up again.
 */
#include "ant/antmessagedemuxer.h"
#include "ant/fectrainermessagehandler.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace velomira::ant;

namespace {
// The raw type number is cast, which lets tests use types the enum does not name, such as 25. Hex
// shorter than eight bytes is padded with zeros, and anything longer is ignored.
AntBroadcastMessage broadcast(quint16 deviceNumber, quint8 type, const QByteArray& hex, quint8 transmission = 1)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    AntBroadcastMessage::Content content {};
    for (int i = 0; i < 8 && i < bytes.size(); ++i)
        content[size_t(i)] = quint8(bytes[i]);
    return AntBroadcastMessage(ChannelId(deviceNumber, AntSensorType(type), transmission), content);
}

// Turns recorded signals into pairs of device number and type, in the order of emission, so one
// comparison covers content and order.
QList<QPair<int, int>> found(const QSignalSpy& spy)
{
    QList<QPair<int, int>> result;
    for (const auto& args : spy)
        result.append({args.at(0).toInt(), int(args.at(1).value<AntSensorType>())});
    return result;
}
} // namespace

class TestAntMessageDemuxer : public QObject
{
    Q_OBJECT

private slots:
    void newDeviceIsAnnouncedBeforeItsFirstReading()
    {
        AntMessageDemuxer demuxer;
        QStringList order;
        connect(&demuxer, &AntMessageDemuxer::sensorFound, this, [&](int n, AntSensorType) {
            order << QStringLiteral("found %1").arg(n);
        });
        connect(&demuxer, &AntMessageDemuxer::heartRateReceived, this, [&](int n, AntSensorType t, int bpm) {
            QCOMPARE(t, AntSensorType::HEART_RATE);
            order << QStringLiteral("hr %1 %2").arg(n).arg(bpm);
        });
        // The last byte is the heart rate: 0x78 = 120, then 0x79 = 121. The announcement must come
        // before the first reading, so that a listener knows the device by then, and must not come
        // again with the second page.
        demuxer.onBroadcastMessageReceived(broadcast(4711, 120, "0400000000040578"));
        demuxer.onBroadcastMessageReceived(broadcast(4711, 120, "0400000000080679"));
        QCOMPARE(order, (QStringList {"found 4711", "hr 4711 120", "hr 4711 121"}));
    }

    void sensorsSharingAProfileAndNumber()
    {
        AntMessageDemuxer demuxer;
        QSignalSpy spy(&demuxer, &AntMessageDemuxer::sensorFound);
        demuxer.onBroadcastMessageReceived(broadcast(300, 122, "0000000000000000"));
        demuxer.onBroadcastMessageReceived(broadcast(300, 123, "0000000000000000"));
        demuxer.onBroadcastMessageReceived(broadcast(5, 11, "10010050ff00c800"));
        demuxer.onBroadcastMessageReceived(broadcast(5, 17, "1019000000000000"));
        demuxer.onBroadcastMessageReceived(broadcast(6, 121, "0000000000000000"));
        // Number 300 is announced for type 122 only; the later type 123 with the same number adds
        // nothing. Power (11) and trainer (17) are kept apart although both use number 5. The
        // combined type 121 never appears itself but is announced as 122 and 123.
        QCOMPARE(found(spy), (QList<QPair<int, int>> {{300, 122}, {5, 11}, {5, 17}, {6, 122}, {6, 123}}));
    }

    void unknownTypesAreReportedOncePerReset()
    {
        AntMessageDemuxer demuxer;
        QSignalSpy unknown(&demuxer, &AntMessageDemuxer::sensorOfUnknownTypeFound);
        QSignalSpy foundSpy(&demuxer, &AntMessageDemuxer::sensorFound);
        demuxer.onBroadcastMessageReceived(broadcast(9, 25, "0000000000000000"));
        demuxer.onBroadcastMessageReceived(broadcast(9, 25, "0000000000000000"));
        QCOMPARE(unknown.count(), 1);
        QCOMPARE(unknown.at(0).at(0).toInt(), 9);
        QCOMPARE(unknown.at(0).at(1).toInt(), 25);
        // The demuxer remembers unknown types it has reported, and reset() clears that memory, so
        // the same device is reported a second time. Such devices are never announced through
        // sensorFound.
        demuxer.reset();
        demuxer.onBroadcastMessageReceived(broadcast(9, 25, "0000000000000000"));
        QCOMPARE(unknown.count(), 2);
        QCOMPARE(foundSpy.count(), 0);
    }

    void outcomesGoToTheHandlerWithThatExactId()
    {
        AntMessageDemuxer demuxer;
        QSignalSpy sent(&demuxer, &AntMessageDemuxer::sendAcknowledgedMessage);
        demuxer.onBroadcastMessageReceived(broadcast(5, 11, "10010050ff00c800", 5));
        QCOMPARE(sent.count(), 1);
        // The first page of a new power meter triggers one request, whose bytes are reused below
        // to play back a failed transfer.
        const auto request = sent.at(0).at(1).toByteArray();
        const ChannelId other(5, AntSensorType::POWER, 1);
        demuxer.onAcknowledgedMessageFailed(other, ExtendedAcknowledgedMessage(other, request));
        // The other id differs only in its transmission type, 1 instead of 5, which ordering
        // ignores. A failure reported for it must not cause a resend, while the exact id gets one.
        QCOMPARE(sent.count(), 1);
        const ChannelId exact(5, AntSensorType::POWER, 5);
        demuxer.onAcknowledgedMessageFailed(exact, ExtendedAcknowledgedMessage(exact, request));
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).value<ChannelId>(), exact);
    }

    void trainerCommands()
    {
        AntMessageDemuxer demuxer;
        QSignalSpy sent(&demuxer, &AntMessageDemuxer::sendAcknowledgedMessage);
        demuxer.setFeCTargetPower(4464, 200);
        QVERIFY(!demuxer.pairWithFeCDevice(4464));
        QVERIFY(!demuxer.channeldIdForFeCDevice(4464).isValid());
        // A trainer that was never heard has no full channel id to address, so the command is
        // dropped and pairing is refused.
        QCOMPARE(sent.count(), 0);

        demuxer.onBroadcastMessageReceived(broadcast(4464, 17, "1019000000000000", 5));
        // Drops what the first broadcast caused to be sent, so that index 0 below is the pairing
        // request.
        sent.clear();
        // The number is cut to its low 16 bits: 70000 - 65536 = 4464, the trainer just heard.
        QVERIFY(demuxer.hasFeCDevice(70000)); // taken as 16 bits
        QCOMPARE(demuxer.channeldIdForFeCDevice(4464), ChannelId(4464, AntSensorType::SMART_TRAINER, 5));
        QVERIFY(demuxer.pairWithFeCDevice(4464));
        QCOMPARE(sent.at(0).at(1).toByteArray().toHex(), QByteArray("46ffffffff033601"));
        // Calling the timeout slot by name saves the wait for the real timer. After it, commands
        // go out even though the trainer never answered with its capabilities.
        QVERIFY(QMetaObject::invokeMethod(demuxer.findChild<FeCTrainerMessageHandler*>(),
                                          "onCapabilitiesRequestTimeout"));
        demuxer.setFeCTargetPower(4464, 200);
        QCOMPARE(sent.last().at(1).toByteArray().toHex(), QByteArray("31ffffffffff2003"));
        demuxer.setFeCWeight(4464, 80.5, 8);
        QCOMPARE(sent.last().at(1).toByteArray().toHex(), QByteArray("37721fff0f0a4600"));
        demuxer.setFeCSlope(4464, 5, velomira::model::crr(0.004), 0.58);
        // As the capabilities are still missing, the slope command asks for them again before it
        // sends the slope itself.
        QCOMPARE(sent.at(sent.size() - 2).at(1).toByteArray().toHex(), QByteArray("46ffffffff033601"));
        QCOMPARE(sent.last().at(1).toByteArray().toHex(), QByteArray("33ffffffff145050"));
        QVERIFY(demuxer.unpairFromFeCDevice(4464));
    }

    void announcesAllKnownSensorsAgain()
    {
        AntMessageDemuxer demuxer;
        demuxer.onBroadcastMessageReceived(broadcast(6, 121, "0000000000000000"));
        demuxer.onBroadcastMessageReceived(broadcast(5, 11, "50ffff0159003900"));
        QStringList order;
        // Connecting only now keeps the first announcements out of the list, which then holds just
        // what emitAllSensors() repeats.
        connect(&demuxer, &AntMessageDemuxer::sensorFound, this, [&](int n, AntSensorType t) {
            order << QStringLiteral("found %1 %2").arg(n).arg(int(t));
        });
        connect(&demuxer, &AntMessageDemuxer::productInformationReceived, this,
                [&](ChannelId id, ProductInformation info) {
                    order << QStringLiteral("product %1 %2").arg(id.deviceNumber()).arg(info.vendorName());
                });
        demuxer.emitAllSensors();
        // Product information learned from page 0x50 is repeated too, right after its sensor.
        // Device 6 comes before device 5, so the list is not sorted by number.
        QCOMPARE(order, (QStringList {"found 6 122", "found 6 123", "found 5 11", "product 5 Tacx"}));
    }

    void resetDeletesTheForgottenHandlers()
    {
        // A forgotten trainer handler must not keep its resend timer sending.
        AntMessageDemuxer demuxer;
        QSignalSpy sent(&demuxer, &AntMessageDemuxer::sendAcknowledgedMessage);
        QSignalSpy found(&demuxer, &AntMessageDemuxer::sensorFound);
        demuxer.onBroadcastMessageReceived(broadcast(4464, 17, "1019000000000000", 5));
        demuxer.pairWithFeCDevice(4464);
        QPointer<FeCTrainerMessageHandler> old = demuxer.findChild<FeCTrainerMessageHandler*>();
        // Ends the wait for capabilities, so that this handler would send commands at once. The
        // silence checked after reset() is then due to the reset and not to a pending pairing.
        QVERIFY(QMetaObject::invokeMethod(old, "onCapabilitiesRequestTimeout"));
        sent.clear();
        demuxer.reset();
        QVERIFY(!demuxer.hasFeCDevice(4464));
        // The handler outlives reset() for a moment, because it is deleted later from the event
        // loop. In that time it can still be called, but nothing it does may reach the demuxer's
        // send signal.
        QVERIFY(old);
        QVERIFY(QMetaObject::invokeMethod(old, "onResendResistanceTimeout"));
        old->setSlope(3, velomira::model::crr(0.004), 0.7);
        QCOMPARE(sent.count(), 0);
        // QPointer turns null once the object is destroyed; the macro runs the event loop that
        // makes this happen.
        QTRY_VERIFY(!old);

        demuxer.onBroadcastMessageReceived(broadcast(4464, 17, "1019000000000000", 5));
        QCOMPARE(found.count(), 2);
        // The trainer counts as new and gets a fresh handler; a single child shows that the old
        // one is really gone.
        QCOMPARE(demuxer.findChildren<FeCTrainerMessageHandler*>().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAntMessageDemuxer)
#include "tst_antmessagedemuxer.moc"
