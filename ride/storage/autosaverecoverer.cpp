#include "ride/storage/autosaverecoverer.h"

#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/ridetostore.h"
#include "ride/storage/wholefile.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using velomira::model::ActivityFile;

namespace velomira::util {

AutoSaveRecoverer::AutoSaveRecoverer(velomira::ride::ActivityAutoSaveManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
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

    // A ride the rider ended whose store failed: it is stored once the
    // database takes it, never recovered as an interrupted ride.
    const QString folder = QFileInfo(m_manager.autoSaveFilePath()).absolutePath();
    std::vector<velomira::ride::RideToStore> waiting;
    for (const QString& note : velomira::ride::rideToStoreNotes(folder)) {
        if (std::optional<velomira::ride::RideToStore> ride = velomira::ride::readRideToStore(note))
            waiting.push_back(std::move(*ride));
    }
    std::vector<std::pair<QString, ActivityFile>> copies;
    for (const QString& path : pending) {
        ActivityFile activity = m_manager.savedActivityFile(path);
        if (activity.samples().empty()) {
            m_manager.removePendingFile(path);
            continue;
        }
        const bool toStore = std::any_of(waiting.cbegin(), waiting.cend(), [&activity](const auto& ride) {
            return ride.isCopy(activity.rideName(), activity.startTime());
        });
        if (toStore) {
            qCInfo(lcUtil) << "Auto-save copy" << path << "belongs to a saved ride that waits to be stored";
            continue;
        }
        copies.emplace_back(path, std::move(activity));
    }

    // A ride may have left several copies (its auto-save, and the whole copy
    // its failed save kept): it is recovered once, from the one that goes
    // furthest, and the shorter ones go with it.
    while (!copies.empty()) {
        std::vector<std::pair<QString, ActivityFile>> ride;
        ride.push_back(std::move(copies.front()));
        copies.erase(copies.begin());
        const QString rideName = ride.front().second.rideName();
        const QDateTime start = ride.front().second.startTime();
        for (auto it = copies.begin(); it != copies.end();) {
            if (velomira::ride::copiesOfOneRide(rideName, start, it->second.rideName(), it->second.startTime())) {
                ride.push_back(std::move(*it));
                it = copies.erase(it);
            } else {
                ++it;
            }
        }
        const auto longest = std::max_element(ride.begin(), ride.end(), [](const auto& a, const auto& b) {
            const qint64 aEnd = a.second.samples().back().time().count();
            const qint64 bEnd = b.second.samples().back().time().count();
            return aEnd != bEnd ? aEnd < bEnd : a.second.samples().size() < b.second.samples().size();
        });
        QStringList shorter;
        for (const auto& copy : ride) {
            if (copy.first != longest->first)
                shorter << copy.first;
        }
        recover(longest->first, longest->second, shorter);
    }
}

QString writeRecoveredRide(const ActivityFile& activity, QString* error)
{
    const velomira::ride::RideFileWriter writer;
    // A file under the ride's name (its saved ride file, a copy recovered
    // before) is never replaced: the recovered one takes a name of its own.
    const QString named = writer.determineFilePath(activity.rideName(), activity.startTime());
    QString path = named;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = QFileInfo(named).dir().filePath(QFileInfo(named).completeBaseName() + QStringLiteral("-%1.tcx").arg(n));
    // Made whole in memory first: the copy goes only once the file on the
    // disk reads back as every byte of it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why = QStringLiteral("the ride cannot be written as TCX");
    if (!writer.writeTcx(activity, &buffer) || !velomira::ride::writeWholeFile(path, buffer.data(), &why)) {
        if (error)
            *error = why;
        qCWarning(lcUtil) << "Unable to write tcx file" << path << ":" << why;
        return {};
    }
    return path;
}

void AutoSaveRecoverer::recover(const QString& autoSavePath, const ActivityFile& activity, const QStringList& shorter)
{
    QString error;
    const QString path = writeRecoveredRide(activity, &error);
    if (path.isEmpty()) {
        qCWarning(lcUtil) << "Keeping the autosave" << autoSavePath << "-- recovery retries at the next start";
        emit autoSaveRecoveryFailed(
            velomira::ride::RideFileWriter().determineFilePath(activity.rideName(), activity.startTime()), error);
        return;
    }

    m_manager.removePendingFile(autoSavePath);
    for (const QString& copy : shorter) {
        m_manager.removePendingFile(copy);
        qCInfo(lcUtil) << "Shorter copy" << copy << "of the recovered ride" << activity.rideName() << "removed";
    }
    const qint64 seconds = activity.totalDuration() / 1000;
    logLineToApi(QStringLiteral("Interrupted ride recovered, %1, %2 km, %3 -- saved as .tcx")
                     .arg(activity.rideName())
                     .arg(activity.totalDistance() / 1000.0, 0, 'f', 1)
                     .arg(QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"))));
    emit autoSaveFileSavedToTcx(path);
}

} // namespace velomira::util
