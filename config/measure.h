#pragma once

#include "model/quantities.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace velomira::config {

// A running mean.
class Average
{
public:
    std::pair<int, double> addValue(double value);
    double average() const { return m_average; }
    int count() const { return m_count; }

private:
    double m_average = 0.0;
    int m_count = 0;
};

// The mean of the values of the last window of steady-clock time; the sum is
// kept incrementally, so each value costs one append and a few drops.
class RollingAverageCalculator
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit RollingAverageCalculator(std::chrono::milliseconds window);

    void addValue(TimePoint timePoint, double value);
    double currentAverage() const;

private:
    std::chrono::nanoseconds m_window;
    double m_sum = 0.0;
    std::deque<std::pair<TimePoint, double>> m_values;
};

// One live quantity of the ride screen: a smoothed current value, published
// at most once per interval, with its ride and lap averages.
class Measure : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velomira::model::quantities::Quantity quantity READ quantity CONSTANT)
    Q_PROPERTY(double currentValue READ currentValue NOTIFY currentValueChanged)
    Q_PROPERTY(double averageValue READ averageValue NOTIFY averageValueChanged)
    Q_PROPERTY(double lapAverageValue READ lapAverageValue NOTIFY lapAverageValueChanged)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit Measure(QObject* parent = nullptr);
    Measure(velomira::model::quantities::Quantity quantity, bool externallyAveraged,
            std::chrono::milliseconds window, std::chrono::milliseconds publishInterval, QObject* parent = nullptr);
    ~Measure() override;

    velomira::model::quantities::Quantity quantity() const { return m_quantity; }
    double currentValue() const { return m_currentValue; }
    double averageValue() const { return m_average.average(); }
    double lapAverageValue() const { return m_lapAverage.average(); }

    // Tests replace the steady clock; an empty function restores it.
    void setClock(Clock clock);
    // Paced, a value due to be published waits for publishPending(), so that
    // the ride screen changes its figures together with its next picture.
    void setPaced(bool paced);
    void publishPending();

public slots:
    void setCurrentValue(double value);
    void resetLapAverage();
    void resetAverages();
    void setAverageValue(double value);
    void setLapAverageValue(double value);

signals:
    void currentValueChanged(double currentValue);
    void averageValueChanged(double averageValue);
    void lapAverageValueChanged(double lapAverageValue);

private:
    void publish();

    velomira::model::quantities::Quantity m_quantity = velomira::model::quantities::None;
    bool m_externallyAveraged = false;
    double m_currentValue = -1.0;
    Average m_average;
    Average m_lapAverage;
    std::unique_ptr<RollingAverageCalculator> m_rolling;
    std::chrono::nanoseconds m_publishInterval = std::chrono::seconds(1);
    std::chrono::steady_clock::time_point m_lastPublish{};
    Clock m_clock;
    bool m_paced = false;
    bool m_publishPending = false;
};

} // namespace velomira::config
