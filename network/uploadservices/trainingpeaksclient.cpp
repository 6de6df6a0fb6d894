/*
 * Connects the shared OAuth and upload logic to TrainingPeaks. A free function collects the
 * addresses and client data from the settings for the base class, which then calls back here to
 * read token answers, send a ride as one JSON document, ask for the workouts around its day and
 * reach the refresh token in the rider's profile. The upload and the lookup use the same external
 * id, by which a ride is recognised.
 */
#include "network/uploadservices/trainingpeaksclient.h"

#include "config/uploadservicesettings.h"
#include "network/networkaccessmanager.h"
#include "util/gziputil.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace velomira::network {

using velomira::config::SavedUserProfile;
using velomira::model::ActivitySummary;

namespace {

ThirdPartyUploadClient::ProviderInformation trainingPeaksProvider()
{
    const velomira::config::UploadServiceSettings settings;
    ThirdPartyUploadClient::ProviderInformation provider;
    provider.uploadTarget = velomira::model::UploadTarget::TrainingPeaks;
    provider.clientId = settings.trainingPeaksClientId();
    provider.clientSecret = settings.trainingPeaksClientSecret();
    provider.scope = QStringLiteral("file:write");
    provider.authorizeUrl = settings.trainingPeaksAuthorizeUrl();
    provider.tokenUrl = settings.trainingPeaksTokenUrl();
    provider.responsePagePath = QStringLiteral(":/network/trainingpeaks_auth_ready.html");
    provider.revokeUrl = settings.trainingPeaksRevokeUrl();
    return provider;
}

} // namespace

// trainingPeaksProvider() is a free function because it runs before the base class is constructed.
// The settings are read here and kept, so a changed address takes effect only in a new client.
TrainingPeaksClient::TrainingPeaksClient(NetworkAccessManager& networkAccessManager,
                                         VelomiraAccountHandler& accountHandler, QObject* parent)
    : ThirdPartyUploadClient(networkAccessManager, accountHandler, trainingPeaksProvider(), parent)
    , m_uploadUrl(velomira::config::UploadServiceSettings().trainingPeaksUploadUrl())
    , m_workoutsUrl(velomira::config::UploadServiceSettings().trainingPeaksWorkoutsUrl())
{
}

QJsonObject TrainingPeaksClient::uploadDocument(const ActivitySummary& activitySummary, const QString& uploadName,
                                                const QByteArray& bytes)
{
    // Day and start time come from the same local time, sent without an offset. A ride started at
    // 23:30 UTC with the clock at UTC+2 is filed at 01:30 on the next day.
    const QDateTime start = activitySummary.startTime().toLocalTime();
    return {
        {QStringLiteral("UploadClient"), QStringLiteral("Velomira")},
        {QStringLiteral("Filename"), QStringLiteral("upload.fit.gz")},
        {QStringLiteral("Data"), QString::fromLatin1(velomira::util::gziputil::gzip(bytes).toBase64())},
        {QStringLiteral("Title"), uploadName},
        {QStringLiteral("WorkoutDay"), start.date().toString(Qt::ISODate)},
        {QStringLiteral("StartTime"), start.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))},
        // By this id the ride is found again after a lost answer.
        {QStringLiteral("ExternalId"), externalId(activitySummary)},
    };
}

ThirdPartyUploadClient::TokenResponse TrainingPeaksClient::parseToken(const QJsonObject& json) const
{
    TokenResponse response;
    response.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    response.accessToken = json.value(QStringLiteral("access_token")).toString();
    const int expiresIn = velomira::util::json::wholeInt(json.value(QStringLiteral("expires_in")), 0, lcUpload,
                                                         "expires_in");
    // All three values are required, in renewal answers too: one without a refresh token is turned
    // down. A lifetime of 3600 seconds gives an expiry an hour ahead, of which the base class uses
    // the first 50 minutes.
    if (response.refreshToken.isEmpty() || response.accessToken.isEmpty() || expiresIn == 0) {
        response.errorMessage = QStringLiteral("no valid refresh token received");
        return response;
    }
    response.expiresAt = now().addSecs(expiresIn);
    return response;
}

void TrainingPeaksClient::performUpload(ServiceUploadReply* reply, const ActivitySummary& activitySummary,
                                        const QString& uploadName, const QString&, const QByteArray& bytes)
{
    QNetworkRequest request(m_uploadUrl);
    applyAuthorizationHeader(request);
    QNetworkReply* networkReply = networkAccessManager().postJson(
        request, QJsonDocument(uploadDocument(activitySummary, uploadName, bytes)), m_uploadTimeoutMs);
    watchUpload(reply, networkReply, "TrainingPeaks");
}

void TrainingPeaksClient::performLookup(RideLookupReply* reply, const ActivitySummary& activitySummary)
{
    // Asks for a day on either side: a ride on the 10th is looked for from the 9th to the 11th. It
    // is then still in the range if the computer's time zone changed between upload and lookup,
    // and the external id picks it out among the others.
    const QDate day = activitySummary.startTime().toLocalTime().date();
    QString base = m_workoutsUrl.toString();
    // A configured address ending in one or more slashes would otherwise give a double slash
    // before the first day.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/%1/%2").arg(day.addDays(-1).toString(Qt::ISODate),
                                                                     day.addDays(1).toString(Qt::ISODate))));
    applyAuthorizationHeader(request);
    followLookup(reply, networkAccessManager().get(request, NetworkAccessManager::TransferTimeoutMs),
                 listsExternalId(QStringLiteral("ExternalId"), externalId(activitySummary)));
}

QString TrainingPeaksClient::getRefreshToken(const SavedUserProfile& profile) const
{
    return profile.trainingPeaksRefreshToken();
}

SavedUserProfile TrainingPeaksClient::withNewRefreshToken(const SavedUserProfile& profile, const QString& token) const
{
    return profile.withTrainingPeaksRefreshToken(token);
}

SavedUserProfile TrainingPeaksClient::withTokensRemoved(const SavedUserProfile& profile) const
{
    return profile.withTrainingPeaksTokensRemoved();
}

oauth::OAuthForm TrainingPeaksClient::revocationForm() const
{
    // The refresh token is read from the profile at the time of the call, so the form has to be
    // built before the tokens are removed.
    return {
        {QStringLiteral("client_id"), provider().clientId},
        {QStringLiteral("client_secret"), provider().clientSecret},
        {QStringLiteral("token"), refreshToken()},
    };
}

} // namespace velomira::network
