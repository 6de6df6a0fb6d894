#include "network/upload/uploadsinflight.h"

namespace velomira::network {

bool UploadsInFlight::begin(int activityId, velomira::model::UploadTarget target)
{
    const QPair<int, int> key(activityId, int(target));
    if (m_running.contains(key))
        return false;
    m_running.insert(key);
    return true;
}

void UploadsInFlight::end(int activityId, velomira::model::UploadTarget target)
{
    m_running.remove(QPair<int, int>(activityId, int(target)));
}

bool UploadsInFlight::contains(int activityId, velomira::model::UploadTarget target) const
{
    return m_running.contains(QPair<int, int>(activityId, int(target)));
}

void UploadsInFlight::holdUntil(velomira::model::UploadTarget target, const QDateTime& notBefore)
{
    const QDateTime held = m_holds.value(int(target));
    if (!held.isValid() || notBefore > held)
        m_holds.insert(int(target), notBefore);
}

QDateTime UploadsInFlight::heldUntil(velomira::model::UploadTarget target) const
{
    return m_holds.value(int(target));
}

} // namespace velomira::network
