#pragma once

#include "model/reallifevideo.h"

#include <QObject>
#include <QString>

#include <vector>

namespace velomira::importer {

// What the ride manager needs of the web ride catalogue import: its lists
// and the flags it keeps in the cached catalogue answer. The catalogue
// import implements it.
class WebRideSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void startImport() = 0;
    virtual void markRideCompletedInCache(int rideId) const = 0;
    virtual void setRideFlagInCache(int rideId, const QString& field, bool on) const = 0;

signals:
    void allRlvsImported(std::vector<velomira::model::RealLifeVideo> rides);
    void webRidesRevalidated(std::vector<velomira::model::RealLifeVideo> rides);
    void liveRevalidationStarted();
    void liveRevalidationAbandoned();
};

} // namespace velomira::importer
