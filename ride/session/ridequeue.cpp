/*
 * Steps through a fixed list of segments with one index, from which the names and the distance and
 * climb still ahead are derived. The index runs from 0 to count(), where count() means the queue
 * is complete, and it only moves forward. The totals are summed once in the constructor, since the
 * list does not change afterwards. The free functions work on segments alone and tell which
 * neighbours join on the map.
 */
#include "ride/session/ridequeue.h"

#include <QGeoCoordinate>

using velomira::model::GeoPosition;

namespace velomira::ride {

namespace {

double courseLength(const QueueSegment& segment)
{
    return segment.course.end() - segment.course.start();
}

double elevationGain(const QueueSegment& segment)
{
    // An invalid ride adds no climb, while its course length still counts in the distances.
    if (!segment.ride.isValid())
        return 0.0;
    return segment.ride.profile().elevationGain(segment.course.start(), segment.course.end());
}

} // namespace

QString QueueSegment::displayName() const
{
    if (!ride.isValid())
        return {};
    const QString rideName = ride.name();
    const QString courseName = course.name();
    // Types below 2, unnamed courses and courses named like their ride show the ride's name alone.
    if (int(course.type()) >= 2 && !courseName.isEmpty() && courseName != rideName)
        return QStringLiteral("%1 — %2").arg(rideName, courseName);
    return rideName;
}

bool segmentsAreContiguous(const QueueSegment& a, const QueueSegment& b, double toleranceMeters)
{
    if (!a.ride.isValid() || !b.ride.isValid() || int(a.course.type()) == 0 || int(b.course.type()) == 0)
        return false;
    const GeoPosition end = a.ride.positionForDistance(a.course.end());
    const GeoPosition start = b.ride.positionForDistance(b.course.start());
    if (!end.isValid() || !start.isValid())
        return false;
    return end.coordinate().distanceTo(start.coordinate()) <= toleranceMeters;
}

std::vector<std::vector<int>> contiguousRuns(const QList<QueueSegment>& segments, double toleranceMeters)
{
    std::vector<std::vector<int>> runs;
    for (int i = 0; i < int(segments.size()); ++i) {
        // Only neighbours are compared: if 0 and 1 join but 1 and 2 do not, the runs are {0, 1}
        // and {2}. Index 0 always opens a run, so runs.back() exists here.
        if (i > 0 && segmentsAreContiguous(segments[i - 1], segments[i], toleranceMeters))
            runs.back().push_back(i);
        else
            runs.push_back({i});
    }
    return runs;
}

RideQueue::RideQueue(QList<QueueSegment> segments, QObject* parent)
    : QObject(parent)
    , m_segments(std::move(segments))
{
    for (const QueueSegment& segment : std::as_const(m_segments)) {
        m_totalDistance += courseLength(segment);
        m_totalElevation += elevationGain(segment);
    }
}

int RideQueue::humanCurrentPosition() const
{
    if (m_segments.isEmpty())
        return 0;
    // In a queue of three, index 0 gives 1; the completed index 3 would give 4 and is held at 3.
    return std::min(m_currentIndex + 1, count());
}

QString RideQueue::currentRideName() const
{
    return currentSegment().displayName();
}

QString RideQueue::nextRideName() const
{
    const int next = m_currentIndex + 1;
    if (next < 0 || next >= count())
        return {};
    return m_segments[next].displayName();
}

const QueueSegment& RideQueue::currentSegment() const
{
    // Static, because a reference to it is returned.
    static const QueueSegment empty;
    if (m_currentIndex < 0 || m_currentIndex >= count())
        return empty;
    return m_segments[m_currentIndex];
}

double RideQueue::distanceAfterCurrentMeters() const
{
    double sum = 0.0;
    for (int i = m_currentIndex + 1; i < count(); ++i)
        sum += courseLength(m_segments[i]);
    return sum;
}

double RideQueue::elevationAfterCurrentMeters() const
{
    double sum = 0.0;
    for (int i = m_currentIndex + 1; i < count(); ++i)
        sum += elevationGain(m_segments[i]);
    return sum;
}

void RideQueue::advance()
{
    // Keeps queueCompleted() from being emitted twice. An empty queue counts as complete from the
    // start.
    if (complete())
        return;
    if (m_currentIndex + 1 < count()) {
        // The index moves before the signals, so slots already read the new segment.
        ++m_currentIndex;
        emit currentIndexChanged();
        emit segmentBoundaryReached(m_currentIndex);
        return;
    }
    m_currentIndex = count();
    emit currentIndexChanged();
    emit queueCompleted();
}

void RideQueue::skip()
{
    advance();
}

void RideQueue::end()
{
    if (complete())
        return;
    m_currentIndex = count();
    emit currentIndexChanged();
    emit queueCompleted();
}

} // namespace velomira::ride
