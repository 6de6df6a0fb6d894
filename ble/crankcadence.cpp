/*
 * Compares each crank sample with the one before to get a rate and to notice a crank that has
 * stopped. Time is checked only when a sample arrives, so silence from the sensor never reports
 * coasting.
 */
#include "ble/crankcadence.h"

namespace velomira::ble {

void CrankCadence::reset()
{
    m_sampleValid = false;
    m_coastingTimer.invalidate();
    m_coastingReported = false;
}

CrankCadence::Reading CrankCadence::add(const decode::RevolutionSample& crank)
{
    Reading reading;
    if (m_sampleValid) {
        reading.rpm = decode::crankRate(m_previous, crank);
        // If the crank last turned at 0 s and repeats arrive each second, the one at 3 s reports
        // coasting; later repeats do not.
        if (crank.revolutions != m_previous.revolutions || !m_coastingTimer.isValid()) {
            m_coastingTimer.start();
            m_coastingReported = false;
        } else if (!m_coastingReported && m_coastingTimer.elapsed() >= COASTING_MS) {
            m_coastingReported = true;
            reading.coastingStarted = true;
        }
    }
    m_previous = crank;
    m_sampleValid = true;
    return reading;
}

} // namespace velomira::ble
