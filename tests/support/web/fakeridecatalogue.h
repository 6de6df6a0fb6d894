#pragma once

#include "tests/support/web/fakewebservice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>

namespace velomira::test {

// One ride of the fake catalogue.
struct FakeCatalogueRide
{
    int rideId = 0;
    QString name;
    QByteArray sealedControlFile; // served as "<controlfiles>/<name>.vmrt"
    QString description;
    bool favorite = false;
    bool scheduled = false;
    bool completed = false;
    double rating = 0.0;
    int difficulty = 0;
    int popularity = 0;
    QString releaseDate; // ISO date, or empty
    QString imageUrl; // the catalogue's picture of the ride ("thumbURL")
    int videoResolution = 1280;
    qint64 videoKilobytes = 1000; // the catalogue's size of the video, whole kilobytes
    QString controlFileUrl() const;
};

// The web ride catalogue of the fake service: the search answer, the
// control-file container (each ride's sealed file and the bulk archive
// "all_controlfiles_vmrt.zip") and the descriptions archive "desc_data.zip"
// on the static file host, with ETag and Last-Modified (conditional requests
// answer 304). All on the fake service's own address.
class FakeRideCatalogue
{
public:
    explicit FakeRideCatalogue(FakeWebService& service);

    // Replaces the catalogue; each file and archive is served at once.
    void setRides(const QList<FakeCatalogueRide>& rides);
    const QList<FakeCatalogueRide>& rides() const { return m_rides; }
    QJsonArray searchAnswer() const;
    // The static file host's base address ("<root>/static").
    QString staticFileHostUrl() const;
    // The container address as the service hands it out (with its access grant).
    QString containerUrl() const;
    static QByteArray accessGrant() { return "sv=2024&sig=fake-grant"; }

    void setBulkArchiveStatus(int status) { m_bulkStatus = status; }
    void setDescriptionsStatus(int status) { m_descriptionsStatus = status; }
    QByteArray descriptionsEtag() const { return m_etag; }

    int controlFileRequests() const;
    int bulkArchiveRequests() const;
    int descriptionRequests() const;

    static QByteArray zip(const QMap<QString, QByteArray>& entries);

private:
    FakeWebService& m_service;
    QList<FakeCatalogueRide> m_rides;
    int m_bulkStatus = 200;
    int m_descriptionsStatus = 200;
    QByteArray m_etag;
    QByteArray m_lastModified = "Tue, 15 Dec 2026 10:00:00 GMT";
    int m_version = 0;
};

} // namespace velomira::test
