/*
 * Sorts out, at start-up, the auto-save copies of rides that have already ended. storeEndedRides
 * works from the notes left beside the copies and gives each noted ride a database row;
 * removeAutoSavesOfStoredRides then finds the copies whose ride has a row, makes sure a ride file
 * exists and deletes them. The first hands over to the second through the database alone: a ride
 * it stores loses its note but keeps its copies, which the second matches again by ride name and
 * start time. Both measure a copy by the time of its last sample and work from the longest.
 */
#include "app/storedrideautosaves.h"

#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/autosaverecoverer.h"
#include "ride/storage/ridetostore.h"
#include "util/logging.h"
#include "util/upload/ridesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <map>
#include <optional>

namespace velomira::app {

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;

namespace {

// The ride file the save writes beside the path the database names.
QString fitPathOf(const ActivitySummary& summary)
{
    // completeBaseName drops just the last suffix, so a name with dots in it survives:
    // "lake.tour.tcx" becomes "lake.tour.fit" in the same folder.
    const QFileInfo tcx(summary.rideFilePath());
    return tcx.dir().filePath(tcx.completeBaseName() + QStringLiteral(".fit"));
}

QString folderOf(const velomira::ride::ActivityAutoSaveManager& autoSaves)
{
    return QFileInfo(autoSaves.autoSaveFilePath()).absolutePath();
}

// An empty copy answers -1, so that even a copy whose one sample lies at 0 ms counts as longer.
qint64 lastSampleMs(const ActivityFile& copy)
{
    return copy.samples().empty() ? -1 : copy.samples().back().time().count();
}

// The stored activity that a copy of a ride belongs to, 0 when none: the save
// stores the ride from the moment its recording began (or from the end of the
// warm-up); the copy's header is written a moment after the recording began.
int storedActivityOf(velomira::ride::ActivityDatabase& database, const ActivityFile& copy)
{
    // With a copy headed 10:00:01 and lasting 3,600,000 ms, the window runs from 09:59:59 to
    // 11:00:02. The two seconds before allow for the late header, and the end reaches past the
    // whole ride because a stored ride may begin as late as the end of its warm-up.
    const QDateTime from = copy.startTime().addSecs(-2);
    const QDateTime to = copy.startTime().addMSecs(copy.totalDuration() + 1000);
    return database.storedActivityStartedBetween(copy.rideName(), from, to);
}

QString titleOf(const velomira::ride::RideToStore& ride)
{
    return QStringLiteral("%1 of %2")
        .arg(ride.rideName, QLocale().toString(ride.startTime.toLocalTime(), QLocale::ShortFormat));
}

// A ride the database refuses for good waits no more: it comes back as a ride
// file, written from its longest copy as an interrupted ride's is, and its
// note and copies go. Until that file is written they stay, and the ride is
// tried again at the next start.
void recoverRefusedRide(velomira::ride::ActivityAutoSaveManager& autoSaves, const QString& note,
                        const velomira::ride::RideToStore& ride, const ActivityFile& longest, const QString& reason,
                        QHash<QString, ActivityFile>& copies, EndedRidesOutcome& outcome)
{
    QString error;
    // The ride file comes first and the deletions after it: a failed write returns with the note
    // and every copy still in place.
    const QString rideFile = velomira::util::writeRecoveredRide(longest, &error);
    if (rideFile.isEmpty()) {
        qCWarning(lcUtil) << "The ride" << titleOf(ride) << "is refused by the activity database (" << reason
                          << ") and its ride file cannot be written:" << error << "-- tried again at the next start";
        outcome.waiting << QStringLiteral("%1 (%2)").arg(titleOf(ride), error);
        outcome.waitingForRoom = true;
        return;
    }
    // Entries are erased from the caller's map as well as from the disk, so that a later note in
    // the same run cannot pick a copy that is gone. erase() answers the next iterator, which is
    // why ++ stands in the other branch.
    for (auto it = copies.begin(); it != copies.end();) {
        if (ride.isCopy(it.value().rideName(), it.value().startTime())) {
            autoSaves.removePendingFile(it.key());
            it = copies.erase(it);
        } else {
            ++it;
        }
    }
    // The note goes after the copies. Should the program end in between with all copies gone, the
    // next start finds no copy for the note and drops it.
    QFile::remove(note);
    qCWarning(lcUtil) << "The ride" << titleOf(ride) << "is refused by the activity database for good:" << reason
                      << "-- recovered as the ride file" << rideFile << "instead";
    outcome.refused.push_back({titleOf(ride), reason, rideFile});
}

} // namespace

int removeAutoSavesOfStoredRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                 velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown)
{
    // A ride may have several copies (its auto-save, and the whole copy its
    // failed save kept): its file is written from the longest.
    struct Copies
    {
        QStringList paths;
        ActivityFile longest;
        QString longestPath;
    };
    // Grouping ends before anything is removed, because the longest copy of a ride is known once
    // all copies have been looked at. A copy without samples, or without a matching activity,
    // joins no group and stays on the disk.
    std::map<int, Copies> byActivity;
    for (const QString& path : autoSaves.pendingAutoSaveFiles()) {
        const ActivityFile copy = autoSaves.savedActivityFile(path);
        if (copy.samples().empty())
            continue;
        const int id = storedActivityOf(database, copy);
        if (id <= 0)
            continue;
        Copies& copies = byActivity[id];
        copies.paths << path;
        // The comparison is strict, so of two equally long copies the first one listed is kept.
        if (copies.longestPath.isEmpty() || lastSampleMs(copy) > lastSampleMs(copies.longest)) {
            copies.longest = copy;
            copies.longestPath = path;
        }
    }
    int removed = 0;
    for (const auto& [id, copies] : byActivity) {
        const ActivitySummary summary = database.findById(id);
        const QString fit = fitPathOf(summary);
        // Either file counts as the ride's file: the .fit, or the one at the path the database
        // names. One is written when both are missing.
        if (!QFileInfo::exists(fit) && !QFileInfo::exists(summary.rideFilePath())) {
            const ActivityFile ride = keepWarmUpAndCoolDown ? copies.longest : copies.longest.onlyForRidePart();
            const QByteArray bytes = velomira::util::RideSaver::saveFitToBytes(ride);
            if (bytes.isEmpty() || !velomira::util::RideSaver::saveFitToFile(fit, bytes)) {
                qCWarning(lcUtil) << "Stored ride" << id << "has no ride file and none can be written from"
                                  << copies.longestPath << "-- its copies are kept";
                // Skipping the rest of the loop keeps the copies, so that the next start can try
                // to write the file again.
                continue;
            }
            qCInfo(lcUtil) << "Stored ride" << id << "had no ride file yet: written from its auto-save copy to" << fit;
        }
        for (const QString& path : copies.paths) {
            autoSaves.removePendingFile(path);
            ++removed;
            qCInfo(lcUtil) << "Auto-save copy" << path << "of stored ride" << id << "removed";
        }
    }
    return removed;
}

EndedRidesOutcome storeEndedRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                  velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown)
{
    EndedRidesOutcome outcome;
    const QStringList notes = velomira::ride::rideToStoreNotes(folderOf(autoSaves));
    // Without notes the copies need not be read at all.
    if (notes.isEmpty())
        return outcome;
    const QStringList pending = autoSaves.pendingAutoSaveFiles();
    // Each copy is read once and shared by all notes, instead of being read again for each of
    // them.
    QHash<QString, ActivityFile> copies;
    for (const QString& path : pending)
        copies.insert(path, autoSaves.savedActivityFile(path));

    for (const QString& note : notes) {
        const std::optional<velomira::ride::RideToStore> ride = velomira::ride::readRideToStore(note);
        if (!ride) {
            // Its copies are then recovered as ride files, as any other.
            qCWarning(lcUtil) << "The note" << note << "of a ride to store cannot be read -- removed";
            QFile::remove(note);
            continue;
        }
        QString longestPath;
        for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
            if (it.value().samples().empty() || !ride->isCopy(it.value().rideName(), it.value().startTime()))
                continue;
            if (longestPath.isEmpty() || lastSampleMs(it.value()) > lastSampleMs(copies.value(longestPath)))
                longestPath = it.key();
        }
        if (longestPath.isEmpty()) {
            qCWarning(lcUtil) << "No copy of the ride" << titleOf(*ride) << "is left to store -- its note" << note
                              << "is removed";
            QFile::remove(note);
            continue;
        }
        // value() returns a copy whose life this reference extends, so recoverRefusedRide can
        // erase entries from the map while the longest copy stays valid.
        const ActivityFile& longest = copies.value(longestPath);
        // Looked up before storing: a program that ended after the store but before the note's
        // removal would otherwise give the ride a second row.
        if (storedActivityOf(database, longest) > 0) {
            // Stored before the note could go: its copies go as those of a stored ride.
            QFile::remove(note);
            continue;
        }
        const ActivityFile saved = keepWarmUpAndCoolDown ? longest : longest.onlyForRidePart();
        const std::optional<ActivitySummary> row =
            database.trySaveActivity(ride->ride(), ride->course(), saved, ride->workoutName, ride->metaData,
                                     ride->riderId, ride->riderName, ride->riderWeight);
        // Three answers are told apart: no value means the database is held, an id below 1 that
        // the ride was not stored, and an id from 1 up that it was. A held database ends the whole
        // run, with this note and the later ones untouched.
        if (!row) {
            qCInfo(lcUtil) << "The activity database is held by another program -- the ride" << titleOf(*ride)
                           << "is stored once it answers";
            outcome.held = true;
            return outcome;
        }
        // Has to stand before the plain id check below, which would put a ride refused for good
        // among the waiting ones.
        if (row->id() < 1 && database.lastStoreRefusedForGood()) {
            recoverRefusedRide(autoSaves, note, *ride, longest, database.lastStoreError(), copies, outcome);
            continue;
        }
        if (row->id() < 1) {
            qCWarning(lcUtil) << "The ride" << titleOf(*ride) << "is still not stored:" << database.lastStoreError()
                              << "-- tried again at the next start";
            outcome.waiting << QStringLiteral("%1 (%2)").arg(titleOf(*ride), database.lastStoreError());
            // The old value is kept with ||, so a ride failing later for another reason does not
            // clear the flag.
            outcome.waitingForRoom = outcome.waitingForRoom || database.lastStoreWantedRoom();
            continue;
        }
        // The copies stay here on purpose: removeAutoSavesOfStoredRides may still need the longest
        // one to write the ride file.
        QFile::remove(note);
        qCInfo(lcUtil) << "The ride" << titleOf(*ride) << "that could not be stored when it was saved is stored now"
                       << "from" << longestPath << "as activity" << row->id();
        outcome.stored << titleOf(*ride);
    }
    return outcome;
}

} // namespace velomira::app
