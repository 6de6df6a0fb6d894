#pragma once

namespace velomira::network {
class VelomiraApiClient;
}

namespace velomira::maingui {

// Stores a rider's rating of a ride with the web service. Nothing is shown
// to the rider either way; a failed rating is logged and not retried.
void saveRideRating(velomira::network::VelomiraApiClient& client, int rideId, int rating);

} // namespace velomira::maingui
