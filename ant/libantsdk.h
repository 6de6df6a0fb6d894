/*
 * Implements the AntSdk interface on top of function pointers looked up in a shared library.
 * Objects come from load, which hands one out when every pointer is set, so the methods can be
 * called right away. The library handle and the table live in the same object and are used
 * together.
 */
#pragma once

#include "ant/antsdk.h"

#include <QLibrary>

#include <memory>

namespace velomira::ant {

// The installed libant, bound at run time. The library's boolean results are
// read as a single byte, which is right whether it returns a byte or an int.
class LibAntSdk : public AntSdk
{
public:
    // Null when no libant can be loaded or one of its calls is missing.
    static std::unique_ptr<LibAntSdk> load(const QString& libraryName = QStringLiteral("ant"));
    ~LibAntSdk() override;

    // The overrides pass their arguments straight through and add no state, locking or retries;
    // ordering the calls is up to the user of the interface.
    bool ANT_Init(unsigned char usbDevice, unsigned long baudRate) override;
    void ANT_Close() override;
    bool ANT_ResetSystem() override;
    bool ANT_SetNetworkKey(unsigned char networkNumber, unsigned char* key) override;
    void ANT_AssignResponseFunction(ResponseFunction function, unsigned char* responseBuffer) override;
    void ANT_AssignChannelEventFunction(unsigned char channel, ChannelEventFunction function,
                                        unsigned char* eventBuffer) override;
    bool ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char networkNumber) override;
    bool ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                          unsigned char transmissionType) override;
    bool ANT_SetChannelRFFreq(unsigned char channel, unsigned char rfFrequency) override;
    bool ANT_RxExtMesgsEnable(unsigned char enable) override;
    bool ANT_OpenRxScanMode() override;
    bool ANT_CloseChannel(unsigned char channel) override;
    bool ANT_SendExtAcknowledgedData(unsigned char channel, unsigned char* data) override;
    bool ANT_GetDeviceUSBInfo(unsigned char usbDevice, unsigned char* product, unsigned char* serial) override;

private:
    using SdkBool = unsigned char;
    // One pointer per library function, null until load resolves it. The signatures must match the
    // library exactly, because the symbols are cast without a check. A new entry also needs its
    // resolve call in load, or it stays null and crashes when used.
    struct Functions
    {
        SdkBool (*init)(unsigned char, unsigned long) = nullptr;
        void (*close)() = nullptr;
        SdkBool (*resetSystem)() = nullptr;
        SdkBool (*setNetworkKey)(unsigned char, unsigned char*) = nullptr;
        void (*assignResponseFunction)(ResponseFunction, unsigned char*) = nullptr;
        void (*assignChannelEventFunction)(unsigned char, ChannelEventFunction, unsigned char*) = nullptr;
        SdkBool (*assignChannel)(unsigned char, unsigned char, unsigned char) = nullptr;
        SdkBool (*setChannelId)(unsigned char, unsigned short, unsigned char, unsigned char) = nullptr;
        SdkBool (*setChannelRFFreq)(unsigned char, unsigned char) = nullptr;
        SdkBool (*rxExtMesgsEnable)(unsigned char) = nullptr;
        SdkBool (*openRxScanMode)() = nullptr;
        SdkBool (*closeChannel)(unsigned char) = nullptr;
        SdkBool (*sendExtAcknowledgedData)(unsigned char, unsigned char*) = nullptr;
        SdkBool (*getDeviceUSBInfo)(unsigned char, unsigned char*, unsigned char*) = nullptr;
    };

    // Private, so an object with an empty table cannot be made outside load.
    LibAntSdk() = default;

    // Must stay loaded while the pointers in m_functions are in use, as they point into it.
    QLibrary m_library;
    Functions m_functions;
};

} // namespace velomira::ant
