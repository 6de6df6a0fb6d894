/*
 * Puts the credential checks in front of an upload service that works with an API key, and leaves
 * the requests themselves to the subclass. uploadRide() and findUploadedRide() test hasToken()
 * first and call performUpload() or performLookup() only when there is a key; without one they end
 * the reply themselves. The key comes through the subclass's getApiKey() from the account
 * handler's saved profile, which is also where disconnectService() clears it.
 */
#include "network/uploadservices/apikeyuploadclient.h"

#include "network/upload/ridelookupreply.h"
#include "network/velomiraaccounthandler.h"
#include "util/logging.h"

#include <QNetworkRequest>

namespace velomira::network {

using velomira::config::FullUserProfile;
using velomira::model::ActivitySummary;

ApiKeyUploadClient::ApiKeyUploadClient(NetworkAccessManager& networkAccessManager,
                                       VelomiraAccountHandler& accountHandler, const ProviderInformation& provider,
                                       QObject* parent)
    : UploadClient(parent)
    , m_networkAccessManager(networkAccessManager)
    , m_accountHandler(accountHandler)
    , m_provider(provider)
{
}

velomira::model::UploadTarget ApiKeyUploadClient::uploadTarget() const
{
    return m_provider.uploadTarget;
}

bool ApiKeyUploadClient::hasToken() const
{
    return !getApiKey(m_accountHandler.userProfile().savedUserProfile()).isEmpty();
}

bool ApiKeyUploadClient::credentialUnknown() const
{
    if (hasToken())
        return false;
    const QString rider = m_accountHandler.userProfile().savedUserProfile().email();
    // The store is asked by the rider's email, so a profile without one gives false here and
    // uploadRide() then reports NotConnected.
    return !rider.isEmpty() && !m_accountHandler.profileSettings().isCredentialKnown(rider, credentialName());
}

ThirdPartyActivityUploadReply* ApiKeyUploadClient::uploadRide(const ActivitySummary& activitySummary,
                                                              const QString& rlvDescription,
                                                              const QByteArray& tcxBytes)
{
    auto* reply = new ServiceUploadReply();
    if (hasToken()) {
        performUpload(reply, activitySummary, determineUploadNameField(activitySummary), rlvDescription, tcxBytes);
        return reply;
    }
    qCWarning(lcUpload) << "ApiKeyUploadClient::uploadRide called without an API key configured";
    // Both outcomes end the reply as failed, but only CredentialsUnavailable makes
    // keepsRidePending() true.
    reply->finishWith(credentialUnknown() ? ServiceUploadReply::Outcome::CredentialsUnavailable
                                          : ServiceUploadReply::Outcome::NotConnected);
    return reply;
}

RideLookupReply* ApiKeyUploadClient::findUploadedRide(const ActivitySummary& activitySummary)
{
    auto* reply = new RideLookupReply();
    if (hasToken())
        performLookup(reply, activitySummary);
    else
        reply->setResult(RideLookupReply::Result::Unknown);
    return reply;
}

void ApiKeyUploadClient::disconnectService()
{
    const FullUserProfile& current = m_accountHandler.userProfile();
    // Without a valid saved profile nothing is replaced, yet disconnected() is still emitted
    // below.
    if (current.savedUserProfile().isValid())
        m_accountHandler.replaceUserProfile(
            FullUserProfile(current.apiUserProfile(), withNewApiKey(current.savedUserProfile(), QString())));
    emit disconnected();
}

void ApiKeyUploadClient::applyAuthorizationHeader(QNetworkRequest& request) const
{
    const QString key = getApiKey(m_accountHandler.userProfile().savedUserProfile());
    // Basic authentication takes user and password joined by a colon in Base64, so for the key abc
    // the text API_KEY:abc is encoded.
    request.setRawHeader("Authorization", "Basic " + QStringLiteral("API_KEY:%1").arg(key).toUtf8().toBase64());
}

} // namespace velomira::network
