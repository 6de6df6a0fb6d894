// The demo web service: the fake web service with the demo answers, a small
// ride catalogue whose control files are sealed with a demo key, the demo
// videos and pictures (made once in the demo folder), a sign-in that names the
// demo rider at once, the live-session socket, and what the rider saves during
// the run, kept in the demo folder so a later run answers with it again.
// Before it prints its port it stores the values a deployment supplies (the
// demo key and its own addresses) in the organisation's shared settings file,
// beneath the application's own, which it never touches: the demo folder
// starts like a fresh installation. Every value here is test data for the demo
// folder, never a default of the application.
// Usage: velomira_demoservice <demo answers folder> <demo folder> [--video-size WxH] [--no-media | --media-only]
// --media-only makes the videos and pictures and ends, for tests that share one set.
#include "importer/sealedstorage.h"
#include "importer/vmrtfileparser.h"
#include "ride/storage/fitridereader.h"
#include "tests/importer/ridefixtures.h"
#include "tests/support/web/demo/demolive.h"
#include "tests/support/web/demo/demomedia.h"
#include "tests/support/web/demo/demorecords.h"
#include "tests/support/web/demo/demotraining.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cmath>

namespace {

using velomira::test::DemoMedia;
using velomira::test::DemoRecords;
using velomira::test::FakeCatalogueRide;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeWebService;

// Answer files write "{demo}" where the service's own address belongs.
const QString kRootPlaceholder = QStringLiteral("{demo}");
// Given to the live server and also written to the shared settings, so the application presents
// the very token the server was built with.
const QByteArray kLiveAccessToken = "ZGGcbu1piDTgSNBvY4Fseh81w0y="; // 28 characters, as the live server's tokens
// Only written to the settings: the token answer repeats the client id found in the request and
// does not compare it with this one.
const QString kDemoClientId = QStringLiteral("velomira-demo.apps.127.0.0.1");

// One source for three users: sealing the courses, reading them back for their figures, and the
// settings the application takes its key from. If these differed, the control files could not be
// opened.
velomira::importer::ControlFileKeyPieces demoKey()
{
    return {QByteArray(32, '\x3c'), QByteArray(32, '\x51'), QByteArray(32, '\x9e')};
}

// A loop of `points` one-second points starting at the given place, with
// gentle hills so the profile has something to show; radius in 1e-7 degrees.
QByteArray sealedCourse(int points, qint32 lat, qint32 lon, int climbCm, int radius)
{
    std::vector<fixtures::VmrtPoint> track;
    // One point stands for one second, so `points` is the ride's length in seconds and should
    // match the length of its film. With 0 points the loop does not run, so nothing is divided by
    // zero.
    for (int i = 0; i < points; ++i) {
        const double phase = 2.0 * M_PI * i / points;
        // The term i * 90 moves each point about a metre further north than the circle alone
        // would, so the end does not fall on the start. The height follows a cosine: with climbCm
        // 3000 it runs from 20000 at the start to 23000 halfway round and back down.
        track.push_back({lat + qint32(std::lround(std::sin(phase) * radius + i * 90)),
                         lon + qint32(std::lround(std::cos(phase) * radius)),
                         20000 + qint32(std::lround(climbCm * (1.0 - std::cos(phase)) / 2.0))});
    }
    return velomira::importer::SealedStorage(demoKey()).seal(fixtures::vmrtBody(track, {{0, 0, 0, 0}}));
}

// The segment hash document of a video: the SHA-1 of each whole megabyte
// and of the rest, in order, as the players check each segment they fetch.
QByteArray hashDocument(const QString& videoPath)
{
    // Must equal the segment size the players check. A video of 2621440 bytes gives two hashes of
    // full segments and a third of the remaining 524288 bytes.
    constexpr qsizetype kSegmentBytes = 1048576;
    QFile video(videoPath);
    // The empty result for a video that cannot be opened is what the route turns into a 404. An
    // existing but empty video still gives a document, with an empty list.
    if (!video.open(QIODevice::ReadOnly))
        return {};
    QJsonArray hashes;
    // One segment is held in memory at a time, and read() returns just the rest at the end of the
    // file.
    while (!video.atEnd())
        hashes.append(QString::fromLatin1(
            QCryptographicHash::hash(video.read(kSegmentBytes), QCryptographicHash::Sha1).toHex()));
    return QJsonDocument(QJsonObject{{"hashes", hashes}}).toJson(QJsonDocument::Compact);
}

// A file in byte ranges, read only as far as asked: the demo videos are large.
FakeHttpResponse fileInRanges(const QString& path, const FakeHttpRequest& request, const QByteArray& type)
{
    // Opened anew for each request, so a file that appears after the routes were set up is served
    // without a restart.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FakeHttpResponse::withStatus(404);
    const qint64 size = file.size();
    // Takes "bytes=first-last" and "bytes=first-" only. A suffix range such as "bytes=-500", or a
    // list of ranges, does not match and is answered like a request without a range, with the
    // whole file.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto match = range.match(QString::fromLatin1(request.header("range")));
    FakeHttpResponse response;
    response.headers.append({QByteArray("Content-Type"), type});
    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    if (!match.hasMatch()) {
        response.body = file.readAll();
        return response;
    }
    const qint64 first = match.captured(1).toLongLong();
    // The end is inclusive and is cut to the last byte there is: for a file of 1000 bytes, "900-"
    // and "900-2000" both become 900 to 999.
    const qint64 last = match.captured(2).isEmpty() ? size - 1 : std::min(match.captured(2).toLongLong(), size - 1);
    // A start at or past the end cannot be met: "1000-" on 1000 bytes gets 416. An empty file ends
    // here for whatever range is asked, as its last byte would be -1.
    if (first >= size || last < first) {
        response.status = 416;
        // The star form carries the true size, from which the client can ask again.
        response.headers.append({QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)});
        return response;
    }
    file.seek(first);
    response.status = 206;
    // Both ends count, hence the + 1: 900 to 999 are 100 bytes.
    response.body = file.read(last - first + 1);
    response.headers.append({QByteArray("Content-Range"), "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last)
                                                  + '/' + QByteArray::number(size)});
    return response;
}

// The parts of a multipart form by their names.
QHash<QString, QByteArray> formParts(const FakeHttpRequest& request)
{
    // A name that occurs twice keeps its last part, because insert() replaces. Without a boundary
    // in the content type the result is empty, and the caller then finds no activity id.
    QHash<QString, QByteArray> parts;
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto boundary = boundaryPattern.match(QString::fromLatin1(request.header("content-type")));
    if (!boundary.hasMatch())
        return parts;
    // In the body each separator is the header's boundary with two dashes before it.
    const QByteArray separator = "--" + boundary.captured(1).toLatin1();
    static const QRegularExpression namePattern(QStringLiteral("name=\"([^\"]*)\""));
    qsizetype at = request.body.indexOf(separator);
    while (at >= 0) {
        // The 2 steps over the line break behind the separator, to the first header line of the
        // part.
        const qsizetype headStart = at + separator.size() + 2;
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", headStart);
        const qsizetype next = request.body.indexOf(separator, headStart);
        // Also the normal end: after the closing separator no other one follows, so `next` is -1.
        // A part cut off before its closing separator is therefore dropped, not stored half
        // received.
        if (headEnd < 0 || next < 0)
            break;
        const QString head = QString::fromLatin1(request.body.mid(headStart, headEnd - headStart));
        const auto name = namePattern.match(head);
        // The body of a part ends with the line break before the next separator.
        if (name.hasMatch())
            parts.insert(name.captured(1), request.body.mid(headEnd + 4, next - 2 - (headEnd + 4)));
        // The separator that ends this part begins the next one, so the search goes on from it and
        // not from behind it.
        at = next;
    }
    return parts;
}

QString isoNow()
{
    // In UTC, so the stamps of saved activities compare correctly whatever the time zone of the
    // machine.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Three stripes coloured from the country name's hash: a flag of its own for
// each country, so the rows can be told apart, and no real artwork.
QByteArray demoFlag(const QString& country)
{
    // The hash only spreads the colours, and the same name gives the same flag at each start.
    // Three stripes take three bytes each, nine of the sixteen.
    const QByteArray hash = QCryptographicHash::hash(country.toUtf8(), QCryptographicHash::Md5);
    QImage image(48, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    // The stripes start at rows 0, 10 and 21 and are 32 / 3 + 1 = 11 rows high, so they reach row
    // 31 without a gap. That matters because a new QImage holds undefined pixels until they are
    // painted.
    for (int stripe = 0; stripe < 3; ++stripe)
        painter.fillRect(0, stripe * 32 / 3, 48, 32 / 3 + 1,
                         QColor(quint8(hash[stripe * 3]), quint8(hash[stripe * 3 + 1]), quint8(hash[stripe * 3 + 2])));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Joins the fake web service, the catalogue, the media, the rider's records and the live socket
// into one demo. The order of calls is media first, then listen(), setUp() and
// storeDeploymentValues(), since the later steps need the film sizes and the bound addresses. The
// handlers capture `this`, so the object must stay where it is and outlive the event loop.
class DemoService
{
public:
    // The rider's records get a subfolder of their own, apart from the "videos" and "pictures"
    // folders that DemoMedia keeps in the same demo folder.
    DemoService(const QDir& answers, const QString& demoFolder, const QJsonObject& demo, const QString& videoSize)
        : m_answers(answers)
        , m_demo(demo)
        , m_service(answers.path())
        , m_catalogue(m_service)
        , m_media(demoFolder, videoSize)
        , m_records(QDir(demoFolder).filePath(QStringLiteral("rider")))
        , m_live(kLiveAccessToken)
    {
    }

    QList<DemoMedia::Ride> mediaRides() const
    {
        QList<DemoMedia::Ride> rides;
        for (const QJsonValue& value : m_demo.value(QStringLiteral("rides")).toArray()) {
            const QJsonObject ride = value.toObject();
            // The 180 seconds for a ride without a length are also the default in
            // serveCatalogue(); both must change together, or film and course would differ in
            // length.
            rides.append({ride.value(QStringLiteral("id")).toInt(), ride.value(QStringLiteral("seconds")).toInt(180),
                          ride.value(QStringLiteral("name")).toString()});
        }
        return rides;
    }

    QList<DemoMedia::Card> mediaCards() const
    {
        QList<DemoMedia::Card> cards;
        for (const QJsonValue& value : m_demo.value(QStringLiteral("pictures")).toArray()) {
            const QJsonObject card = value.toObject();
            // The sizes used when a card names none are those of DemoMedia::Card itself.
            cards.append({card.value(QStringLiteral("name")).toString(), card.value(QStringLiteral("title")).toString(),
                          card.value(QStringLiteral("from")).toString(), card.value(QStringLiteral("to")).toString(),
                          card.value(QStringLiteral("width")).toInt(640), card.value(QStringLiteral("height")).toInt(360)});
        }
        return cards;
    }

    const DemoMedia& media() const { return m_media; }

    // The live socket is tried only once the web service listens; either failure makes the whole
    // start fail.
    bool listen() { return m_service.listen() && m_live.listen(); }
    quint16 port() { return m_service.server().port(); }

    void setUp()
    {
        // This address is built into links and answers below, so the service must already be
        // listening.
        const QString root = m_service.rootUrl();
        serveCatalogue(root);
        serveFiles();
        serveSignIn(root);
        serveRecords();
        serveTraining();
        servePosts();
        // Everything else: the canned answer with the service's own address filled in.
        for (const auto& endpoint : FakeWebService::endpoints()) {
            // Must run after the serve... calls above: they note their endpoints in m_handled, and
            // a canned handler set here would otherwise take the place of a special one. Endpoints
            // without an answer file are left to the fake service itself.
            if (!m_handled.contains(endpoint.name) && !endpoint.answerFile.isEmpty())
                m_service.setHandler(endpoint.name, [this, name = endpoint.name](const FakeHttpRequest&) {
                    return FakeHttpResponse::json(answer(name));
                });
        }
    }

    // The values a deployment supplies, in the organisation's shared file.
    void storeDeploymentValues()
    {
        const QString root = m_service.rootUrl();
        const auto key = demoKey();
        // With an organisation and no application name, QSettings opens the file shared by all the
        // organisation's applications. QSettings looks there when an application's own file lacks
        // a key, so a value set in the application still wins.
        QSettings shared(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Velomira Virtual Technologies"));
        shared.beginGroup(QStringLiteral("controlFileKey"));
        // The key parts are raw bytes; Base64 turns them into text that a settings file can hold.
        shared.setValue(QStringLiteral("partA"), QString::fromLatin1(key.partA.toBase64()));
        shared.setValue(QStringLiteral("partB"), QString::fromLatin1(key.partB.toBase64()));
        shared.setValue(QStringLiteral("partC"), QString::fromLatin1(key.partC.toBase64()));
        shared.endGroup();
        shared.beginGroup(QStringLiteral("webApi"));
        // The paths appended here must agree with the routes in serveFiles(), where the flags lie
        // under /static and the feed at /appcast.xml.
        shared.setValue(QStringLiteral("staticFileHostUrl"), root + QStringLiteral("/static"));
        shared.setValue(QStringLiteral("updateFeedUrl"), root + QStringLiteral("/appcast.xml"));
        shared.setValue(QStringLiteral("googleAuthorizationUrl"), root + FakeWebService::oauthAuthorizePath());
        shared.setValue(QStringLiteral("googleTokenUrl"), root + FakeWebService::oauthTokenPath());
        shared.setValue(QStringLiteral("googleClientId"), kDemoClientId);
        shared.endGroup();
        shared.beginGroup(QStringLiteral("live"));
        // The live socket has a port of its own, so its address is asked from it and not derived
        // from the web service's root.
        shared.setValue(QStringLiteral("serverUrl"), m_live.url().toString());
        shared.setValue(QStringLiteral("accessToken"), QString::fromLatin1(kLiveAccessToken));
        shared.endGroup();
        // On disk before main prints the port, so a program that waits for the port finds the
        // values in place.
        shared.sync();
    }

private:
    QByteArray answer(const QString& endpoint) const
    {
        // A local copy is changed, at each call: the body the service holds keeps its placeholder.
        QByteArray body = m_service.answerBody(endpoint);
        return body.replace(kRootPlaceholder.toUtf8(), m_service.rootUrl().toUtf8());
    }

    // A challenge's "doneRides" as the rider's records have it: its rides
    // (those of the challenge's own answer) that the rider completed.
    QJsonObject withChallengeProgress(QJsonObject challenge) const
    {
        const QJsonObject detail = answerObject(QStringLiteral("requestChallenge")).value(QStringLiteral("challenge")).toObject();
        // Only the challenge that the detail answer describes has a known list of rides. Another
        // one goes back unchanged, with the count its canned answer gives.
        if (detail.value(QStringLiteral("challengeID")) != challenge.value(QStringLiteral("challengeID")))
            return challenge;
        // Counted afresh from the records at each request: with two of the challenge's five rides
        // flagged as completed, "doneRides" becomes 2, whatever the canned answer said.
        int done = 0;
        for (const QJsonValue& ride : detail.value(QStringLiteral("rides")).toArray())
            done += m_records.flag(DemoRecords::completedFlag(), ride.toObject().value(QStringLiteral("rideID")).toInt()) ? 1 : 0;
        challenge.insert(QStringLiteral("doneRides"), done);
        return challenge;
    }

    QJsonArray withChallengesProgress(const QJsonArray& challenges) const
    {
        QJsonArray counted;
        for (const QJsonValue& challenge : challenges)
            counted.append(withChallengeProgress(challenge.toObject()));
        return counted;
    }

    QJsonObject answerObject(const QString& endpoint) const
    {
        // An answer that is not a JSON object, an array for instance, comes out as an empty
        // object.
        return QJsonDocument::fromJson(answer(endpoint)).object();
    }

    void handle(const QString& endpoint, velomira::test::FakeHttpServer::Handler handler)
    {
        // The note keeps the last loop of setUp() from replacing this handler with the canned
        // answer. An endpoint set directly on m_service must be added to m_handled by hand.
        m_handled.insert(endpoint);
        m_service.setHandler(endpoint, std::move(handler));
    }

    QString pictureUrl(const QString& name) const
    {
        // The same path as the picture routes in serveFiles(); the name goes without ".jpg".
        return m_service.rootUrl() + QStringLiteral("/pictures/%1.jpg").arg(name);
    }

    // Each post by the slug that Home's "Read more" asks for; a slug the demo
    // has no post for is not found.
    void servePosts()
    {
        handle(QStringLiteral("requestPost"), [this](const FakeHttpRequest& request) {
            // The slug is the last part of the path: a request ending in "/spring-ride" asks for
            // "spring-ride".
            const QString slug = request.path.section(u'/', -1);
            // The canned file holds all the posts in one object keyed by slug; the reply carries
            // only the one asked for, under "post".
            const QJsonObject post = answerObject(QStringLiteral("requestPost"))
                                         .value(QStringLiteral("posts"))
                                         .toObject()
                                         .value(slug)
                                         .toObject();
            // An unknown slug reads as an undefined value and so as an empty object.
            if (post.isEmpty())
                return FakeHttpResponse::withStatus(404);
            return FakeHttpResponse::json(QJsonDocument(QJsonObject{{"post", post}}).toJson(QJsonDocument::Compact));
        });
    }

    // A ride's length and climb as the program reads them from its control
    // file, with the catalogue's rating, difficulty and popularity.
    static QJsonObject figuresOf(const FakeCatalogueRide& ride)
    {
        // Reads the very bytes the application will receive, with the same key, so the figures
        // shown on other pages agree with what the program works out from the ride itself.
        const velomira::importer::VmrtFileParser parser({}, {}, demoKey());
        const velomira::model::RealLifeVideoDetails details(
            ride.rideId, QStringLiteral("%1.vmrt").arg(ride.rideId), ride.name, QString(), QString(), QDate(), QUrl(),
            ride.difficulty, 0, false, ride.popularity, float(ride.rating), false, false,
            velomira::model::RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD, 0.0);
        const velomira::model::RealLifeVideo parsed =
            parser.parseRemoteVmrtFile(details, ride.sealedControlFile,
                                       {velomira::model::VideoInformation::createForWebVideo(
                                           ride.rideId, 1280, QStringLiteral("h264"), 25.0, 2000000, 0, 0)});
        // These three come straight from the catalogue entry and are there even if the control
        // file cannot be parsed.
        QJsonObject figures{{"rating", ride.rating}, {"difficulty", ride.difficulty}, {"popularity", ride.popularity}};
        // Without a valid parse, distance and climb stay out of the figures, and withRideFigures()
        // then leaves an answer's own values for them untouched.
        if (parsed.isValid()) {
            figures.insert(QStringLiteral("distanceKm"), parsed.totalDistance() / 1000.0);
            figures.insert(QStringLiteral("climbM"), parsed.profile().elevationGain());
        }
        return figures;
    }

    // The ride's figures in an answer that names it, as the catalogue has them,
    // so that every page gives one figure for one thing.
    QJsonObject withRideFigures(QJsonObject ride, const QString& climbKey) const
    {
        // An id the catalogue does not know gives an empty set of figures, and the ride goes back
        // as it came.
        const QJsonObject figures = m_rideFigures.value(ride.value(QStringLiteral("rideID")).toInt());
        for (auto figure = figures.begin(); figure != figures.end(); ++figure) {
            // Answers name the climb differently: Home's news calls it "climbM", a challenge's
            // rides "elevationM".
            const QString key = figure.key() == QLatin1String("climbM") ? climbKey : figure.key();
            // Only figures the answer already shows are replaced; no new keys are added to it.
            if (ride.contains(key))
                ride.insert(key, figure.value());
        }
        return ride;
    }

    QString rideName(int rideId) const
    {
        for (const FakeCatalogueRide& ride : m_catalogue.rides()) {
            if (ride.rideId == rideId)
                return ride.name;
        }
        // An activity can name a ride that is not in the catalogue; it is then listed with an
        // empty name.
        return QString();
    }

    void serveCatalogue(const QString& root)
    {
        QList<FakeCatalogueRide> rides;
        for (const QJsonValue& value : m_demo.value(QStringLiteral("rides")).toArray()) {
            const QJsonObject ride = value.toObject();
            FakeCatalogueRide entry;
            entry.rideId = ride.value(QStringLiteral("id")).toInt();
            entry.name = ride.value(QStringLiteral("name")).toString();
            entry.description = ride.value(QStringLiteral("description")).toString();
            entry.rating = ride.value(QStringLiteral("rating")).toDouble();
            entry.difficulty = ride.value(QStringLiteral("difficulty")).toInt();
            entry.popularity = ride.value(QStringLiteral("popularity")).toInt();
            entry.releaseDate = ride.value(QStringLiteral("releaseDate")).toString();
            entry.imageUrl = pictureUrl(DemoMedia::ridePictureName(entry.rideId));
            // Latitude, longitude and radius are in units of 1e-7 degrees: the default radius of
            // 40000 is 0.004 degrees, some 445 m from north to centre.
            entry.sealedControlFile = sealedCourse(ride.value(QStringLiteral("seconds")).toInt(180),
                                                   ride.value(QStringLiteral("lat")).toInt(),
                                                   ride.value(QStringLiteral("lon")).toInt(),
                                                   ride.value(QStringLiteral("climbCm")).toInt(3000),
                                                   ride.value(QStringLiteral("radius")).toInt(40000));
            entry.videoResolution = 1280;
            // Has to come after the sealed control file and the ratings are filled in, since
            // figuresOf() reads them from the entry.
            m_rideFigures.insert(entry.rideId, figuresOf(entry));
            // The size is known only if the film exists by now, which is why main makes the media
            // before setUp(). 48000000 bytes are given as 48000 kilobytes.
            if (const QFileInfo video(m_media.videoPath(entry.rideId)); video.exists())
                entry.videoKilobytes = video.size() / 1000;
            rides.append(entry);
        }
        m_catalogue.setRides(rides);
        // The search answer carries what the rider changed since.
        m_service.clearAnswer(QStringLiteral("requestWebRides"));
        // Built at each request from the catalogue and the records, so a flag or rating saved a
        // moment ago shows in the next search.
        handle(QStringLiteral("requestWebRides"), [this](const FakeHttpRequest&) {
            QJsonArray answer;
            for (const QJsonValue& value : m_catalogue.searchAnswer()) {
                QJsonObject ride = value.toObject();
                const int id = ride.value(QStringLiteral("rideID")).toInt();
                // The search answer writes its flags as 0 and 1, unlike the challenge's rides,
                // which carry true and false.
                ride.insert(QStringLiteral("favorite"), m_records.flag(DemoRecords::favoriteFlag(), id) ? 1 : 0);
                ride.insert(QStringLiteral("scheduled"), m_records.flag(DemoRecords::scheduledFlag(), id) ? 1 : 0);
                ride.insert(QStringLiteral("completed"), m_records.flag(DemoRecords::completedFlag(), id) ? 1 : 0);
                // The rider's own stars take the place of the catalogue's rating; 0 means that
                // none were given and leaves the catalogue's figure.
                if (const int stars = m_records.rating(id); stars > 0)
                    ride.insert(QStringLiteral("rating"), stars);
                answer.append(ride);
            }
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        // The catalogue numbers each ride's video file as ten times the ride's id.
        handle(QStringLiteral("retrieveVideoFilesForVideo"), [root](const FakeHttpRequest& request) {
            // The inverse of that numbering: file 1070 belongs to ride 107, so the links below
            // lead to 107.mp4 and 107.json, the names serveFiles() uses for its routes.
            const int fileId =
                QJsonDocument::fromJson(request.body).object().value(QStringLiteral("videofileID")).toInt();
            const QJsonObject file{{"fileName", root + QStringLiteral("/videos/%1.mp4").arg(fileId / 10)},
                                   {"HashFileURL", root + QStringLiteral("/videos/%1.json").arg(fileId / 10)},
                                   {"resolution", 1280},
                                   {"serverID", 1},
                                   {"LocationName", "Demo"}};
            return FakeHttpResponse::json(
                QJsonDocument(QJsonObject{{"videoFile", QJsonArray{file}}}).toJson(QJsonDocument::Compact));
        });
        // Nothing in this answer changes during the run, so a fixed body is enough. As it does not
        // go through handle(), the endpoint is noted here.
        m_handled.insert(QStringLiteral("retrieveDownloadServers"));
        m_service.setBody(QStringLiteral("retrieveDownloadServers"),
                          QJsonDocument(QJsonObject{{"servers", QJsonArray{QJsonObject{
                                                                    {"RegionID", 1},
                                                                    {"LocationName", "Demo"},
                                                                    {"LocationURL", root + QStringLiteral("/videos")}}}}})
                              .toJson(QJsonDocument::Compact));
    }

    void serveFiles()
    {
        velomira::test::FakeHttpServer& server = m_service.server();
        for (const DemoMedia::Ride& ride : mediaRides()) {
            // Captured by value in the handlers below, which live on long after this loop has
            // ended.
            const QString video = m_media.videoPath(ride.id);
            const QString route = QStringLiteral("/videos/%1").arg(ride.id);
            for (const QByteArray method : {QByteArray("GET"), QByteArray("HEAD")})
                server.route(method, route + QStringLiteral(".mp4"), [video](const FakeHttpRequest& request) {
                    // Ranges let a player jump within a film without fetching everything before
                    // it.
                    return fileInRanges(video, request, "video/mp4");
                });
            server.route("GET", route + QStringLiteral(".json"), [video](const FakeHttpRequest&) {
                // Computed from the film at each request, so the hashes always fit the file as it
                // is now, at the price of reading it through.
                const QByteArray document = hashDocument(video);
                return document.isEmpty() ? FakeHttpResponse::withStatus(404) : FakeHttpResponse::json(document);
            });
        }
        // The sign-in's token links to rider.jpg, so this name gets a route even if the demo lists
        // no card for it.
        QStringList pictures{QStringLiteral("rider")};
        for (const DemoMedia::Ride& ride : mediaRides())
            pictures << DemoMedia::ridePictureName(ride.id);
        for (const DemoMedia::Card& card : mediaCards())
            pictures << card.name;
        for (const QString& name : pictures) {
            // The route exists whether or not the picture was made; a missing file is answered
            // with 404 when it is asked for.
            const QString path = m_media.picturePath(name);
            server.route("GET", QStringLiteral("/pictures/%1.jpg").arg(name), [path](const FakeHttpRequest& request) {
                return fileInRanges(path, request, "image/jpeg");
            });
        }
        // The static file host's flags: a made-up picture per country the demo names.
        for (const QJsonValue& value : m_demo.value(QStringLiteral("flags")).toArray()) {
            // Drawn once during set-up and kept in memory as a finished response, as no file
            // stands behind it.
            const QString country = value.toString();
            server.route("GET", QStringLiteral("/static/Images/Flags/%1.png").arg(country),
                         FakeHttpResponse::ok(demoFlag(country), "image/png"));
        }
        // The video settings test's files: a speed test file, far smaller than
        // the real service's (a loopback download is over at once anyway), and
        // a short video to decode. A download server is only its scheme, host
        // and port, so they lie at the root, whatever path the server list names.
        server.route("GET", QStringLiteral("/downloadvideotest/100MB.bin"),
                     FakeHttpResponse::ok(DemoMedia::speedTestBytes(), "application/octet-stream"));
        // Registered even without the video, as with --no-media on a new folder; the request then
        // gets 404.
        const QString decodingVideo = m_media.decodingTestPath();
        server.route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"),
                     [decodingVideo](const FakeHttpRequest& request) {
                         return fileInRanges(decodingVideo, request, "video/mp4");
                     });
        // An update feed that offers nothing newer.
        server.route("GET", QStringLiteral("/appcast.xml"),
                     FakeHttpResponse::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                          "<rss version=\"2.0\"><channel><title>Velomira demo</title></channel></rss>\n",
                                          "application/rss+xml"));
    }

    // Google's side of the sign-in for the demo rider: the authorisation
    // answers at once, and the token names the demo rider for whatever client asked.
    void serveSignIn(const QString& root)
    {
        const QJsonObject rider = m_demo.value(QStringLiteral("rider")).toObject();
        // Noted without a handler: the fake service's own answer stays in force and setUp() does
        // not put a canned one over it.
        m_handled.insert(QStringLiteral("oauthAuthorize"));
        handle(QStringLiteral("oauthToken"), [rider, root](const FakeHttpRequest& request) {
            // The token request is a form, not JSON. The client id is fully decoded, because a
            // client compares the token's "aud" with its own id character by character.
            const QUrlQuery form(QString::fromUtf8(request.body));
            // Taken at each request, so a token is always fresh and lasts 3600 seconds from then,
            // however long the service has been running.
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const QJsonObject claims{
                {"iss", "https://accounts.google.com"},
                {"aud", form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded)},
                {"sub", rider.value(QStringLiteral("subject"))},
                {"email", rider.value(QStringLiteral("email"))},
                {"email_verified", true},
                {"picture", root + QStringLiteral("/pictures/rider.jpg")},
                {"iat", now},
                {"exp", now + 3600}};
            // A JWT wants the URL-safe Base64 alphabet without the trailing equals signs; plain
            // Base64 would not be read as a token part.
            const auto part = [](const QJsonObject& object) {
                return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(
                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            };
            // Header, claims and a last part, joined by dots. The header declares "none" as its
            // algorithm, and the last part is a fixed text rather than something computed from the
            // other two.
            const QByteArray idToken = part({{"alg", "none"}, {"typ", "JWT"}}) + '.' + part(claims) + ".ZGVtbw";
            return FakeHttpResponse::json(QJsonDocument(QJsonObject{{"access_token", "demo-access-token"},
                                                                    {"expires_in", 3599},
                                                                    {"refresh_token", "demo-refresh-token"},
                                                                    {"scope", "openid email profile"},
                                                                    {"token_type", "Bearer"},
                                                                    {"id_token", QString::fromLatin1(idToken)}})
                                              .toJson(QJsonDocument::Compact));
        });
    }

    QJsonObject signedInRider() const
    {
        // The login answer holds its user in an array. Taking the name from there lets saved
        // activities show the same rider as the one signed in.
        return answerObject(QStringLiteral("login")).value(QStringLiteral("user")).toArray().first().toObject();
    }

    void serveRecords()
    {
        handle(QStringLiteral("saveActivityMetaData"), [this](const FakeHttpRequest& request) {
            QJsonObject metaData = QJsonDocument::fromJson(request.body).object();
            // A body that is empty or does not parse is refused before anything is recorded, so no
            // activity id is used up.
            if (metaData.isEmpty())
                return FakeHttpResponse::withStatus(400);
            // Set here over whatever the client sent; activitiesForRide() later copies this name
            // into the list of a ride.
            metaData.insert(QStringLiteral("userName"), signedInRider().value(QStringLiteral("userName")));
            metaData.insert(QStringLiteral("recordedAt"), isoNow());
            // The client gets this id back and names it again when it uploads the activity's
            // files, so the metadata has to be saved first.
            const int id = m_records.addActivity(metaData);
            return FakeHttpResponse::json(QJsonDocument(QJsonObject{{"ActivityID", id}}).toJson());
        });
        handle(QStringLiteral("saveActivityFile"), [this](const FakeHttpRequest& request) {
            const QHash<QString, QByteArray> parts = formParts(request);
            const int id = parts.value(QStringLiteral("activityID")).trimmed().toInt();
            QByteArray file;
            // The upload is whichever part is not the activity id, whatever its name. The form is
            // expected to hold one such part, as the hash keeps no order among several.
            for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
                if (it.key() != QStringLiteral("activityID"))
                    file = it.value();
            }
            // A missing id reads as 0, which no saved activity has, so such a form ends here too.
            if (!m_records.attachFile(id, QStringLiteral("tcx.gz"), file))
                return FakeHttpResponse::withStatus(404);
            return FakeHttpResponse::json(answer(QStringLiteral("saveActivityFile")));
        });
        handle(QStringLiteral("saveActivityFileFit"), [this](const FakeHttpRequest& request) {
            // Here the id stands in the path and the request's body is the FIT file itself,
            // without a form around it.
            const int id = request.path.section(QLatin1Char('/'), 3, 3).toInt();
            if (!m_records.attachFile(id, QStringLiteral("fit"), request.body))
                return FakeHttpResponse::withStatus(404);
            return FakeHttpResponse::json(answer(QStringLiteral("saveActivityFileFit")));
        });
        handle(QStringLiteral("retrieveActivitiesForRide"), [this](const FakeHttpRequest& request) {
            // One endpoint serves two kinds of path, and the number in the path is a course id in
            // one and a ride id in the other.
            const bool customCourse = request.path.startsWith(QStringLiteral("/api/customcourse/"));
            // The leading slash makes field 0 empty, so in "/api/customcourse/7" field 3 is "7".
            const int id = request.path.section(QLatin1Char('/'), 3, 3).toInt();
            QJsonObject answer = answerObject(QStringLiteral("retrieveActivitiesForRide"));
            // One of the two ids is always 0: course 7 asks for (0, 7), which is any ride on that
            // course, and ride 12 asks for (12, 0), which leaves out activities on custom courses.
            QJsonArray activities = m_records.activitiesForRide(customCourse ? 0 : id, customCourse ? id : 0);
            for (const QJsonValue& value : answer.value(QStringLiteral("Activities")).toArray())
                activities.append(value);
            answer.insert(QStringLiteral("Activities"), activities);
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        handle(QStringLiteral("retrieveActivity"), [this](const FakeHttpRequest& request) {
            const int id = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("activityID")).toInt();
            const QJsonObject saved = m_records.activity(id);
            // An id that is not in the records belongs to the canned activities. The saved ones
            // count from 500001, which keeps the two apart.
            if (saved.isEmpty())
                return FakeHttpResponse::json(answer(QStringLiteral("retrieveActivity")));
            // The samples come from the FIT file uploaded for this activity; the start distance is
            // taken from the metadata saved earlier and handed to the reader along with it.
            const auto activity = velomira::ride::FitRideReader().readFitFile(
                m_records.filePath(id, QStringLiteral("fit")), saved.value(QStringLiteral("startDistance")).toDouble(),
                QString(), QString());
            // Three arrays in step: the same index in each is the same sample, so every sample
            // must add one value to all three.
            QJsonArray times;
            QJsonArray distances;
            QJsonArray powers;
            for (const auto& sample : activity.samples()) {
                times.append(double(sample.time().count()) / 1000.0);
                distances.append(sample.distance());
                powers.append(sample.power());
            }
            return FakeHttpResponse::json(
                QJsonDocument(QJsonObject{{"time_Data", times}, {"dist_Data", distances}, {"pwr_Data", powers}})
                    .toJson(QJsonDocument::Compact));
        });
        handle(QStringLiteral("requestHome"), [this](const FakeHttpRequest&) {
            QJsonObject answer = answerObject(QStringLiteral("requestHome"));
            QJsonObject home = answer.value(QStringLiteral("home")).toObject();
            // Saved activities come first, the newest at the top as the records keep them, and the
            // canned ones follow.
            QJsonArray recent;
            for (const QJsonValue& value : m_records.activities()) {
                const QJsonObject activity = value.toObject();
                const int rideId = activity.value(QStringLiteral("rideID")).toInt();
                // Translates the saved metadata into the names Home uses. Distances are saved in
                // metres and shown in kilometres: 25000 becomes 25.
                recent.append(QJsonObject{
                    {"recordID", activity.value(QStringLiteral("ActivityID"))},
                    {"rideID", rideId},
                    {"rideName", rideName(rideId)},
                    {"rideDate", activity.value(QStringLiteral("activityLocalTime"))},
                    {"durationSeconds", activity.value(QStringLiteral("rideTimeSec"))},
                    {"distanceKm", activity.value(QStringLiteral("rideDistance")).toDouble() / 1000.0},
                    {"elevationM", activity.value(QStringLiteral("eleGain"))},
                    {"avgPwr", activity.value(QStringLiteral("avgPwr"))},
                    {"avgHR", activity.value(QStringLiteral("avgHR"))},
                    {"imageUrl", pictureUrl(DemoMedia::ridePictureName(rideId))}});
            }
            for (const QJsonValue& value : home.value(QStringLiteral("recentRides")).toArray())
                recent.append(value);
            // The JSON values taken out above are copies, so each changed list has to be put back
            // into `home`, and `home` into the answer.
            home.insert(QStringLiteral("recentRides"), recent);
            QJsonArray news;
            for (const QJsonValue& value : home.value(QStringLiteral("news")).toArray())
                news.append(withRideFigures(value.toObject(), QStringLiteral("climbM")));
            home.insert(QStringLiteral("news"), news);
            home.insert(QStringLiteral("challenges"), withChallengesProgress(home.value(QStringLiteral("challenges")).toArray()));
            answer.insert(QStringLiteral("home"), home);
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        handle(QStringLiteral("requestChallenge"), [this](const FakeHttpRequest&) {
            QJsonObject answer = answerObject(QStringLiteral("requestChallenge"));
            QJsonObject challenge = answer.value(QStringLiteral("challenge")).toObject();
            QJsonArray rides;
            for (const QJsonValue& value : challenge.value(QStringLiteral("rides")).toArray()) {
                // The figures are looked up by "rideID", so the canned challenge need not agree
                // with the catalogue on distance or climb.
                QJsonObject ride = withRideFigures(value.toObject(), QStringLiteral("elevationM"));
                ride.insert(QStringLiteral("completed"),
                            m_records.flag(DemoRecords::completedFlag(), ride.value(QStringLiteral("rideID")).toInt()));
                rides.append(ride);
            }
            challenge.insert(QStringLiteral("rides"), rides);
            // Here the challenge is always the one the detail answer describes, so the ids match
            // and its count is always replaced.
            answer.insert(QStringLiteral("challenge"), withChallengeProgress(challenge));
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        // The list and Home count the same completed rides as the challenge's page.
        handle(QStringLiteral("requestChallenges"), [this](const FakeHttpRequest&) {
            QJsonObject answer = answerObject(QStringLiteral("requestChallenges"));
            QJsonObject lists = answer.value(QStringLiteral("challenges")).toObject();
            // value() is a reference into `lists`, so the assignment changes the object in place;
            // only the outer object must be put back afterwards.
            for (auto list = lists.begin(); list != lists.end(); ++list)
                list.value() = withChallengesProgress(list.value().toArray());
            answer.insert(QStringLiteral("challenges"), lists);
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        handle(QStringLiteral("saveRating"), [this](const FakeHttpRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // A rating of 0, or a body without one, removes the rider's rating, and the search
            // shows the catalogue's again.
            m_records.setRating(body.value(QStringLiteral("rideID")).toInt(),
                                body.value(QStringLiteral("rideRating")).toInt());
            return FakeHttpResponse::json("{}");
        });
        for (const auto& [endpoint, flag] : {std::pair(QStringLiteral("saveFavorite"), DemoRecords::favoriteFlag()),
                                             std::pair(QStringLiteral("saveScheduled"), DemoRecords::scheduledFlag())}) {
            // The flag gets a name of its own in the capture because a structured binding cannot
            // be captured portably before C++20.
            handle(endpoint, [this, flag = flag](const FakeHttpRequest& request) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                // Both endpoints send their state as "favoriteFlag", the one for scheduled rides
                // too. It is read as a number: 1 sets the flag, 0 or a missing value clears it.
                m_records.setFlag(flag, body.value(QStringLiteral("rideID")).toInt(),
                                  body.value(QStringLiteral("favoriteFlag")).toInt() != 0);
                return FakeHttpResponse::json("{}");
            });
        }
    }

    // The rider's plan: starting, changing and stopping it change the rider's training answer.
    void serveTraining()
    {
        using namespace velomira::test::demotraining;
        // The client may name the day in its query, which lets a run show the plan as of a chosen
        // date; otherwise the machine's local date counts.
        const auto today = [](const FakeHttpRequest& request) {
            const QString asked = request.query.queryItemValue(QStringLiteral("today"));
            return asked.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : asked;
        };
        const auto ok = [] { return FakeHttpResponse::json(R"({"ok": true})"); };
        handle(QStringLiteral("requestMyTraining"), [this, today](const FakeHttpRequest& request) {
            QJsonObject answer = answerObject(QStringLiteral("requestMyTraining"));
            const QJsonObject training = m_records.training();
            // The day is worked in for this answer alone and the stored plan stays as it is.
            // Without a plan the answer carries an explicit null.
            answer.insert(QStringLiteral("training"), training.isEmpty() ? QJsonValue() : asOf(training, today(request)));
            // The plan's workouts, so its sessions have names and lengths.
            if (!training.isEmpty())
                answer.insert(QStringLiteral("workouts"), answerObject(QStringLiteral("requestTrainingPlan"))
                                                              .value(QStringLiteral("workouts")));
            return FakeHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        handle(QStringLiteral("startTrainingPlan"), [this, ok](const FakeHttpRequest& request) {
            // One plan at a time: the rider has to stop the current one before another can start,
            // or its progress would be overwritten.
            if (!m_records.training().isEmpty())
                return FakeHttpResponse::withStatus(409);
            const QJsonObject plan = answerObject(QStringLiteral("requestTrainingPlan")).value(QStringLiteral("plan")).toObject();
            const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
            // The plan is built inside startTraining(), which alone knows the next number. If
            // started() gives back an empty object, nothing is stored, the result is 0 and the
            // client gets 400.
            const int planNumber =
                m_records.startTraining([&](int userPlanId) { return started(plan, asked, userPlanId); });
            return planNumber > 0 ? ok() : FakeHttpResponse::withStatus(400);
        });
        for (const QString action : {QStringLiteral("skip"), QStringLiteral("unskip"), QStringLiteral("outdoors")}) {
            // The endpoint names are put together from the action: "skip" gives
            // "skipTrainingSession".
            handle(action + QStringLiteral("TrainingSession"), [this, ok, action](const FakeHttpRequest& request) {
                // Counted with the empty field before the leading slash, so this is the fifth name
                // in the path.
                const int session = request.path.section(QLatin1Char('/'), 5, 5).toInt();
                const QJsonObject changed = withSessionAction(m_records.training(), session, action);
                // An empty result means that there was nothing to change; returning here keeps it
                // from being stored, which would end the plan.
                if (changed.isEmpty())
                    return FakeHttpResponse::withStatus(404);
                m_records.setTraining(changed);
                return ok();
            });
        }
        handle(QStringLiteral("saveTrainingSettings"), [this, ok](const FakeHttpRequest& request) {
            if (m_records.training().isEmpty())
                return FakeHttpResponse::withStatus(404);
            // Two refusals are told apart: 404 when there is no plan to change, 400 when the
            // settings sent give no valid plan. In both cases the stored plan stays.
            const QJsonObject changed = withSettings(m_records.training(), QJsonDocument::fromJson(request.body).object());
            if (changed.isEmpty())
                return FakeHttpResponse::withStatus(400);
            m_records.setTraining(changed);
            return ok();
        });
        handle(QStringLiteral("stopTrainingPlan"), [this, ok](const FakeHttpRequest&) {
            if (m_records.training().isEmpty())
                return FakeHttpResponse::withStatus(404);
            // An empty object is how the records say "no plan". The count of started plans stays,
            // so the next plan gets a new number.
            m_records.setTraining({});
            return ok();
        });
    }

    QDir m_answers;
    QJsonObject m_demo;
    // Must stay declared before m_catalogue, which is built from it: members are constructed in
    // the order of their declaration, not in that of the initialiser list.
    FakeWebService m_service;
    velomira::test::FakeRideCatalogue m_catalogue;
    DemoMedia m_media;
    DemoRecords m_records;
    velomira::test::DemoLiveServer m_live;
    // Endpoints with an answer of their own, which the last loop of setUp() has to leave alone.
    QSet<QString> m_handled;
    // What the catalogue says of each demo ride, by its id, for the answers
    // that name the same rides again.
    QHash<int, QJsonObject> m_rideFigures;
};

} // namespace

// Ends with 2 for wrong arguments or a missing rides file, and with 1 when a film is missing after
// --media-only or a socket cannot listen. Messages go to standard error, so that standard output
// carries nothing but the port.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QTextStream err(stderr);
    QString videoSize = QStringLiteral("960x540");
    bool makeMedia = true;
    // Index 0 is the program's own name. Without a value behind it the option stays in the list,
    // and the count below then leads to the usage text.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--video-size")); at > 0 && at + 1 < arguments.size()) {
        videoSize = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    if (arguments.removeAll(QStringLiteral("--no-media")) > 0)
        makeMedia = false;
    const bool mediaOnly = arguments.removeAll(QStringLiteral("--media-only")) > 0;
    // With the options taken out, three entries must remain: the program and the two folders. Only
    // the answers folder has to exist already, since the demo folder is created when it is filled.
    if (arguments.size() != 3 || !QDir(arguments.at(1)).exists() || (mediaOnly && !makeMedia)) {
        err << "usage: velomira_demoservice <demo answers folder> <demo folder> [--video-size WxH] "
               "[--no-media | --media-only]\n";
        return 2;
    }
    const QDir answers(arguments.at(1));
    QFile ridesFile(answers.filePath(QStringLiteral("demo-rides.json")));
    if (!ridesFile.open(QIODevice::ReadOnly)) {
        err << "no demo-rides.json in " << answers.path() << "\n";
        return 2;
    }
    // A file that does not parse gives an empty object, and so a demo without rides or cards.
    const QJsonObject demo = QJsonDocument::fromJson(ridesFile.readAll()).object();

    // Made absolute, so the paths kept by the media and the records do not depend on the working
    // directory.
    DemoService service(answers, QFileInfo(arguments.at(2)).absoluteFilePath(), demo, videoSize);
    // Waits until the last film and picture are done. It stands before listen(), so the port is
    // printed only when the media are ready to be served.
    if (makeMedia)
        service.media().make(service.mediaRides(), service.mediaCards());
    if (mediaOnly) {
        // Every ride's film, or the set is no use to the tests that share it;
        // without ffmpeg nothing was made, and those tests say so themselves.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            return 0;
        // make() only reports a film that failed, so the result is checked here by looking for the
        // files.
        for (const DemoMedia::Ride& ride : service.mediaRides())
            if (!QFileInfo::exists(service.media().videoPath(ride.id))) {
                err << "the video of ride " << ride.id << " was not made\n";
                return 1;
            }
        return 0;
    }
    if (!service.listen()) {
        err << "could not listen on 127.0.0.1\n";
        return 1;
    }
    // Both steps need the bound ports, and both must be done before the port is printed, which
    // tells the waiting program that it may start.
    service.setUp();
    service.storeDeploymentValues();

    QTextStream out(stdout);
    // Qt::endl also flushes; without that the port could stay in the buffer while the event loop
    // runs, and a reader at the other end of a pipe would wait for it.
    out << service.port() << Qt::endl;
    return app.exec();
}
