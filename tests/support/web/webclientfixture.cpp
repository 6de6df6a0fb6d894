/*
 * Starts a fake web service, publishes its address in the environment, builds API clients that use
 * it, and makes a synthetic flat ride.
 */
#include "tests/support/web/webclientfixture.h"

#include "model/profile.h"

using velomira::model::RealLifeVideoFileType;

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideoDetails;

using velomira::config::FullUserProfile;
using velomira::config::VelomiraSettings;
using velomira::model::RealLifeVideo;

namespace velomira::test {

bool WebClientFixture::startService()
{
    m_service = std::make_unique<FakeWebService>();
    if (!m_service->listen())
        return false;
    qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
    return true;
}

void WebClientFixture::makeClient(bool staging)
{
    // The old client was given a reference to the old settings, so it has to go before they are
    // replaced.
    m_client.reset();
    m_settings = std::make_unique<VelomiraSettings>();
    // The lambda reads profile at each call, so a test can change the rider after the client is
    // made.
    m_client = std::make_unique<velomira::network::VelomiraApiClient>(
        staging, *m_settings, [this]() -> const FullUserProfile& { return profile; });
}

RealLifeVideo flatWebRide(int id, double length)
{
    std::vector<ProfileEntry> entries;
    // Points lie 50 m apart: a length of 120 gives 0, 50 and 100, and a negative length gives
    // none.
    for (double d = 0; d <= length; d += 50.0)
        entries.emplace_back(d, 0.0, 100.0);
    const RealLifeVideoDetails details(id, "control.vmrt", "Pass", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(ProfileType::SLOPE, entries), {}, {}, {});
}

} // namespace velomira::test
