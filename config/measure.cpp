/*
 * Turns a stream of raw readings into a smoothed current value, a total average and a lap average,
 * announced through signals at a limited rate. Each accepted reading enters the rolling window
 * and, unless the averages are set from outside, both running averages. Publishing is a separate
 * step, taken at once or, when paced, held until publishPending() is called.
 */
#include "config/measure.h"

namespace velomira::config {

// Keeps a running mean without storing the readings: 100, 200 and 600 give 100, then 100 + 100/2 =
// 150, then 150 + 450/3 = 300.
std::pair<int, double> Average::addValue(double value)
{
    if (m_count == 0)
        m_average = value;
    else
        m_average += (value - m_average) / (m_count + 1);
    ++m_count;
    return {m_count, m_average};
}

RollingAverageCalculator::RollingAverageCalculator(std::chrono::milliseconds window)
    : m_window(window)
{
}

void RollingAverageCalculator::addValue(TimePoint timePoint, double value)
{
    const TimePoint oldest = timePoint - m_window;
    // A reading exactly one window old stays; the sum is reduced with each removal so it always
    // matches the queue.
    while (!m_values.empty() && m_values.front().first < oldest) {
        m_sum -= m_values.front().second;
        m_values.pop_front();
    }
    m_values.emplace_back(timePoint, value);
    m_sum += value;
}

double RollingAverageCalculator::currentAverage() const
{
    if (m_values.empty())
        return 0.0;
    const double average = m_sum / double(m_values.size());
    // Readings between -1 and 0 are accepted, and repeated subtraction can leave a rounding
    // residue, so the result is held at zero or above.
    return average > 0.0 ? average : 0.0;
}

Measure::Measure(QObject* parent)
    : Measure(velomira::model::quantities::None, false, std::chrono::milliseconds(1000),
              std::chrono::milliseconds(1000), parent)
{
}

Measure::Measure(velomira::model::quantities::Quantity quantity, bool externallyAveraged,
                 std::chrono::milliseconds window, std::chrono::milliseconds publishInterval, QObject* parent)
    : QObject(parent)
    , m_quantity(quantity)
    , m_externallyAveraged(externallyAveraged)
    , m_rolling(std::make_unique<RollingAverageCalculator>(window))
    , m_publishInterval(publishInterval)
{
}

Measure::~Measure() = default;

void Measure::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void Measure::setCurrentValue(double value)
{
    // -1 is "not measured"; NaN fails the comparison too.
    if (!(value > -1.0))
        return;
    const auto now = m_clock ? m_clock() : std::chrono::steady_clock::now();
    m_rolling->addValue(now, value);
    if (!m_externallyAveraged) {
        m_average.addValue(value);
        m_lapAverage.addValue(value);
    }
    if (now <= m_lastPublish + m_publishInterval)
        return;
    // Set even when the publish is only marked pending, so the interval runs from the mark.
    m_lastPublish = now;
    if (m_paced) {
        m_publishPending = true;
        return;
    }
    publish();
}

void Measure::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced)
        publishPending();
}

void Measure::publishPending()
{
    if (!m_publishPending)
        return;
    publish();
}

void Measure::publish()
{
    m_publishPending = false;
    // Computed here, so a delayed publish includes readings that came in after it was marked.
    m_currentValue = m_rolling->currentAverage();
    emit currentValueChanged(m_currentValue);
    if (!m_externallyAveraged) {
        emit averageValueChanged(m_average.average());
        emit lapAverageValueChanged(m_lapAverage.average());
    }
}

void Measure::resetLapAverage()
{
    m_lapAverage = Average();
    // Lifts the rate limit so that the next reading shows the new lap's average without waiting
    // out the interval.
    if (!m_externallyAveraged)
        m_lastPublish = {};
}

void Measure::resetAverages()
{
    m_average = Average();
    m_lapAverage = Average();
    if (!m_externallyAveraged)
        m_lastPublish = {};
}

void Measure::setAverageValue(double value)
{
    // Starting from an empty average makes the given value the whole result, not one more sample.
    m_average = Average();
    m_average.addValue(value);
    emit averageValueChanged(value);
}

void Measure::setLapAverageValue(double value)
{
    m_lapAverage = Average();
    m_lapAverage.addValue(value);
    emit lapAverageValueChanged(value);
}

} // namespace velomira::config
