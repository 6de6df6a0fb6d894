/*
 * Sends rides to intervals.icu, looks them up there and tests the rider's key. Each request is
 * built from address() and gets its key from applyAuthorizationHeader() just before it is sent;
 * the answer is handled later, when the network reply finishes. An upload carries externalId() of
 * the ride, and performLookup() searches for the same id, so both have to keep deriving it in the
 * same way. The small overrides at the end tell the base class which credential in the profile
 * belongs to this service.
 */
#include "network/uploadservices/intervalsicuclient.h"

#include "config/uploadservicesettings.h"
#include "network/networkaccessmanager.h"
#include "network/networkreply.h"
#include "network/uploadutil.h"
#include "util/logging.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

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
    // The paths passed in start with a slash, so slashes at the end of the base are dropped: a
    // base ending in /api// with /athlete/0 gives /api/athlete/0.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}


void IntervalsIcuClient::performUpload(ServiceUploadReply* reply, const ActivitySummary& activitySummary,
                                       const QString& uploadName, const QString& rlvDescription,
                                       const QByteArray& bytes)
{
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The buffer is a child of the multipart body because setBodyDevice() does not take ownership,
    // and the data has to stay readable until it is sent.
    auto* file = new QBuffer(multiPart);
    // The data must be set before open(), as QBuffer ignores setData() on an open buffer.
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
    // The body is read while the request runs, so it is tied to the network reply and freed
    // together with it.
    multiPart->setParent(networkReply);
    connect(networkReply, &QNetworkReply::uploadProgress, reply, &ThirdPartyActivityUploadReply::setUploadProgress);
    connect(networkReply, &QNetworkReply::finished, networkReply, &QObject::deleteLater);
    // A reply given up (the uploader's watchdog) frees its connection at once.
    connect(reply, &QObject::destroyed, networkReply, &QNetworkReply::abort);
    // Aborting from destroyed() can emit finished() while the upload reply is going away. QPointer
    // is already null by then, so the handler below returns without touching it.
    QPointer<ServiceUploadReply> guarded(reply);
    connect(networkReply, &QNetworkReply::finished, this, [guarded, networkReply] {
        if (!guarded)
            return;
        const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body can be read only once, so it is kept for the check, the log and
        // finishRefused().
        const QByteArray body = networkReply->readAll();
        if (networkReply->error() == QNetworkReply::NoError && (status == 200 || status == 201)) {
            // The answer is the activity as stored; one that does not read may not be that.
            if (parseServiceJson(body).isObject()) {
                // Passing the status marks the upload as accepted; the Unreadable case below
                // passes none and so ends as failed, with answerLost() true.
                guarded->finishWith(ServiceUploadReply::Outcome::Uploaded, status);
                return;
            }
            qCWarning(lcUpload).noquote() << "Intervals.icu upload answer does not read, status code" << status
                                          << "body (truncated)" << body.left(200);
            guarded->finishWith(ServiceUploadReply::Outcome::Unreadable);
            return;
        }
        qCWarning(lcUpload).noquote() << "Intervals.icu upload failed, status code" << status << "body" << body;
        guarded->finishRefused(networkReply, body);
    });
}

void IntervalsIcuClient::performLookup(RideLookupReply* reply, const ActivitySummary& activitySummary)
{
    // The search covers one day on each side of the UTC date, because the local date of a ride can
    // differ from it by a day. A ride that starts on the 10th in UTC is searched from the 9th to
    // the 11th.
    const QDate day = activitySummary.startTime().toUTC().date();
    QUrl url = address(QStringLiteral("/athlete/0/activities"));
    url.setQuery(QUrlQuery{{QStringLiteral("oldest"), day.addDays(-1).toString(Qt::ISODate)},
                           {QStringLiteral("newest"), day.addDays(1).toString(Qt::ISODate)}});
    QNetworkRequest request(url);
    applyAuthorizationHeader(request);
    followLookup(reply, networkAccessManager().get(request, NetworkAccessManager::TransferTimeoutMs),
                 listsExternalId(QStringLiteral("external_id"), externalId(activitySummary)));
}

void IntervalsIcuClient::testConnection()
{
    QNetworkRequest request(address(QStringLiteral("/athlete/0")));
    applyAuthorizationHeader(request);
    QNetworkReply* reply = networkAccessManager().get(request, 0);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deletion waits for the event loop, so the reply can still be read below, and both ways
        // out are covered.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            emit testConnectionSucceeded();
            return;
        }
        // An answer without a network error but with a status other than 200 has no error text, so
        // the status is reported instead, such as "HTTP status 204".
        const QString message = reply->error() != QNetworkReply::NoError
                                    ? velomira::util::NetworkPolicy::errorText(reply)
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
    // disconnectService() calls this with an empty key to forget the stored one, after which
    // hasToken() is false.
    return profile.withIntervalsIcuApiKey(key);
}

} // namespace velomira::network
