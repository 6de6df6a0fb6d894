#pragma once

#include "model/ridephysics.h"
#include "sensor/antbroadcastmessage.h"

#include <QByteArray>

namespace velomira::ant {

// General FE data, page 0x10.
class GeneralFeCMessage
{
public:
    static constexpr int STATIONARY_TRAINER = 25;
    // Logs when the equipment is not a stationary trainer.
    explicit GeneralFeCMessage(const AntBroadcastMessage& message);
    int equipmentType() const { return m_equipmentType; }

private:
    int m_equipmentType = 0;
};

// Specific trainer data, page 0x19.
class FeCTrainerDataMessage
{
public:
    static constexpr int NO_VALID_POWER = 0xFFF;
    explicit FeCTrainerDataMessage(const AntBroadcastMessage& message) : m_message(message) {}
    bool hasCadence() const { return cadence() != 0xFF; }
    int cadence() const { return m_message.contentByte(2); }
    int instantaneousPower() const { return m_message.contentShort(5) & 0x0FFF; }
    bool userConfigurationNeeded() const { return (m_message.contentByte(6) & 0x40) != 0; }

private:
    AntBroadcastMessage m_message;
};

// FE capabilities, page 0x36.
class FeCCapabilitiesMessage
{
public:
    explicit FeCCapabilitiesMessage(const AntBroadcastMessage& message) : m_message(message) {}
    int maxResistanceNewtons() const { return m_message.contentShort(5); }
    bool simulationModeSupported() const { return (m_message.contentByte(7) & 0x04) != 0; }

private:
    AntBroadcastMessage m_message;
};

// The FE-C control pages, eight bytes each, byte-identical for ANT+ and for
// FE-C over Bluetooth.
namespace fec {

QByteArray userConfigurationPage(double cyclistWeightInKilograms, double bikeWeightInKilograms);
QByteArray windResistancePage(double frontalArea);
// Out-of-range values are clamped rather than wrapped into the field: the
// slope to ±200 %, the coefficient to 0…255 units of 5·10⁻⁵.
QByteArray trackResistancePage(double slope, velomira::model::crr rollingResistanceCoefficient);
// The target is clamped to the field's 0…16383.75 W; a negative one is 0 W.
QByteArray targetPowerPage(double targetPower);
QByteArray roadSurfacePage(velomira::model::RoadSurface roadSurface);

} // namespace fec
} // namespace velomira::ant
