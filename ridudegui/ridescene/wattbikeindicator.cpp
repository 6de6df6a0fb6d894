/*
 * Derives a brake level from the ride's profile and the rider's distance; the setters only store
 * their input, so valueChanged can come only from a call to updateValue().
 */
#include "ridudegui/ridescene/wattbikeindicator.h"

#include "ridudegui/ridescene/sceneobjects.h"

#include <cmath>

namespace velomira::ridudegui {

WattBikeIndicator::WattBikeIndicator(QObject* parent) : QObject(parent) {}

void WattBikeIndicator::setRide(RideWrapper* ride)
{
    m_ride = ride;
    m_profile = ride ? ride->rlv().profile() : velomira::model::Profile();
}

void WattBikeIndicator::setRiderDistance(double riderDistance)
{
    m_riderDistance = riderDistance;
}

void WattBikeIndicator::updateValue()
{
    if (!m_profile.isValid())
        return;
    // Over 100 m, metres climbed equal percent: a gain of 6.4 gives level 6, 14 gives 10, and a
    // descent gives 1.
    const double gain =
        m_profile.altitudeForDistance(m_riderDistance + 100.0) - m_profile.altitudeForDistance(m_riderDistance);
    // A gain that is not a number fails both comparisons and ends at 1.
    double x = gain > 10.0 ? 10.0 : gain;
    x = x > 1.0 ? x : 1.0;
    const int level = static_cast<int>(std::round(x));
    if (level != m_value) {
        m_value = level;
        emit valueChanged(level);
    }
}

} // namespace velomira::ridudegui
