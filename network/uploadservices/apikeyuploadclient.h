#pragma once

#include "config/saveduserprofile.h"
#include "network/upload/uploadclient.h"
#include "network/uploadservices/serviceuploadreply.h"

class QNetworkRequest;

namespace velomira::network {

class NetworkAccessManager;
class VelomiraAccountHandler;

// An upload service that the rider connects with a personal API key. The key
// is read from the rider's saved profile (kept in the credential store) at
// every request, so a key changed in the settings applies at once; it is
// never logged.
class ApiKeyUploadClient : public UploadClient
{
    Q_OBJECT

public:
    struct ProviderInformation
    {
        velomira::model::UploadTarget uploadTarget = velomira::model::UploadTarget::IntervalsIcu;
    };

    ApiKeyUploadClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                       const ProviderInformation& provider, QObject* parent = nullptr);

    velomira::model::UploadTarget uploadTarget() const override;
    bool hasToken() const override;
    // True while the credential store has not answered for the key, so an
    // empty key does not yet mean "not connected".
    bool credentialUnknown() const;

public slots:
    ThirdPartyActivityUploadReply* uploadRide(const velomira::model::ActivitySummary& activitySummary,
                                              const QString& rlvDescription, const QByteArray& tcxBytes) override;
    RideLookupReply* findUploadedRide(const velomira::model::ActivitySummary& activitySummary) override;
    // Forgets the key (there is nothing to withdraw at the service).
    void disconnectService();

signals:
    void disconnected();

protected:
    virtual void performUpload(ServiceUploadReply* reply, const velomira::model::ActivitySummary& activitySummary,
                               const QString& uploadName, const QString& rlvDescription, const QByteArray& bytes) = 0;
    // Asks the service, with the key, whether it holds the ride.
    virtual void performLookup(RideLookupReply* reply, const velomira::model::ActivitySummary& activitySummary) = 0;
    virtual QString getApiKey(const velomira::config::SavedUserProfile& profile) const = 0;
    virtual velomira::config::SavedUserProfile withNewApiKey(const velomira::config::SavedUserProfile& profile,
                                                             const QString& key) const = 0;
    // The name of the key in the credential store.
    virtual QString credentialName() const = 0;

    void applyAuthorizationHeader(QNetworkRequest& request) const;
    NetworkAccessManager& networkAccessManager() const { return m_networkAccessManager; }

private:
    NetworkAccessManager& m_networkAccessManager;
    VelomiraAccountHandler& m_accountHandler;
    ProviderInformation m_provider;
};

} // namespace velomira::network
