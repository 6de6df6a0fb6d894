#pragma once

#include <QJsonDocument>
#include <QString>

#include <functional>

namespace velomira::importer {

class SealedStorage;

// The rider's last catalogue search answer, sealed, one file per user id
// ("rides_search_response_<id>.vmj" in the cache folder), and the rider's
// own flag edits in it. A file that does not open is discarded. Without a
// sealing key (no usable credential store) nothing is read or written.
// GUI thread.
class CatalogueCache
{
public:
    using UserIdProvider = std::function<int()>;
    using StorageProvider = std::function<const SealedStorage*()>;

    CatalogueCache(const QString& cacheFolder, UserIdProvider userId, StorageProvider storage);

    // Empty for a user id below 1.
    QString searchResponseCachePath() const;
    QJsonDocument loadCachedSearchResponse() const;
    void persistSearchResponse(const QJsonDocument& answer) const;
    void markRideCompletedInCache(int rideId) const;
    void setRideFlagInCache(int rideId, const QString& field, bool on) const;

private:
    // Sets field to 1 or 0 in the first element of that ride when it differs; whether it wrote.
    bool editRide(int rideId, const QString& field, int value, bool onlyRaise) const;

    QString m_cacheFolder;
    UserIdProvider m_userId;
    StorageProvider m_storage;
};

} // namespace velomira::importer
