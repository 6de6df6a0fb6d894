/*
 * Two tables, both keyed by the target's integer value: begin and end add and remove running
 * uploads, while holdUntil and heldUntil keep one waiting time per target.
 */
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

void UploadsInFlight::holdUntil(velomira::model::UploadTarget target, const QDateTime& notBefore, const QDateTime& now)
{
    // A target's first hold starts from the default entry that operator[] inserts.
    m_holds[int(target)].extend(UploadHold::asked(notBefore, now), now);
}

QDateTime UploadsInFlight::heldUntil(velomira::model::UploadTarget target, const QDateTime& now)
{
    // Looked up with find, so that asking about a target adds no entry.
    const auto hold = m_holds.find(int(target));
    return hold == m_holds.end() ? QDateTime() : hold->endOn(now);
}

} // namespace velomira::network
