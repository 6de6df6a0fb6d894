/*
 * Posts one ride rating as JSON and returns at once; the outcome arrives later through the reply's
 * signals and ends up only in the log.
 */
#include "maingui/queueratings.h"

#include "network/networkreply.h"
#include "network/velomiraapiclient.h"
#include "util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::maingui {

void saveRideRating(velomira::network::VelomiraApiClient& client, int rideId, int rating)
{
    // The user id is read from the client's current profile at the time of the call.
    const QJsonObject body{{QStringLiteral("rideID"), rideId},
                           {QStringLiteral("userID"), client.currentUserProfile().id()},
                           {QStringLiteral("rideRating"), rating}};
    QNetworkRequest request = client.createRequest(QStringLiteral("/api/user/rating/save"));
    auto* reply = new velomira::network::NetworkReply(
        client.postJsonRequest(request, QJsonDocument(body), std::chrono::milliseconds(10000)));
    // The ids are captured by value since the function has returned by the time this runs. Using
    // the reply as context ties the handler to its lifetime, and deleteLater() lets the signal
    // finish before the object goes.
    QObject::connect(reply, &velomira::network::NetworkReply::finished, reply, [reply, rideId, rating] {
        reply->deleteLater();
        // A good status alone is not enough: if a network reply is present, it must be free of
        // errors too.
        const bool ok = reply->statusOk() && (!reply->reply() || reply->reply()->error() == QNetworkReply::NoError);
        if (ok)
            qCInfo(lcRide) << "Queue rating: ride" << rideId << "rated" << rating;
        else
            qCWarning(lcRide) << "Queue rating: ride" << rideId << rating << "stars NOT saved --"
                              << reply->statusCode();
    });
    // An abandoned request is handled separately, and this handler also has to release the reply.
    QObject::connect(reply, &velomira::network::NetworkReply::abandoned, reply, [reply, rideId] {
        reply->deleteLater();
        qCWarning(lcRide) << "Queue rating: ride" << rideId << "NOT saved -- request abandoned";
    });
}

} // namespace velomira::maingui
