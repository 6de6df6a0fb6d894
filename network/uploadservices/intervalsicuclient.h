#pragma once

#include "network/uploadservices/apikeyuploadclient.h"

#include <QUrl>

namespace velomira::network {

// intervals.icu: rides go up uncompressed as a FIT file in a multipart form,
// with HTTP basic authentication (user "API_KEY", the rider's key as password).
class IntervalsIcuClient : public ApiKeyUploadClient
{
    Q_OBJECT

public:
    IntervalsIcuClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                       QObject* parent = nullptr);

public slots:
    // Asks the service whether the stored key is accepted; returns at once.
    void testConnection();

signals:
    void testConnectionSucceeded();
    void testConnectionFailed(const QString& errorMessage);

protected:
    void performUpload(ServiceUploadReply* reply, const velomira::model::ActivitySummary& activitySummary,
                       const QString& uploadName, const QString& rlvDescription, const QByteArray& bytes) override;
    // The rider's activities of the days around the ride, by external id.
    void performLookup(RideLookupReply* reply, const velomira::model::ActivitySummary& activitySummary) override;
    QString getApiKey(const velomira::config::SavedUserProfile& profile) const override;
    velomira::config::SavedUserProfile withNewApiKey(const velomira::config::SavedUserProfile& profile,
                                                     const QString& key) const override;
    QString credentialName() const override { return QStringLiteral("intervalsIcuApiKey"); }

private:
    QUrl address(const QString& path) const;

    QUrl m_apiUrl;
};

} // namespace velomira::network
