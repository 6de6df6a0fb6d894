/*
 * Drives Average, RollingAverageCalculator and Measure with hand-picked values and checks the
 * numbers they report and the change signals they emit. The Measure tests read time from m_now
 * through an injected clock, so a test advances time by adding to that field and never sleeps.
 * Values go in through setCurrentValue, and the checks then compare the smoothed current value,
 * the overall average and the lap average with the signal counts seen by spies.
 */
#include "config/measure.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using velomira::config::Average;
using velomira::config::Measure;
using velomira::config::RollingAverageCalculator;

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// Qt Test runs the private slots as test functions in declared order. attachClock is not a slot,
// so it is not run as a test.
class TestMeasure : public QObject
{
    Q_OBJECT

private:
    TimePoint m_now = TimePoint(1000s);

    void attachClock(Measure& measure)
    {
        // The lambda reads m_now at each call, so a later change of the field is seen by a measure
        // that is already attached.
        measure.setClock([this] { return m_now; });
    }

private slots:
    // Runs before each test function, so time added by one test does not leak into the next.
    void init() { m_now = TimePoint(1000s); }

    void averageIsARunningMean()
    {
        Average average;
        // addValue returns the number of values so far together with their mean; the third call
        // gives (10 + 20 + 30) / 3 = 20.
        QCOMPARE(average.addValue(10), std::make_pair(1, 10.0));
        QCOMPARE(average.addValue(20), std::make_pair(2, 15.0));
        QCOMPARE(average.addValue(30), std::make_pair(3, 20.0));
        QCOMPARE(average.average(), 20.0);
    }

    void rollingWindowDropsOldValues()
    {
        RollingAverageCalculator rolling(1000ms);
        QCOMPARE(rolling.currentAverage(), 0.0);
        const TimePoint t0(10s);
        rolling.addValue(t0, 100);
        rolling.addValue(t0 + 500ms, 200);
        QCOMPARE(rolling.currentAverage(), 150.0);
        // An entry exactly one window old stays.
        rolling.addValue(t0 + 1000ms, 300);
        QCOMPARE(rolling.currentAverage(), 200.0);
        // The window now starts at 10.6 s, so the entries from 10.0 s and 10.5 s drop out and (300
        // + 600) / 2 = 450 remains.
        rolling.addValue(t0 + 1600ms, 600);
        QCOMPARE(rolling.currentAverage(), 450.0);
    }

    void rollingAverageNeverNegative()
    {
        RollingAverageCalculator rolling(1000ms);
        // The true mean is -0.5; the reported average is held at zero.
        rolling.addValue(TimePoint(1s), -0.5);
        QCOMPARE(rolling.currentAverage(), 0.0);
    }

    void publishesAtMostOncePerInterval()
    {
        Measure power(velomira::model::quantities::Power, false, 1000ms, 1000ms);
        attachClock(power);
        QSignalSpy current(&power, &Measure::currentValueChanged);
        QSignalSpy average(&power, &Measure::averageValueChanged);
        QCOMPARE(power.currentValue(), -1.0);

        power.setCurrentValue(100);
        QCOMPARE(current.count(), 1);
        QCOMPARE(power.currentValue(), 100.0);
        m_now += 300ms;
        power.setCurrentValue(200);
        m_now += 300ms;
        power.setCurrentValue(300);
        QCOMPARE(current.count(), 1);
        // Values between two publications still count: the average is (100 + 200 + 300) / 3
        // although only the first was published.
        QCOMPARE(power.averageValue(), 200.0);

        m_now += 500ms; // 1.1 s after the first publication
        power.setCurrentValue(400);
        QCOMPARE(current.count(), 2);
        // The values of the last second: 200, 300 and 400.
        QCOMPARE(power.currentValue(), 300.0);
        QCOMPARE(average.count(), 2);
        // The overall average has no window and keeps the first value: (100 + 200 + 300 + 400) / 4
        // = 250.
        QCOMPARE(power.averageValue(), 250.0);
    }

    void zeroIntervalPublishesEveryValue()
    {
        Measure power(velomira::model::quantities::Power, false, 0ms, 0ms);
        attachClock(power);
        QSignalSpy current(&power, &Measure::currentValueChanged);
        power.setCurrentValue(100);
        // The step gives the two values different times, so the first is already outside a window
        // of zero length.
        m_now += 1ms;
        power.setCurrentValue(250);
        QCOMPARE(current.count(), 2);
        QCOMPARE(power.currentValue(), 250.0);
    }

    void unmeasuredValuesAreDropped_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("-1") << -1.0;
        QTest::newRow("-5") << -5.0;
        QTest::newRow("nan") << std::nan("");
    }
    void unmeasuredValuesAreDropped()
    {
        QFETCH(double, value);
        Measure balance(velomira::model::quantities::None, false, 3000ms, 1000ms);
        attachClock(balance);
        QSignalSpy current(&balance, &Measure::currentValueChanged);
        balance.setCurrentValue(value);
        QCOMPARE(current.count(), 0);
        QCOMPARE(balance.currentValue(), -1.0);
        balance.setCurrentValue(50);
        QCOMPARE(balance.currentValue(), 50.0);
        // An average of exactly 50 shows that the rejected value was not counted either.
        QCOMPARE(balance.averageValue(), 50.0);
    }

    void resetsPublishTheNextValueAtOnce()
    {
        Measure cadence(velomira::model::quantities::Cadence, false, 1000ms, 1000ms);
        attachClock(cadence);
        cadence.setCurrentValue(80);
        m_now += 100ms;
        cadence.setCurrentValue(90);
        QSignalSpy lap(&cadence, &Measure::lapAverageValueChanged);
        cadence.resetLapAverage();
        QCOMPARE(lap.count(), 0);
        QCOMPARE(cadence.lapAverageValue(), 0.0);
        // Resetting the lap leaves the overall average alone: (80 + 90) / 2 = 85.
        QCOMPARE(cadence.averageValue(), 85.0);
        m_now += 100ms;
        // Only 200 ms have passed since the first value, less than the interval, so the signal
        // counted below comes from the reset and not from elapsed time.
        cadence.setCurrentValue(100);
        QCOMPARE(lap.count(), 1);
        QCOMPARE(cadence.lapAverageValue(), 100.0);
        cadence.resetAverages();
        QCOMPARE(cadence.averageValue(), 0.0);
        QCOMPARE(cadence.lapAverageValue(), 0.0);
    }

    void externallyAveragedMeasure()
    {
        Measure speed(velomira::model::quantities::Speed, true, 1000ms, 1000ms);
        attachClock(speed);
        QSignalSpy average(&speed, &Measure::averageValueChanged);
        // With the flag set to true, incoming values do not feed the averages; those change only
        // through their own setters.
        speed.setCurrentValue(10);
        QCOMPARE(speed.averageValue(), 0.0);
        QCOMPARE(average.count(), 0);
        speed.setAverageValue(8.5);
        speed.setLapAverageValue(9.5);
        QCOMPARE(average.count(), 1);
        QCOMPARE(speed.averageValue(), 8.5);
        QCOMPARE(speed.lapAverageValue(), 9.5);
    }

    void defaultMeasure()
    {
        Measure measure;
        QCOMPARE(measure.quantity(), velomira::model::quantities::None);
        QCOMPARE(measure.currentValue(), -1.0);
    }
};

QTEST_GUILESS_MAIN(TestMeasure)
#include "tst_measure.moc"
