/*
 * Builds, copies, compares and matches activity summaries. A summary is filled through
 * ActivitySummaryBuilder, which starts either from the default object or from an existing summary;
 * the with... methods return a changed copy and leave their own object alone. Derived figures come
 * from the stored ones: watts per kilogram once, when the metrics are constructed, and average
 * speed at each call. Completion types are turned into text and back through one shared set of
 * spellings.
 */
#include "model/activitysummary.h"

#include "model/course.h"
#include "model/reallifevideo.h"
#include "util/logging.h"

#include <cmath>

namespace velomira::model {

namespace {

// Tolerance of a course match: start and length may each be off by this much.
constexpr double COURSE_MATCH_TOLERANCE_METERS = 5.0;

} // namespace

// Watts per kilogram is worked out here once and stored. 250 W at 80 kg gives 3.125; a weight of 0
// or less gives 0.0 instead of a division by zero. The division is done in floating point because
// riderWeight is a double.
ActivitySummary::Metrics::Metrics(int averagePower, int averageCadence, int averageHeartRate, int maxPower,
                                  int maxCadence, int maxHeartRate, double elevationGain, double elevationLoss,
                                  double riderWeight)
    : m_averagePower(averagePower), m_averageCadence(averageCadence), m_averageHeartRate(averageHeartRate),
      m_maxPower(maxPower), m_maxCadence(maxCadence), m_maxHeartRate(maxHeartRate), m_elevationGain(elevationGain),
      m_elevationLoss(elevationLoss), m_riderWeight(riderWeight),
      m_wattPerKg(riderWeight > 0.0 ? averagePower / riderWeight : 0.0)
{
}

// Delegates, so that the ratio and its guard against a missing weight exist in one place. The
// remaining figures are 0, which a reader cannot tell from a measured 0.
ActivitySummary::Metrics::Metrics(int averagePower, double riderWeight)
    : Metrics(averagePower, 0, 0, 0, 0, 0, 0.0, 0.0, riderWeight)
{
}

ActivitySummaryBuilder ActivitySummary::builder()
{
    return ActivitySummaryBuilder(ActivitySummary());
}

ActivitySummaryBuilder ActivitySummary::toBuilder() const
{
    return ActivitySummaryBuilder(*this);
}

// Metres per second over whole seconds: 9,000 m in 1,800 s gives 5.0. The guard covers both a
// duration of 0 and the -1 of a summary whose duration was never set.
double ActivitySummary::averageSpeed() const
{
    if (m_rideDuration.count() <= 0) {
        return 0.0;
    }
    return m_distanceRidden / static_cast<double>(m_rideDuration.count());
}

ActivitySummary ActivitySummary::withId(int id) const
{
    ActivitySummary copy = *this;
    copy.m_id = id;
    return copy;
}

ActivitySummary ActivitySummary::withVmraId(int id) const
{
    ActivitySummary copy = *this;
    copy.m_vmraId = id;
    return copy;
}

// The builder has no setter for share statistics, so this is the way to attach them; toBuilder()
// carries them along afterwards.
ActivitySummary ActivitySummary::withShareStats(const QJsonObject& stats) const
{
    ActivitySummary copy = *this;
    copy.m_shareStats = stats;
    return copy;
}

// Both the name and the id of the video must agree. For a course from 1,000 m to 6,000 m, the
// activity must start less than 5 m from 1,000 m and cover more than 4,995 m. There is no upper
// limit, so riding on past the end of the course still matches.
bool ActivitySummary::matchesWithRlvAndCourse(const RealLifeVideo& rlv, const velomira::model::Course& course) const
{
    const double courseLength = course.end() - course.start();
    return m_rlvName == rlv.name() && m_rideId == rlv.id()
        && std::abs(course.start() - m_startDistance) < COURSE_MATCH_TOLERANCE_METERS
        && m_distanceRidden > courseLength - COURSE_MATCH_TOLERANCE_METERS;
}

QString ActivitySummary::completionTypeAsString(CompletionType type)
{
    switch (type) {
    case NOT_FINISHED:
        return QStringLiteral("NOT_FINISHED");
    case FULL_RIDE:
        return QStringLiteral("FULL_RIDE");
    case MULTIPLE_TRACK_LAPS:
        return QStringLiteral("MULTIPLE_TRACK_LAPS");
    }
    // Reached for a number cast to the enum that is none of its enumerators. This text is not
    // accepted by completionTypeFromString() as a type of its own.
    return QStringLiteral("UNKNOWN");
}

// Compares with the output of completionTypeAsString(), so the spellings cannot drift apart; a new
// enumerator has to be added to this list as well. The match is exact, including case, and any
// other text is logged and read as NOT_FINISHED.
ActivitySummary::CompletionType ActivitySummary::completionTypeFromString(const QString& text)
{
    for (CompletionType type : {NOT_FINISHED, FULL_RIDE, MULTIPLE_TRACK_LAPS}) {
        if (text == completionTypeAsString(type)) {
            return type;
        }
    }
    qCWarning(lcUtil, "Unknown ActivitySummary::CompletionType %s", qUtf8Printable(text));
    return NOT_FINISHED;
}

// Both ids count, so a copy from withId() with another id is no longer equal to its source.
// Distances are compared with a relative tolerance, which absorbs rounding in the last digits, not
// differences in metres.
bool ActivitySummary::operator==(const ActivitySummary& other) const
{
    return m_id == other.m_id && m_vmraId == other.m_vmraId && m_type == other.m_type
        && m_riderName == other.m_riderName && m_startTime == other.m_startTime && m_rideId == other.m_rideId
        && m_rlvName == other.m_rlvName && m_courseName == other.m_courseName
        && m_workoutName == other.m_workoutName && m_completionType == other.m_completionType
        && m_rideDuration == other.m_rideDuration && m_rideFilePath == other.m_rideFilePath
        && qFuzzyCompare(m_startDistance, other.m_startDistance)
        && qFuzzyCompare(m_distanceRidden, other.m_distanceRidden);
}

ActivitySummaryBuilder& ActivitySummaryBuilder::id(int id)
{
    m_summary.m_id = id;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::vmraId(int vmraId)
{
    m_summary.m_vmraId = vmraId;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::type(const ActivitySummary::Type& type)
{
    m_summary.m_type = type;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::riderId(int riderId)
{
    m_summary.m_riderId = riderId;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::riderName(const QString& riderName)
{
    m_summary.m_riderName = riderName;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::rideId(int rideId)
{
    m_summary.m_rideId = rideId;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::startTime(const QDateTime& startTime)
{
    m_summary.m_startTime = startTime;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::rlvName(const QString& rlvName)
{
    m_summary.m_rlvName = rlvName;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::courseName(const QString& courseName)
{
    m_summary.m_courseName = courseName;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::startDistance(double startDistance)
{
    m_summary.m_startDistance = startDistance;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::distanceRidden(double distanceRidden)
{
    m_summary.m_distanceRidden = distanceRidden;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::completionType(ActivitySummary::CompletionType completionType)
{
    m_summary.m_completionType = completionType;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::rideDuration(std::chrono::seconds rideDuration)
{
    // The clamp keeps -1 free as the mark of a duration never set: after any call here, even with
    // -5, isValid() is true.
    m_summary.m_rideDuration = std::max(std::chrono::seconds(0), rideDuration);
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::rideFilePath(const QString& rideFilePath)
{
    m_summary.m_rideFilePath = rideFilePath;
    return *this;
}

ActivitySummaryBuilder& ActivitySummaryBuilder::metrics(const ActivitySummary::Metrics& metrics)
{
    m_summary.m_metrics = metrics;
    return *this;
}

// Passing a null QString removes the workout again, since hasWorkout() tests for null and not for
// empty.
ActivitySummaryBuilder& ActivitySummaryBuilder::workoutName(const QString& workoutName)
{
    m_summary.m_workoutName = workoutName;
    return *this;
}

} // namespace velomira::model
