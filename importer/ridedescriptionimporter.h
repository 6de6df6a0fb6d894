#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>

class QNetworkReply;

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::importer {

// The description texts of the web rides. They come from one archive on the
// static file host ("desc_data.zip"); a copy of its content is kept in
// "rideDescriptions.json" in the cache folder, loaded at start and checked
// with the host at most once an hour (conditional request). Every path ends
// in descriptionsReady, after which the texts no longer change, so builds on
// other threads may read them without a lock. GUI thread otherwise.
class RideDescriptionImporter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool descriptionsReady READ descriptionsReady NOTIFY descriptionsReadyChanged)

public:
    static constexpr int kRequestTimeoutMs = 5000;
    static constexpr int kAttempts = 3;
    static constexpr int kFreshSeconds = 3600;

    // staticFileHost is the host's base address; the archive is "/desc_data.zip" below it.
    RideDescriptionImporter(velomira::network::NetworkAccessManager& networkAccessManager,
                            const QString& cacheFolder, const QUrl& staticFileHost, QObject* parent = nullptr);

    QString descriptionForRide(int rideId) const;
    bool descriptionsReady() const { return m_descriptionsReady; }

    static QString extractHeaderFromReply(const QNetworkReply* reply, const QString& headerName);
    static std::map<int, QString> loadDescriptionFromJsonArray(const QJsonArray& array);

signals:
    void descriptionsReadyChanged(bool descriptionsReady);

private:
    void loadDescriptions();
    void requestRideDescriptions(int attempt);
    bool handleRideDescriptionsZip(QNetworkReply* reply);
    void saveDescriptions(const QJsonArray& array, const QString& etag, const QString& lastModified) const;
    void becomeReady();

    velomira::network::NetworkAccessManager& m_networkAccessManager;
    QString m_cacheFilePath;
    QUrl m_archiveUrl;
    bool m_descriptionsReady = false;
    QString m_etag;
    QString m_lastModified;
    std::map<int, QString> m_descriptions;
};

} // namespace velomira::importer
