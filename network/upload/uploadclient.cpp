#include "network/upload/uploadclient.h"

namespace velomira::network {

using velomira::model::ActivitySummary;

QString UploadClient::determineUploadNameField(const ActivitySummary& activitySummary)
{
    if (activitySummary.type() != ActivitySummary::WEB_RIDE)
        return activitySummary.rlvName();
    const QString suffix =
        activitySummary.hasWorkout() ? QStringLiteral(" - ") + activitySummary.workoutName() : QString();
    return QStringLiteral("Velomira - %1%2").arg(activitySummary.rlvName(), suffix);
}

} // namespace velomira::network
