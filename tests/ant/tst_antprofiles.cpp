/*
 * Feeds hand-built eight-byte ANT pages to the heart-rate, power and speed/cadence handlers and
 * compares the signals they emit with expected lists. The helpers on top turn hex text into
 * broadcasts, and the tests pass these on with a receive time that they set themselves, so that
 * gaps of seconds or minutes need no waiting. Since a handler compares a page with earlier ones,
 * the order of pages and the gaps between them are part of the input. Two tests go below the
 * handlers, to revolutionsPerMinute() and to PowerMessage, and check the arithmetic or the
 * decoding of a single byte.
 */
#include "ant/antheartratemessagehandler.h"
#include "ant/antpowermessagehandler.h"
#include "ant/antspeedandcadencemessagehandler.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ant;
using namespace std::chrono_literals;

namespace {

// Content starts out zeroed and the loop stops at the shorter of eight bytes and the input, so
// short hex leaves trailing zeros and surplus bytes are dropped without an error. A row that
// miscounts its digits therefore still yields a valid-looking page with shifted fields.
AntBroadcastMessage message(const ChannelId& id, const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    AntBroadcastMessage::Content content {};
    for (int i = 0; i < 8 && i < bytes.size(); ++i)
        content[size_t(i)] = quint8(bytes[i]);
    return AntBroadcastMessage(id, content);
}

// Returns hex text, not raw bytes, so that it can be joined with the literal parts of a page:
// le16(1024) is "0004". Values are cut to 16 bits.
QByteArray le16(int value)
{
    QByteArray bytes(2, 0);
    bytes[0] = char(value & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
    return bytes.toHex();
}

// High byte first, as the crank torque frequency and calibration pages have it: be16(250) is
// "00fa", where le16(250) would be "fa00".
QByteArray be16(int value)
{
    QByteArray bytes(2, 0);
    bytes[0] = char((value >> 8) & 0xFF);
    bytes[1] = char(value & 0xFF);
    return bytes.toHex();
}

// A fixed start keeps the tests independent of the clock. Only differences from it matter to the
// expected values.
const ReceiveTime T0 = ReceiveTime(std::chrono::microseconds(1'700'000'000'000'000));

// Takes the last argument of each emission, because the measuring signals carry device number,
// sensor type and then the value. It does not suit signals whose value comes first, such as
// ctfOffsetChanged.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> result;
    for (const auto& args : spy)
        result.append(args.last().toInt());
    return result;
}

const ChannelId HR(4711, AntSensorType::HEART_RATE, 1);
const ChannelId POWER(300, AntSensorType::POWER, 5);
const ChannelId SPEED(21, AntSensorType::SPEED, 1);
const ChannelId CADENCE(22, AntSensorType::CADENCE, 1);
const ChannelId COMBINED(23, AntSensorType::SPEED_AND_CADENCE, 1);

// A heart-rate page 4 with the three repeated fields.
AntBroadcastMessage heartRatePage(int time, int beats, int bpm, int page = 4)
{
    // Byte 0 is the page, bytes 4 and 5 the beat time, byte 6 the beat count and byte 7 the rate.
    // The padding matters: a count of 5 would otherwise be the single digit "5" and shift all that
    // follows by half a byte. Beats and bpm must stay within 0 to 255 for the same reason.
    return message(HR, QByteArray::number(page, 16).rightJustified(2, '0') + "000000" + le16(time)
                           + QByteArray::number(beats, 16).rightJustified(2, '0')
                           + QByteArray::number(bpm, 16).rightJustified(2, '0'));
}

} // namespace

// Qt Test calls a function ending in _data first and then runs its namesake once per row. Column
// names and types there must match the QFETCH lines exactly, and the values of a row follow the
// order of the columns. A handler is built anew for each row, so no state passes from one to the
// next.
class TestAntProfiles : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy keeps arguments as QVariant, so the type has to be known to the meta-type system
    // before a spy records productInformationReceived.
    void initTestCase() { qRegisterMetaType<ProductInformation>(); }

    // Handler base and product information

    void requestPageLayout()
    {
        const AntMessageHandler handler(POWER);
        QCOMPARE(handler.createRequestMessage(0x50).toHex(), QByteArray("46ffffffff035001"));
        QCOMPARE(handler.createRequestMessage(0x36).toHex(), QByteArray("46ffffffff033601"));
    }

    // The first broadcast triggers a request for page 0x50, and the second, 250 ms later, adds
    // none. Of the four failures reported, the first two each lead to a request for page 0x51 and
    // the others to nothing, which makes three messages in all.
    void unacknowledgedRequestIsRepeatedTwiceForPage51()
    {
        AntPowerMessageHandler handler(POWER);
        QSignalSpy sent(&handler, &AntMessageHandler::sendAcknowledgedMessage);
        handler.handleBroadcastMessage(message(POWER, "10010050ff00c800"), T0);
        handler.handleBroadcastMessage(message(POWER, "10020050ff00c800"), T0 + 250ms);
        QCOMPARE(sent.count(), 1);
        for (int i = 0; i < 4; ++i) {
            // Read anew on each pass, since a failure is reported with the payload of the latest
            // request, and that changes from page 0x50 to 0x51.
            const auto last = sent.last().at(1).toByteArray();
            handler.onAcknowledgedMessageFailed(ExtendedAcknowledgedMessage(POWER, last));
        }
        QCOMPARE(sent.count(), 3);
        QCOMPARE(sent.at(0).at(1).toByteArray().toHex(), QByteArray("46ffffffff035001"));
        QCOMPARE(sent.at(1).at(1).toByteArray().toHex(), QByteArray("46ffffffff035101"));
        QCOMPARE(sent.at(2).at(1).toByteArray().toHex(), QByteArray("46ffffffff035101"));
        QCOMPARE(sent.at(0).at(0).value<ChannelId>(), POWER);
    }

    void acknowledgedRequestIsNeverRepeated()
    {
        AntPowerMessageHandler handler(POWER);
        QSignalSpy sent(&handler, &AntMessageHandler::sendAcknowledgedMessage);
        handler.handleBroadcastMessage(message(POWER, "10010050ff00c800"), T0);
        handler.onAcknowledgedMessageTransmitted(ExtendedAcknowledgedMessage(POWER, sent.last().at(1).toByteArray()));
        for (int i = 0; i < 5; ++i)
            handler.handleBroadcastMessage(message(POWER, "10010050ff00c800"), T0 + i * 1s);
        // This payload is not the request that was sent, and the request is already acknowledged;
        // a failure reported for it must not start a repeat.
        handler.onAcknowledgedMessageFailed(ExtendedAcknowledgedMessage(POWER, QByteArray::fromHex("3300")));
        QCOMPARE(sent.count(), 1);
    }

    // Vendor and model are little-endian in bytes 4 to 7: "5900" is 0x0059 = 89 and "3900" is
    // 0x0039 = 57. Where no announcement is expected, both ids are expected to stay 0.
    void manufacturerPageNamesTheProduct_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<int>("announcements");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("model");
        QTest::newRow("tacx") << QList<QByteArray> {"50ffff0159003900"} << 1 << 89 << 57;
        QTest::newRow("vendor 0 is refused") << QList<QByteArray> {"50ffff0100003900"} << 0 << 0 << 0;
        // The second page carries vendor 1 and model 2. It neither replaces the stored ids nor
        // causes a second announcement.
        QTest::newRow("first value stays")
            << QList<QByteArray> {"50ffff0159003900", "50ffff0101000200"} << 1 << 89 << 57;
        QTest::newRow("page 51 changes nothing") << QList<QByteArray> {"51ffff0159003900"} << 0 << 0 << 0;
    }

    void manufacturerPageNamesTheProduct()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(int, announcements);
        QFETCH(int, vendor);
        QFETCH(int, model);
        AntPowerMessageHandler handler(POWER);
        QSignalSpy announced(&handler, &AntMessageHandler::productInformationReceived);
        QSignalSpy power(&handler, &AntPowerMessageHandler::powerReceived);
        for (const auto& page : pages)
            handler.handleBroadcastMessage(message(POWER, page), T0);
        QCOMPARE(announced.count(), announcements);
        QCOMPARE(handler.productInformation().vendorId(), vendor);
        QCOMPARE(handler.productInformation().modelId(), model);
        // Rows without an announcement leave the spy empty, and at(0) on an empty list is out of
        // range.
        if (announcements) {
            QCOMPARE(announced.at(0).at(0).value<ChannelId>(), POWER);
            QCOMPARE(announced.at(0).at(1).value<ProductInformation>().vendorName(), QStringLiteral("Tacx"));
        }
        // Common pages share the channel with the measurements but must not be taken for a power
        // reading.
        QCOMPARE(power.count(), 0);
    }

    // Heart rate

    void heartRateAndRrIntervals_data()
    {
        // Beat times count 1/1024 s, so an interval in milliseconds is ticks * 1000 / 1024. A rate
        // is reported when the beat count is new, an interval only when it has moved by exactly
        // one.
        QTest::addColumn<QList<QList<int>>>("pages"); // time, beats, bpm
        QTest::addColumn<QList<int>>("heartRates");
        QTest::addColumn<QList<int>>("rrIntervals");
        QTest::newRow("first page gives a rate only") << QList<QList<int>> {{1000, 5, 60}} << QList<int> {60}
                                                      << QList<int> {};
        // The third page has another rate, 61, but the same beat, so it is not reported either.
        QTest::newRow("repeated beat is silent")
            << QList<QList<int>> {{1000, 5, 60}, {1000, 5, 60}, {1000, 5, 61}} << QList<int> {60} << QList<int> {};
        QTest::newRow("one beat later") << QList<QList<int>> {{1000, 5, 60}, {2024, 6, 61}} << QList<int> {60, 61}
                                        << QList<int> {1000};
        // 2048 ticks cover two beats. How they divide between the two is unknown, so the rate is
        // passed on and the interval left out.
        QTest::newRow("two beats give no interval")
            << QList<QList<int>> {{1000, 5, 60}, {3048, 7, 61}} << QList<int> {60, 61} << QList<int> {};
        // Differences are taken modulo the field width: 256 - 65280 is 512 ticks in 16 bits, thus
        // 500 ms, and the count going from 255 to 0 is one beat.
        QTest::newRow("roll-over of time and count")
            << QList<QList<int>> {{65280, 255, 117}, {256, 0, 118}} << QList<int> {117, 118} << QList<int> {500};
        // One tick is 0.977 ms, which truncation would turn into 0.
        QTest::newRow("rounding halves up") << QList<QList<int>> {{0, 1, 50}, {1, 2, 50}} << QList<int> {50, 50}
                                            << QList<int> {1};
        QTest::newRow("zero rate is a rate") << QList<QList<int>> {{10, 1, 0}} << QList<int> {0} << QList<int> {};
    }

    void heartRateAndRrIntervals()
    {
        QFETCH(QList<QList<int>>, pages);
        QFETCH(QList<int>, heartRates);
        QFETCH(QList<int>, rrIntervals);
        AntHeartRateMessageHandler handler(HR);
        QSignalSpy rates(&handler, &AntHeartRateMessageHandler::heartRateReceived);
        QSignalSpy rr(&handler, &AntHeartRateMessageHandler::rrIntervalReceived);
        QSignalSpy sent(&handler, &AntMessageHandler::sendAcknowledgedMessage);
        for (const auto& page : pages)
            handler.handleBroadcastMessage(heartRatePage(page[0], page[1], page[2]), T0);
        QCOMPARE(values(rates), heartRates);
        QCOMPARE(values(rr), rrIntervals);
        if (!rates.isEmpty()) {
            QCOMPARE(rates.at(0).at(0).toInt(), 4711);
            QCOMPARE(rates.at(0).at(1).value<AntSensorType>(), AntSensorType::HEART_RATE);
        }
        // None of these pages may make the heart-rate handler send a request, in contrast to the
        // power handler, which asks for product information on its first broadcast.
        QCOMPARE(sent.count(), 0);
    }

    // 0x82 is page 2 with the top bit set, so the bit has to be masked off before the page is
    // recognised. Byte 1 holds the manufacturer, here 1. The page 3 that follows leaves the model
    // at 0, and the later page 2 with 0x20 in byte 1 does not replace the manufacturer already
    // stored.
    void heartRatePage2NamesTheMaker()
    {
        AntHeartRateMessageHandler handler(HR);
        QSignalSpy announced(&handler, &AntMessageHandler::productInformationReceived);
        handler.handleBroadcastMessage(message(HR, "8201020300040550"), T0); // toggle bit set
        handler.handleBroadcastMessage(message(HR, "0301020700040550"), T0);
        handler.handleBroadcastMessage(message(HR, "0220020300040550"), T0);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(handler.productInformation().vendorId(), 1);
        QCOMPARE(handler.productInformation().modelId(), 0);
    }

    // Speed and cadence

    void rateFromTwoEvents_data()
    {
        QTest::addColumn<int>("previousTime");
        QTest::addColumn<int>("previousCount");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("count");
        // -1 stands for an empty result and cannot be mixed up with 0, which is a real reading:
        // time moved on but the count did not.
        QTest::addColumn<int>("rpm"); // -1: nothing
        QTest::newRow("one in 1024 ticks") << 0 << 0 << 1024 << 1 << 60;
        // 3 events * 60 * 1024 / 1000 ticks = 184.32, expected as 184.
        QTest::newRow("three in 1000 ticks") << 100 << 7 << 1100 << 10 << 184;
        // The same 1000 ticks and 3 events as above, now across the end of both 16-bit ranges: 536
        // + 464 ticks, and 65535 to 2 is three steps.
        QTest::newRow("roll-over") << 65000 << 65535 << 464 << 2 << 184;
        QTest::newRow("no new event") << 500 << 3 << 500 << 3 << -1;
        // Without elapsed ticks there is nothing to divide by, so a moved count alone gives no
        // rate.
        QTest::newRow("no new event, count moved") << 500 << 3 << 500 << 4 << -1;
        QTest::newRow("standing still") << 500 << 3 << 900 << 3 << 0;
        // A reset or a new battery sets the count back; read modulo 65536 it
        // would be some 60,000 turns and, as an int, -2147483648 rpm.
        QTest::newRow("count steps back") << 0 << 1200 << 1024 << 0 << -1;
        // Modulo 65536 this is 65535 events in 65535 ticks, or 61,440 rpm, so the ceiling turns it
        // away rather than any check for a falling count.
        QTest::newRow("count steps back by one") << 0 << 5 << 65535 << 4 << -1;
        QTest::newRow("absurd step in one tick") << 0 << 0 << 1 << 30000 << -1;
        // 49 events in one second are 2940 rpm and pass; the 50 of the next row make 3000 and do
        // not. The limit itself is thus excluded.
        QTest::newRow("just under the ceiling") << 0 << 0 << 1024 << 49 << 2940;
        QTest::newRow("at the ceiling") << 0 << 0 << 1024 << 50 << -1;
    }

    void rateFromTwoEvents()
    {
        QFETCH(int, previousTime);
        QFETCH(int, previousCount);
        QFETCH(int, time);
        QFETCH(int, count);
        QFETCH(int, rpm);
        const auto result = revolutionsPerMinute(quint16(previousTime), quint16(previousCount), quint16(time),
                                                 quint16(count), MAXIMUM_WHEEL_RPM);
        QCOMPARE(result.value_or(-1), rpm);
    }

    void speedCadenceDecoding_data()
    {
        QTest::addColumn<ChannelId>("id");
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QList<int>>("gapsMs");
        QTest::addColumn<QList<int>>("cadences");
        QTest::addColumn<QList<int>>("speeds");
        // Each half is an event time followed by a count. In a combined page the crank takes bytes
        // 0 to 3 and the wheel bytes 4 to 7. From index 0 to 1 the crank makes one turn in 1024
        // ticks, 60 rpm, and the wheel two, 120 rpm.
        const QByteArray crank0 = le16(0) + le16(0), crank1 = le16(1024) + le16(1);
        const QByteArray wheel0 = le16(0) + le16(0), wheel1 = le16(1024) + le16(2);
        QTest::newRow("first broadcast yields nothing")
            << COMBINED << QList<QByteArray> {crank0 + wheel0} << QList<int> {0} << QList<int> {} << QList<int> {};
        QTest::newRow("combined: cadence then wheel")
            << COMBINED << QList<QByteArray> {crank0 + wheel0, crank1 + wheel1} << QList<int> {0, 1000}
            << QList<int> {60} << QList<int> {120};
        QTest::newRow("combined: crank moved only")
            << COMBINED << QList<QByteArray> {crank0 + wheel0, crank1 + wheel0} << QList<int> {0, 1000}
            << QList<int> {60} << QList<int> {};
        // Combined pages have no page number; byte 0 is the low byte of the crank time. Here the
        // time goes from 0x0050 to 0x0450, which is 1024 ticks. Read as common page 0x50, the
        // first broadcast would be lost as a reference.
        QTest::newRow("combined: first byte 0x50 is data")
            << COMBINED << QList<QByteArray> {"5000" + le16(0) + wheel0, "5004" + le16(1) + wheel0}
            << QList<int> {0, 1000} << QList<int> {60} << QList<int> {};
        // The 16-bit event time wraps after 65536 / 1024 = 64 s. Beyond that, the difference of
        // two times no longer tells how much time has passed, so the pair is dropped; exactly 64 s
        // still counts.
        QTest::newRow("gap over 64 s") << COMBINED << QList<QByteArray> {crank0 + wheel0, crank1 + wheel1}
                                       << QList<int> {0, 64001} << QList<int> {} << QList<int> {};
        QTest::newRow("gap of 64 s") << COMBINED << QList<QByteArray> {crank0 + wheel0, crank1 + wheel1}
                                     << QList<int> {0, 64000} << QList<int> {60} << QList<int> {120};
        // One turn in 240 ticks is 256 rpm and is not reported, yet that page becomes the
        // reference for the next: 1264 - 240 = 1024 ticks, 60 rpm. Measured from the first page it
        // would be two turns in 1264 ticks, about 97 rpm.
        QTest::newRow("cadence of 256 dropped, still the previous")
            << CADENCE
            << QList<QByteArray> {"00000000" + le16(0) + le16(0), "00000000" + le16(240) + le16(1),
                                  "00000000" + le16(1264) + le16(2)}
            << QList<int> {0, 500, 1000} << QList<int> {60} << QList<int> {};
        // From 1000 to 2 is 64,538 turns modulo 65536, far too many for one second. Only the false
        // reading is lost, as the page with count 2 then serves as reference for count 3.
        QTest::newRow("cadence count set back by a new battery, then turning again")
            << CADENCE
            << QList<QByteArray> {"00000000" + le16(0) + le16(1000), "00000000" + le16(1024) + le16(2),
                                  "00000000" + le16(2048) + le16(3)}
            << QList<int> {0, 1000, 1000} << QList<int> {60} << QList<int> {};
        QTest::newRow("wheel count set back")
            << SPEED << QList<QByteArray> {"00000000" + le16(0) + le16(500), "00000000" + wheel1}
            << QList<int> {0, 1000} << QList<int> {} << QList<int> {};
        QTest::newRow("speed sensor") << SPEED
                                      << QList<QByteArray> {"00000000" + wheel0, "80000000" + wheel1}
                                      << QList<int> {0, 1000} << QList<int> {} << QList<int> {120};
        // Taken as a measurement, the page in the middle would read as time 1 and count 2. The
        // last page, also with count 2, would then show a standing wheel instead of 120 rpm.
        QTest::newRow("common page skipped as previous")
            << SPEED << QList<QByteArray> {"00000000" + wheel0, "50ffff0101000200", "00000000" + wheel1}
            << QList<int> {0, 500, 1000} << QList<int> {} << QList<int> {120};
    }

    void speedCadenceDecoding()
    {
        QFETCH(ChannelId, id);
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QList<int>, gapsMs);
        QFETCH(QList<int>, cadences);
        QFETCH(QList<int>, speeds);
        AntSpeedAndCadenceMessageHandler handler(id);
        QSignalSpy cadence(&handler, &AntSpeedAndCadenceMessageHandler::cadenceReceived);
        QSignalSpy speed(&handler, &AntSpeedAndCadenceMessageHandler::wheelSpeedReceived);
        ReceiveTime time = T0;
        for (int i = 0; i < pages.size(); ++i) {
            // Gaps add up, each counted from the page before, so gapsMs needs one entry per page.
            time += std::chrono::milliseconds(gapsMs[i]);
            handler.handleBroadcastMessage(message(id, pages[i]), time);
        }
        QCOMPARE(values(cadence), cadences);
        QCOMPARE(values(speed), speeds);
        for (const auto& args : cadence)
            QCOMPARE(args.at(1).value<AntSensorType>(), AntSensorType::CADENCE);
        for (const auto& args : speed)
            QCOMPARE(args.at(1).value<AntSensorType>(), AntSensorType::SPEED);
    }

    // The same bytes mean different things on the two channels. The single sensor requests page 2
    // once, although three broadcasts arrive; the combined one reads "50ffff01..." as crank data
    // and neither requests nor announces anything.
    void speedSensorAsksForPage2AndCombinedSensorDoesNot()
    {
        AntSpeedAndCadenceMessageHandler speed(SPEED);
        AntSpeedAndCadenceMessageHandler combined(COMBINED);
        QSignalSpy speedSent(&speed, &AntMessageHandler::sendAcknowledgedMessage);
        QSignalSpy combinedSent(&combined, &AntMessageHandler::sendAcknowledgedMessage);
        QSignalSpy combinedAnnounced(&combined, &AntMessageHandler::productInformationReceived);
        for (int i = 0; i < 3; ++i) {
            speed.handleBroadcastMessage(message(SPEED, "0200000000000000"), T0);
            combined.handleBroadcastMessage(message(COMBINED, "50ffff0159003900"), T0);
        }
        QCOMPARE(speedSent.count(), 1);
        QCOMPARE(speedSent.at(0).at(1).toByteArray().toHex(), QByteArray("46ffffffff030201"));
        QCOMPARE(combinedSent.count(), 0);
        QCOMPARE(combinedAnnounced.count(), 0);
        QVERIFY(!speed.productInformation().isValid()); // page 2 with manufacturer 0
    }

    // Bicycle power

    void pedalBalance_data()
    {
        // Bit 7 marks the lower seven bits as the right pedal's share, and the left share is 100
        // minus that: 0xA8 is 0x80 + 40, so left is 60. 0xE4 is the upper limit with right 100 and
        // left 0, while 0xE5 would be 101 and counts as no balance.
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("left"); // -1: none
        QTest::newRow("right 40") << 0xA8 << 60;
        QTest::newRow("none") << 0xFF << -1;
        QTest::newRow("bit 7 clear") << 0x32 << -1;
        QTest::newRow("above 100") << 0xE5 << -1;
        QTest::newRow("right 100") << 0xE4 << 0;
    }

    void pedalBalance()
    {
        QFETCH(int, byte);
        QFETCH(int, left);
        // right(2) keeps only the "00" of "c800", filling byte 5 so that the page has its eight
        // bytes and 200 W lands in bytes 6 and 7.
        const PowerMessage page(message(POWER, "1001" + QByteArray::number(byte, 16) + "5a00" + le16(200).right(2)
                                                   + le16(200)),
                                T0);
        QCOMPARE(page.hasPedalBalance() ? page.leftPedalBalance() : -1, left);
    }

    void powerMeterPages_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QList<int>>("gapsMs");
        QTest::addColumn<QList<int>>("powers");
        QTest::addColumn<QList<int>>("cadences");
        QTest::addColumn<QList<int>>("balances");
        QTest::addColumn<QList<QByteArray>>("order"); // signal names as emitted
        // Page 0x10 with event count, balance, cadence, two bytes of accumulated power and the
        // power itself. The second differs in the count and carries 91 rpm and 210 W, so the
        // expected values show which of the two was reported.
        const QByteArray powerOnly1 = "1001a85a0000c800", powerOnly2 = "1002a85b0000d200";
        QTest::newRow("power only: first page is stored")
            << QList<QByteArray> {powerOnly1} << QList<int> {0} << QList<int> {} << QList<int> {} << QList<int> {}
            << QList<QByteArray> {};
        // The count is what tells a new reading from a repeat; changed cadence and power under the
        // same count are not reported.
        QTest::newRow("power only: same event count")
            << QList<QByteArray> {powerOnly1, "1001a85b0000d200"} << QList<int> {0, 250} << QList<int> {}
            << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        QTest::newRow("power only") << QList<QByteArray> {powerOnly1, powerOnly2} << QList<int> {0, 250}
                                    << QList<int> {210} << QList<int> {91} << QList<int> {60}
                                    << QList<QByteArray> {"balance", "cadence", "power"};
        // Page 0x12 with 0xFF for no balance and no cadence. One turn takes 1024 periods of 1/2048
        // s, thus 0.5 s or 120 rpm. The torque sum grows by 640 / 32 = 20 Nm, and 20 * 2 pi * 2
        // turns per second = 251 W.
        const QByteArray crank1 = "1201ff" "ff" + le16(0) + le16(0), crank2 = "1202ff" "ff" + le16(1024) + le16(640);
        QTest::newRow("crank torque without cadence byte")
            << QList<QByteArray> {crank1, crank2} << QList<int> {0, 250} << QList<int> {251} << QList<int> {120}
            << QList<int> {} << QList<QByteArray> {"cadence", "power"};
        // The cadence byte 0x5B = 91 takes precedence over the 120 rpm that the period would give,
        // while the power still comes from period and torque.
        QTest::newRow("crank torque with cadence byte")
            << QList<QByteArray> {"1201ff5a" + le16(0) + le16(0), "1202ff5b" + le16(1024) + le16(640)}
            << QList<int> {0, 250} << QList<int> {251} << QList<int> {91} << QList<int> {}
            << QList<QByteArray> {"cadence", "power"};
        QTest::newRow("crank torque with a period that did not move")
            << QList<QByteArray> {crank1, "1202ffff" + le16(0) + le16(640)} << QList<int> {0, 250} << QList<int> {}
            << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // All three counters wrap: 255 to 0 is one event, 65000 to 488 is 1024 periods and 65300
        // to 404 is 640 torque units, so the result equals that of the row without roll-over.
        QTest::newRow("crank torque across roll-over")
            << QList<QByteArray> {"12ffffff" + le16(65000) + le16(65300), "1200ffff" + le16(488) + le16(404)}
            << QList<int> {0, 250} << QList<int> {251} << QList<int> {120} << QList<int> {}
            << QList<QByteArray> {"cadence", "power"};
        // One wheel turn in 2048 periods is one second, and 320 / 32 = 10 Nm give 2 pi * 10 = 63
        // W. The wheel's rate is not passed on as a cadence.
        QTest::newRow("wheel torque")
            << QList<QByteArray> {"1101ffff" + le16(0) + le16(0), "1102ffff" + le16(2048) + le16(320)}
            << QList<int> {0, 250} << QList<int> {63} << QList<int> {} << QList<int> {}
            << QList<QByteArray> {"power"};
        // A meter may send both kinds of page. Once a torque page has been seen, power and cadence
        // from power-only pages are held back so that they are not reported twice, but the balance
        // still gets through.
        QTest::newRow("torque pages take over from power only")
            << QList<QByteArray> {crank1, powerOnly1, powerOnly2} << QList<int> {0, 100, 250} << QList<int> {}
            << QList<int> {} << QList<int> {60} << QList<QByteArray> {"balance"};
        // The power-only page exactly 15 s after the torque page already serves as reference, so
        // the one 1 ms later is reported in full.
        QTest::newRow("power only again 15 s after the last torque page")
            << QList<QByteArray> {crank1, powerOnly1, powerOnly2} << QList<int> {0, 15000, 1} << QList<int> {210}
            << QList<int> {91} << QList<int> {60} << QList<QByteArray> {"balance", "cadence", "power"};
        // Page 0x20 is big-endian: slope, time in 1/2000 s, torque ticks. 400 ticks in 0.5 s are
        // 800 Hz; less the default offset of 500 that leaves 300 Hz, divided by a slope of 25.0 Hz
        // per Nm gives 12 Nm. At two turns per second that is 151 W. Here power is emitted before
        // cadence, the reverse of the other pages.
        const QByteArray ctf1 = "2001" + be16(250) + be16(0) + be16(0);
        const QByteArray ctf2 = "2002" + be16(250) + be16(1000) + be16(400);
        QTest::newRow("crank torque frequency")
            << QList<QByteArray> {ctf1, ctf2} << QList<int> {0, 500} << QList<int> {151} << QList<int> {120}
            << QList<int> {} << QList<QByteArray> {"power", "cadence"};
        // 200 ticks in 0.5 s are 400 Hz, below the offset of 500. The negative torque is reported
        // as 0 W, and the cadence stays valid.
        QTest::newRow("crank torque frequency below the offset")
            << QList<QByteArray> {ctf1, "2002" + be16(250) + be16(1000) + be16(200)} << QList<int> {0, 500}
            << QList<int> {0} << QList<int> {120} << QList<int> {} << QList<QByteArray> {"power", "cadence"};
        // Here the power-only page comes first, and the frequency pages after it yield neither
        // power nor cadence.
        QTest::newRow("crank torque frequency with power-only pages")
            << QList<QByteArray> {powerOnly1, ctf1, ctf2} << QList<int> {0, 10, 500} << QList<int> {}
            << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        QTest::newRow("crank torque frequency without time")
            << QList<QByteArray> {ctf1, "2002" + be16(250) + be16(0) + be16(400)} << QList<int> {0, 500}
            << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // Physically impossible rates and powers are dropped before any conversion.
        QTest::newRow("crank torque frequency: 255 events in one tick")
            << QList<QByteArray> {ctf1, "2000" + be16(250) + be16(1) + be16(400)} << QList<int> {0, 500}
            << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // The turn itself is a normal 120 rpm, but 131,070 Hz works out at some 65,600 W. The
        // whole pair is dropped, cadence included.
        QTest::newRow("crank torque frequency: a cadence, but no possible power")
            << QList<QByteArray> {ctf1, "2002" + be16(250) + be16(1000) + be16(65535)} << QList<int> {0, 500}
            << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        QTest::newRow("crank torque: 255 events in one period tick")
            << QList<QByteArray> {crank1, "1200ffff" + le16(1) + le16(640)} << QList<int> {0, 250} << QList<int> {}
            << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // 60 * 2048 / 482 = 254.9, which rounds to 255 and is still accepted. 1 Nm at that rate
        // gives 27 W.
        QTest::newRow("crank torque just below 256 rpm")
            << QList<QByteArray> {crank1, "1202ffff" + le16(482) + le16(32)} << QList<int> {0, 250} << QList<int> {27}
            << QList<int> {255} << QList<int> {} << QList<QByteArray> {"cadence", "power"};
        QTest::newRow("wheel torque at 3072 rpm")
            << QList<QByteArray> {"1101ffff" + le16(0) + le16(0), "1102ffff" + le16(40) + le16(32)}
            << QList<int> {0, 250} << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // 48 periods are 2560 rpm, a lower rate than in the row before. It is the torque of nearly
        // 2048 Nm, making about 549,000 W, that rules the reading out.
        QTest::newRow("wheel torque: no possible power")
            << QList<QByteArray> {"1101ffff" + le16(0) + le16(0), "1102ffff" + le16(48) + le16(65535)}
            << QList<int> {0, 250} << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
        // The slope is a divisor, so a page with slope 0 yields nothing, not even the cadence its
        // time would allow.
        QTest::newRow("crank torque frequency without slope")
            << QList<QByteArray> {ctf1, "2002" + be16(0) + be16(1000) + be16(400)} << QList<int> {0, 500}
            << QList<int> {} << QList<int> {} << QList<int> {} << QList<QByteArray> {};
    }

    void powerMeterPages()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QList<int>, gapsMs);
        QFETCH(QList<int>, powers);
        QFETCH(QList<int>, cadences);
        QFETCH(QList<int>, balances);
        QFETCH(QList<QByteArray>, order);
        AntPowerMessageHandler handler(POWER);
        // One list shared by the three slots records the order across different signals, which
        // separate spies could not show. The slots run directly inside handleBroadcastMessage(),
        // so the lists are complete when the loop ends.
        QList<QByteArray> emitted;
        QList<int> power, cadence, balance;
        connect(&handler, &AntPowerMessageHandler::powerReceived, this, [&](int n, AntSensorType t, int v) {
            QCOMPARE(n, 300);
            QCOMPARE(t, AntSensorType::POWER);
            emitted << "power";
            power << v;
        });
        connect(&handler, &AntPowerMessageHandler::cadenceReceived, this, [&](int, AntSensorType, int v) {
            emitted << "cadence";
            cadence << v;
        });
        connect(&handler, &AntPowerMessageHandler::pedalBalanceReceived, this, [&](int, AntSensorType, int v) {
            emitted << "balance";
            balance << v;
        });
        ReceiveTime time = T0;
        for (int i = 0; i < pages.size(); ++i) {
            time += std::chrono::milliseconds(gapsMs[i]);
            handler.handleBroadcastMessage(message(POWER, pages[i]), time);
        }
        QCOMPARE(power, powers);
        QCOMPARE(cadence, cadences);
        QCOMPARE(balance, balances);
        QCOMPARE(emitted, order);
    }

    // The page with the invalid id carries event count 2. Had it been processed, 200 W would be
    // reported and the valid page after it, also count 2, would be passed over as a repeat; the
    // expected result is 210 alone.
    void invalidBroadcastIsIgnored()
    {
        AntPowerMessageHandler handler(POWER);
        QSignalSpy power(&handler, &AntPowerMessageHandler::powerReceived);
        const ChannelId none;
        handler.handleBroadcastMessage(message(POWER, "1001a85a0000c800"), T0);
        handler.handleBroadcastMessage(message(none, "1002a85a0000c800"), T0 + 1s);
        handler.handleBroadcastMessage(message(POWER, "1002a85a0000d200"), T0 + 2s);
        QCOMPARE(values(power), QList<int> {210});
    }

    // Five offsets close together in value and time are averaged: 510, 512, 511, 509 and 513 sum
    // to 2555, giving 511. Until that happens zeroOffset() stays at its default of 500, the value
    // expected in the rows without a change.
    void calibrationSetsTheZeroOffset_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QList<int>>("gapsMs");
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<int>("zeroOffset");
        QTest::newRow("steady") << QList<int> {510, 512, 511, 509, 513} << QList<int> {0, 500, 500, 500, 500}
                                << QList<int> {511} << 511;
        QTest::newRow("spread too wide") << QList<int> {500, 510, 520, 530, 540}
                                         << QList<int> {0, 500, 500, 500, 500} << QList<int> {} << 500;
        // The first five include 400 and spread too far. The sixth pushes 400 out, and the
        // remaining five agree on 511.
        QTest::newRow("window slides past an outlier")
            << QList<int> {400, 510, 512, 511, 509, 513} << QList<int> {0, 500, 500, 500, 500, 500}
            << QList<int> {511} << 511;
        // The pause of 3001 ms discards the first two values, and the three that follow are too
        // few for a new offset.
        QTest::newRow("gap over 3 s starts anew")
            << QList<int> {510, 512, 511, 509, 513} << QList<int> {0, 500, 3001, 500, 500} << QList<int> {} << 500;
        // The 600s agree with each other and are 2 s apart, so they would pass on their own. The
        // last comes exactly 10 s after the offset was set and is still held off.
        QTest::newRow("held 10 s after an offset")
            << QList<int> {510, 512, 511, 509, 513, 600, 600, 600, 600, 600}
            << QList<int> {0, 500, 500, 500, 500, 2000, 2000, 2000, 2000, 2000} << QList<int> {511} << 511;
    }

    void calibrationSetsTheZeroOffset()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(QList<int>, gapsMs);
        QFETCH(QList<int>, changes);
        QFETCH(int, zeroOffset);
        AntPowerMessageHandler handler(POWER);
        QSignalSpy changed(&handler, &AntPowerMessageHandler::ctfOffsetChanged);
        ReceiveTime time = T0;
        for (int i = 0; i < offsets.size(); ++i) {
            time += std::chrono::milliseconds(gapsMs[i]);
            // Page 0x01 with the offset big-endian in its last two bytes.
            handler.handleBroadcastMessage(message(POWER, "011001ffffff" + be16(offsets[i])), time);
        }
        QList<int> emitted;
        for (const auto& args : changed)
            emitted << args.at(0).value<ushort>();
        QCOMPARE(emitted, changes);
        QCOMPARE(int(handler.zeroOffset()), zeroOffset);
    }
};

// Runs the tests with a core application, so no display is needed. As the class with Q_OBJECT is
// defined in a source file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestAntProfiles)
#include "tst_antprofiles.moc"
