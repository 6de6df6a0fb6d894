/*
 * Loads the ANT library at run time and forwards each SDK call to the function found there. The
 * load method fills the whole function table or returns null, and the forwarding methods rely on
 * that: they call their pointers without checking them. Nonzero results become true. When loading
 * fails, createDefaultAntSdk supplies a NullAntSdk, so its callers get an object either way.
 */
#include "ant/libantsdk.h"

#include "util/logging.h"

namespace velomira::ant {

namespace {
// Deduces the pointer type from the table field, so the cast matches the signature declared there.
// A missing symbol leaves the field null and is logged by name.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        qCWarning(lcAnt) << "ANT: libant lacks" << name;
    return function != nullptr;
}
} // namespace

std::unique_ptr<LibAntSdk> LibAntSdk::load(const QString& libraryName)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<LibAntSdk> sdk(new LibAntSdk);
    sdk->m_library.setFileName(libraryName);
    if (!sdk->m_library.load()) {
        qCDebug(lcAnt) << "ANT: no ANT SDK library found:" << sdk->m_library.errorString();
        return nullptr;
    }
    auto& f = sdk->m_functions;
    auto& lib = sdk->m_library;
    // The chain stops at the first missing symbol, so one warning is logged and the later fields
    // stay null.
    const bool complete = resolve(lib, "ANT_Init", f.init) && resolve(lib, "ANT_Close", f.close)
        && resolve(lib, "ANT_ResetSystem", f.resetSystem) && resolve(lib, "ANT_SetNetworkKey", f.setNetworkKey)
        && resolve(lib, "ANT_AssignResponseFunction", f.assignResponseFunction)
        && resolve(lib, "ANT_AssignChannelEventFunction", f.assignChannelEventFunction)
        && resolve(lib, "ANT_AssignChannel", f.assignChannel) && resolve(lib, "ANT_SetChannelId", f.setChannelId)
        && resolve(lib, "ANT_SetChannelRFFreq", f.setChannelRFFreq)
        && resolve(lib, "ANT_RxExtMesgsEnable", f.rxExtMesgsEnable)
        && resolve(lib, "ANT_OpenRxScanMode", f.openRxScanMode) && resolve(lib, "ANT_CloseChannel", f.closeChannel)
        && resolve(lib, "ANT_SendExtAcknowledgedData", f.sendExtAcknowledgedData)
        && resolve(lib, "ANT_GetDeviceUSBInfo", f.getDeviceUSBInfo);
    // A partly filled table must not get out, since a call through a null pointer would crash.
    // Returning here destroys the object.
    if (!complete)
        return nullptr;
    return sdk;
}

// Destroying a QLibrary does not unload the library, so its code stays mapped in the process after
// this object is gone.
LibAntSdk::~LibAntSdk() = default;

bool LibAntSdk::ANT_Init(unsigned char usbDevice, unsigned long baudRate)
{
    // The library's byte is compared with zero, so 1 and 255 both count as success.
    return m_functions.init(usbDevice, baudRate) != 0;
}
void LibAntSdk::ANT_Close() { m_functions.close(); }
bool LibAntSdk::ANT_ResetSystem() { return m_functions.resetSystem() != 0; }
bool LibAntSdk::ANT_SetNetworkKey(unsigned char networkNumber, unsigned char* key)
{
    return m_functions.setNetworkKey(networkNumber, key) != 0;
}
void LibAntSdk::ANT_AssignResponseFunction(ResponseFunction function, unsigned char* responseBuffer)
{
    // The callback and buffer are passed on as they are, and no copy is kept here; the caller
    // keeps charge of the buffer.
    m_functions.assignResponseFunction(function, responseBuffer);
}
void LibAntSdk::ANT_AssignChannelEventFunction(unsigned char channel, ChannelEventFunction function,
                                               unsigned char* eventBuffer)
{
    m_functions.assignChannelEventFunction(channel, function, eventBuffer);
}
bool LibAntSdk::ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char networkNumber)
{
    return m_functions.assignChannel(channel, channelType, networkNumber) != 0;
}
bool LibAntSdk::ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                                 unsigned char transmissionType)
{
    return m_functions.setChannelId(channel, deviceNumber, deviceType, transmissionType) != 0;
}
bool LibAntSdk::ANT_SetChannelRFFreq(unsigned char channel, unsigned char rfFrequency)
{
    return m_functions.setChannelRFFreq(channel, rfFrequency) != 0;
}
bool LibAntSdk::ANT_RxExtMesgsEnable(unsigned char enable) { return m_functions.rxExtMesgsEnable(enable) != 0; }
bool LibAntSdk::ANT_OpenRxScanMode() { return m_functions.openRxScanMode() != 0; }
bool LibAntSdk::ANT_CloseChannel(unsigned char channel) { return m_functions.closeChannel(channel) != 0; }
bool LibAntSdk::ANT_SendExtAcknowledgedData(unsigned char channel, unsigned char* data)
{
    return m_functions.sendExtAcknowledgedData(channel, data) != 0;
}
bool LibAntSdk::ANT_GetDeviceUSBInfo(unsigned char usbDevice, unsigned char* product, unsigned char* serial)
{
    return m_functions.getDeviceUSBInfo(usbDevice, product, serial) != 0;
}

std::shared_ptr<AntSdk> createDefaultAntSdk()
{
    // The unique_ptr converts to a shared_ptr on return, handing over ownership.
    if (auto sdk = LibAntSdk::load())
        return sdk;
    return std::make_shared<NullAntSdk>();
}

} // namespace velomira::ant
