#pragma once

#include "network/rideservicereplies.h"


namespace velomira::model {
class RealLifeVideo;
}

namespace velomira::network {
class VelomiraApiClient;
}

namespace velomira::ride {

using velomira::network::PoiReply;

// What the points-of-interest manager needs of the web service.
class PoiApiClient
{
public:
    virtual ~PoiApiClient() = default;
    // A new reply, owned by the caller.
    virtual PoiReply* requestPoisForRide(const velomira::model::RealLifeVideo& ride) = 0;
};

// The ride's points of interest from the web API client.
class ApiPoiClient : public PoiApiClient
{
public:
    // The client must outlive this object.
    explicit ApiPoiClient(velomira::network::VelomiraApiClient& client);

    PoiReply* requestPoisForRide(const velomira::model::RealLifeVideo& ride) override;

private:
    velomira::network::VelomiraApiClient& m_client;
};

} // namespace velomira::ride
