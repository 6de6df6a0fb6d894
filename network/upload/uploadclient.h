#pragma once

#include "model/activitysummary.h"
#include "model/quantities.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkReply;

namespace velomira::network {

class RideLookupReply;
class ThirdPartyActivityUploadReply;

// One outside service that finished rides are uploaded to. The concrete
// clients live as long as the composition root and keep no list of uploads:
// each uploadRide() is independent.
class UploadClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual velomira::model::UploadTarget uploadTarget() const = 0;
    // Whether the signed-in rider's saved profile holds this client's
    // credential; nothing is uploaded without it.
    virtual bool hasToken() const = 0;
    // Starts one upload of the activity file and returns its reply at once,
    // never null; the caller owns the reply.
    virtual ThirdPartyActivityUploadReply* uploadRide(const velomira::model::ActivitySummary& activitySummary,
                                                      const QString& rlvDescription, const QByteArray& tcxBytes) = 0;

    // Asks whether the service already holds this ride, by the external id
    // it was sent with. Returns a new reply at once, never null; the caller
    // owns it. A service that cannot be asked answers Unknown.
    virtual RideLookupReply* findUploadedRide(const velomira::model::ActivitySummary& activitySummary);

    // The activity's name on the service: web rides carry the product's
    // prefix and the workout, local rides their own name alone.
    static QString determineUploadNameField(const velomira::model::ActivitySummary& activitySummary);
    // The id a ride is sent with, by which a service recognises a ride it
    // has already. It must not repeat across installations, where local
    // database ids do: the ride's UTC start time goes with the local id.
    static QString externalId(const velomira::model::ActivitySummary& activitySummary);

protected:
    // Whether a service's answer lists the ride; nullopt for an answer that
    // does not read as such a list.
    using RideFinder = std::function<std::optional<bool>(const QJsonDocument&)>;
    // Follows a sent lookup while the reply exists (deleting the reply aborts
    // the request): a 2xx answer that reads goes to find; any other end
    // leaves the result Unknown.
    static void followLookup(RideLookupReply* reply, QNetworkReply* networkReply, RideFinder find);
    // A finder for answers that are a list of objects, one of which carries
    // the ride's external id under key.
    static RideFinder listsExternalId(const QString& key, const QString& externalId);
};

} // namespace velomira::network
