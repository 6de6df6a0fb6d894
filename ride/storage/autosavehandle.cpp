#include "ride/storage/autosavehandle.h"

#include "ride/storage/activityautosavemanager.h"
#include "util/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using velomira::model::RealLifeVideo;

namespace velomira::ride {

namespace {
// Counts the starts on one manager, kept on the manager itself.
constexpr const char* kStartProperty = "_velomiraAutoSaveStart";
} // namespace

AutoSaveHandle::AutoSaveHandle(ActivityAutoSaveManager* manager, const RealLifeVideo& ride,
                               const velomira::model::Course& course)
    : m_manager(manager)
{
    if (!manager) {
        m_done = true;
        return;
    }
    m_start = manager->property(kStartProperty).toULongLong() + 1;
    manager->setProperty(kStartProperty, m_start);
    manager->onActivityStarted(ride, course);
}

bool AutoSaveHandle::isCurrent() const
{
    return !m_done && m_manager && m_manager->property(kStartProperty).toULongLong() == m_start;
}

void AutoSaveHandle::finish()
{
    if (!isCurrent()) {
        m_done = true;
        return;
    }
    m_done = true;
    m_manager->onActivityFinished();
}

QString AutoSaveHandle::keep()
{
    if (!isCurrent() || !m_manager->isRecording()) {
        m_done = true;
        return {};
    }
    m_done = true;
    // What the disk did not take during the ride gets one more try; a file
    // never written holds nothing to keep.
    m_manager->writePending();
    const QString path = m_manager->autoSaveFilePath();
    if (!QFileInfo::exists(path)) {
        qCWarning(lcRide) << "No auto save file to keep:" << path << "could not be written";
        m_manager->onActivityFinished();
        return {};
    }
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target = info.dir().filePath(QStringLiteral("activity-autosave-%1.dat").arg(stamp));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.dir().filePath(QStringLiteral("activity-autosave-%1-%2.dat").arg(stamp).arg(n));
    // The manager's open file follows the rename, so closing it afterwards
    // removes nothing.
    if (!QFile::rename(path, target)) {
        qCWarning(lcRide) << "Cannot keep the auto save file" << path << "as" << target
                          << "-- it stays as it is until the next ride starts";
        return {};
    }
    // The room for the ride's note goes with its copy.
    const QString room = ActivityAutoSaveManager::noteRoomOf(path);
    if (QFileInfo::exists(room) && !QFile::rename(room, ActivityAutoSaveManager::noteRoomOf(target)))
        qCWarning(lcRide) << "Cannot keep the room for the note of the ride beside" << target;
    m_manager->onActivityFinished();
    return target;
}

} // namespace velomira::ride
