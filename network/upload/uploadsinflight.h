#pragma once

#include "model/quantities.h"
#include "network/upload/uploadanswer.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QPair>

namespace velomira::network {

// The uploads running now, per activity and target, shared by every uploader
// of the process: the uploaders of a ride just saved and those of the
// recovery must never send the same activity to the same place at once. It
// also keeps, per target, until when a service asked to be left alone, so
// that no uploader of either set asks it earlier. GUI thread only.
class UploadsInFlight : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False, and nothing recorded, when that upload is already running.
    bool begin(int activityId, velomira::model::UploadTarget target);
    void end(int activityId, velomira::model::UploadTarget target);
    bool contains(int activityId, velomira::model::UploadTarget target) const;

    // Keeps the later of the time already held and notBefore, asked at now.
    void holdUntil(velomira::model::UploadTarget target, const QDateTime& notBefore, const QDateTime& now);
    // On the clock that reads now; invalid when the service asked for nothing.
    QDateTime heldUntil(velomira::model::UploadTarget target, const QDateTime& now);

private:
    QSet<QPair<int, int>> m_running;
    QHash<int, UploadHold> m_holds;
};

} // namespace velomira::network
