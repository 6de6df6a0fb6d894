#include "video/decodegate.h"

#include <QtTest>

using velomira::video::DecodeGate;

namespace {

// One packet in decode order: "I0" a key frame at frame 0, "P3" a reference
// at frame 3, "B1" a B-frame at frame 1, "-" a packet without a time; then
// when its picture would come out less its time, and how far the newest
// decoded picture is behind the clock, both in milliseconds.
struct Step
{
    QString packet;
    int packetLateMs;
    int behindMs;
};

constexpr qint64 kFrameUs = 33'333;

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestDecodeGate : public QObject
{
    Q_OBJECT

private slots:
    void packets_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        // One character a packet: "d" decoded, "-" dropped before decoding.
        QTest::addColumn<QString>("decoded");

        QTest::newRow("on time, everything is decoded")
            << QList<Step>{{"I0", -90, -40}, {"P3", -80, -40}, {"B1", -70, -40}, {"B2", -60, -40}, {"P6", -50, -40}}
            << "ddddd";
        QTest::newRow("a late B-frame goes with the B-frames after it up to the next reference")
            << QList<Step>{{"I0", -90, -40}, {"P3", -80, -40}, {"B1", 10, 20},   {"B2", -5, 20},
                           {"P6", 5, 20},    {"B4", -20, 10}, {"B5", -10, 10}}
            << "dd--ddd";
        QTest::newRow("a late reference is still decoded: later pictures are built on it")
            << QList<Step>{{"I0", 200, 100}, {"P3", 300, 200}, {"P6", 400, 300}} << "ddd";
        QTest::newRow("far behind, key frames only until one comes ahead of the clock")
            << QList<Step>{{"I0", -90, -40},  {"P3", 700, 600},  {"B1", 700, 600}, {"P6", 700, 600},
                           {"I9", 300, 700},  {"B7", 300, 400},  {"P12", 200, 400}, {"I15", -30, 300},
                           {"B13", -60, 300}, {"B14", -50, 300}, {"P18", -40, 100}, {"B16", -30, 100}}
            << "d---d--d--dd";
        QTest::newRow("a reference that will come out far too late starts key frames only")
            << QList<Step>{{"I0", -90, -40}, {"P3", 600, 40}, {"B1", -10, 40}, {"I6", -20, 40}, {"P9", -10, 0}}
            << "d--dd";
        QTest::newRow("packets without a time count as references")
            << QList<Step>{{"I0", -90, -40}, {"-", 100, 20}, {"-", 100, 20}} << "ddd";
    }

    void packets()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, decoded);
        DecodeGate gate;
        QString seen;
        for (const Step& step : steps) {
            DecodeGate::Packet packet;
            packet.timed = step.packet != "-";
            packet.key = step.packet.startsWith('I');
            packet.ptsUs = packet.timed ? step.packet.mid(1).toLongLong() * kFrameUs : 0;
            seen += gate.admit(packet, true, step.behindMs * 1000LL, step.packetLateMs * 1000LL) ? 'd' : '-';
        }
        QCOMPARE(seen, decoded);
    }

    void behindTheClockTheDeblockingGoesUntilAheadAgain()
    {
        DecodeGate gate;
        auto admit = [&gate](const char* packet, int behindMs) {
            DecodeGate::Packet p;
            p.key = packet[0] == 'I';
            p.ptsUs = QByteArray(packet + 1).toLongLong() * kFrameUs;
            return gate.admit(p, true, behindMs * 1000LL, -100'000);
        };
        QVERIFY(admit("I0", 10));
        QVERIFY(!gate.skipDeblocking());
        QVERIFY(!gate.skipNonReferences());
        QVERIFY(admit("P3", 80));
        QVERIFY(gate.skipDeblocking());
        QVERIFY(gate.skipNonReferences());
        // Back within the margin but not yet ahead: the deblocking stays off.
        QVERIFY(admit("P6", 20));
        QVERIFY(gate.skipDeblocking());
        QVERIFY(!gate.skipNonReferences());
        QVERIFY(admit("P9", -10));
        QVERIFY(!gate.skipDeblocking());
    }

    void pausedOrSeekingEverythingIsDecodedAndForgotten()
    {
        DecodeGate gate;
        DecodeGate::Packet key{true, 0, true};
        DecodeGate::Packet reference{true, 3 * kFrameUs, false};
        DecodeGate::Packet b{true, kFrameUs, false};
        QVERIFY(gate.admit(key, true, 0, -10'000));
        QVERIFY(!gate.admit(reference, true, 900'000, 900'000));
        QVERIFY(gate.keyFramesOnly());
        // Paused (or decoding up to a place asked for): every frame is needed.
        QVERIFY(gate.admit(b, false, 900'000, 900'000));
        QVERIFY(!gate.keyFramesOnly());
        QVERIFY(!gate.skipDeblocking());
        // After a seek the first packet is a reference again.
        gate.reset();
        QVERIFY(gate.admit(b, true, 0, 10'000));
    }
};

QTEST_APPLESS_MAIN(TestDecodeGate)
#include "tst_decodegate.moc"
