#pragma once

#include "ant/antbroadcastmessage.h"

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

} // namespace velomira::ant
