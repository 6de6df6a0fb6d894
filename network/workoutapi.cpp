/*
 * Fetches workouts from the service and reads the answers into reply objects. JSON requests go
 * through getFromApi and the API client, while ".zwo" files are fetched from their own address
 * through the network manager and kept in a cache directory. A ".zwo" reply is first filled from
 * the cache, the request then asks for the file only if it changed, and a usable new body is
 * written back when the reply finishes. The cache helpers share determineCacheFilePath, whose
 * empty result turns caching off.
 */
#include "network/workoutapi.h"

#include "importer/zwofileparser.h"
#include "network/jsonreplies.h"
#include "network/networkaccessmanager.h"
#include "network/oauth/oauthtokenrequest.h"
#include "network/velomiraapiclient.h"
#include "util/logging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <chrono>

namespace velomira::network {

using velomira::model::Workout;

WorkoutListReply::WorkoutListReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void WorkoutListReply::onSuccess()
{
    std::vector<WorkoutEntry> entries;
    // A missing "Workouts" or one of another type reads as an empty array, so the list ends up
    // empty rather than failing.
    const QJsonArray list = readJsonContent().object().value(QLatin1String("Workouts")).toArray();
    for (const QJsonValue& value : list) {
        // A value that is no object converts to an empty one and is skipped too.
        const QJsonObject object = value.toObject();
        if (object.isEmpty())
            continue;
        const QJsonValue file = object.value(QLatin1String("WorkoutFile"));
        entries.push_back({object.value(QLatin1String("workoutID")).toInt(),
                           file.isString() ? QUrl(file.toString(), QUrl::TolerantMode) : QUrl()});
    }
    m_entries = std::move(entries);
}

WorkoutReply::WorkoutReply(QNetworkReply* reply)
    : NetworkReply(reply)
    , m_workout(Workout::createEmptyWorkout())
{
}

void WorkoutReply::onSuccess()
{
    const QJsonDocument document = readJsonContent();
    // Any other JSON leaves the empty workout from the constructor in place.
    if (document.isObject())
        m_workout = Workout::fromJson(document);
    qCDebug(lcNet) << "Received workout with name" << m_workout.name();
}

ZwoWorkoutReply::ZwoWorkoutReply(QNetworkReply* reply)
    : NetworkReply(reply)
    , m_workout(Workout::createEmptyWorkout())
{
}

bool ZwoWorkoutReply::setWorkoutContent(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a non-const array, hence the copy, which has to outlive the
    // buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const Workout parsed = velomira::util::ZwoFileParser().parseZwo(&buffer);
    if (parsed.isEmpty())
        return false;
    m_workout = parsed.toWebWorkout();
    return true;
}

void ZwoWorkoutReply::onSuccess()
{
    // Another status, such as 304 for an unchanged file, carries no new workout, so the cached one
    // stays and m_content remains empty.
    if (statusCode() != 200)
        return;
    const QByteArray body = reply()->readAll();
    // A body that is no workout (an error page, a cut-off file) neither
    // replaces the cached workout nor reaches the cache.
    if (setWorkoutContent(body))
        m_content = body;
    else if (!body.isEmpty())
        qCWarning(lcNet).noquote() << "WorkoutApiImpl: answer is no workout, keeping the cached one:"
                                   << oauth::loggableUrl(reply()->url());
}

WorkoutApiImpl::WorkoutApiImpl(NetworkAccessManager& network, VelomiraApiClient& apiClient, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_apiClient(apiClient)
{
}

QNetworkReply* WorkoutApiImpl::getFromApi(const QString& path)
{
    QNetworkRequest request = m_apiClient.createRequest(path);
    return m_apiClient.get(request, std::chrono::milliseconds(ApiTimeoutMs));
}

WorkoutListReply* WorkoutApiImpl::requestWorkoutsForUser()
{
    return new WorkoutListReply(
        getFromApi(QStringLiteral("/api/workout/%1").arg(m_apiClient.currentUserProfile().id())));
}

WorkoutReply* WorkoutApiImpl::requestWorkout(int workoutId)
{
    return new WorkoutReply(getFromApi(QStringLiteral("/api/workout/%1/data").arg(workoutId)));
}

JsonReply* WorkoutApiImpl::requestTrainingLibrary()
{
    return new JsonReply(getFromApi(QStringLiteral("/api/training/workouts")));
}

ZwoWorkoutReply* WorkoutApiImpl::requestWorkout(const QUrl& url, const QString& cacheDirectory)
{
    QNetworkRequest request(url);
    const QDateTime written = determineCacheFileWriteTime(url, cacheDirectory);
    // Without a cached file there is no header and the server sends the whole file. The C locale
    // gives the English day and month names HTTP requires, and the literal GMT is right only
    // because the write time was converted to UTC.
    if (written.isValid())
        request.setRawHeader("If-Modified-Since",
                             QLocale::c().toString(written, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1());
    auto* reply = new ZwoWorkoutReply(m_network.get(request, ZwoTimeoutMs));
    // Done before the reply is returned, so the caller has the cached workout even if the request
    // fails. With nothing cached the bytes are empty and the workout stays the empty one.
    reply->setWorkoutContent(cacheFileContent(url, cacheDirectory));
    // Connected before the caller can connect its own handlers, so the cache is written first. The
    // deletion must be deferred, because those later handlers still read the reply.
    connect(reply, &NetworkReply::finished, this, [this, reply, url, cacheDirectory] {
        reply->deleteLater();
        if (reply->statusCode() == 304)
            return;
        // Saving also renews the file's write time, which the next request sends as
        // If-Modified-Since.
        if (!reply->content().isEmpty())
            saveZwoToCache(reply->content(), url, cacheDirectory);
    });
    return reply;
}

QString WorkoutApiImpl::determineCacheFilePath(const QUrl& url, const QString& cacheDirectory)
{
    // Decoding comes before the last part is taken, so an encoded slash cannot bring in a folder:
    // a%2Fb.zwo gives b.zwo. A name with two dots in a row is refused even in the middle, as in
    // a..b.zwo.
    const QString name = QFileInfo(url.fileName(QUrl::FullyDecoded)).fileName();
    if (name.isEmpty() || name.contains(QStringLiteral(".."))) {
        qCWarning(lcNet).noquote() << "WorkoutApiImpl: rejecting suspicious filename from url"
                                   << oauth::loggableUrl(url);
        return {};
    }
    // An empty directory means no caching; joined with the name it would otherwise give a path at
    // the file system's root.
    if (cacheDirectory.isEmpty())
        return {};
    const QString directory = QDir::cleanPath(cacheDirectory);
    const QString path = QDir::cleanPath(QStringLiteral("%1/%2").arg(directory, name));
    // The added slash makes the prefix end at a folder boundary: for the directory /c it refuses
    // /cd/x, which a bare prefix would accept.
    if (!path.startsWith(directory + QLatin1Char('/'), Qt::CaseSensitive)) {
        qCWarning(lcNet).noquote() << "WorkoutApiImpl: rejected cache path escapes cache dir" << path;
        return {};
    }
    return path;
}

QDateTime WorkoutApiImpl::determineCacheFileWriteTime(const QUrl& url, const QString& cacheDirectory) const
{
    const QString path = determineCacheFilePath(url, cacheDirectory);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return QFileInfo(path).lastModified().toUTC();
}

QByteArray WorkoutApiImpl::cacheFileContent(const QUrl& url, const QString& cacheDirectory) const
{
    // A refused path, a missing file and an unreadable one all give empty bytes, which the caller
    // treats as nothing cached.
    const QString path = determineCacheFilePath(url, cacheDirectory);
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WorkoutApiImpl::saveZwoToCache(const QByteArray& bytes, const QUrl& url, const QString& cacheDirectory)
{
    const QString path = determineCacheFilePath(url, cacheDirectory);
    if (path.isEmpty())
        return;
    // Written whole or not at all: a crash or a full disk leaves the old file.
    QSaveFile file(path);
    // Only commit() puts the new file in place; if an earlier step fails it is skipped and the
    // written data is discarded. The directory must already exist, as QSaveFile does not create
    // it. A failure is just logged, since the reply already holds the workout.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCDebug(lcNet).noquote() << "WorkoutApiImpl: could not write the cache file" << path;
}

} // namespace velomira::network
