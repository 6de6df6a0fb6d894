// Messages of the live server. The input is a JSON array of messages: time
// responses go through the client's offset reading, the others to the
// session manager as live payloads.
#include "fuzzsupport.h"

#include "network/livesessionmanager.h"
#include "network/vmraliveclientimpl.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velomira::config {}
using namespace velomira::config;
using namespace velomira::network;

namespace {

// Stands in for the connection: receive() turns each message of the input into the signal a client
// would emit. A time response emits an offset only if one can be read from it, and other messages
// are passed on whole. The manager is set up with a rider and a started activity before the first
// message arrives.
class SilentLiveClient : public VmraLiveClient
{
public:
    bool sendTextMessage(QJsonObject) override { return true; }
    void receive(const QJsonObject& message)
    {
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("time-response")) {
            // A fixed time makes the same input give the same offset on each run.
            const auto now = std::chrono::microseconds(1'700'000'000'000'000LL);
            if (const auto offset = VmraLiveClientImpl::offsetFromTimeResponse(message, now))
                emit serverTimeOffsetChanged(*offset);
        } else {
            emit liveMessageReceived(message);
        }
    }
};

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(velomira::fuzz::bytes(data, size));
    if (!document.isArray())
        return 0;
    SilentLiveClient client;
    LiveSessionManager manager(client);
    static const FullUserProfile rider(
        ApiUserProfile::fromJson({{"userID", 42}, {"userName", "Rider"}}).withActivitySharingEnabled(true),
        SavedUserProfile());
    manager.onUserProfileChanged(rider);
    manager.setActivityStarted(1, 75.0);
    for (const QJsonValue& message : document.array()) {
        // An array element that is not an object becomes an empty one, which has no type and so
        // goes out as a live message.
        client.receive(message.toObject());
        QCoreApplication::sendPostedEvents();
    }
    return 0;
}
