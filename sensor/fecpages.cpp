/*
 * Builds eight-byte control pages with plain functions that share no state. Each one starts from a
 * page filled with a single value, with the page number in byte 0, and then overwrites the bytes
 * it has data for. Values wider than a byte go low byte first.
 */
#include "sensor/fecpages.h"

#include <algorithm>
#include <cmath>

namespace velomira::ant {

namespace fec {

namespace {

// Rounds halves away from zero and keeps the value inside [low, high]; a value
// that is not a number becomes `low`.
long clampedRound(double value, double low, double high)
{
    // std::clamp would hand NaN on, and rounding NaN has no defined result.
    if (std::isnan(value))
        return static_cast<long>(low);
    return std::lround(std::clamp(value, low, high));
}

QByteArray page(quint8 number, quint8 filler)
{
    QByteArray bytes(8, static_cast<char>(filler));
    bytes[0] = static_cast<char>(number);
    return bytes;
}

} // namespace

QByteArray userConfigurationPage(double cyclistWeightInKilograms, double bikeWeightInKilograms)
{
    QByteArray bytes = page(0x37, 0xFF);
    // 75 kg becomes 7500, or 0x1D4C, sent as 4C 1D. A bike of 8.5 kg becomes 170, or 0xAA: its low
    // four bits share byte 4 with the fixed 0x0F, giving AF, and the rest makes byte 5 0A.
    const auto riderWeight = static_cast<unsigned long>(std::lround(cyclistWeightInKilograms * 100));
    const auto bikeWeight = static_cast<unsigned long>(std::lround(bikeWeightInKilograms * 20));
    bytes[1] = static_cast<char>(riderWeight & 0xFF);
    bytes[2] = static_cast<char>((riderWeight >> 8) & 0xFF);
    bytes[3] = static_cast<char>(0xFF);
    bytes[4] = static_cast<char>(0x0F | ((bikeWeight & 0x0F) << 4));
    bytes[5] = static_cast<char>((bikeWeight >> 4) & 0xFF);
    bytes[6] = static_cast<char>(0x46); // wheel diameter 0.70 m
    bytes[7] = static_cast<char>(0x00); // gear ratio not given
    return bytes;
}

QByteArray windResistancePage(double frontalArea)
{
    QByteArray bytes = page(0x32, 0xFF);
    // The cast drops the fraction instead of rounding: an area of 0.5 gives 43.97 and so 43.
    const auto coefficient = static_cast<long>(frontalArea * 0.6896551724137931 * 1.275 * 100);
    bytes[5] = static_cast<char>(coefficient & 0xFF);
    bytes[6] = static_cast<char>(0x7F); // wind speed 0 km/h
    bytes[7] = static_cast<char>(0x64); // drafting factor 1.00
    return bytes;
}

QByteArray trackResistancePage(double slope, velomira::model::crr rollingResistanceCoefficient)
{
    QByteArray bytes = page(0x33, 0xFF);
    const double limitedSlope = std::isnan(slope) ? -200.0 : std::clamp(slope, -200.0, 200.0);
    // Adding 200 keeps the field from going negative: a slope of 5.5 becomes 20550, or 0x5046,
    // sent as 46 50.
    const long grade = std::lround((limitedSlope + 200.0) * 100);
    bytes[5] = static_cast<char>(grade & 0xFF);
    bytes[6] = static_cast<char>((grade >> 8) & 0xFF);
    bytes[7] = static_cast<char>(clampedRound(rollingResistanceCoefficient.value() * 20000, 0, 255));
    return bytes;
}

QByteArray targetPowerPage(double targetPower)
{
    QByteArray bytes = page(0x31, 0xFF);
    // The field counts quarter watts: 200 W becomes 800, or 0x0320, sent as 20 03.
    const long quarterWatts = clampedRound(targetPower * 4, 0, 65535);
    bytes[6] = static_cast<char>(quarterWatts & 0xFF);
    bytes[7] = static_cast<char>((quarterWatts >> 8) & 0xFF);
    return bytes;
}

QByteArray roadSurfacePage(velomira::model::RoadSurface roadSurface)
{
    QByteArray bytes = page(0xFC, 0x00);
    const auto value = static_cast<quint8>(roadSurface);
    bytes[5] = static_cast<char>(value);
    bytes[6] = static_cast<char>(value == 0 ? 0xFF : 0x63);
    return bytes;
}

} // namespace fec
} // namespace velomira::ant
