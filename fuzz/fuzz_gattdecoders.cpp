// Standard GATT sensor and fitness-machine frames, and the revolution rates
// taken between successive frames. The input is a series of frames, each a
// kind byte, a length byte and the payload.
#include "fuzzsupport.h"

#include "ble/crankcadence.h"
#include "ble/gattdecoders.h"

#include <cstdlib>

using namespace velomira::ble;

namespace {

// Each payload goes to the decoder picked by the low three bits of its kind byte, and the upper
// five bits first move this hand-driven clock. Power frames feed their crank samples to one
// CrankCadence that lives for the whole input. Speed and cadence frames are instead compared with
// the last wheel and crank samples kept in the loop. Rates from both paths go through checkRate.
class SteppedClock : public BleClock
{
public:
    qint64 nowMs() const override { return m_now; }
    // Code running on this clock gets no timer, only the time.
    BleTimer* createTimer(QObject*) override { return nullptr; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
};

void checkRate(const std::optional<int>& rpm)
{
    // A rate is a plausible number of turns a minute, or none.
    if (rpm && (*rpm < 0 || *rpm > 100'000))
        abort();
}

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SteppedClock clock;
    CrankCadence cadence(clock);
    std::optional<decode::RevolutionSample> previousWheel, previousCrank;
    size_t at = 0;
    while (at + 2 <= size) {
        const quint8 kind = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const QByteArray payload = velomira::fuzz::bytes(data + at + 2, length);
        at += 2 + length;
        // Kind 0x29 moves the clock by 5 ms and then selects case 1; the largest move is 31 ms.
        clock.advance(kind >> 3);
        switch (kind & 0x07) {
        case 0:
            (void)decode::heartRate(payload);
            break;
        case 1:
            if (const auto power = decode::cyclingPower(payload); power && power->crank)
                checkRate(cadence.add(*power->crank).rpm);
            break;
        case 2:
            if (const auto measurement = decode::csc(payload)) {
                // The rate is taken before the stored sample is replaced. The first sample is only
                // stored, and a frame without wheel data leaves the older one in place, so the
                // next rate spans the gap.
                if (measurement->wheel && previousWheel)
                    checkRate(decode::wheelRate(*previousWheel, *measurement->wheel));
                if (measurement->crank && previousCrank)
                    checkRate(decode::crankRate(*previousCrank, *measurement->crank));
                if (measurement->wheel)
                    previousWheel = measurement->wheel;
                if (measurement->crank)
                    previousCrank = measurement->crank;
            }
            break;
        case 3:
            (void)decode::indoorBikeData(payload);
            break;
        case 4:
            if (const auto response = decode::controlPointResponse(payload))
                (void)decode::controlPointResultText(response->resultCode);
            break;
        case 5:
            (void)fec::wrapAntMessage(payload);
            break;
        default:
            // Kinds 6 and 7 land here. The stored wheel and crank samples are not cleared.
            cadence.reset();
            break;
        }
    }
    return 0;
}
