/*
 * Keeps a user's last ride search answer as a sealed JSON file and changes single ride fields
 * inside it. Loading and saving both begin with searchResponseCachePath(), which asks for the
 * current user id, and with the storage provider, which may give null; lacking either, a load
 * returns a null document and a save does nothing. An edit is a full round trip: load and open the
 * file, change one element, seal and write it all again. No decoded copy is kept between calls, so
 * the file is the only state they share.
 */
#include "importer/cataloguecache.h"

#include "importer/sealedstorage.h"
#include "util/logging.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace velomira::importer {

namespace {

// Names of earlier cache files, with %1 as the user id, which loadCachedSearchResponse() deletes.
// The current name must stay out of this list, or the loader would remove the file it is about to
// read.
const char* const kLegacyNames[] = {
    "rides_search_response_%1.json",     "rides_search_response_%1_720.json", "rides_search_response_%1_1080.json",
    "rides_search_response_%1_4k.json",  "rides_search_response_%1_720.vmj",  "rides_search_response_%1_1080.vmj",
    "rides_search_response_%1_4k.vmj",
};

} // namespace

CatalogueCache::CatalogueCache(const QString& cacheFolder, UserIdProvider userId, StorageProvider storage)
    : m_cacheFolder(cacheFolder)
    , m_userId(std::move(userId))
    , m_storage(std::move(storage))
{
}

// The id is asked for on each call, so a change of user changes the file: id 7 gives
// "rides_search_response_7.vmj". An unset provider counts as id 0. For a valid id the cache folder
// is created as a side effect, which a later write relies on.
QString CatalogueCache::searchResponseCachePath() const
{
    const int userId = m_userId ? m_userId() : 0;
    if (userId < 1)
        return QString();
    QDir().mkpath(m_cacheFolder);
    return QDir(m_cacheFolder).absoluteFilePath(QStringLiteral("rides_search_response_%1.vmj").arg(userId));
}

// Every kind of miss gives a null document. The old files are deleted before the storage is asked
// for, so they go even when there is no key.
QJsonDocument CatalogueCache::loadCachedSearchResponse() const
{
    const QString path = searchResponseCachePath();
    if (path.isEmpty())
        return QJsonDocument();
    const QDir folder(m_cacheFolder);
    for (const char* name : kLegacyNames) {
        const QString legacy = folder.absoluteFilePath(QString::fromLatin1(name).arg(m_userId()));
        if (QFile::exists(legacy) && QFile::remove(legacy))
            qCDebug(lcImport) << "[swr] removed legacy cache file" << legacy;
    }
    const SealedStorage* storage = m_storage ? m_storage() : nullptr;
    if (!storage || !QFile::exists(path))
        return QJsonDocument();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport) << "[swr] cached response exists at" << path << "but can't open:" << file.errorString();
        return QJsonDocument();
    }
    const QByteArray plain = storage->open(file.readAll());
    // Closed before the removal below, because Windows does not delete a file that is still open
    // here.
    file.close();
    if (plain.isEmpty()) {
        qCWarning(lcImport) << "[swr] cached response at" << path << "could not be decrypted (key mismatch or tampered)"
                            << "-- treating as cache miss + deleting the bad file";
        QFile::remove(path);
        return QJsonDocument();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &error);
    // Unlike a file that can't be opened with the key, this one stays on disk until the next save
    // replaces it.
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcImport) << "[swr] cached response at" << path << "decrypted but JSON is malformed:"
                            << error.errorString() << "-- treating as cache miss";
        return QJsonDocument();
    }
    return document;
}

// Seals before it opens the file. Opening truncates, so a missing key or a failed sealing leaves
// the previous answer in place.
void CatalogueCache::persistSearchResponse(const QJsonDocument& answer) const
{
    const QString path = searchResponseCachePath();
    if (path.isEmpty()) {
        qCWarning(lcImport) << "[swr] cannot persist /api/ride/search response -- no user id";
        return;
    }
    const SealedStorage* storage = m_storage ? m_storage() : nullptr;
    if (!storage) {
        qCWarning(lcImport) << "[swr] no catalogue cache key -- not persisting /api/ride/search response";
        return;
    }
    const QByteArray json = answer.toJson(QJsonDocument::Compact);
    const QByteArray sealed = storage->seal(json);
    if (sealed.isEmpty()) {
        qCWarning(lcImport) << "[swr] encryption of /api/ride/search response failed -- not persisting";
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcImport) << "[swr] failed to open" << path << "for write:" << file.errorString();
        return;
    }
    const qint64 written = file.write(sealed);
    if (written != sealed.size() || file.error() != QFileDevice::NoError)
        qCWarning(lcImport) << "[swr] write failed for" << path << ":" << file.errorString();
    else
        qCDebug(lcImport) << "[swr] persisted encrypted /api/ride/search response (" << written << "bytes,"
                          << json.size() << "plaintext) to" << path;
}

// Stops at the first element with this ride id. False means no cached array, no such ride or
// nothing to change; true means the change was handed to persistSearchResponse(), which reports
// its failures in the log alone.
bool CatalogueCache::editRide(int rideId, const QString& field, int value, bool onlyRaise) const
{
    const QJsonDocument cached = loadCachedSearchResponse();
    if (cached.isNull() || !cached.isArray())
        return false;
    QJsonArray array = cached.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject element = array.at(i).toObject();
        if (element.value(QLatin1String("rideID")).toInt() != rideId)
            continue;
        const int current = element.value(field).toInt();
        // A field that is absent reads as 0. With 1 stored and 0 wanted, onlyRaise stops here (1
        // >= 0), while a plain set goes on (1 is not 0).
        if (onlyRaise ? current >= value : current == value)
            return false;
        element.insert(field, value);
        // element is a copy, so the change reaches the array only through replace().
        array.replace(i, element);
        persistSearchResponse(QJsonDocument(array));
        return true;
    }
    return false;
}

// Raises only: a ride already stored with 1 or more is left alone and the file is not rewritten.
void CatalogueCache::markRideCompletedInCache(int rideId) const
{
    if (editRide(rideId, QStringLiteral("completed"), 1, true))
        qCDebug(lcImport) << "[swr] marked ride" << rideId << "completed in cached search response";
}

// Works in both directions. Switching off a flag that the element lacks changes nothing, as absent
// already counts as 0.
void CatalogueCache::setRideFlagInCache(int rideId, const QString& field, bool on) const
{
    if (editRide(rideId, field, on ? 1 : 0, false))
        qCDebug(lcImport) << "[swr] set" << field << "=" << (on ? 1 : 0) << "for ride" << rideId
                          << "in cached search response";
}

} // namespace velomira::importer
