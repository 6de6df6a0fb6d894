/*
 * Feeds hand-written byte strings to the Bluetooth decoders and checks the values they return,
 * then checks the command bytes built for a trainer. Qt Test pairs each slot with the _data slot
 * of the same name and runs it once per row. Rows mark an absent value with a number such as -1,
 * and the test slots turn empty optionals into the same number before comparing. Many rows cut a
 * payload short, since a decoder must keep the complete fields and never read past the end.
 */
#include "ble/gattdecoders.h"

#include <QTest>

using namespace velomira::ble;
using velomira::ble::decode::RevolutionSample;

// Lets a QList<int> be stored in a QVariant, which test table columns need.
Q_DECLARE_METATYPE(QList<int>)

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Turns an empty optional into -1. It suits values where -1 does not occur as a real reading; a
// real -1 would look the same as an absent one.
template <typename T>
int orMinus(const std::optional<T>& value)
{
    return value ? int(*value) : -1;
}

} // namespace

class TestGattDecoders : public QObject
{
    Q_OBJECT

private slots:
    void heartRate_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Zero is a real reading, so absence needs a negative number.
        QTest::addColumn<int>("bpm"); // -1: nothing decoded
        QTest::addColumn<QList<int>>("rr");

        QTest::newRow("8-bit") << hex("004b") << 75 << QList<int> {};
        // Flag bit 0 selects a 16-bit value, low byte first: 2c 01 is 0x012c = 300. The next row
        // lacks the high byte, so nothing is decoded rather than a wrong 44.
        QTest::newRow("16-bit value 300") << hex("012c01") << 300 << QList<int> {};
        QTest::newRow("16-bit with only 2 bytes") << hex("012c") << -1 << QList<int> {};
        QTest::newRow("empty") << QByteArray() << -1 << QList<int> {};
        QTest::newRow("flags only") << hex("00") << -1 << QList<int> {};
        QTest::newRow("zero bpm passes") << hex("0000") << 0 << QList<int> {};
        // 00 04 is 1024 units of 1/1024 s, or 1000 ms. The single byte left over is half an
        // interval and is ignored.
        QTest::newRow("rr with trailing byte") << hex("103c000401") << 60 << QList<int> {1000};
        // 512 units are 500 ms. One unit is 0.98 ms and rounds to 1, and the interval of 0 is left
        // out.
        QTest::newRow("rr 512 and 1, zero skipped") << hex("103c000201000000") << 60 << QList<int> {500, 1};
        // Flags 0x18 announce energy and RR intervals. The two energy bytes aa aa must be skipped,
        // or they would be read as an interval.
        QTest::newRow("rr after energy") << hex("1850aaaa0004") << 80 << QList<int> {1000};
        QTest::newRow("rr with 16-bit value") << hex("11500000040004") << 80 << QList<int> {1000, 1000};
        QTest::newRow("rr flag but no intervals") << hex("1048") << 72 << QList<int> {};
    }

    void heartRate()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, bpm);
        QFETCH(QList<int>, rr);
        const auto measurement = decode::heartRate(payload);
        QCOMPARE(measurement.has_value(), bpm >= 0);
        if (measurement) {
            QCOMPARE(measurement->bpm, bpm);
            QCOMPARE(measurement->rrIntervalsMs, rr);
        }
    }

    void cyclingPower_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Power is signed, so -1 W would be a valid value and can't mark a failed decode.
        QTest::addColumn<int>("watts"); // -9999: nothing decoded
        QTest::addColumn<int>("balance");
        QTest::addColumn<int>("crankRevolutions");
        QTest::addColumn<int>("crankTime");

        QTest::newRow("power only") << hex("0000c800") << 200 << -1 << -1 << -1;
        QTest::newRow("too short") << hex("0000c8") << -9999 << -1 << -1 << -1;
        QTest::newRow("negative power") << hex("0000fbff") << -5 << -1 << -1 << -1;
        // Balance counts in half percent: 0xc8 = 200 is 100 %. 201 would be more than the whole,
        // so the balance is dropped while the power stays.
        QTest::newRow("balance 200 is 100 %") << hex("0100c800c8") << 200 << 100 << -1 << -1;
        QTest::newRow("balance 201 is dropped") << hex("0100c800c9") << 200 << -1 << -1 << -1;
        QTest::newRow("balance flag without byte") << hex("0100c800") << 200 << -1 << -1 << -1;
        QTest::newRow("crank data") << hex("2000c8000c000004") << 200 << -1 << 12 << 1024;
        // Flags 0x35 announce balance, torque, wheel and crank. The crank data starts after 1
        // balance byte, 2 torque bytes and 6 wheel bytes, so a wrong skip length would change both
        // crank numbers.
        QTest::newRow("crank after balance, torque and wheel")
            << hex("3500c80064aaaa010203040506080a0004") << 200 << 50 << 0x0a08 << 0x0400;
        // Crank data needs four bytes and has three. The revolutions alone are not reported, as no
        // rate can be formed without the event time.
        QTest::newRow("crank flag, payload one byte short") << hex("2000c8000c0000") << 200 << -1 << -1 << -1;
    }

    void cyclingPower()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, watts);
        QFETCH(int, balance);
        QFETCH(int, crankRevolutions);
        QFETCH(int, crankTime);
        const auto measurement = decode::cyclingPower(payload);
        QCOMPARE(measurement.has_value(), watts != -9999);
        // Reading through an empty optional is undefined behaviour, so the rejected rows end here.
        if (!measurement)
            return;
        QCOMPARE(measurement->watts, watts);
        QCOMPARE(orMinus(measurement->pedalBalance), balance);
        QCOMPARE(measurement->crank ? int(measurement->crank->revolutions) : -1, crankRevolutions);
        QCOMPARE(measurement->crank ? int(measurement->crank->eventTime) : -1, crankTime);
    }

    void csc_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<qint64>("wheelRevolutions");
        QTest::addColumn<int>("crankRevolutions");

        QTest::newRow("wheel and crank") << hex("0310000000000405000008") << true << qint64(16) << 5;
        // The largest 32-bit count does not fit an int, which is why this column and the
        // comparison use qint64.
        QTest::newRow("wheel only") << hex("01ffffffff0004") << true << qint64(0xffffffff) << -1;
        QTest::newRow("crank only") << hex("0207000004") << true << qint64(-1) << 7;
        // The wheel block needs six bytes after the flags and has five. The crank block would come
        // after it, so it can't be found either.
        QTest::newRow("both flags, 6 bytes: nothing") << hex("031000000000") << false << qint64(-1) << -1;
        // Ten bytes hold the flags, the whole wheel block and three of the four crank bytes. The
        // complete wheel block is still used.
        QTest::newRow("both flags, crank cut short") << hex("03100000000004050000") << true << qint64(16) << -1;
        QTest::newRow("empty") << QByteArray() << false << qint64(-1) << -1;
    }

    void csc()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, decoded);
        QFETCH(qint64, wheelRevolutions);
        QFETCH(int, crankRevolutions);
        const auto measurement = decode::csc(payload);
        QCOMPARE(measurement.has_value(), decoded);
        if (!measurement)
            return;
        QCOMPARE(measurement->wheel ? qint64(measurement->wheel->revolutions) : -1, wheelRevolutions);
        QCOMPARE(measurement->crank ? int(measurement->crank->revolutions) : -1, crankRevolutions);
    }

    void revolutionRate_data()
    {
        QTest::addColumn<quint32>("r0");
        QTest::addColumn<quint32>("r1");
        QTest::addColumn<int>("t0");
        QTest::addColumn<int>("t1");
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<int>("rpm"); // -1: no value

        // The rate is revolutions * 60 * 1024 / ticks: 2 * 61440 / 1024 = 120.
        QTest::newRow("120 rpm") << 10u << 12u << 0 << 1024 << false << 120;
        // Both differences are taken modulo 65536: 2 revolutions in 1036 ticks, which is 118.6 and
        // rounds to 119.
        QTest::newRow("both counters wrap") << 65535u << 1u << 65000 << 500 << false << 119;
        QTest::newRow("standing still") << 12u << 12u << 0 << 1024 << false << 0;
        // Equal event times leave no time span to divide by, so there is no value. The row above
        // differs: time has passed there, and the rate is a true 0.
        QTest::newRow("repeated notification") << 10u << 12u << 1024 << 1024 << false << -1;
        QTest::newRow("wheel counter wraps at 32 bits") << 0xffffffffu << 1u << 0 << 1024 << true << 120;
        // A reset or a new battery sets the count back; read modulo the counter
        // it would be a huge step and, as an int, a wild number.
        QTest::newRow("crank count steps back") << 1200u << 0u << 0 << 1024 << false << -1;
        // Even one step back reads as 65535 revolutions forward. Over the longest possible span of
        // 65535 ticks that is 61440 rpm, still far above the ceiling.
        QTest::newRow("crank count steps back by one") << 5u << 4u << 0 << 65535 << false << -1;
        QTest::newRow("wheel count steps back") << 5000u << 10u << 0 << 1024 << true << -1;
        QTest::newRow("absurd crank step") << 0u << 30000u << 0 << 1 << false << -1;
        // 2000000000 * 61440 is far beyond 32 bits. Cut to an int, the result could land in the
        // accepted range by chance.
        QTest::newRow("absurd wheel step") << 0u << 2000000000u << 0 << 1 << true << -1;
        // 4 * 61440 / 1000 = 245.8, rounded to 246, is accepted; 5 * 61440 / 1200 = 256 in the
        // next row is not.
        QTest::newRow("cadence under the ceiling") << 0u << 4u << 0 << 1000 << false << 246;
        QTest::newRow("cadence at the ceiling") << 0u << 5u << 0 << 1200 << false << -1;
        QTest::newRow("wheel just under the ceiling") << 0u << 49u << 0 << 1024 << true << 2940;
        // 50 revolutions in one second are 3000 rpm. This value is already refused, while 2940 in
        // the row above passes.
        QTest::newRow("wheel at the ceiling") << 0u << 50u << 0 << 1024 << true << -1;
    }

    void revolutionRate()
    {
        QFETCH(quint32, r0);
        QFETCH(quint32, r1);
        QFETCH(int, t0);
        QFETCH(int, t1);
        QFETCH(bool, wheel);
        QFETCH(int, rpm);
        const RevolutionSample a {r0, quint16(t0)};
        const RevolutionSample b {r1, quint16(t1)};
        // The wheel column selects the function, because the two differ in counter width and
        // ceiling.
        QCOMPARE(orMinus(wheel ? decode::wheelRate(a, b) : decode::crankRate(a, b)), rpm);
    }

    void indoorBikeData_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("speed"); // -1: absent
        QTest::addColumn<int>("cadence");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("heartRate");
        QTest::addColumn<int>("elapsed");

        // Flag bit 0 works in reverse: speed is present when the bit is clear. e8 03 is 1000
        // hundredths, 10 km/h, and b4 00 is 180 half turns, 90 rpm.
        QTest::newRow("speed, cadence, power") << hex("4400e803b4006400") << 10.0 << 90 << -1 << 100 << -1 << -1;
        QTest::newRow("more data only") << hex("0100") << -1.0 << -1 << -1 << -1 << -1 << -1;
        QTest::newRow("power announced but cut") << hex("4400e803b40064") << 10.0 << 90 << -1 << -1 << -1 << -1;
        // Flags 0x0bfe announce each optional field up to elapsed time except bit 10. The literal
        // is split by field: distance takes three bytes, the energy group five and heart rate one,
        // so a wrong width shifts everything behind it.
        QTest::newRow("every read field, skipped ones between")
            << hex("fe0b" "1027" "0000" "b400" "0000" "102700" "0000" "2c01" "0000" "0000000000" "8c" "3c00")
            << 100.0 << 90 << 10000 << 300 << 140 << 60;
        // The flags alone take two bytes, so with one byte no field can be read.
        QTest::newRow("one byte") << hex("44") << -1.0 << -1 << -1 << -1 << -1 << -1;
        QTest::newRow("negative power") << hex("4100f6ff") << -1.0 << -1 << -1 << -10 << -1 << -1;
    }

    void indoorBikeData()
    {
        QFETCH(QByteArray, payload);
        QFETCH(double, speed);
        QFETCH(int, cadence);
        QFETCH(int, distance);
        QFETCH(int, power);
        QFETCH(int, heartRate);
        QFETCH(int, elapsed);
        // The result itself is not optional. Each field carries its own absence, so a cut payload
        // still delivers what came before the cut.
        const auto data = decode::indoorBikeData(payload);
        QCOMPARE(data.speedKmh.value_or(-1.0), speed);
        QCOMPARE(orMinus(data.cadenceRpm), cadence);
        QCOMPARE(orMinus(data.totalDistanceMetres), distance);
        QCOMPARE(orMinus(data.powerWatts), power);
        QCOMPARE(orMinus(data.heartRateBpm), heartRate);
        QCOMPARE(orMinus(data.elapsedSeconds), elapsed);
    }

    void controlPointResponse_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("opCode"); // -1: ignored
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");

        QTest::newRow("control granted") << hex("800001") << 0 << 1 << "success";
        QTest::newRow("control not permitted") << hex("800005") << 0 << 5 << "control not permitted";
        QTest::newRow("power refused") << hex("800504") << 5 << 4 << "operation failed";
        // The text for a code without a name includes its number, so a log still shows what the
        // trainer answered.
        QTest::newRow("unknown result") << hex("801109") << 0x11 << 9 << "unknown result 9";
        QTest::newRow("extra bytes ignored") << hex("80110203ff") << 0x11 << 2 << "op not supported";
        // A response needs three bytes and must start with 0x80. This row breaks the first rule,
        // the next row the second.
        QTest::newRow("two bytes") << hex("8000") << -1 << 0 << "";
        QTest::newRow("not a response") << hex("000001") << -1 << 0 << "";
    }

    void controlPointResponse()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, opCode);
        QFETCH(int, result);
        QFETCH(QString, text);
        const auto response = decode::controlPointResponse(payload);
        QCOMPARE(response.has_value(), opCode >= 0);
        if (!response)
            return;
        QCOMPARE(int(response->requestOpCode), opCode);
        QCOMPARE(int(response->resultCode), result);
        QCOMPARE(decode::controlPointResultText(response->resultCode), text);
    }

    void controlPointCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("request control") << ftms::requestControlCommand() << hex("00");
        QTest::newRow("250 W") << ftms::targetPowerCommand(250) << hex("05fa00");
        QTest::newRow("1000 W") << ftms::targetPowerCommand(1000) << hex("05e803");
        // The grade is a signed count of 0.01 %: 5 % is 500 = 0x01f4, sent as f4 01. The bytes
        // around it are the same in each simulation row.
        QTest::newRow("5 %") << ftms::simulationCommand(5.0) << hex("110000f4013233");
        QTest::newRow("-2.5 %") << ftms::simulationCommand(-2.5) << hex("11000006ff3233");
        QTest::newRow("1.239 % rounded") << ftms::simulationCommand(1.239) << hex("1100007c003233");
        // 0.29 * 100 is slightly below 29 in floating point. Cutting off the fraction would send
        // 28, so the value has to be rounded; the row below checks the same for a negative grade.
        QTest::newRow("0.29 % not 0.28") << ftms::simulationCommand(0.29) << hex("1100001d003233");
        QTest::newRow("-1.239 % rounded") << ftms::simulationCommand(-1.239) << hex("11000084ff3233");
        QTest::newRow("stop") << ftms::stopCommand() << hex("0801");
    }

    void controlPointCommands()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, bytes);
        QCOMPARE(command.toHex(' '), bytes.toHex(' '));
    }

    void wrapAntMessage()
    {
        QCOMPARE(fec::wrapAntMessage(hex("32ffffffff337f64")).toHex(' '), hex("a4094f0032ffffffff337f64f8").toHex(' '));
        // Four leading bytes, eight page bytes and the checksum make 13.
        QCOMPARE(fec::wrapAntMessage(hex("3100000000000000")).size(), 13);
    }
};

QTEST_GUILESS_MAIN(TestGattDecoders)
#include "tst_gattdecoders.moc"
