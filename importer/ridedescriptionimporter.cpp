/*
 * Serves ride texts from a cached JSON file and refreshes them from a zip archive on the host.
 * After construction a queued call loads the cache and then requests the archive; a recent
 * validation skips the network, otherwise the reply handler reuses the cached texts, unpacks new
 * ones or tries again. The texts, the etag and the last-modified value belong together: the latter
 * two describe the texts held and are sent back to ask whether these are still current.
 */
#include "importer/ridedescriptionimporter.h"

#include "network/networkaccessmanager.h"
#include "util/logging.h"
#include "util/zip/fileunziputil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>

namespace velomira::importer {

namespace {
// This time stamp lives in the application settings, apart from the cache file, so one can exist
// without the other.
const QString kLastValidatedKey = QStringLiteral("RideDescriptionImporter/lastValidatedUtc");
}

// An empty cache folder gives an empty file path, which turns both loading and saving off.
RideDescriptionImporter::RideDescriptionImporter(network::NetworkAccessManager& networkAccessManager,
                                                 const QString& cacheFolder, const QUrl& staticFileHost,
                                                 QObject* parent)
    : QObject(parent)
    , m_networkAccessManager(networkAccessManager)
    , m_cacheFilePath(cacheFolder.isEmpty() ? QString() : QDir(cacheFolder).filePath(QStringLiteral("rideDescriptions.json")))
{
    m_archiveUrl = staticFileHost;
    // One trailing slash is dropped before the name is added: "/static/" becomes
    // "/static/desc_data.zip", and an empty path becomes "/desc_data.zip". Reading and setting the
    // path decoded keeps a literal percent sign from being taken for an escape.
    QString path = m_archiveUrl.path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_archiveUrl.setPath(path + QStringLiteral("/desc_data.zip"), QUrl::DecodedMode);
    // Waits for the event loop, so the creator can connect to descriptionsReadyChanged first.
    // Loading has to come before the request, which depends on the loaded texts and validators.
    QTimer::singleShot(0, this, [this] {
        loadDescriptions();
        requestRideDescriptions(0);
    });
}

QString RideDescriptionImporter::descriptionForRide(int rideId) const
{
    // A lookup with operator[] would insert missing ids and so change the map under concurrent
    // readers. An unknown id gives a null string.
    const auto found = m_descriptions.find(rideId);
    return found == m_descriptions.end() ? QString() : found->second;
}

std::map<int, QString> RideDescriptionImporter::loadDescriptionFromJsonArray(const QJsonArray& array)
{
    std::map<int, QString> descriptions;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        // A missing or non-numeric id reads as 0 and is dropped with the negative ones. If an id
        // occurs twice, the later text wins: 7 with "a" and then 7 with "b" leaves "b".
        const int id = object.value(QLatin1String("rideID")).toInt();
        if (id > 0)
            descriptions[id] = object.value(QLatin1String("rideDescription")).toString();
    }
    return descriptions;
}

QString RideDescriptionImporter::extractHeaderFromReply(const QNetworkReply* reply, const QString& headerName)
{
    // HTTP header names ignore case, so "ETag" must match "etag". The first match is returned; a
    // null string means the header is absent.
    const QString wanted = headerName.toLower();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        if (QString::fromLatin1(name).toLower() == wanted)
            return QString::fromLatin1(value);
    }
    return QString();
}

void RideDescriptionImporter::loadDescriptions()
{
    qCDebug(lcImport) << "Trying to load cached ride descriptions from" << m_cacheFilePath;
    QFile file(m_cacheFilePath);
    if (!m_cacheFilePath.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // Malformed JSON gives an empty object, so a damaged cache file is treated like one
        // without descriptions.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonValue array = root.value(QLatin1String("descriptions"));
        if (array.isArray()) {
            m_descriptions = loadDescriptionFromJsonArray(array.toArray());
            // Validators are taken only along with a description array. A "not modified" reply
            // carries no texts, so without the array the request has to stay unconditional.
            if (root.value(QLatin1String("etag")).isString())
                m_etag = root.value(QLatin1String("etag")).toString();
            if (root.value(QLatin1String("lastModified")).isString())
                m_lastModified = root.value(QLatin1String("lastModified")).toString();
        }
    }
    if (!m_descriptions.empty())
        qCDebug(lcImport) << "Ride descriptions loaded from cache file";
    else
        qCDebug(lcImport) << "Unable to load ride descriptions from cache file";
}

void RideDescriptionImporter::requestRideDescriptions(int attempt)
{
    qCDebug(lcImport) << "Importing ride descriptions";
    // The shortcut needs loaded texts, since the stamp may outlast the cache file. A validation
    // 3599 s ago skips the request and one 3600 s ago does not; a stamp in the future, as after
    // the clock was set back, gives negative seconds and also leads to a request.
    if (attempt == 0 && !m_descriptions.empty()) {
        const QDateTime lastValidated = QSettings().value(kLastValidatedKey).toDateTime();
        if (lastValidated.isValid()) {
            const qint64 seconds = lastValidated.secsTo(QDateTime::currentDateTimeUtc());
            if (seconds >= 0 && seconds < kFreshSeconds) {
                qCDebug(lcImport).nospace() << "Ride descriptions validated " << seconds << "s ago (< "
                                            << kFreshSeconds
                                            << "s threshold); skipping network freshness check.";
                becomeReady();
                return;
            }
        }
    }

    QNetworkRequest request(m_archiveUrl);
    // Sent back just as the host gave it, quotes included; the Latin-1 conversions in both
    // directions preserve the bytes.
    if (!m_etag.isEmpty())
        request.setRawHeader("If-None-Match", m_etag.toLatin1());
    if (!m_lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", m_lastModified.toLatin1());
    if (!m_etag.isEmpty() || !m_lastModified.isEmpty())
        qCDebug(lcImport) << "Adding check to see if ride descriptions from cache can be used"
                          << "(etag:" << !m_etag.isEmpty() << ", last-modified:" << !m_lastModified.isEmpty() << ")";
    QNetworkReply* reply = m_networkAccessManager.get(request, kRequestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] {
        reply->deleteLater();
        bool success = false;
        if (reply->error() == QNetworkReply::NoError) {
            // Qt reports a 304 without an error, so the status must be checked before the body is
            // treated as an archive.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                == network::statusCodeToInt(network::HttpStatusCode::NotModified)) {
                qCDebug(lcImport) << "Ride descriptions not changed, Reusing cached ride descriptions";
                success = true;
            } else {
                qCDebug(lcImport) << "Ride descriptions changed, using provided zip";
                success = handleRideDescriptionsZip(reply);
            }
        }
        if (success) {
            // Both an unchanged and a newly read archive start a new freshness period. A failure
            // leaves the old stamp, so it never counts as a validation.
            QSettings().setValue(kLastValidatedKey, QDateTime::currentDateTimeUtc());
            // With three attempts, numbers 0 and 1 are followed by another and number 2 gives up.
            // A refused or unreadable archive uses up an attempt just as a network error does.
            // Giving up still reports ready, with the cached texts if there are any.
            becomeReady();
        } else if (attempt < kAttempts - 1) {
            qCDebug(lcImport) << "Unable to get ride descriptions. Retrying..";
            QTimer::singleShot(0, this, [this, attempt] { requestRideDescriptions(attempt + 1); });
        } else {
            qCWarning(lcImport, "Unable to get ride descriptions in %d attempts", kAttempts);
            becomeReady();
        }
    });
}

bool RideDescriptionImporter::handleRideDescriptionsZip(QNetworkReply* reply)
{
    qCDebug(lcImport) << "Reading ride descriptions from network reply";
    // Held in locals until the archive has been accepted. Stored earlier, they would go out with
    // the retry after a bad body, and the host could answer "not modified" for texts that were
    // never taken over.
    const QString etag = extractHeaderFromReply(reply, QStringLiteral("etag"));
    const QString lastModified = extractHeaderFromReply(reply, QStringLiteral("last-modified"));
    QString refusal;
    const auto entries = util::FileUnzipUtil::unzipFile(reply->readAll(), QStringLiteral(".json"),
                                                        util::FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES, &refusal);
    if (!refusal.isEmpty()) {
        qCWarning(lcImport).noquote() << "Ride descriptions: the archive is refused --" << refusal;
        return false;
    }
    if (!entries.empty()) {
        // Only the first entry is read, and it must hold a JSON array at its top level, unlike the
        // cache file, which wraps the array in an object.
        const QJsonDocument document = QJsonDocument::fromJson(entries.begin()->second);
        if (document.isArray()) {
            m_descriptions = loadDescriptionFromJsonArray(document.array());
            qCDebug(lcImport) << "Imported" << m_descriptions.size() << "ride descriptions";
            m_etag = etag;
            m_lastModified = lastModified;
            // The array is saved as received, including elements without a usable id; loading
            // filters them again through the same function.
            saveDescriptions(document.array(), m_etag, m_lastModified);
            return true;
        }
    }
    qCDebug(lcImport) << "Reading ride descriptions has failed";
    return false;
}

void RideDescriptionImporter::saveDescriptions(const QJsonArray& array, const QString& etag,
                                               const QString& lastModified) const
{
    if (m_cacheFilePath.isEmpty())
        return;
    QJsonObject root;
    root.insert(QStringLiteral("descriptions"), array);
    // An absent validator is left out of the file, so after the next load it is still empty and
    // its request header is not sent.
    if (!etag.isEmpty())
        root.insert(QStringLiteral("etag"), etag);
    if (!lastModified.isEmpty())
        root.insert(QStringLiteral("lastModified"), lastModified);
    // Opening a file for writing does not create its folder. If the file cannot be opened, nothing
    // is saved and the texts in memory stay in use.
    QDir().mkpath(QFileInfo(m_cacheFilePath).absolutePath());
    QFile file(m_cacheFilePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void RideDescriptionImporter::becomeReady()
{
    if (m_descriptionsReady)
        return;
    // Set before the signal, so that a slot that reads the property already sees true. The check
    // above limits the signal to one emission.
    m_descriptionsReady = true;
    emit descriptionsReadyChanged(true);
}

} // namespace velomira::importer
