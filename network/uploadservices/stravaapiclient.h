#pragma once

#include "network/uploadservices/thirdpartyuploadclient.h"

#include <QUrl>

namespace velomira::network {

// Strava: rides go up as a gzip-compressed FIT file in a multipart form with
// a name and a description that tells the rider's rings and level and links
// the activity and the ride on the product website.
class StravaApiClient : public ThirdPartyUploadClient
{
    Q_OBJECT

public:
    StravaApiClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                    QObject* parent = nullptr);

    // The description for a ride: the statistics, the activity and the ride.
    static QString description(const velomira::model::ActivitySummary& activitySummary, const QUrl& websiteUrl);

    TokenResponse parseToken(const QJsonObject& json) const override;

protected:
    void performUpload(ServiceUploadReply* reply, const velomira::model::ActivitySummary& activitySummary,
                       const QString& uploadName, const QString& rlvDescription, const QByteArray& bytes) override;
    // The rider's activities of the days around the ride, by external id.
    void performLookup(RideLookupReply* reply, const velomira::model::ActivitySummary& activitySummary) override;
    // The upload's answer: an object whose "error" names a duplicate when the
    // ride is there already, or another error when the file was refused.
    ServiceUploadReply::Outcome acceptedAnswer(const QByteArray& body) const override;
    QString getRefreshToken(const velomira::config::SavedUserProfile& profile) const override;
    velomira::config::SavedUserProfile withNewRefreshToken(const velomira::config::SavedUserProfile& profile,
                                                           const QString& token) const override;
    velomira::config::SavedUserProfile withTokensRemoved(
        const velomira::config::SavedUserProfile& profile) const override;
    QString credentialName() const override { return QStringLiteral("stravaRefreshToken"); }
    oauth::OAuthForm revocationForm() const override;

private:
    QUrl m_uploadUrl;
    QUrl m_activitiesUrl;
    QUrl m_websiteUrl;
};

} // namespace velomira::network
