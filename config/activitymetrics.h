#pragma once

#include "config/livemeasure.h"
#include "config/measure.h"
#include "model/geoposition.h"
#include "model/ridestartmodel.h"

#include <QObject>
#include <QProperty>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <map>

namespace velomira::model {
class Simulation;
class UnitConverter;
}

namespace velomira::config {

class VelomiraSettings;

// Totals of the ride-queue segments ridden before the current one.
struct QueueFigures
{
    double distance = 0.0;
    double elevationGain = 0.0;
    qint64 durationMs = 0;
    // Per live measure, the sum of its average times the milliseconds it
    // had one, and those milliseconds.
    std::array<double, kLiveMeasureCount> sums{};
    std::array<qint64, kLiveMeasureCount> sumMs{};
    double distanceToGo = 0.0;
    double elevationToGo = 0.0;

    double& sum(LiveMeasure measure) { return sums[indexOf(measure)]; }
    qint64& sumDurationMs(LiveMeasure measure) { return sumMs[indexOf(measure)]; }
    // Adds the totals of a segment ridden; the distances to go are the queue's own.
    void add(const QueueFigures& segment);
};

// What the ride screen shows while riding: the live measures of the table in
// livemeasure.h, smoothed, with their averages, times, distances, climbing, relative power and, for a segment of
// a ride queue, the figures of the whole queue. GUI thread only.
class ActivityMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QTime rideTime READ rideTime NOTIFY rideTimeChanged)
    Q_PROPERTY(QString rideDurationString READ rideDurationString WRITE setRideDurationString NOTIFY rideDurationStringChanged)
    Q_PROPERTY(QString lapDurationString READ lapDurationString WRITE setLapDurationString NOTIFY lapDurationStringChanged)
    // The live measures by their names in the table ("power": measures.power).
    Q_PROPERTY(QVariantMap measures READ measures CONSTANT)
    Q_PROPERTY(int numberOfActiveDials READ numberOfActiveDials NOTIFY numberOfActiveDialsChanged)
    Q_PROPERTY(double distanceTravelled READ distanceTravelled NOTIFY distanceTravelledChanged)
    Q_PROPERTY(double distanceOnTrack READ distanceOnTrack WRITE setDistanceOnTrack NOTIFY distanceOnTrackChanged BINDABLE bindableDistanceOnTrack)
    Q_PROPERTY(double distanceToGo READ distanceToGo NOTIFY distanceToGoChanged BINDABLE bindableDistanceToGo)
    Q_PROPERTY(double elevationToGo READ elevationToGo NOTIFY elevationToGoChanged BINDABLE bindableElevationToGo)
    Q_PROPERTY(double lapDistanceTravelled READ lapDistanceTravelled NOTIFY lapDistanceTravelledChanged)
    Q_PROPERTY(double slope READ slope WRITE setSlope NOTIFY slopeChanged BINDABLE bindableSlope)
    Q_PROPERTY(double elevation READ elevation WRITE setElevation NOTIFY elevationChanged BINDABLE bindableElevation)
    Q_PROPERTY(double elevationGain READ elevationGain NOTIFY elevationGainChanged BINDABLE bindableElevationGain)
    Q_PROPERTY(velomira::model::GeoPosition geoPosition READ geoPosition WRITE setGeoPosition NOTIFY geoPositionChanged BINDABLE bindableGeoPosition)
    Q_PROPERTY(bool showElevationGain READ showElevationGain WRITE setShowElevationGain NOTIFY showElevationGainChanged)
    Q_PROPERTY(double relativePowerValue READ relativePowerValue NOTIFY relativePowerValueChanged)
    Q_PROPERTY(bool queueActive READ queueActive NOTIFY queueFiguresChanged)
    Q_PROPERTY(double queueDistanceTravelled READ queueDistanceTravelled NOTIFY queueFiguresChanged)
    Q_PROPERTY(double queueDistanceToGo READ queueDistanceToGo NOTIFY queueFiguresChanged)
    Q_PROPERTY(double queueElevationGain READ queueElevationGain NOTIFY queueFiguresChanged)
    Q_PROPERTY(double queueElevationToGo READ queueElevationToGo NOTIFY queueFiguresChanged)
    Q_PROPERTY(QString queueRideDurationString READ queueRideDurationString NOTIFY queueFiguresChanged)
    // Each live measure's average over the whole ride queue, by the same names.
    Q_PROPERTY(QVariantMap queueAverages READ queueAverages NOTIFY queueFiguresChanged)

public:
    // An empty figure set for previews: no simulation, FTP 300 W.
    explicit ActivityMetrics(QObject* parent = nullptr);
    // The simulation is not owned and must outlive these figures.
    ActivityMetrics(const velomira::model::RideStartModel& startModel, const velomira::model::Simulation* simulation,
                    const VelomiraSettings& settings, double ftp, QObject* parent = nullptr);
    ~ActivityMetrics() override;

    // Paced, what the simulation changes waits for publish(): the ride screen
    // publishes once per picture it shows (or on a slow timer while none
    // comes), so its figures, profile and map change in that picture's frame
    // instead of drawing frames of their own between pictures.
    void setPaced(bool paced);
    bool paced() const { return m_paced; }
    void publish();

    void setQueueBase(const QueueFigures& base);
    // The figures of the segment ridden so far, held ones included.
    QueueFigures segmentFigures();

    QTime rideTime() const;
    QString rideDurationString() const { return m_rideDurationString; }
    QString lapDurationString() const { return m_lapDurationString; }
    Measure* measure(LiveMeasure measure) const { return m_measures[indexOf(measure)]; }
    QVariantMap measures() const;
    Measure* heartRateMeasure() const { return measure(LiveMeasure::HeartRate); }
    Measure* powerMeasure() const { return measure(LiveMeasure::Power); }
    Measure* cadenceMeasure() const { return measure(LiveMeasure::Cadence); }
    Measure* speedMeasure() const { return measure(LiveMeasure::Speed); }
    Measure* balanceMeasure() const { return measure(LiveMeasure::Balance); }
    int numberOfActiveDials() const;
    double distanceTravelled() const;
    double distanceOnTrack() const { return m_distanceOnTrack; }
    double distanceToGo() const { return m_distanceToGo; }
    double elevationToGo() const { return m_elevationToGo; }
    double lapDistanceTravelled() const;
    double slope() const { return m_slope; }
    double elevation() const { return m_elevation; }
    double elevationGain() const { return m_elevationGain; }
    velomira::model::GeoPosition geoPosition() const { return m_geoPosition; }
    bool showElevationGain() const { return m_showElevationGain; }
    double relativePowerValue() const;
    bool queueActive() const { return m_queueActive; }
    double queueDistanceTravelled() const;
    double queueDistanceToGo() const;
    double queueElevationGain() const;
    double queueElevationToGo() const;
    QString queueRideDurationString() const;
    double queueAverage(LiveMeasure measure) const;
    QVariantMap queueAverages() const;

    QBindable<double> bindableDistanceOnTrack() { return &m_distanceOnTrack; }
    QBindable<double> bindableDistanceToGo() { return &m_distanceToGo; }
    QBindable<double> bindableElevationToGo() { return &m_elevationToGo; }
    QBindable<double> bindableSlope() { return &m_slope; }
    QBindable<double> bindableElevation() { return &m_elevation; }
    QBindable<double> bindableElevationGain() { return &m_elevationGain; }
    QBindable<velomira::model::GeoPosition> bindableGeoPosition() { return &m_geoPosition; }

signals:
    void lapMarked(int lapNumber, QTime lapDuration);
    void metricsReset();
    void distanceTravelledChanged(double distance);
    void distanceOnTrackChanged();
    void distanceToGoChanged();
    void elevationToGoChanged();
    void lapDistanceTravelledChanged(double lapDistance);
    void rideTimeChanged(QTime runTime);
    void rideDurationStringChanged(QString rideDurationString);
    void lapDurationStringChanged(QString lapDurationString);
    void lapRunTimeChanged(QTime runTime);
    void slopeChanged();
    void elevationChanged();
    void elevationGainChanged();
    void showElevationGainChanged(bool showElevationGain);
    void relativePowerValueChanged();
    void geoPositionChanged();
    void numberOfActiveDialsChanged();
    void queueFiguresChanged();

public slots:
    void setDistanceTravelled(double distance);
    void setDistanceOnTrack(double distance);
    void setElevation(double elevation);
    void setSlope(double slope);
    void setGeoPosition(velomira::model::GeoPosition position);
    void setRideTime(QTime time);
    void setRideDurationString(QString text);
    void setLapDurationString(QString text);
    void setShowElevationGain(bool show);
    void onLapMarked();

private slots:
    void onWarmupFinished();
    void reset();

private:
    void connectSimulation();
    void notifyQueueFigures();
    void updateElevationToGo();
    double riderDistanceTravelled() const;
    bool simulationActive() const;
    qint64 rideMs() const;
    void takeReading(LiveMeasure measure, double value);
    void resetAllAverages();
    template <typename Value>
    std::function<void(Value)> pacedSetter(int order, void (ActivityMetrics::*setter)(Value));

    velomira::model::RideStartModel m_startModel;
    const velomira::model::Simulation* m_simulation = nullptr;
    velomira::model::UnitConverter* m_unitConverter = nullptr;
    double m_ftp = 300.0;
    bool m_queueActive = false;
    QueueFigures m_queueBase;
    int m_lapCount = 0;
    double m_rideStartDistance = 0.0;
    double m_lapStartDistance = 0.0;
    double m_lastRiderDistance = 0.0;
    double m_courseDistance = 0.0;
    double m_courseElevationGain = 0.0;
    bool m_showElevationGain = true;
    bool m_elevationSeen = false;
    QString m_rideDurationString = QStringLiteral("00:00:00");
    QString m_lapDurationString = QStringLiteral("00:00:00");
    QTime m_rideStart = QTime(0, 0);
    QTime m_current = QTime(0, 0);
    QTime m_lapStart = QTime(0, 0);
    std::array<Measure*, kLiveMeasureCount> m_measures{};
    bool m_paced = false;
    // The latest of each held change, applied in the order of their keys.
    std::map<int, std::function<void()>> m_held;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_slope, 0.0, &ActivityMetrics::slopeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_elevationGain, 0.0, &ActivityMetrics::elevationGainChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_elevation, 0.0, &ActivityMetrics::elevationChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_distanceOnTrack, 0.0, &ActivityMetrics::distanceOnTrackChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_distanceToGo, 0.0, &ActivityMetrics::distanceToGoChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ActivityMetrics, double, m_elevationToGo, 0.0, &ActivityMetrics::elevationToGoChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ActivityMetrics, velomira::model::GeoPosition, m_geoPosition, &ActivityMetrics::geoPositionChanged)
};

} // namespace velomira::config
