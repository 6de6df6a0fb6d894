#pragma once

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "model/reallifevideo.h"
#include "network/velomiraapiclient.h"
#include "tests/support/web/fakewebservice.h"

#include <memory>

using velomira::config::FullUserProfile;
using velomira::config::VelomiraSettings;
using velomira::model::RealLifeVideo;

namespace velomira::test {

// A web API client whose service is a fake one. The client reads
// VELOMIRA_API_URL once per process, so a test program makes its first
// fixture in initTestCase (after its test environment) and keeps the service.
class WebClientFixture
{
public:
    // Starts the service and points VELOMIRA_API_URL at it.
    bool startService();
    // A new settings object and a client asking profile() for the rider.
    void makeClient(bool staging = false);

    FakeWebService& service() { return *m_service; }
    VelomiraSettings& settings() { return *m_settings; }
    velomira::network::VelomiraApiClient& client() { return *m_client; }
    // The rider the client sees; nobody signed in at first.
    FullUserProfile profile;

private:
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<velomira::network::VelomiraApiClient> m_client;
};

// A web ride of that id and length in metres, flat at 100 m.
RealLifeVideo flatWebRide(int id, double length);

} // namespace velomira::test
