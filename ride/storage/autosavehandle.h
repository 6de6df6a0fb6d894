#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"

#include <QPointer>
#include <QString>

namespace velomira::ride {

class ActivityAutoSaveManager;

// One ride's hold on the shared auto-save manager. The manager records one
// file at a time, and a queue segment's ride may be destroyed after the next
// segment started recording; the handle makes sure a ride only ever finishes
// or keeps its own recording.
class AutoSaveHandle
{
public:
    AutoSaveHandle() = default;
    AutoSaveHandle(ActivityAutoSaveManager* manager, const velomira::model::RealLifeVideo& ride, const velomira::model::Course& course);

    // This handle's recording is the one the manager writes.
    bool isCurrent() const;
    // Closes and removes the file, when it is still this handle's.
    void finish();
    // Closes the file and keeps it under a name of its own, which the
    // recovery at start-up takes up; returns that name, or an empty string
    // when there was no file of this handle to keep.
    QString keep();

private:
    QPointer<ActivityAutoSaveManager> m_manager;
    qulonglong m_start = 0;
    bool m_done = false;
};

} // namespace velomira::ride
