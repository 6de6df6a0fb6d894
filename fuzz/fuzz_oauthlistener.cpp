// What a browser sends to the sign-in flow's loopback listener.
#include "fuzzsupport.h"

#include "network/oauth/loopbackoauthflow.h"

#include <QUrlQuery>

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using velomira::network::oauth::ListenerRequest;
    const QByteArray received = velomira::fuzz::bytes(data, size);
    const ListenerRequest request = velomira::network::oauth::readListenerRequest(received);
    if (request.state != ListenerRequest::State::Complete)
        return 0;
    // A complete request has ended its head.
    if (!received.contains("\r\n\r\n"))
        abort();
    // What the flow reads from the redirect.
    const QUrlQuery query(request.target);
    for (const char* name : {"state", "code", "error", "error_description"})
        (void)query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    (void)request.target.path();
    return 0;
}
