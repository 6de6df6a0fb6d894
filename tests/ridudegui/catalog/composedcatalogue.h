#pragma once

#include "config/velomirasettings.h"
#include "importer/reallifevideoimporter.h"
#include "importer/ridemanager.h"
#include "importer/webridesource.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/catalog/catalogbackends.h"
#include "ridudegui/catalog/catalogimageproviders.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "tests/ridudegui/catalog/catalogfixtures.h"

#include <QQmlContext>

#include <utility>
#include <vector>

namespace catalogfixtures {

// A web catalogue that is handed its rides: nothing is asked of a service.
class HandedWebRides : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int, const QString&, bool) const override {}
};

// What the Rides section's back-ends stand on, composed as the window
// composes it, over rides handed in rather than fetched or found on disk.
// Make the tabs' back-ends (CatalogBackends) over services() for each
// picture: they keep the filters and the selection of the last one.
class ComposedCatalogue : public QObject
{
public:
    explicit ComposedCatalogue(const QString& cacheFolder, QObject* parent = nullptr)
        : QObject(parent)
        , rides(cacheFolder, web, settings, [](const QUrl&) { return velomira::model::VideoInformation(); })
        , estimates(
              [](const velomira::model::RealLifeVideo& rlv) {
                  return velomira::ridudegui::RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0};
              },
              QString())
    {
    }

    void handWebRides(std::vector<velomira::model::RealLifeVideo> list) { emit web.allRlvsImported(std::move(list)); }

    // As the scan of the rider's video folders hands them over.
    void handLocalRides(const velomira::model::RealLifeVideoList& list)
    {
        if (auto* scan = rides.findChild<velomira::importer::RealLifeVideoImporter*>())
            emit scan->importFinished(list);
    }

    velomira::ridudegui::CatalogBackends::Services services()
    {
        return {&rides, &estimates, &preDownloads, nullptr, &settings, nullptr, [] { return 0; }};
    }

    velomira::config::VelomiraSettings settings;
    HandedWebRides web;
    PreDownloads preDownloads;
    velomira::util::RideManager rides;
    velomira::ridudegui::RideTimeEstimates estimates;
};

// The page's tabs: their pictures come from the engine, their back-ends are
// the page's initial properties, returned.
inline QVariantMap putCatalogueInto(QQmlEngine* engine, const velomira::ridudegui::CatalogBackends& backends)
{
    velomira::ridudegui::registerCatalogImageProviders(engine);
    return {{QStringLiteral("webModel"), QVariant::fromValue<QObject*>(backends.webBackend())},
            {QStringLiteral("localModel"), QVariant::fromValue<QObject*>(backends.localBackend())}};
}

} // namespace catalogfixtures
