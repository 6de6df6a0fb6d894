#include "app/storedrideautosaves.h"

#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "util/logging.h"
#include "util/upload/ridesaver.h"

#include <QDir>
#include <QFileInfo>

namespace velomira::app {

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;

namespace {

// The ride file the save writes beside the path the database names.
QString fitPathOf(const ActivitySummary& summary)
{
    const QFileInfo tcx(summary.rideFilePath());
    return tcx.dir().filePath(tcx.completeBaseName() + QStringLiteral(".fit"));
}

} // namespace

int removeAutoSavesOfStoredRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                 velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown)
{
    int removed = 0;
    for (const QString& path : autoSaves.pendingAutoSaveFiles()) {
        const ActivityFile copy = autoSaves.savedActivityFile(path);
        if (copy.samples().empty())
            continue;
        // The save stores the ride from the moment its recording began (or
        // from the end of the warm-up); the copy's header is written a moment
        // after the recording began.
        const QDateTime from = copy.startTime().addSecs(-2);
        const QDateTime to = copy.startTime().addMSecs(copy.totalDuration() + 1000);
        const int id = database.storedActivityStartedBetween(copy.rideName(), from, to);
        if (id <= 0)
            continue;
        const ActivitySummary summary = database.findById(id);
        const QString fit = fitPathOf(summary);
        if (!QFileInfo::exists(fit) && !QFileInfo::exists(summary.rideFilePath())) {
            const ActivityFile ride = keepWarmUpAndCoolDown ? copy : copy.onlyForRidePart();
            const QByteArray bytes = velomira::util::RideSaver::saveFitToBytes(ride);
            if (bytes.isEmpty() || !velomira::util::RideSaver::saveFitToFile(fit, bytes)) {
                qCWarning(lcUtil) << "Stored ride" << id << "has no ride file and none can be written from" << path
                                  << "-- the copy is kept";
                continue;
            }
            qCInfo(lcUtil) << "Stored ride" << id << "had no ride file yet: written from its auto-save copy to" << fit;
        }
        autoSaves.removePendingFile(path);
        ++removed;
        qCInfo(lcUtil) << "Auto-save copy" << path << "of stored ride" << id << "removed";
    }
    return removed;
}

} // namespace velomira::app
