#pragma once

#include <QString>
#include <QStringList>

namespace velomira::ride {
class ActivityAutoSaveManager;
class ActivityDatabase;
} // namespace velomira::ride

namespace velomira::app {

// The auto-save copies that a save had already stored when the program ended
// (a crash, kill -9, a shutdown) between storing the ride and removing its
// copy. Each such ride is in the database with its upload rows; its copies
// go, so that the recovery does not turn it into a second ride. A ride file the
// save had not written yet is written from its longest copy first, for the
// upload recovery to send. Runs at start-up, before the uploads are recovered
// and before the recovery of interrupted rides; answers how many copies went.
int removeAutoSavesOfStoredRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                 velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown);

// What the start did with the rides that the rider ended but whose store had failed.
struct EndedRidesOutcome
{
    // Stored now: "<ride> of <start>", as the rider knows them.
    QStringList stored;
    // Still not stored, each with the database's reason; tried again at the next start.
    QStringList waiting;
    // The database is held by another program: nothing was tried.
    bool held = false;
};

// Stores each ride the rider ended whose store had failed (noted beside its
// auto-save copies) from its longest copy, as the save would have stored it,
// with its upload rows: the copies then go as those of a stored ride
// (removeAutoSavesOfStoredRides, which writes its ride file) and the upload
// recovery sends it. Shorter copies of such a ride are never recovered as an
// interrupted ride of their own. Runs at start-up, before
// removeAutoSavesOfStoredRides.
EndedRidesOutcome storeEndedRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                  velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown);

} // namespace velomira::app
