/*
 * Publishes a list of rides in the forms a client can fetch them: search answer, single control
 * files, one bulk archive and a descriptions archive. setRides() builds them all at once from the
 * same list; the JSON answers become overrides on the service, the files become routes on its
 * server. The archive handlers look up their status at each request, so the status setters also
 * work after setRides(). The request counters go back to the service's endpoint table, which knows
 * these files by path.
 */
#include "tests/support/web/fakeridecatalogue.h"

#include "util/zip/zipwriter.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::test {

namespace {
// These prefixes also stand in the patterns of FakeWebService::endpoints(). If the two differ, the
// files are still served here but the request counters no longer find them.
const QString kControlFiles = QStringLiteral("/controlfiles");
const QString kStatic = QStringLiteral("/static");
}

// A bare file name, not a full address. The same name serves in the search answer, as the end of
// the route and inside the bulk archive, so the three agree: ride 42 is "ride-42.vmrt" in each.
QString FakeCatalogueRide::controlFileUrl() const
{
    return QStringLiteral("ride-%1.vmrt").arg(rideId);
}

// Only keeps the reference, so the service must outlive the catalogue. Nothing is published before
// setRides().
FakeRideCatalogue::FakeRideCatalogue(FakeWebService& service) : m_service(service) {}

QString FakeRideCatalogue::staticFileHostUrl() const
{
    return m_service.rootUrl() + kStatic;
}

QString FakeRideCatalogue::containerUrl() const
{
    return m_service.rootUrl() + kControlFiles;
}

QByteArray FakeRideCatalogue::zip(const QMap<QString, QByteArray>& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    velomira::util::ZipWriter writer(&buffer);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        writer.addFile(it.key(), it.value());
    // The archive must be closed before the buffer is read, because a zip file's central directory
    // stands at its end.
    writer.close();
    return buffer.data();
}

QJsonArray FakeRideCatalogue::searchAnswer() const
{
    QJsonArray answer;
    for (const FakeCatalogueRide& ride : m_rides) {
        // The file id is derived from the ride id, so ride 42 has video file 420 and different
        // rides get different files.
        QJsonObject video{{"fileID", ride.rideId * 10}, {"name", ride.name + ".mp4"}, {"formatName", "h264"},
                          {"effectiveBitRate", 4000}, {"size", ride.videoKilobytes}, {"resolution", ride.videoResolution}};
        QJsonObject entry{{"rideID", ride.rideId},
                          {"name", ride.name},
                          {"controlFileUrl", ride.controlFileUrl()},
                          {"favorite", ride.favorite ? 1 : 0},
                          {"scheduled", ride.scheduled ? 1 : 0},
                          {"completed", ride.completed ? 1 : 0},
                          {"rating", ride.rating},
                          {"videoFrameRate", 30.0},
                          {"rideLocation", QJsonObject{{"country", "CH"}}},
                          {"videoFiles", QJsonArray{video}}};
        // From here on, fields at their default are left out instead of being sent as 0 or empty
        // text, which lets a test cover rides that lack them.
        if (ride.popularity > 0)
            entry.insert("popularity", ride.popularity);
        if (!ride.releaseDate.isEmpty())
            entry.insert("releaseDate", ride.releaseDate);
        if (ride.difficulty > 0)
            entry.insert("rideData", QJsonObject{{"vmDifficulty", ride.difficulty}});
        if (!ride.imageUrl.isEmpty())
            entry.insert("thumbURL", ride.imageUrl);
        answer.append(entry);
    }
    return answer;
}

void FakeRideCatalogue::setRides(const QList<FakeCatalogueRide>& rides)
{
    // Must come first, since searchAnswer() reads m_rides and not the parameter.
    m_rides = rides;
    // Each call makes a new tag, even for an unchanged list, so a client holding the previous tag
    // gets the descriptions in full again.
    ++m_version;
    m_etag = QStringLiteral("\"catalogue-%1\"").arg(m_version).toLatin1();
    FakeHttpServer& server = m_service.server();

    m_service.setBody("requestWebRides", QJsonDocument(searchAnswer()).toJson(QJsonDocument::Compact));
    // The container address is written into a stored body, so the server's address has to be
    // settled before this call.
    const QJsonObject container{{"LocationURL", containerUrl()}, {"SASKey", QString::fromLatin1(accessGrant())}};
    m_service.setBody("retrieveControlFileUrls",
                      QJsonDocument(QJsonObject{{"ControlFiles", QJsonArray{container}}}).toJson());

    QMap<QString, QByteArray> archive;
    QJsonArray descriptions;
    for (const FakeCatalogueRide& ride : rides) {
        server.route("GET", kControlFiles + "/" + ride.controlFileUrl(),
                     FakeHttpResponse::ok(ride.sealedControlFile));
        archive.insert("controlfiles/" + ride.controlFileUrl(), ride.sealedControlFile);
        descriptions.append(QJsonObject{{"rideID", ride.rideId}, {"rideDescription", ride.description}});
    }
    const QByteArray bulk = zip(archive);
    // The archive is captured by value and the status through this: the bytes stay those of this
    // call, while setBulkArchiveStatus() acts on the next request.
    server.route("GET", kControlFiles + "/all_controlfiles_vmrt.zip", [this, bulk](const FakeHttpRequest&) {
        return m_bulkStatus == 200 ? FakeHttpResponse::ok(bulk, "application/zip")
                                   : FakeHttpResponse::withStatus(m_bulkStatus);
    });
    const QByteArray descriptionsZip = zip({{"desc_data.json", QJsonDocument(descriptions).toJson()}});
    // The tag is captured together with the archive it describes, so the two always belong to the
    // same call of setRides().
    server.route("GET", kStatic + "/desc_data.zip",
                 [this, descriptionsZip, etag = m_etag](const FakeHttpRequest& request) {
                     if (m_descriptionsStatus != 200)
                         return FakeHttpResponse::withStatus(m_descriptionsStatus);
                     // Only an exact match of the whole If-None-Match value gives 304.
                     // Last-Modified is sent along but not evaluated.
                     FakeHttpResponse response = request.header("if-none-match") == etag
                         ? FakeHttpResponse::withStatus(304)
                         : FakeHttpResponse::ok(descriptionsZip, "application/zip");
                     response.headers.append({"ETag", etag});
                     response.headers.append({"Last-Modified", m_lastModified});
                     return response;
                 });
}

// Counts by path and not by outcome, so refused requests count too. The bulk archive ends in
// ".zip" and is counted separately.
int FakeRideCatalogue::controlFileRequests() const
{
    return int(m_service.requests("controlFile").size());
}

int FakeRideCatalogue::bulkArchiveRequests() const
{
    return int(m_service.requests("controlFilesArchive").size());
}

int FakeRideCatalogue::descriptionRequests() const
{
    return int(m_service.requests("rideDescriptionsArchive").size());
}

} // namespace velomira::test
