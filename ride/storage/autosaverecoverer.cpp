#include "ride/storage/autosaverecoverer.h"

#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/ridetostore.h"
#include "ride/storage/wholefile.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTime>

using velomira::model::ActivityFile;

namespace velomira::util {

AutoSaveRecoverer::AutoSaveRecoverer(velomira::ride::ActivityAutoSaveManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_writer(new velomira::ride::RideFileWriter(this))
{
}

void AutoSaveRecoverer::checkAutoSave()
{
    recoverFrom(m_manager.pendingAutoSaveFiles());
}

void AutoSaveRecoverer::recoverFrom(const QStringList& paths)
{
    QStringList pending;
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            pending.append(path);
    if (pending.isEmpty())
        return;
    emit autoSaveFound();
    for (const QString& path : pending)
        recover(path);
}

void AutoSaveRecoverer::recover(const QString& autoSavePath)
{
    const ActivityFile activity = m_manager.savedActivityFile(autoSavePath);
    if (activity.samples().empty()) {
        m_manager.removePendingFile(autoSavePath);
        return;
    }
    // A ride the rider ended whose store failed: it is stored once the
    // database takes it, never recovered as an interrupted ride.
    const QString folder = QFileInfo(m_manager.autoSaveFilePath()).absolutePath();
    for (const QString& note : velomira::ride::rideToStoreNotes(folder)) {
        const std::optional<velomira::ride::RideToStore> ride = velomira::ride::readRideToStore(note);
        if (ride && ride->isCopy(activity.rideName(), activity.startTime())) {
            qCInfo(lcUtil) << "Auto-save copy" << autoSavePath << "belongs to a saved ride that waits to be stored";
            return;
        }
    }

    const QString path = m_writer->determineFilePath(activity.rideName(), activity.startTime());
    // Made whole in memory first: the auto-save goes only once the file on
    // the disk reads back as every byte of it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error = QStringLiteral("the ride cannot be written as TCX");
    if (!m_writer->writeTcx(activity, &buffer) || !velomira::ride::writeWholeFile(path, buffer.data(), &error)) {
        qCWarning(lcUtil) << "Unable to write tcx file" << path << ":" << error
                          << "-- keeping the autosave, recovery retries at the next start";
        emit autoSaveRecoveryFailed(path, error);
        return;
    }

    m_manager.removePendingFile(autoSavePath);
    const qint64 seconds = activity.totalDuration() / 1000;
    logLineToApi(QStringLiteral("Interrupted ride recovered, %1, %2 km, %3 -- saved as .tcx")
                     .arg(activity.rideName())
                     .arg(activity.totalDistance() / 1000.0, 0, 'f', 1)
                     .arg(QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"))));
    emit autoSaveFileSavedToTcx(path);
}

} // namespace velomira::util
