/*
 * Describes one activity as a value that can be copied, compared and put in a QVariant without
 * loading its samples. ActivitySummary is read-only from outside; ActivitySummaryBuilder, its
 * friend, writes the fields and build() returns a copy. The nested Metrics groups the power,
 * cadence, heart rate and climbing figures and is replaced as a whole. Several defaults carry
 * meaning that the query methods rely on: a duration of -1, a web id of 0 and a null workout name.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <vector>

namespace velomira::model {

// Forward declarations suffice because matchesWithRlvAndCourse() takes both by reference; the
// source file includes the full types.
class Course;
class RealLifeVideo;

// Declared ahead because builder() and toBuilder() return it by value. Its definition has to come
// after ActivitySummary, which it holds as a member.
class ActivitySummaryBuilder;

// The short record of a finished activity, kept and compared without its samples.
class ActivitySummary {
public:
    enum Type { LOCAL_RIDE = 0, WEB_RIDE = 1 };
    // Stored as text; see completionTypeAsString.
    enum CompletionType { NOT_FINISHED = 0, FULL_RIDE = 1, MULTIPLE_TRACK_LAPS = 2 };

    // Has no setters, so the stored watts per kilogram cannot fall out of step with the average
    // power and weight it came from. To change one figure, construct a new object.
    class Metrics {
    public:
        Metrics() = default;
        Metrics(int averagePower, int averageCadence, int averageHeartRate, int maxPower, int maxCadence,
                int maxHeartRate, double elevationGain, double elevationLoss, double riderWeight);
        // Other riders' activities from the web service carry only these two.
        Metrics(int averagePower, double riderWeight);

        int averagePower() const { return m_averagePower; }
        int averageCadence() const { return m_averageCadence; }
        int averageHeartRate() const { return m_averageHeartRate; }
        int maxPower() const { return m_maxPower; }
        int maxCadence() const { return m_maxCadence; }
        int maxHeartRate() const { return m_maxHeartRate; }
        double elevationGain() const { return m_elevationGain; }
        double elevationLoss() const { return m_elevationLoss; }
        double riderWeight() const { return m_riderWeight; }
        double wattPerKg() const { return m_wattPerKg; }

    private:
        int m_averagePower = 0;
        int m_averageCadence = 0;
        int m_averageHeartRate = 0;
        int m_maxPower = 0;
        int m_maxCadence = 0;
        int m_maxHeartRate = 0;
        double m_elevationGain = 0.0;
        double m_elevationLoss = 0.0;
        double m_riderWeight = 0.0;
        double m_wattPerKg = 0.0;
    };

    // The default summary: not valid until a duration is set.
    ActivitySummary() = default;

    static ActivitySummaryBuilder builder();
    ActivitySummaryBuilder toBuilder() const;

    int id() const { return m_id; }
    int vmraId() const { return m_vmraId; }
    Type type() const { return m_type; }
    int riderId() const { return m_riderId; }
    QString riderName() const { return m_riderName; }
    int rideId() const { return m_rideId; }
    QDateTime startTime() const { return m_startTime; }
    QString rlvName() const { return m_rlvName; }
    QString courseName() const { return m_courseName; }
    double startDistance() const { return m_startDistance; }
    double distanceRidden() const { return m_distanceRidden; }
    CompletionType completionType() const { return m_completionType; }
    std::chrono::seconds rideDurationSeconds() const { return m_rideDuration; }
    QString rideFilePath() const { return m_rideFilePath; }
    // Returns a copy; to change the metrics of a summary, pass a new Metrics through toBuilder().
    Metrics metrics() const { return m_metrics; }
    QString workoutName() const { return m_workoutName; }
    QJsonObject shareStats() const { return m_shareStats; }

    // Zero is the default and means no such id; negative values count as none too.
    bool hasVmraId() const { return m_vmraId > 0; }
    // Derived on each call and not stored: a start at 1,000 m with 5,000 m ridden ends at 6,000 m.
    // Nothing limits the result to the length of the course.
    double endDistance() const { return m_startDistance + m_distanceRidden; }
    double averageSpeed() const;
    // Only the duration is examined. Zero seconds is valid; the initial -1 is not.
    bool isValid() const { return m_rideDuration.count() >= 0; }
    // An empty but set name is a workout too.
    bool hasWorkout() const { return !m_workoutName.isNull(); }

    // These leave the object they are called on unchanged, so the result must be kept by the
    // caller.
    ActivitySummary withId(int id) const;
    ActivitySummary withVmraId(int id) const;
    ActivitySummary withShareStats(const QJsonObject& stats) const;

    // True when this activity rode the whole course on that ride.
    bool matchesWithRlvAndCourse(const RealLifeVideo& rlv, const velomira::model::Course& course) const;

    // The two conversions are inverse for the three enumerators. Renaming a text would make values
    // stored earlier read back as NOT_FINISHED.
    static QString completionTypeAsString(CompletionType type);
    static CompletionType completionTypeFromString(const QString& text);

    // Rider id, metrics and share statistics do not take part.
    bool operator==(const ActivitySummary& other) const;
    bool operator!=(const ActivitySummary& other) const { return !(*this == other); }

private:
    friend class ActivitySummaryBuilder;

    int m_id = 0;
    int m_vmraId = 0;
    Type m_type = LOCAL_RIDE;
    int m_riderId = 0;
    QString m_riderName;
    int m_rideId = 0;
    QDateTime m_startTime;
    QString m_rlvName;
    QString m_courseName;
    double m_startDistance = 0.0;
    double m_distanceRidden = 0.0;
    CompletionType m_completionType = NOT_FINISHED;
    // Marks a duration that was never set. The builder cannot store a negative value, so -1 comes
    // from this default alone.
    std::chrono::seconds m_rideDuration{-1};
    QString m_rideFilePath;
    Metrics m_metrics;
    // A default QString is null, which is how a ride without a workout is recognised.
    QString m_workoutName;
    QJsonObject m_shareStats;
};

// Collects the values for one summary by changing its own copy. Share statistics have no setter
// here.
class ActivitySummaryBuilder {
public:
    // Taken by value and moved, so the summary a builder starts from is never altered by later
    // setter calls.
    explicit ActivitySummaryBuilder(ActivitySummary summary) : m_summary(std::move(summary)) {}

    ActivitySummaryBuilder& id(int id);
    ActivitySummaryBuilder& vmraId(int vmraId);
    ActivitySummaryBuilder& type(const ActivitySummary::Type& type);
    ActivitySummaryBuilder& riderId(int riderId);
    ActivitySummaryBuilder& riderName(const QString& riderName);
    ActivitySummaryBuilder& rideId(int rideId);
    ActivitySummaryBuilder& startTime(const QDateTime& startTime);
    ActivitySummaryBuilder& rlvName(const QString& rlvName);
    ActivitySummaryBuilder& courseName(const QString& courseName);
    ActivitySummaryBuilder& startDistance(double startDistance);
    ActivitySummaryBuilder& distanceRidden(double distanceRidden);
    ActivitySummaryBuilder& completionType(ActivitySummary::CompletionType completionType);
    // A negative duration is stored as 0.
    ActivitySummaryBuilder& rideDuration(std::chrono::seconds rideDuration);
    ActivitySummaryBuilder& rideFilePath(const QString& rideFilePath);
    ActivitySummaryBuilder& metrics(const ActivitySummary::Metrics& metrics);
    ActivitySummaryBuilder& workoutName(const QString& workoutName);

    // No field is checked: without a call to rideDuration(), a summary started from the default
    // comes out with isValid() false. The builder stays usable afterwards.
    ActivitySummary build() const { return m_summary; }

private:
    ActivitySummary m_summary;
};

} // namespace velomira::model

// Has to follow the complete class and stand outside the namespace. The public default constructor
// is required for this registration.
Q_DECLARE_METATYPE(velomira::model::ActivitySummary)
Q_DECLARE_METATYPE(std::vector<velomira::model::ActivitySummary>)
