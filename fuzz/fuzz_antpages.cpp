// ANT+ broadcast pages through the per-device handlers. The input is a series
// of records: a profile byte, the time since the previous broadcast in
// milliseconds (two bytes) and the eight content bytes.
#include "fuzzsupport.h"

#include "ant/antheartratemessagehandler.h"
#include "ant/antpowermessagehandler.h"
#include "ant/antspeedandcadencemessagehandler.h"
#include "ant/fectrainermessagehandler.h"

#include <cstdlib>

using namespace velomira::ant;

// Feeds one input to six handlers that live for a single call, so whatever a handler keeps from
// one record is there for its next. All six share one clock, which never runs backwards. The
// speed, cadence and combined handlers report through signals to a range check that ends the
// process; the other three have no check on their results here.
VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ChannelId heartRateId(1, AntSensorType::HEART_RATE, 1);
    const ChannelId powerId(2, AntSensorType::POWER, 1);
    const ChannelId speedId(3, AntSensorType::SPEED, 1);
    const ChannelId cadenceId(4, AntSensorType::CADENCE, 1);
    const ChannelId combinedId(5, AntSensorType::SPEED_AND_CADENCE, 1);
    const ChannelId trainerId(6, AntSensorType::SMART_TRAINER, 5);
    AntHeartRateMessageHandler heartRate(heartRateId);
    AntPowerMessageHandler power(powerId);
    AntSpeedAndCadenceMessageHandler speed(speedId);
    AntSpeedAndCadenceMessageHandler cadence(cadenceId);
    AntSpeedAndCadenceMessageHandler combined(combinedId);
    FeCTrainerMessageHandler trainer(trainerId);

    // Connected without a receiver object, so it runs directly inside the handler's call and
    // abort() stops at the record that caused the bad value.
    const auto checkRate = [](int, AntSensorType, int rpm) {
        if (rpm < 0 || rpm > 100'000)
            abort();
    };
    for (auto* handler : {&speed, &cadence, &combined}) {
        QObject::connect(handler, &AntSpeedAndCadenceMessageHandler::cadenceReceived, checkRate);
        QObject::connect(handler, &AntSpeedAndCadenceMessageHandler::wheelSpeedReceived, checkRate);
    }

    // A fixed start rather than the real time, so an input replays identically.
    ReceiveTime time{std::chrono::seconds(1'700'000'000)};
    constexpr size_t kRecordBytes = 11;
    // An incomplete last record is ignored: 25 bytes give two records and leave three unread.
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        const uint8_t* record = data + at;
        // Low byte first: 0x10, 0x02 adds 528 ms. Records for other handlers also advance the
        // time.
        time += std::chrono::milliseconds(record[1] | (record[2] << 8));
        AntBroadcastMessage::Content content;
        std::copy(record + 3, record + kRecordBytes, content.begin());
        // The remainder gives every byte value a handler: 7 selects power.
        switch (record[0] % 6) {
        case 0: heartRate.handleBroadcastMessage(AntBroadcastMessage(heartRateId, content), time); break;
        case 1: power.handleBroadcastMessage(AntBroadcastMessage(powerId, content), time); break;
        case 2: speed.handleBroadcastMessage(AntBroadcastMessage(speedId, content), time); break;
        case 3: cadence.handleBroadcastMessage(AntBroadcastMessage(cadenceId, content), time); break;
        case 4: combined.handleBroadcastMessage(AntBroadcastMessage(combinedId, content), time); break;
        default: trainer.handleBroadcastMessage(AntBroadcastMessage(trainerId, content), time); break;
        }
    }
    return 0;
}
