#pragma once

#include "model/activityfile.h"
#include "model/activitysummary.h"
#include "ride/storage/ridefiletrack.h"

#include <QByteArray>
#include <QString>

namespace velomira::ride {

// Reads FIT activity files back into samples with a decoder of its own. It
// takes files of any origin (either byte order, developer fields, unknown
// messages) and reads only file_id, session, lap and record messages. A file whose
// header size, data size or CRC does not match is refused as a whole, so that
// a cut file is never taken for a shorter ride. Inside a sound file every read
// stays inside its message, fields of an unexpected size are skipped, and
// damage ends the decoding while keeping what came before.
// Stateless; any thread.
class FitRideReader
{
public:
    RideFileTrack readRideFromFit(const QString& path, double courseStartDistance) const;
    // Reads the ".fit" file beside the summary's ride file.
    velomira::model::ActivityFile readActivityFromFit(const velomira::model::ActivitySummary& summary) const;
    // An empty activity on any failure.
    velomira::model::ActivityFile readFitFile(const QString& path, double courseStartDistance, const QString& rideName,
                             const QString& courseName) const;
    // Why the bytes are not one whole FIT file (cut, or header or CRC not
    // matching); empty for a sound file.
    static QString damage(const QByteArray& data);
    // The decoder over bytes already read; an empty activity for a damaged file.
    velomira::model::ActivityFile decode(const QByteArray& data, double courseStartDistance, const QString& rideName,
                        const QString& courseName, const QString& pathForLog = QString()) const;
};

} // namespace velomira::ride
