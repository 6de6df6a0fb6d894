#pragma once

#include "model/activityfile.h"

class QIODevice;

namespace velomira::ride {

// Encodes a recorded activity as a FIT activity file (protocol 2.0, profile
// 21.40): file_id, timer events (a stop and a start around each pause in ride time, which the
// laps' and session's timer times leave out), one record per sample, hrv when there are RR
// intervals, one lap per non-empty lap, the session and the activity, with the
// FIT CRCs. Stateless; any thread.
class FitFileWriter
{
public:
    // Writes the whole file with one write to an open device. False for an
    // activity without samples (nothing written) or when the device took fewer bytes.
    static bool writeFit(const velomira::model::ActivityFile& activity, QIODevice* device);
    // The file's bytes; empty for an activity without samples.
    static QByteArray encode(const velomira::model::ActivityFile& activity);

    // The CRC-16 of the FIT protocol, continued from crc.
    static quint16 crc(const QByteArray& bytes, quint16 crc = 0);
};

} // namespace velomira::ride
