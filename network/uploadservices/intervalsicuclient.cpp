#include "network/uploadservices/intervalsicuclient.h"

#include "config/uploadservicesettings.h"
#include "network/networkaccessmanager.h"
#include "network/uploadutil.h"
#include "util/logging.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>

namespace velomira::network {

using velomira::config::SavedUserProfile;
using velomira::model::ActivitySummary;

IntervalsIcuClient::IntervalsIcuClient(NetworkAccessManager& networkAccessManager,
                                       VelomiraAccountHandler& accountHandler, QObject* parent)
    : ApiKeyUploadClient(networkAccessManager, accountHandler, {velomira::model::UploadTarget::IntervalsIcu}, parent)
    , m_apiUrl(velomira::config::UploadServiceSettings().intervalsIcuApiUrl())
{
}

QUrl IntervalsIcuClient::address(const QString& path) const
{
    QString base = m_apiUrl.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

QString IntervalsIcuClient::externalId(const ActivitySummary& activitySummary)
{
    const QDateTime start = activitySummary.startTime().toUTC();
    if (!start.isValid())
        return QStringLiteral("velomira-%1").arg(activitySummary.id());
    return QStringLiteral("velomira-%1-%2")
        .arg(start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")))
        .arg(activitySummary.id());
}

void IntervalsIcuClient::performUpload(ServiceUploadReply* reply, const ActivitySummary& activitySummary,
                                       const QString& uploadName, const QString& rlvDescription,
                                       const QByteArray& bytes)
{
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto* file = new QBuffer(multiPart);
    file->setData(bytes);
    file->open(QIODevice::ReadOnly);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"ride.fit\""));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    filePart.setBodyDevice(file);
    multiPart->append(filePart);
    uploadutil::addFormPart(multiPart, QStringLiteral("name"), uploadName);
    uploadutil::addFormPart(multiPart, QStringLiteral("description"), rlvDescription);
    uploadutil::addFormPart(multiPart, QStringLiteral("external_id"), externalId(activitySummary));

    QNetworkRequest request(address(QStringLiteral("/athlete/0/activities")));
    applyAuthorizationHeader(request);
    QNetworkReply* networkReply = networkAccessManager().postMultiPart(request, multiPart, 0);
    multiPart->setParent(networkReply);
    connect(networkReply, &QNetworkReply::uploadProgress, reply, &ThirdPartyActivityUploadReply::setUploadProgress);
    connect(networkReply, &QNetworkReply::finished, networkReply, &QObject::deleteLater);
    QPointer<ServiceUploadReply> guarded(reply);
    connect(networkReply, &QNetworkReply::finished, this, [guarded, networkReply] {
        if (!guarded)
            return;
        const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (networkReply->error() == QNetworkReply::NoError && (status == 200 || status == 201)) {
            guarded->finishWith(ServiceUploadReply::Outcome::Uploaded, status);
            return;
        }
        const QByteArray body = networkReply->readAll();
        qCWarning(lcUpload).noquote() << "Intervals.icu upload failed, status code" << status << "body" << body;
        guarded->finishWith(ServiceUploadReply::failureOutcome(networkReply->error(), status, body));
    });
}

void IntervalsIcuClient::testConnection()
{
    QNetworkRequest request(address(QStringLiteral("/athlete/0")));
    applyAuthorizationHeader(request);
    QNetworkReply* reply = networkAccessManager().get(request, 0);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            emit testConnectionSucceeded();
            return;
        }
        const QString message = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                          : QStringLiteral("HTTP status %1").arg(status);
        qCWarning(lcUpload).noquote() << "Intervals.icu testConnection failed:" << message << "body (truncated):"
                                      << reply->readAll().left(200);
        emit testConnectionFailed(message);
    });
}

QString IntervalsIcuClient::getApiKey(const SavedUserProfile& profile) const
{
    return profile.intervalsIcuApiKey();
}

SavedUserProfile IntervalsIcuClient::withNewApiKey(const SavedUserProfile& profile, const QString& key) const
{
    return profile.withIntervalsIcuApiKey(key);
}

} // namespace velomira::network
