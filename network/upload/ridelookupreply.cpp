#include "network/upload/ridelookupreply.h"

#include <QTimer>

namespace velomira::network {

RideLookupReply::RideLookupReply(QObject* parent)
    : QObject(parent)
{
}

void RideLookupReply::setResult(Result result, int activityId)
{
    m_result = result;
    m_activityId = activityId;
    // The reply as context: one deleted before the turn ends emits nothing.
    QTimer::singleShot(0, this, [this] { emit finished(); });
}

} // namespace velomira::network
