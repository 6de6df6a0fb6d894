#pragma once

#include "model/quantities.h"

#include <QObject>
#include <QSet>
#include <QPair>

namespace velomira::network {

// The uploads running now, per activity and target, shared by every uploader
// of the process: the uploaders of a ride just saved and those of the
// recovery must never send the same activity to the same place at once.
// GUI thread only.
class UploadsInFlight : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False, and nothing recorded, when that upload is already running.
    bool begin(int activityId, velomira::model::UploadTarget target);
    void end(int activityId, velomira::model::UploadTarget target);
    bool contains(int activityId, velomira::model::UploadTarget target) const;

private:
    QSet<QPair<int, int>> m_running;
};

} // namespace velomira::network
