// The demo web service: the fake web service with the demo answers, a small
// ride catalogue whose control files are sealed with a demo key, and the
// demo videos made at set-up. Before it prints its port it writes the demo
// rider, the demo key and its own file host into the demo run's settings,
// so the application signs in without a browser. Every value here is test
// data for that one demo folder, never a default of the application. Each
// video is served in ranges with its segment hash document.
// Usage: velomira_demoservice <demo answers folder> <videos folder>
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "importer/sealedstorage.h"
#include "tests/importer/ridefixtures.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTextStream>

#include <cmath>

namespace {

using velomira::test::FakeCatalogueRide;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;

velomira::importer::ControlFileKeyPieces demoKey()
{
    return {QByteArray(32, '\x3c'), QByteArray(32, '\x51'), QByteArray(32, '\x9e')};
}

// A loop of `points` one-second points starting at the given place, with
// gentle hills so the profile has something to show.
QByteArray sealedCourse(int points, qint32 lat, qint32 lon, int climbCm)
{
    std::vector<fixtures::VmrtPoint> track;
    for (int i = 0; i < points; ++i) {
        const double phase = 2.0 * M_PI * i / points;
        track.push_back({lat + qint32(std::lround(std::sin(phase) * 40000.0 + i * 90)),
                         lon + qint32(std::lround(std::cos(phase) * 40000.0)),
                         20000 + qint32(std::lround(climbCm * (1.0 - std::cos(phase)) / 2.0))});
    }
    return velomira::importer::SealedStorage(demoKey()).seal(fixtures::vmrtBody(track, {{0, 0, 0, 0}}));
}

// The segment hash document of a video: the SHA-1 of each whole megabyte
// and of the rest, in order, as the players check each segment they fetch.
QByteArray hashDocument(const QByteArray& video)
{
    constexpr qsizetype kSegmentBytes = 1048576;
    QJsonArray hashes;
    for (qsizetype at = 0; at < video.size(); at += kSegmentBytes)
        hashes.append(QString::fromLatin1(
            QCryptographicHash::hash(video.mid(at, kSegmentBytes), QCryptographicHash::Sha1).toHex()));
    return QJsonDocument(QJsonObject{{"hashes", hashes}}).toJson(QJsonDocument::Compact);
}

void seedSettings(const QString& root, const QJsonObject& rider)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.velomira"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    const auto key = demoKey();
    QSettings settings;
    settings.beginGroup(QStringLiteral("controlFileKey"));
    settings.setValue(QStringLiteral("partA"), QString::fromLatin1(key.partA.toBase64()));
    settings.setValue(QStringLiteral("partB"), QString::fromLatin1(key.partB.toBase64()));
    settings.setValue(QStringLiteral("partC"), QString::fromLatin1(key.partC.toBase64()));
    settings.endGroup();
    settings.setValue(QStringLiteral("webApi/staticFileHostUrl"), root + QStringLiteral("/static"));
    // The demo has no live server; a closed local port keeps the live client on this machine.
    settings.setValue(QStringLiteral("live/serverUrl"), QStringLiteral("ws://127.0.0.1:9/live"));
    settings.sync();

    velomira::config::MemoryCredentialStore credentials;
    velomira::config::ProfileSettings profiles(credentials);
    if (!profiles.isProfileSet()) {
        profiles.saveUserProfile(velomira::config::SavedUserProfile(
            rider.value(QStringLiteral("email")).toString(), rider.value(QStringLiteral("subject")).toString(), QString(),
            QImage(), velomira::config::UserSimulationSettings()));
        // Kept in the clear like a profile of an earlier version: the demo
        // run may have no desktop secret store to hold it.
        settings.beginGroup(QStringLiteral("userProfiles"));
        for (const QString& group : settings.childGroups())
            settings.setValue(group + QStringLiteral("/subject"), rider.value(QStringLiteral("subject")).toString());
        settings.endGroup();
        settings.sync();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() < 3 || !QDir(arguments.at(1)).exists()) {
        err << "usage: velomira_demoservice <demo answers folder> <videos folder>\n";
        return 2;
    }
    const QDir answers(arguments.at(1));
    const QDir videos(arguments.at(2));
    QFile ridesFile(answers.filePath(QStringLiteral("demo-rides.json")));
    if (!ridesFile.open(QIODevice::ReadOnly)) {
        err << "no demo-rides.json in " << answers.path() << "\n";
        return 2;
    }
    const QJsonObject demo = QJsonDocument::fromJson(ridesFile.readAll()).object();

    velomira::test::FakeWebService service(answers.path());
    if (!service.listen()) {
        err << "could not listen on 127.0.0.1\n";
        return 1;
    }
    QList<FakeCatalogueRide> rides;
    for (const QJsonValue& value : demo.value(QStringLiteral("rides")).toArray()) {
        const QJsonObject ride = value.toObject();
        FakeCatalogueRide entry;
        entry.rideId = ride.value(QStringLiteral("id")).toInt();
        entry.name = ride.value(QStringLiteral("name")).toString();
        entry.description = ride.value(QStringLiteral("description")).toString();
        entry.sealedControlFile = sealedCourse(ride.value(QStringLiteral("seconds")).toInt(180),
                                               ride.value(QStringLiteral("lat")).toInt(),
                                               ride.value(QStringLiteral("lon")).toInt(),
                                               ride.value(QStringLiteral("climbCm")).toInt(3000));
        entry.videoResolution = 1280;
        rides.append(entry);
        const QString videoPath = videos.filePath(QStringLiteral("ride-%1.mp4").arg(entry.rideId));
        const QString videoRoute = QStringLiteral("/videos/") + QString::number(entry.rideId);
        service.server().route("GET", videoRoute + QStringLiteral(".mp4"), [videoPath](const FakeHttpRequest&) {
            QFile file(videoPath);
            if (!file.open(QIODevice::ReadOnly))
                return FakeHttpResponse::withStatus(404);
            FakeHttpResponse response = FakeHttpResponse::ok(file.readAll(), "video/mp4");
            response.acceptRanges = true;
            return response;
        });
        service.server().route("GET", videoRoute + QStringLiteral(".json"), [videoPath](const FakeHttpRequest&) {
            QFile file(videoPath);
            return file.open(QIODevice::ReadOnly) ? FakeHttpResponse::json(hashDocument(file.readAll()))
                                                  : FakeHttpResponse::withStatus(404);
        });
    }
    velomira::test::FakeRideCatalogue catalogue(service);
    catalogue.setRides(rides);
    if (!rides.isEmpty()) {
        const QString root = service.rootUrl();
        // The catalogue numbers each ride's video file as ten times the ride's id.
        service.setHandler(QStringLiteral("retrieveVideoFilesForVideo"), [root](const FakeHttpRequest& request) {
            const int fileId = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("videofileID")).toInt();
            const QJsonObject file{{"fileName", root + QStringLiteral("/videos/%1.mp4").arg(fileId / 10)},
                                   {"HashFileURL", root + QStringLiteral("/videos/%1.json").arg(fileId / 10)},
                                   {"resolution", 1280},
                                   {"serverID", 1},
                                   {"LocationName", "Demo"}};
            return FakeHttpResponse::json(
                QJsonDocument(QJsonObject{{"videoFile", QJsonArray{file}}}).toJson(QJsonDocument::Compact));
        });
        service.setBody("retrieveDownloadServers",
                        QJsonDocument(QJsonObject{{"servers", QJsonArray{QJsonObject{
                                                                  {"RegionID", 1},
                                                                  {"LocationName", "Demo"},
                                                                  {"LocationURL", root + QStringLiteral("/videos")}}}}})
                            .toJson(QJsonDocument::Compact));
    }
    seedSettings(service.rootUrl(), demo.value(QStringLiteral("rider")).toObject());

    QTextStream out(stdout);
    out << service.server().port() << Qt::endl;
    return app.exec();
}
