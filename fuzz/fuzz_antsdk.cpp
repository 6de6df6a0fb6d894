// Raw ANT frames through the SDK layer and the demultiplexer: a stick that
// answers every call and delivers the fuzzed frames through the callbacks the
// wrapper registered, the way the SDK does. The input is a series of frames:
// a kind byte, a channel, a code (message id or event code), a length and the
// bytes the SDK writes into the callback's buffer.
#include "fuzzsupport.h"

#include "ant/antmessagedemuxer.h"
#include "ant/antsdkwrapper.h"

#include <QAbstractEventDispatcher>

#include <cstdlib>
#include <cstring>

using namespace velomira::ant;

namespace {

class ScriptedStick : public AntSdk
{
public:
    bool ANT_Init(unsigned char, unsigned long) override { return true; }
    void ANT_Close() override {}
    bool ANT_ResetSystem() override { return true; }
    bool ANT_SetNetworkKey(unsigned char, unsigned char*) override { return true; }
    void ANT_AssignResponseFunction(ResponseFunction function, unsigned char* buffer) override
    {
        response = function;
        responseBuffer = buffer;
    }
    void ANT_AssignChannelEventFunction(unsigned char, ChannelEventFunction function, unsigned char* buffer) override
    {
        channelEvent = function;
        channelEventBuffer = buffer;
    }
    bool ANT_AssignChannel(unsigned char, unsigned char, unsigned char) override { return true; }
    bool ANT_SetChannelId(unsigned char, unsigned short, unsigned char, unsigned char) override { return true; }
    bool ANT_SetChannelRFFreq(unsigned char, unsigned char) override { return true; }
    bool ANT_RxExtMesgsEnable(unsigned char) override { return true; }
    bool ANT_OpenRxScanMode() override { return true; }
    bool ANT_CloseChannel(unsigned char) override { return true; }
    bool ANT_SendExtAcknowledgedData(unsigned char, unsigned char* data) override
    {
        // The SDK reads exactly twelve bytes.
        volatile unsigned char sum = 0;
        for (int i = 0; i < 12; ++i)
            sum = sum + data[i];
        return true;
    }
    bool ANT_GetDeviceUSBInfo(unsigned char, unsigned char* product, unsigned char* serial) override
    {
        std::memset(product, 'p', USB_INFO_BUFFER_SIZE);
        std::memset(serial, 's', USB_INFO_BUFFER_SIZE);
        return true;
    }

    ResponseFunction response = nullptr;
    unsigned char* responseBuffer = nullptr;
    ChannelEventFunction channelEvent = nullptr;
    unsigned char* channelEventBuffer = nullptr;
};

void fill(unsigned char* buffer, const uint8_t* bytes, size_t length)
{
    std::memset(buffer, 0, AntSdk::MESSAGE_BUFFER_SIZE);
    std::memcpy(buffer, bytes, std::min<size_t>(length, AntSdk::MESSAGE_BUFFER_SIZE));
}

} // namespace

namespace {

void run(const uint8_t* data, size_t size)
{
    auto stick = std::make_shared<ScriptedStick>();
    AntSdkWrapper wrapper(stick, QByteArray(8, '\x01'));
    AntMessageDemuxer demuxer;
    QObject::connect(&wrapper, &AntSdkWrapper::broadcastMessageReceived, &demuxer,
                     &AntMessageDemuxer::onBroadcastMessageReceived);
    QObject::connect(&demuxer, &AntMessageDemuxer::sendAcknowledgedMessage, &wrapper,
                     [&wrapper](ChannelId id, QByteArray bytes) { wrapper.sendAcknowledgedMessage(0, id, bytes); });
    const auto checkRate = [](int, AntSensorType, int rpm) {
        if (rpm < 0 || rpm > 100'000)
            abort();
    };
    QObject::connect(&demuxer, &AntMessageDemuxer::cadenceReceived, checkRate);
    QObject::connect(&demuxer, &AntMessageDemuxer::wheelSpeedReceived, checkRate);
    QObject::connect(&demuxer, &AntMessageDemuxer::powerReceived, [](int, AntSensorType, int watts) {
        if (watts < 0 || watts >= 65536)
            abort();
    });
    if (!wrapper.init() || !stick->response || !stick->channelEvent)
        abort();

    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t kind = data[at];
        const uint8_t channel = data[at + 1];
        const uint8_t code = data[at + 2];
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        const uint8_t* bytes = data + at + 4;
        at += 4 + length;
        switch (kind % 4) {
        case 0:
            fill(stick->responseBuffer, bytes, length);
            stick->response(channel, code);
            break;
        case 1:
            fill(stick->channelEventBuffer, bytes, length);
            stick->channelEvent(channel, code);
            break;
        case 2:
            // A broadcast with its extended id, the most common frame.
            fill(stick->channelEventBuffer, bytes, length);
            stick->channelEvent(channel, 0xA3);
            break;
        default: {
            const int device = length >= 2 ? bytes[0] | (bytes[1] << 8) : 0;
            const double value = length >= 3 ? bytes[2] : 0;
            demuxer.setFeCTargetPower(device, value * 8);
            demuxer.setFeCSlope(device, value / 10.0 - 12.0, velomira::model::crr(0.004), 0.4);
            demuxer.setFeCWeight(device, value, 9.0);
            break;
        }
        }
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        abort();
    const QObjectList before = dispatcher->children();
    run(data, size);
    // The run ends with what it began with: what the wrapper and the handlers
    // left to be deleted goes now, and so do the single-shot timers they
    // started (the wrapper's network key, seconds away), which would wait for
    // an event loop that never runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QObject* child : dispatcher->children()) {
        if (!before.contains(child) && child->inherits("QSingleShotTimer"))
            delete child;
    }
    return 0;
}
