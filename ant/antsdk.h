#pragma once

#include <memory>

namespace velomira::ant {

// The calls of the closed ANT SDK that the wrapper uses, with the SDK's own
// names and arguments, so a real libant, a stand-in without a stick and a fake
// stick for tests are interchangeable. The SDK calls the two callbacks on a
// thread of its own after it has filled the buffer registered with them.
class AntSdk
{
public:
    using ResponseFunction = bool (*)(unsigned char channel, unsigned char responseMessageId);
    using ChannelEventFunction = bool (*)(unsigned char channel, unsigned char eventCode);

    static constexpr int MESSAGE_BUFFER_SIZE = 41;
    static constexpr int USB_INFO_BUFFER_SIZE = 256;

    virtual ~AntSdk() = default;

    virtual bool ANT_Init(unsigned char usbDevice, unsigned long baudRate) = 0;
    virtual void ANT_Close() = 0;
    virtual bool ANT_ResetSystem() = 0;
    // key: eight bytes
    virtual bool ANT_SetNetworkKey(unsigned char networkNumber, unsigned char* key) = 0;
    virtual void ANT_AssignResponseFunction(ResponseFunction function, unsigned char* responseBuffer) = 0;
    virtual void ANT_AssignChannelEventFunction(unsigned char channel, ChannelEventFunction function,
                                                unsigned char* eventBuffer) = 0;
    virtual bool ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char networkNumber) = 0;
    virtual bool ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                                  unsigned char transmissionType) = 0;
    virtual bool ANT_SetChannelRFFreq(unsigned char channel, unsigned char rfFrequency) = 0;
    virtual bool ANT_RxExtMesgsEnable(unsigned char enable) = 0;
    virtual bool ANT_OpenRxScanMode() = 0;
    virtual bool ANT_CloseChannel(unsigned char channel) = 0;
    // data: four extended-id bytes followed by the eight payload bytes
    virtual bool ANT_SendExtAcknowledgedData(unsigned char channel, unsigned char* data) = 0;
    // product and serial: USB_INFO_BUFFER_SIZE bytes each, filled with NUL-terminated texts
    virtual bool ANT_GetDeviceUSBInfo(unsigned char usbDevice, unsigned char* product, unsigned char* serial) = 0;
};

// Binds the installed libant when there is one; otherwise answers with an SDK
// that finds no stick, so the dispatch keeps retrying without a fuss.
std::shared_ptr<AntSdk> createDefaultAntSdk();

// An SDK without a stick: ANT_Init fails and every other call does nothing.
class NullAntSdk : public AntSdk
{
public:
    bool ANT_Init(unsigned char, unsigned long) override { return false; }
    void ANT_Close() override {}
    bool ANT_ResetSystem() override { return false; }
    bool ANT_SetNetworkKey(unsigned char, unsigned char*) override { return false; }
    void ANT_AssignResponseFunction(ResponseFunction, unsigned char*) override {}
    void ANT_AssignChannelEventFunction(unsigned char, ChannelEventFunction, unsigned char*) override {}
    bool ANT_AssignChannel(unsigned char, unsigned char, unsigned char) override { return false; }
    bool ANT_SetChannelId(unsigned char, unsigned short, unsigned char, unsigned char) override { return false; }
    bool ANT_SetChannelRFFreq(unsigned char, unsigned char) override { return false; }
    bool ANT_RxExtMesgsEnable(unsigned char) override { return false; }
    bool ANT_OpenRxScanMode() override { return false; }
    bool ANT_CloseChannel(unsigned char) override { return false; }
    bool ANT_SendExtAcknowledgedData(unsigned char, unsigned char*) override { return false; }
    bool ANT_GetDeviceUSBInfo(unsigned char, unsigned char*, unsigned char*) override { return false; }
};

} // namespace velomira::ant
