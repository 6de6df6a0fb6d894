#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace velomira::ride {

// One entry of a ride queue: a ride and one of its courses.
struct QueueSegment
{
    velomira::model::RealLifeVideo ride;
    velomira::model::Course course;

    QString displayName() const;
};

bool segmentsAreContiguous(const QueueSegment& a, const QueueSegment& b, double toleranceMeters);

// Groups consecutive segments where one ends within the tolerance of where the
// next begins; every index stands in exactly one run, in ascending order.
std::vector<std::vector<int>> contiguousRuns(const QList<QueueSegment>& segments, double toleranceMeters);

// Which segment of a queue is being ridden and what lies ahead. It starts no
// rides itself: the main window mounts one ride per segment.
class RideQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int humanCurrentPosition READ humanCurrentPosition NOTIFY currentIndexChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY currentIndexChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentRideName READ currentRideName NOTIFY currentIndexChanged)
    Q_PROPERTY(QString nextRideName READ nextRideName NOTIFY currentIndexChanged)
    Q_PROPERTY(double totalDistanceMeters READ totalDistanceMeters CONSTANT)
    Q_PROPERTY(double totalElevationMeters READ totalElevationMeters CONSTANT)

public:
    RideQueue(QList<QueueSegment> segments, QObject* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    int count() const { return int(m_segments.size()); }
    int humanCurrentPosition() const;
    bool hasNext() const { return m_currentIndex + 1 < count(); }
    bool complete() const { return m_currentIndex >= count(); }
    QString currentRideName() const;
    QString nextRideName() const;
    double totalDistanceMeters() const { return m_totalDistance; }
    double totalElevationMeters() const { return m_totalElevation; }

    const QueueSegment& currentSegment() const;
    double distanceAfterCurrentMeters() const;
    double elevationAfterCurrentMeters() const;

public slots:
    void advance();
    void skip();
    void end();

signals:
    void currentIndexChanged();
    void segmentBoundaryReached(int upcomingIndex);
    void queueCompleted();

private:
    QList<QueueSegment> m_segments;
    int m_currentIndex = 0;
    double m_totalDistance = 0.0;
    double m_totalElevation = 0.0;
};

} // namespace velomira::ride

Q_DECLARE_METATYPE(velomira::ride::QueueSegment)
