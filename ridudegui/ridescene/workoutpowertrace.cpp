/*
 * Averages power samples into buckets of workout time: add() collects a sum and a count, closes
 * the bucket once it is long enough, and announces the new point to QML.
 */
#include "ridudegui/ridescene/workoutpowertrace.h"

#include <QVariantMap>

namespace velomira::ridudegui {

WorkoutPowerTrace::WorkoutPowerTrace(QObject* parent) : QObject(parent) {}

// Applies to the open bucket and later ones; closed buckets keep their length. Zero, negative and
// non-number lengths are refused.
void WorkoutPowerTrace::setBucketSeconds(double seconds)
{
    if (seconds == m_bucketSeconds || !(seconds > 0.0))
        return;
    m_bucketSeconds = seconds;
    emit bucketSecondsChanged(seconds);
}

QVariantList WorkoutPowerTrace::bucketList() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(m_buckets.size()));
    for (const Bucket& bucket : m_buckets)
        list.append(QVariantMap{{QStringLiteral("t"), bucket.t}, {QStringLiteral("p"), bucket.p}});
    return list;
}

void WorkoutPowerTrace::add(double t, double power)
{
    if (m_bucketStart < 0.0 || t < m_bucketStart) {
        m_bucketStart = t;
        m_sum = 0.0;
        m_count = 0;
        // Back at the start: the workout was restarted.
        if (t < 1.0 && !m_buckets.empty()) {
            m_buckets.clear();
            emit bucketsChanged();
        }
    }
    if (power >= 0.0) {
        m_sum += power;
        ++m_count;
    }
    // The closing sample counts in its own bucket: with 5 s buckets begun at 10, a sample at 15
    // closes it with its point at 12.5.
    if (t - m_bucketStart >= m_bucketSeconds) {
        // A bucket without one real reading leaves a gap instead of a point at 0 W.
        if (m_count > 0) {
            m_buckets.push_back({m_bucketStart + (t - m_bucketStart) / 2.0, m_sum / m_count});
            emit bucketsChanged();
        }
        m_bucketStart = t;
        m_sum = 0.0;
        m_count = 0;
    }
}

} // namespace velomira::ridudegui
