#pragma once

#include "model/activitysummary.h"
#include "model/quantities.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace velomira::network {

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

    // The activity's name on the service: web rides carry the product's
    // prefix and the workout, local rides their own name alone.
    static QString determineUploadNameField(const velomira::model::ActivitySummary& activitySummary);
};

} // namespace velomira::network
