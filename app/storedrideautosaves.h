#pragma once

namespace velomira::ride {
class ActivityAutoSaveManager;
class ActivityDatabase;
} // namespace velomira::ride

namespace velomira::app {

// The auto-save copies that a save had already stored when the program ended
// (a crash, kill -9, a shutdown) between storing the ride and removing its
// copy. Each such ride is in the database with its upload rows; its copy goes,
// so that the recovery does not turn it into a second ride. A ride file the
// save had not written yet is written from the copy first, for the upload
// recovery to send. Runs at start-up, before the uploads are recovered and
// before the recovery of interrupted rides; answers how many copies went.
int removeAutoSavesOfStoredRides(velomira::ride::ActivityAutoSaveManager& autoSaves,
                                 velomira::ride::ActivityDatabase& database, bool keepWarmUpAndCoolDown);

} // namespace velomira::app
