#pragma once

// A rider signed in on an account handler whose web client points nowhere:
// the settings panes only read and replace the profile, they never log in.

#include "config/apiuserprofile.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"

#include <QJsonObject>
#include <QSettings>

#include <memory>

namespace velomira::test {

class RiderFixture
{
public:
    static constexpr const char* RIDER = "rider@example.com";

    RiderFixture()
    {
        settings = std::make_unique<velomira::config::VelomiraSettings>();
        credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        profiles = std::make_unique<velomira::config::ProfileSettings>(*credentials);
        api = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *settings, [this]() -> const velomira::config::FullUserProfile& {
                return handler ? handler->userProfile() : m_nobody;
            });
        handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*api, *profiles, *settings);
    }

    ~RiderFixture()
    {
        handler.reset();
        api.reset();
        profiles.reset();
        credentials.reset();
        settings.reset();
        // Only what the panes write goes; the fake services' addresses stay.
        QSettings store;
        for (const char* group : {"userProfiles", "vazeZuzidu", "ride"})
            store.remove(QString::fromLatin1(group));
        for (const char* key : {"units", "tcxSaveFolder", "downloadRegion", "hdVideoEnabled", "4kVideoEnabled",
                                "videoFolders"})
            store.remove(QString::fromLatin1(key));
    }

    // Makes the rider current, with the service's record when ftp > 0.
    void signIn(int ftp = 0, bool fixedPower = false,
                const velomira::config::UserSimulationSettings& simulation = {})
    {
        const velomira::config::SavedUserProfile saved(QString::fromLatin1(RIDER), QStringLiteral("sub-1"), QString(),
                                                       QImage(), simulation);
        velomira::config::ApiUserProfile record;
        if (ftp > 0)
            record = velomira::config::ApiUserProfile::fromJson(
                QJsonObject{{QStringLiteral("userID"), 1234}, {QStringLiteral("userName"), QStringLiteral("Rider")},
                            {QStringLiteral("jwt_token"), QString()}, {QStringLiteral("FTP"), ftp},
                            {QStringLiteral("accessLevel"), 1},
                            {QStringLiteral("fixed_power"), fixedPower ? 1 : 0}});
        handler->replaceUserProfile(velomira::config::FullUserProfile(record, saved));
        emit handler->userLoginCompleted(handler->userProfile());
    }

    // The rider's profile as the store would give it back at the next start.
    velomira::config::SavedUserProfile storedProfile() const
    {
        for (const auto& saved : handler->allUserProfiles())
            if (saved.email() == QLatin1String(RIDER))
                return saved;
        return {};
    }

    std::unique_ptr<velomira::config::VelomiraSettings> settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> credentials;
    std::unique_ptr<velomira::config::ProfileSettings> profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> api;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> handler;

private:
    velomira::config::FullUserProfile m_nobody;
};

} // namespace velomira::test
