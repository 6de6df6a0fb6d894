#include "video/videosegmentfunctions.h"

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
    const qint64 rest = totalSize % segmentSize;
    return rest == 0 ? segmentSize : rest;
}

int numberOfSegments(qint64 segmentSize, qint64 totalSize)
{
    if (segmentSize < 1 || totalSize < 1)
        return 0;
    return int((segmentSize + totalSize - 1) / segmentSize);
}

} // namespace velomira::video::functions
