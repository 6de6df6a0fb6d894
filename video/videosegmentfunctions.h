#pragma once

#include <QtGlobal>

// Byte positions of a video file mapped to its fixed-size segments. Pure;
// any thread. All positions and sizes are 64-bit so files past 2 GiB work.
namespace velomira::video::functions {

qint64 segmentNumberForPosition(qint64 position, qint64 segmentSize);
qint64 offsetInSegment(qint64 position, qint64 segmentSize);
// The last segment holds the remainder; any other number gets the full size.
qint64 segmentSize(int segmentNumber, qint64 segmentSize, qint64 totalSize);
// Counted in 64 bits, so no size wraps the count.
qint64 numberOfSegments(qint64 segmentSize, qint64 totalSize);
// Segment numbers are ints: a file with more segments than that cannot be
// read by segments, and its size is refused.
bool segmentCountFits(qint64 segmentSize, qint64 totalSize);
// A list of hashCount digests describes a file of totalSize: one digest per
// segment, of a positive size whose segments can be numbered.
bool hashCountMatches(qint64 hashCount, qint64 segmentSize, qint64 totalSize);

} // namespace velomira::video::functions
