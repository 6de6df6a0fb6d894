#pragma once

#include "network/uploadservices/thirdpartyuploadclient.h"

#include <QJsonObject>
#include <QUrl>

namespace velomira::network {

// TrainingPeaks: rides go up as a JSON document carrying the gzip-compressed
// FIT file in Base64 with a title, the workout day and the local start time.
class TrainingPeaksClient : public ThirdPartyUploadClient
{
    Q_OBJECT

public:
    static constexpr int UPLOAD_TIMEOUT_MS = 20000;

    TrainingPeaksClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                        QObject* parent = nullptr);

    static QJsonObject uploadDocument(const velomira::model::ActivitySummary& activitySummary,
                                      const QString& uploadName, const QByteArray& bytes);

    TokenResponse parseToken(const QJsonObject& json) const override;
    // Tests shorten the wait for a stalled upload.
    void setUploadTimeoutMs(int timeoutMs) { m_uploadTimeoutMs = timeoutMs; }

protected:
    void performUpload(ServiceUploadReply* reply, const velomira::model::ActivitySummary& activitySummary,
                       const QString& uploadName, const QString& rlvDescription, const QByteArray& bytes) override;
    // The rider's workouts of the days around the ride, by external id.
    void performLookup(RideLookupReply* reply, const velomira::model::ActivitySummary& activitySummary) override;
    QString getRefreshToken(const velomira::config::SavedUserProfile& profile) const override;
    velomira::config::SavedUserProfile withNewRefreshToken(const velomira::config::SavedUserProfile& profile,
                                                           const QString& token) const override;
    velomira::config::SavedUserProfile withTokensRemoved(
        const velomira::config::SavedUserProfile& profile) const override;
    QString credentialName() const override { return QStringLiteral("trainingPeaksRefreshToken"); }
    oauth::OAuthForm revocationForm() const override;

private:
    QUrl m_uploadUrl;
    QUrl m_workoutsUrl;
    int m_uploadTimeoutMs = UPLOAD_TIMEOUT_MS;
};

} // namespace velomira::network
