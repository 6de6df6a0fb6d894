#pragma once

#include "model/profile.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

// Small pieces the local ride readers share.
namespace velomira::importer::detail {

// A frame number as the unsigned 32-bit value the mapping stores: truncated
// toward zero, with values outside the range held at its ends instead of
// wrapping.
unsigned toFrameNumber(double frames);

// The whole content as text: UTF-8 unless a byte-order mark names another
// encoding.
QString readAllText(QIODevice& device);

// A profile or mapping with a non-finite value (a division by zero between
// two points at the same place or time) would drive the simulation and the
// video into nonsense; such a ride is refused.
bool allFinite(const std::vector<ProfileEntry>& entries);
bool allFinite(const std::vector<DistanceMappingEntry>& mappings);

} // namespace velomira::importer::detail
