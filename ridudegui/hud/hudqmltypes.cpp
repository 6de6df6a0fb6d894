/*
 * Gives QML the types a HUD scene needs, under the module "velomira" 1.0. The registrations run
 * inside one guarded lambda, so a second call does nothing. Call it before loading QML that
 * imports these names.
 */
#include "ridudegui/hud/hudqmltypes.h"

#include "config/activitymetrics.h"
#include "config/measure.h"
#include "ride/session/workoutintervallistmodel.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/hud/dialbackend.h"
#include "ridudegui/hud/workoutbeepplayer.h"
#include "ridudegui/hud/workoutmessageitembackend.h"
#include "ridudegui/hud/workoutoverviewdialitembackend.h"
#include "ridudegui/hud/workoutprofilequickitem.h"
#include "ridudegui/hud/workouttargetsdialitembackend.h"

#include <QQmlEngine>

#include <mutex>

namespace velomira::ridudegui {

void registerHudQmlTypes()
{
    // The flag is static so that it outlives the call. Concurrent first callers wait until the
    // registrations are finished.
    static std::once_flag once;
    std::call_once(once, [] {
        // The live figures the cells read; the cells also make empty ones of their own.
        qmlRegisterType<velomira::config::Measure>("velomira", 1, 0, "Measure");
        qmlRegisterType<velomira::config::ActivityMetrics>("velomira", 1, 0, "ActivityMetrics");
        // QML may name this type and read its properties, but an attempt to create one fails with
        // this text as the error.
        qmlRegisterUncreatableType<velomira::ride::WorkoutPlayer>("velomira", 1, 0, "WorkoutPlayer",
                                                                  QStringLiteral("The ride creates the workout player"));
        qmlRegisterType<DialBackend>("velomira", 1, 0, "DialBackend");
        qmlRegisterType<WorkoutTargetsDialItemBackend>("velomira", 1, 0, "WorkoutTargetsDialItemBackend");
        qmlRegisterType<WorkoutOverviewDialItemBackend>("velomira", 1, 0, "WorkoutOverviewDialItemBackend");
        qmlRegisterType<WorkoutMessageItemBackend>("velomira", 1, 0, "WorkoutMessageItemBackend");
        qmlRegisterType<WorkoutBeepPlayer>("velomira", 1, 0, "WorkoutBeepPlayer");
        // The QML name differs from the C++ class name here: scenes write WorkoutProfileItem.
        qmlRegisterType<WorkoutProfileQuickItem>("velomira", 1, 0, "WorkoutProfileItem");
        qmlRegisterType<velomira::ride::WorkoutIntervalListModel>("velomira", 1, 0, "WorkoutIntervalListModel");
    });
}

} // namespace velomira::ridudegui
