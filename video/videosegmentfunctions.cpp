/*
 * Maps byte positions to fixed-size segments by integer division, with segment lengths and
 * digest-count checks resting on numberOfSegments() so that they agree about a shorter last
 * segment.
 */
#include "video/videosegmentfunctions.h"

#include <limits>

namespace velomira::video::functions {

qint64 segmentNumberForPosition(qint64 position, qint64 segmentSize)
{
    return position / segmentSize;
}

qint64 offsetInSegment(qint64 position, qint64 segmentSize)
{
    return position % segmentSize;
}

qint64 segmentSize(int segmentNumber, qint64 segmentSize, qint64 totalSize)
{
    if (segmentNumber != numberOfSegments(segmentSize, totalSize) - 1)
        return segmentSize;
    // With 1048576-byte segments a file of 2500000 bytes has three, and the last holds 402848. An
    // exact multiple leaves no remainder, and its last segment is full, not empty.
    const qint64 rest = totalSize % segmentSize;
    return rest == 0 ? segmentSize : rest;
}

qint64 numberOfSegments(qint64 segmentSize, qint64 totalSize)
{
    if (segmentSize < 1 || totalSize < 1)
        return 0;
    // Not (total + size - 1) / size: that sum passes 64 bits near the limit.
    return totalSize / segmentSize + (totalSize % segmentSize != 0 ? 1 : 0);
}

bool segmentCountFits(qint64 segmentSize, qint64 totalSize)
{
    return numberOfSegments(segmentSize, totalSize) <= std::numeric_limits<int>::max();
}

bool hashCountMatches(qint64 hashCount, qint64 segmentSize, qint64 totalSize)
{
    return totalSize > 0 && segmentCountFits(segmentSize, totalSize)
        && hashCount == numberOfSegments(segmentSize, totalSize);
}

} // namespace velomira::video::functions
