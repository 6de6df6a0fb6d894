/*
 * Passes the request for a ride's points of interest straight to the API client and returns its
 * reply unchanged.
 */
#include "ride/session/poiapiclient.h"

#include "network/velomiraapiclient.h"

using velomira::model::RealLifeVideo;

namespace velomira::ride {

ApiPoiClient::ApiPoiClient(velomira::network::VelomiraApiClient& client)
    : m_client(client)
{
}

PoiReply* ApiPoiClient::requestPoisForRide(const RealLifeVideo& ride)
{
    return m_client.requestPoisForRide(ride);
}

} // namespace velomira::ride
