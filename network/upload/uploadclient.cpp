#include "network/upload/uploadclient.h"

#include "network/networkreply.h"
#include "network/upload/ridelookupreply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>

namespace velomira::network {

using velomira::model::ActivitySummary;

QString UploadClient::determineUploadNameField(const ActivitySummary& activitySummary)
{
    if (activitySummary.type() != ActivitySummary::WEB_RIDE)
        return activitySummary.rlvName();
    const QString suffix =
        activitySummary.hasWorkout() ? QStringLiteral(" - ") + activitySummary.workoutName() : QString();
    return QStringLiteral("Velomira - %1%2").arg(activitySummary.rlvName(), suffix);
}

RideLookupReply* UploadClient::findUploadedRide(const ActivitySummary&)
{
    auto* reply = new RideLookupReply();
    reply->setResult(RideLookupReply::Result::Unknown);
    return reply;
}

QString UploadClient::externalId(const ActivitySummary& activitySummary)
{
    const QDateTime start = activitySummary.startTime().toUTC();
    if (!start.isValid())
        return QStringLiteral("velomira-%1").arg(activitySummary.id());
    return QStringLiteral("velomira-%1-%2")
        .arg(start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")))
        .arg(activitySummary.id());
}

void UploadClient::followLookup(RideLookupReply* reply, QNetworkReply* networkReply, RideFinder find)
{
    connect(reply, &QObject::destroyed, networkReply, &QNetworkReply::abort);
    connect(networkReply, &QNetworkReply::finished, networkReply, &QObject::deleteLater);
    QPointer<RideLookupReply> guarded(reply);
    connect(networkReply, &QNetworkReply::finished, reply, [guarded, networkReply, find] {
        if (!guarded)
            return;
        const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        guarded->setHttpStatus(status);
        guarded->setRetryAfter(RetryAfter::fromAnswer(status, networkReply->rawHeader("Retry-After")));
        std::optional<bool> holds;
        if (networkReply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) {
            const QJsonDocument document = parseServiceJson(networkReply->readAll());
            if (!document.isNull())
                holds = find(document);
        }
        if (!holds && uploadanswer::refusesTheQuestion(status)) {
            guarded->setResult(RideLookupReply::Result::Refused);
            return;
        }
        guarded->setResult(!holds   ? RideLookupReply::Result::Unknown
                           : *holds ? RideLookupReply::Result::Present
                                    : RideLookupReply::Result::Absent);
    });
}

UploadClient::RideFinder UploadClient::listsExternalId(const QString& key, const QString& externalId)
{
    return [key, externalId](const QJsonDocument& document) -> std::optional<bool> {
        if (!document.isArray())
            return std::nullopt;
        const QJsonArray entries = document.array();
        for (const QJsonValue& entry : entries) {
            if (entry.toObject().value(key).toString() == externalId)
                return true;
        }
        return false;
    };
}

} // namespace velomira::network
