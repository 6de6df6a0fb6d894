#pragma once

// The product's service as a fake on 127.0.0.1, a web client over it and an
// account handler that signs a rider in there (rider 1234 of the canned
// login answer).

#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "tests/support/web/fakewebservice.h"

#include <QSignalSpy>

#include <memory>

namespace velomira::test {

class SignedInFixture
{
public:
    // Once per test program, after its test environment.
    bool startService()
    {
        m_service = std::make_unique<FakeWebService>();
        if (!m_service->listen())
            return false;
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
        return true;
    }

    // A fresh client and account handler, and the service's canned answers back.
    void makeClient()
    {
        m_service->restoreAnswers();
        m_service->clearRequests();
        m_handler.reset();
        m_client.reset();
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        m_credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_profiles = std::make_unique<velomira::config::ProfileSettings>(*m_credentials);
        m_client = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *m_settings, [this]() -> const velomira::config::FullUserProfile& {
                return m_handler ? m_handler->userProfile() : m_nobody;
            });
        m_handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
    }

    // Signs the rider in and waits for the answer.
    bool signIn(const QString& email = QStringLiteral("rider@example.com"))
    {
        const velomira::config::SavedUserProfile saved(email, QStringLiteral("google-sub-1"), QString(), QImage(),
                                                       velomira::config::UserSimulationSettings());
        velomira::network::UserLoginResult* result = m_handler->login(saved);
        QSignalSpy finished(result, &velomira::network::UserLoginResult::finished);
        const bool ok = finished.wait(10000) && result->isSuccess();
        result->deleteLater();
        return ok;
    }

    FakeWebService& service() { return *m_service; }
    velomira::config::VelomiraSettings& settings() { return *m_settings; }
    velomira::network::VelomiraApiClient& client() { return *m_client; }
    velomira::network::VelomiraAccountHandler& handler() { return *m_handler; }

private:
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_credentials;
    std::unique_ptr<velomira::config::ProfileSettings> m_profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> m_client;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> m_handler;
    velomira::config::FullUserProfile m_nobody;
};

} // namespace velomira::test
