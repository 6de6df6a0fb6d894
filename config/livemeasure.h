#pragma once

#include "model/cyclist.h"
#include "model/quantities.h"

#include <QObject>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>

namespace velomira::config {

// The live measures of a ride, one row each in kLiveMeasures below, in this order.
enum class LiveMeasure { HeartRate, Power, Cadence, Speed, Balance };
inline constexpr std::size_t kLiveMeasureCount = 5;

inline constexpr std::size_t indexOf(LiveMeasure measure)
{
    return std::size_t(measure);
}

// One live measure: what it is, how it is smoothed and where its readings come from.
struct LiveMeasureRow
{
    using Reading = std::function<void(double)>;
    enum class Feed {
        Always, // every reading counts
        WhileRiding, // readings before and after the ride are dropped
        ZeroUnlessRiding, // reads 0 while the ride does not run
    };

    LiveMeasure id;
    // Its name for the ride screen: measures.<name>, queueAverages.<name>.
    const char* name;
    velomira::model::quantities::Quantity quantity;
    // The smoothing window; zero takes the rider's power display averaging.
    std::chrono::milliseconds window;
    // Its averages are set from outside (the speed's: distance over time).
    bool averagedOutside;
    Feed feed;
    // It adds a dial to the ride screen once it has a reading.
    bool addsDial;
    double (*current)(const velomira::model::Cyclist&);
    QMetaObject::Connection (*follow)(const velomira::model::Cyclist&, QObject* context, Reading);
};

namespace detail {
template <typename Value>
QMetaObject::Connection follow(const velomira::model::Cyclist& cyclist, void (velomira::model::Cyclist::*signal)(Value),
                               QObject* context, LiveMeasureRow::Reading reading)
{
    return QObject::connect(&cyclist, signal, context, [reading](Value value) { reading(double(value)); });
}
} // namespace detail

// clang-format off
inline const std::array<LiveMeasureRow, kLiveMeasureCount> kLiveMeasures = [] {
    using namespace std::chrono_literals;
    using velomira::model::Cyclist;
    using Feed = LiveMeasureRow::Feed;
    using Reading = LiveMeasureRow::Reading;
    namespace q = velomira::model::quantities;
    return std::array<LiveMeasureRow, kLiveMeasureCount>{{
        {LiveMeasure::HeartRate, "heartRate", q::HeartRate, 1000ms, false, Feed::Always, true,
         [](const Cyclist& c) { return double(c.heartRate()); },
         [](const Cyclist& c, QObject* o, Reading r) { return detail::follow(c, &Cyclist::heartRateChanged, o, r); }},
        {LiveMeasure::Power, "power", q::Power, 0ms, false, Feed::WhileRiding, false,
         [](const Cyclist& c) { return double(c.power()); },
         [](const Cyclist& c, QObject* o, Reading r) { return detail::follow(c, &Cyclist::powerChanged, o, r); }},
        {LiveMeasure::Cadence, "cadence", q::Cadence, 1000ms, false, Feed::WhileRiding, true,
         [](const Cyclist& c) { return double(c.cadence()); },
         [](const Cyclist& c, QObject* o, Reading r) { return detail::follow(c, &Cyclist::cadenceChanged, o, r); }},
        {LiveMeasure::Speed, "speed", q::Speed, 1000ms, true, Feed::ZeroUnlessRiding, false,
         [](const Cyclist& c) { return c.speed(); },
         [](const Cyclist& c, QObject* o, Reading r) { return detail::follow(c, &Cyclist::speedChanged, o, r); }},
        {LiveMeasure::Balance, "balance", q::None, 3000ms, false, Feed::WhileRiding, false,
         [](const Cyclist& c) { return double(c.pedalBalance()); },
         [](const Cyclist& c, QObject* o, Reading r) { return detail::follow(c, &Cyclist::pedalBalanceChanged, o, r); }},
    }};
}();
// clang-format on

} // namespace velomira::config
