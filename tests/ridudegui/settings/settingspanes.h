#pragma once

// Every settings pane's real back-end over one rider, under the names the
// settings host gives them.

#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/settings/accountpanebackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "ridudegui/settings/trainerpanebackend.h"
#include "ridudegui/settings/videospanebackend.h"

#include <QVariantMap>

#include <memory>

namespace velomira::test {

// The rider's objects must outlive the panes.
struct SettingsPanes
{
    SettingsPanes(velomira::network::VelomiraAccountHandler& handler, velomira::network::VelomiraApiClient& api,
                  velomira::config::VelomiraSettings& settings, velomira::util::RideManager* rides = nullptr)
        : estimator([&handler] { return handler.userProfile(); })
        , general(settings)
        , rideExperience(settings)
        , account(handler, api)
        , rider(handler, estimator, units, printer)
        , videos(settings, handler, rides, nullptr)
        , sensors(handler)
        , trainer(handler, settings, &estimator)
        , integrations(handler, nullptr, nullptr, nullptr)
    {
    }

    // Each back-end under the name the Settings page takes it by.
    QVariantMap properties()
    {
        return {{QStringLiteral("general"), QVariant::fromValue<QObject*>(&general)},
                {QStringLiteral("rideExperience"), QVariant::fromValue<QObject*>(&rideExperience)},
                {QStringLiteral("account"), QVariant::fromValue<QObject*>(&account)},
                {QStringLiteral("rider"), QVariant::fromValue<QObject*>(&rider)},
                {QStringLiteral("videos"), QVariant::fromValue<QObject*>(&videos)},
                {QStringLiteral("sensors"), QVariant::fromValue<QObject*>(&sensors)},
                {QStringLiteral("trainer"), QVariant::fromValue<QObject*>(&trainer)},
                {QStringLiteral("integrations"), QVariant::fromValue<QObject*>(&integrations)}};
    }

    velomira::util::RideEtaEstimator estimator;
    velomira::model::UnitConverter units;
    velomira::generalgui::QuantityPrinter printer;
    velomira::ridudegui::GeneralPaneBackend general;
    velomira::ridudegui::RideExperiencePaneBackend rideExperience;
    velomira::ridudegui::AccountPaneBackend account;
    velomira::ridudegui::RiderProfilePaneBackend rider;
    velomira::ridudegui::VideosPaneBackend videos;
    velomira::ridudegui::SensorsPaneBackend sensors;
    velomira::ridudegui::TrainerPaneBackend trainer;
    velomira::ridudegui::IntegrationsPaneBackend integrations;
};

} // namespace velomira::test
