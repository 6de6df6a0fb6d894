#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velomira::ridudegui {

// The rider's actual power over a workout, averaged into buckets of workout
// time so that the line has about one point per two pixels however long the
// workout, and a resize only rescales it. Samples without power (the power
// measure's negative "no value" marker) are left out of the averages, so a
// gap in the readings never draws as negative watts.
class WorkoutPowerTrace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double bucketSeconds READ bucketSeconds WRITE setBucketSeconds NOTIFY bucketSecondsChanged)
    Q_PROPERTY(QVariantList buckets READ bucketList NOTIFY bucketsChanged)

public:
    struct Bucket
    {
        double t = 0.0; // middle of the bucket, workout seconds
        double p = 0.0; // average power, watts
    };

    explicit WorkoutPowerTrace(QObject* parent = nullptr);

    double bucketSeconds() const { return m_bucketSeconds; }
    void setBucketSeconds(double seconds);

    const std::vector<Bucket>& buckets() const { return m_buckets; }
    QVariantList bucketList() const;

    // One sample at workout second t.
    Q_INVOKABLE void add(double t, double power);

signals:
    void bucketSecondsChanged(double bucketSeconds);
    void bucketsChanged();

private:
    std::vector<Bucket> m_buckets;
    double m_bucketSeconds = 5.0;
    double m_bucketStart = -1.0;
    double m_sum = 0.0;
    int m_count = 0;
};

} // namespace velomira::ridudegui
