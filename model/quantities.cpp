/*
 * Turns an upload destination into untranslated display text; the switch has no default, so a
 * value outside the enum reaches the final return.
 */
#include "model/quantities.h"

namespace velomira::model {

QString uploadTargetName(UploadTarget target)
{
    switch (target) {
    case UploadTarget::Velomira:
        return QStringLiteral("Velomira");
    case UploadTarget::Strava:
        return QStringLiteral("Strava");
    case UploadTarget::TrainingPeaks:
        return QStringLiteral("TrainingPeaks");
    case UploadTarget::IntervalsIcu:
        return QStringLiteral("Intervals.icu");
    }
    return {};
}

} // namespace velomira::model
