#pragma once

#include "ble/bleclock.h"
#include "ble/gattdecoders.h"

#include <optional>

namespace velomira::ble {

// Cadence from successive crank revolution samples. Sensors repeat their last
// sample while the crank stands still, so a crank unchanged for COASTING_MS
// reads as coasting, once, until it turns again.
class CrankCadence
{
public:
    static constexpr int COASTING_MS = 3000;

    struct Reading
    {
        std::optional<int> rpm;
        bool coastingStarted = false;
    };

    explicit CrankCadence(BleClock& clock) : m_coastingTimer(&clock) {}

    void reset();
    Reading add(const decode::RevolutionSample& crank);

private:
    bool m_sampleValid = false;
    decode::RevolutionSample m_previous;
    BleStopwatch m_coastingTimer;
    bool m_coastingReported = false;
};

} // namespace velomira::ble
