#pragma once

#include "config/activitymetrics.h"
#include "config/velomirasettings.h"
#include "model/ridestartmodel.h"
#include "ride/session/actuators.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/ridudegui/ridescene/ridefigures.h"
#include "tests/support/testenvironment.h"

#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace velomira::test {

// The ride scene as the shell loads it, without a ride: the host's objects as
// its root's properties, the scene file the host names. A test sets the settings,
// figures, workout and services first, then shows the scene.
struct RideSceneParts
{
    explicit RideSceneParts(const velomira::model::RideStartModel& startModel = {})
        : actuators({}, {}, {}, 200, velomira::model::RideType::ROAD)
        , model(startModel)
    {
        services.settings = &settings;
        services.blockScreenSaver = false;
    }

    void show(QSize size)
    {
        host = std::make_unique<velomira::ridudegui::QuickVideoWidget>(
            services, actuators, metrics, model, velomira::config::FullUserProfile(), workoutPlayer.get());
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.setInitialProperties(host->rideSceneProperties());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(host->rideSceneUrl());
    }

    QQuickItem* find(const char* name) { return view.rootObject()->findChild<QQuickItem*>(name); }

    TestEnvironment env;
    velomira::config::VelomiraSettings settings;
    velomira::ridudegui::RideSceneServices services;
    velomira::ride::Actuators actuators;
    RideFigures figures;
    velomira::config::ActivityMetrics& metrics = *figures.metrics();
    velomira::model::RideStartModel model;
    std::unique_ptr<velomira::ride::WorkoutPlayer> workoutPlayer;
    std::unique_ptr<velomira::ridudegui::QuickVideoWidget> host;
    QQuickView view;
};

} // namespace velomira::test
