#pragma once

#include "importer/reallifevideoimporter.h"
#include "importer/videoinformationprovider.h"
#include "importer/webridesource.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace velomira::config {
class VelomiraSettings;
}


namespace velomira::util {

// Holds the web and the local ride lists of the running application, starts
// their imports, sets the rider's flags on web rides and hands out list
// models that follow the lists. Main thread only.
//
// The live-session counts arrive through setNrOfSessionsForRide, which the
// composition root connects to the live-session manager's
// nrOfSessionsForRideChanged.
class RideManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::vector<velomira::model::RealLifeVideo> webRides READ webRides NOTIFY webRidesChanged)
    Q_PROPERTY(std::vector<velomira::model::RealLifeVideo> localRides READ localRides NOTIFY localRidesChanged)

public:
    RideManager(const QString& cacheFolder, importer::WebRideSource& webRideImporter,
                const velomira::config::VelomiraSettings& settings, importer::VideoInformationProvider videoInformationLookup,
                QObject* parent = nullptr);

    const std::vector<velomira::model::RealLifeVideo>& webRides() const { return m_webRides; }
    const std::vector<velomira::model::RealLifeVideo>& localRides() const { return m_localRides; }
    // The ride files of the last local import that a reader refused, each as its name, ": " and
    // the reason; the next import's list replaces it.
    const QStringList& refusedLocalFiles() const { return m_refusedLocalFiles; }
    // A copy of the first web ride with the id; an invalid ride when none.
    velomira::model::RealLifeVideo rideForId(int rideId) const;
    const std::unordered_map<int, int>& nrOfSessionsPerRide() const { return m_nrOfSessionsPerRide; }

    // New list models without parent, owned by the caller and kept up to
    // date. Model is the catalogue's ride list model: a QObject with clear(),
    // setVideos(const std::vector<RealLifeVideo>&),
    // setNrOfSessionsPerRideMap(std::unordered_map<int,int>) and
    // updateNrOfSessionsPerRideMap(int, int).
    template <typename Model>
    std::unique_ptr<Model> webVideoListModel() const;
    template <typename Model>
    std::unique_ptr<Model> localVideoListModel() const;

public slots:
    void importWebRides();
    void importLocalRides();
    void markRideAsCompleted(int rideId);
    void setRideFlag(int rideId, bool scheduled, bool on);
    void setNrOfSessionsForRide(int rideId, int nrOfSessions);

signals:
    void webRidesChanged();
    void localRidesChanged();
    void webImportStarted();
    void localImportStarted();
    void refusedLocalFilesChanged();
    void webRidesSyncStarted();
    void webRidesSyncFinished(int newRidesAdded);
    void rideMarkedCompleted(int rideId);
    void rideFlagsChanged(int rideId);
    // Forwards each live-session count to the list models.
    void nrOfSessionsForRideChanged(int rideId, int nrOfSessions);

private slots:
    void onWebRidesLoaded(const std::vector<velomira::model::RealLifeVideo>& rides);
    void onWebRidesRevalidated(const std::vector<velomira::model::RealLifeVideo>& rides);
    void onLocalRidesLoaded(const velomira::model::RealLifeVideoList& rides);

private:
    velomira::model::RealLifeVideo* firstWebRide(int rideId);

    importer::WebRideSource& m_webRideImporter;
    velomira::importer::RealLifeVideoImporter* m_localImporter;
    std::vector<velomira::model::RealLifeVideo> m_webRides;
    std::vector<velomira::model::RealLifeVideo> m_localRides;
    QStringList m_refusedLocalFiles;
    std::unordered_map<int, int> m_nrOfSessionsPerRide;
};

template <typename Model>
std::unique_ptr<Model> RideManager::webVideoListModel() const
{
    auto model = std::make_unique<Model>(nullptr);
    Model* raw = model.get();
    connect(this, &RideManager::webRidesChanged, raw, [this, raw] {
        raw->clear();
        raw->setVideos(m_webRides);
    });
    connect(this, &RideManager::nrOfSessionsForRideChanged, raw, &Model::updateNrOfSessionsPerRideMap);
    raw->setNrOfSessionsPerRideMap(m_nrOfSessionsPerRide);
    connect(this, &QObject::destroyed, raw, &Model::clear);
    raw->setVideos(m_webRides);
    return model;
}

template <typename Model>
std::unique_ptr<Model> RideManager::localVideoListModel() const
{
    auto model = std::make_unique<Model>(nullptr);
    Model* raw = model.get();
    connect(this, &RideManager::localRidesChanged, raw, [this, raw] {
        raw->clear();
        raw->setVideos(m_localRides);
    });
    connect(this, &QObject::destroyed, raw, &Model::clear);
    raw->setVideos(m_localRides);
    return model;
}

} // namespace velomira::util
