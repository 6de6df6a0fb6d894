#pragma once

#include <QList>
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
    // Whether room on the disk is what one of those waits for (the database found it full).
    bool waitingForRoom = false;
    // Refused by the database for a reason that trying again does not mend:
    // each is recovered as a ride file from its longest copy, and waits no more.
    struct Refused
    {
        QString ride; // "<ride> of <start>"
        QString reason; // the database's own words
        QString rideFile;
    };
    QList<Refused> refused;
    // The database is held by another program: nothing was tried.
    bool held = false;
};

// Stores each ride the rider ended whose store had failed (noted beside its
// auto-save copies) from its longest copy, as the save would have stored it,
// with its upload rows: the copies then go as those of a stored ride
// (removeAutoSavesOfStoredRides, which writes its ride file) and the upload
// recovery sends it. Shorter copies of such a ride are never recovered as an
// interrupted ride of their own. A ride the database refuses for good (not
// for want of room) is written as a ride file from its longest copy instead,
// and its note and copies go. Runs at start-up, before
// removeAutoSavesOfStoredRides.
EndedRidesOutcome storeEndedRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                  velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown);

} // namespace velomira::app
