/*
 * Checks the speed-to-power curves of the trainer models and the name tables for sensors and
 * trainers. A trainer number is turned into a function, which is then called with a speed in m/s
 * and compared with a fixed power. The last test ties the two parts together by asking for a curve
 * for each named trainer.
 */
#include "model/sensortypes.h"
#include "model/virtualpower.h"

#include <QTest>

using namespace velomira::model;
using velomira::ant::AntSensorType;

class TestVirtualPower : public QObject
{
    Q_OBJECT

private slots:
    void powerAtSpeed_data();
    void powerAtSpeed();
    void functionOutlivesNothingShared();

    void sensorTypeNames_data();
    void sensorTypeNames();
    void trainerModelNamesInOfferOrder();
    void everyCurvedModelHasAName();
};

void TestVirtualPower::powerAtSpeed_data()
{
    QTest::addColumn<int>("trainer");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("expected");

    QTest::newRow("1 at 10") << 1 << 10.0 << 331.878;
    QTest::newRow("2 at 10") << 2 << 10.0 << 370.032;
    QTest::newRow("100 at 10") << 100 << 10.0 << 336.429;
    QTest::newRow("101 at 10") << 101 << 10.0 << 373.193;
    QTest::newRow("200 at 10") << 200 << 10.0 << 561.234;
    QTest::newRow("201 at 10") << 201 << 10.0 << 525.359;
    QTest::newRow("300 at 10") << 300 << 10.0 << 250.39;
    QTest::newRow("301 at 10") << 301 << 10.0 << 343.4;
    QTest::newRow("99998 at 10") << 99998 << 10.0 << 335.293;
    QTest::newRow("99999 at 10") << 99999 << 10.0 << 246.696;

    // These two models give a small power even at standstill, while the eight in the loop below
    // give exactly 0.
    QTest::newRow("99998 standing") << 99998 << 0.0 << 0.6489789;
    QTest::newRow("99999 standing") << 99999 << 0.0 << 0.2394933;
    for (int trainer : {1, 2, 100, 101, 200, 201, 300, 301})
        QTest::addRow("%d standing", trainer) << trainer << 0.0 << 0.0;

    // Slow speeds can take a curve below zero, and the result is then held at 0. For 300 at 1 m/s,
    // -47.33 + 8.27 * 3.6 is about -17.6, so 0 is expected.
    QTest::newRow("101 cut at 0") << 101 << 1.0 << 0.0;
    QTest::newRow("300 cut at 0") << 300 << 1.0 << 0.0;
    QTest::newRow("301 cut at 0") << 301 << 1.0 << 0.0;
    QTest::newRow("201 at 1") << 201 << 1.0 << 1.389;

    // A number without a curve gives a constant 1.0 at any speed, standing or fast.
    QTest::newRow("unknown standing") << 7 << 0.0 << 1.0;
    QTest::newRow("unknown fast") << 7 << 15.0 << 1.0;
}

void TestVirtualPower::powerAtSpeed()
{
    QFETCH(int, trainer);
    QFETCH(double, speed);
    QFETCH(double, expected);
    const auto power = virtualPowerFunctionForTrainer(VirtualPowerTrainer(trainer));
    // The tolerance is absolute because most expected values are rounded to three decimals. On
    // failure the message shows the computed power with six.
    QVERIFY2(qAbs(power(speed) - expected) < 0.001,
             qPrintable(QString::number(power(speed), 'f', 6)));
}

// The returned function is used after the block that made it has ended and after a second function
// has been made, so it must carry all it needs. The speed is scaled by 3.6 inside: 10 m/s becomes
// 36, and -47.33 + 8.27 * 36 = 250.39.
void TestVirtualPower::functionOutlivesNothingShared()
{
    std::function<double(double)> power;
    {
        power = virtualPowerFunctionForTrainer(TACX_SATORI_SETTING_4);
    }
    const auto other = virtualPowerFunctionForTrainer(GENERIC_FLUID_TRAINER);
    QCOMPARE(power(10.0), -47.33 + 8.27 * 36.0);
    QVERIFY(other(10.0) != power(10.0));
}

void TestVirtualPower::sensorTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("power") << 11 << "Power";
    QTest::newRow("smart trainer") << 17 << "ANT+ Smart Trainer";
    QTest::newRow("heart rate") << 120 << "HeartRate";
    QTest::newRow("speed and cadence") << 121 << "Speed And Cadence";
    QTest::newRow("cadence") << 122 << "Cadence";
    QTest::newRow("speed") << 123 << "Speed";
    // A type missing from the table yields a null QString, which QCOMPARE accepts as equal to "".
    QTest::newRow("unnamed") << 124 << "";
    QTest::newRow("none") << 0 << "";
}

void TestVirtualPower::sensorTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(SENSOR_TYPE_NAMES.value(AntSensorType(type)), expected);
}

void TestVirtualPower::trainerModelNamesInOfferOrder()
{
    const QList<VirtualPowerTrainer> offered = TRAINER_MODEL_NAMES.keys();
    const QList<int> values(offered.begin(), offered.end());
    // The keys must come out in ascending numeric order, so the number of a new model decides its
    // place in the list. Adding a model means extending this list too.
    QCOMPARE(values, (QList<int>{1, 2, 100, 101, 200, 201, 300, 301, 99998, 99999}));
    QCOMPARE(TRAINER_MODEL_NAMES.value(GENERIC_FLUID_TRAINER), "Generic Fluid Trainer");
    QCOMPARE(TRAINER_MODEL_NAMES.first(), "Kurt Kinetic Road Machine & Rock 'n' Roll");
    QCOMPARE(TRAINER_MODEL_NAMES.last(), "Generic Magnetic Trainer (Medium resistance)");
    QCOMPARE(TRAINER_MODEL_NAMES.value(VirtualPowerTrainer(7)), QString());
}

void TestVirtualPower::everyCurvedModelHasAName()
{
    // A named model without its own curve would silently ride at 1 W.
    for (auto it = TRAINER_MODEL_NAMES.cbegin(); it != TRAINER_MODEL_NAMES.cend(); ++it)
        QVERIFY2(virtualPowerFunctionForTrainer(it.key())(10.0) > 1.0, qPrintable(it.value()));
}

QTEST_GUILESS_MAIN(TestVirtualPower)
#include "tst_virtualpower.moc"
