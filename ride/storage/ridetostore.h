#pragma once

#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velomira::ride {

// What storing a ride needs besides its samples, as its save had it: the
// ride, the course, the workout, the metadata and the rider. A ride the rider
// ended whose store failed is noted so in the auto-save folder
// ("ride-to-store-<UTC time>.json"): the next start stores it from its
// longest copy there (the auto-save files), and its copies are not recovered
// as an interrupted ride.
struct RideToStore
{
    QString rideName;
    int rideId = 0;
    velomira::model::RealLifeVideoFileType rideFileType = velomira::model::RealLifeVideoFileType::UNKNOWN;
    int courseId = -1;
    QString courseName;
    int courseType = 0;
    double courseStart = 0.0;
    double courseEnd = 0.0;
    bool coursePrivate = true;
    QString workoutName;
    velomira::model::ActivityMetaData metaData;
    int riderId = 0;
    QString riderName;
    double riderWeight = 0.0;
    // The recording's start: its copies start within seconds of it.
    QDateTime startTime;

    velomira::model::RealLifeVideo ride() const;
    velomira::model::Course course() const;
    QJsonObject toJson() const;
    // Nothing when the note is not one (a name, a start time missing).
    static std::optional<RideToStore> fromJson(const QJsonObject& json);
    // Whether an auto-save copy, by the ride name and start time in its header, is one of this ride.
    bool isCopy(const QString& copyRideName, const QDateTime& copyStart) const;
};

// Whether two auto-save copies, by the ride name and start time in their headers, are of one ride.
bool copiesOfOneRide(const QString& rideName, const QDateTime& start, const QString& otherRideName,
                     const QDateTime& otherStart);

// The notes of rides that wait to be stored in folder, oldest first.
QStringList rideToStoreNotes(const QString& folder);
std::optional<RideToStore> readRideToStore(const QString& notePath);
// Writes the note whole, into the first of the rooms held for it that takes
// it (see ActivityAutoSaveManager::noteRoomOf), else as a new file; its
// path, or empty when it could not be written.
QString writeRideToStore(const QString& folder, const RideToStore& ride, const QStringList& rooms = {});
// The auto-save copies in folder, the one a ride writes now included.
QStringList autoSaveCopiesIn(const QString& folder);

// Removes the copies of a ride kept aside in folder (not the one a ride
// writes now) once it is stored with its ride file; answers how many went.
// Reads the copies, so it runs on a pool thread.
int removeCopiesOf(const QString& folder, const QString& rideName, const QDateTime& start);

// What a ride that was not stored, or whose ride file was not written, keeps
// on this computer.
struct KeptRide
{
    // Its note for the next start; empty when none was written.
    QString notePath;
    // The whole copy written from memory; empty when none was needed (a copy
    // held it whole already) or none could be written.
    QString copyPath;
    // How far the longest copy of it on this computer goes, in ride time; -1 when there is none.
    qint64 keptUntilMs = -1;
    // How far the ride goes.
    qint64 rideUntilMs = 0;

    bool whole() const { return keptUntilMs >= rideUntilMs; }
    bool anything() const { return keptUntilMs >= 0; }
};

// Keeps a ride the rider ended: noted for the next start when note is given
// (its store failed; none when only its ride file failed), and copied whole
// into the auto-save folder unless a copy there holds it whole already. What
// before kept already is not written again. Reads and writes files, so it
// runs on a pool thread.
KeptRide keepEndedRide(const QString& folder, const velomira::model::ActivityFile& recording,
                       const std::optional<RideToStore>& note, const KeptRide& before);

} // namespace velomira::ride
