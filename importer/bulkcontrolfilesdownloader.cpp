/*
 * Downloads one zip of control files into a folder that has none and signals ready() when the
 * outcome is settled. kickOff() counts the cached files and either resolves at once or starts
 * requestZip(); a good reply goes through handleZipReply() to a pool thread, where
 * extractArchive() and writeEntriesToDisk() fill the folder, and a future watcher brings control
 * back to resolve(). Three flags steer this: a start that waits for the address, a cache check
 * that has begun, and a ready() that has gone out. Failures are logged and also end in resolve(),
 * so the signal doesn't tell whether files arrived.
 */
#include "importer/bulkcontrolfilesdownloader.h"

#include "importer/controlfiledownloader.h"
#include "network/networkaccessmanager.h"
#include "util/logging.h"
#include "util/zip/fileunziputil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace velomira::importer {

namespace {
// The constructor deletes these two settings; their values are not read here.
const QString kLegacyEtagKey = QStringLiteral("BulkControlFilesDownloader/etag");
const QString kLegacyValidatedKey = QStringLiteral("BulkControlFilesDownloader/lastValidatedUtc");

// A name the archive gives is used as a file name only when it is one as it
// stands: a control character (a NUL ends the name for the system, so
// "Alpe\0one" would write "Alpe") or another system's folder separator
// would make it name some other file.
bool isPlainFileName(const QString& name)
{
    // none_of() is true for an empty range, so the empty name needs its own test. "Alpe 1" passes,
    // "Alpe\one" does not.
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char('/');
    });
}
} // namespace

BulkControlFilesDownloader::BulkControlFilesDownloader(const QString& cacheDir,
                                                       network::NetworkAccessManager& networkAccessManager,
                                                       QObject* parent)
    : QObject(parent)
    , m_cacheDir(cacheDir)
    , m_networkAccessManager(networkAccessManager)
{
    qCDebug(lcImport).noquote() << "BulkControlFilesDownloader: ctor, cacheDir=" + m_cacheDir;
    QSettings settings;
    // Either key is enough to prune both. Once they are gone the test fails, so later starts write
    // and log nothing.
    if (settings.contains(kLegacyEtagKey) || settings.contains(kLegacyValidatedKey)) {
        settings.remove(kLegacyEtagKey);
        settings.remove(kLegacyValidatedKey);
        qCDebug(lcImport) << "BulkControlFilesDownloader: pruned legacy ETag/lastValidatedUtc keys from QSettings";
    }
}

// Stores the address before any deferred start, because kickOff() tests it. A new address may come
// at any time: requestZip() builds its URL afresh, so a retry uses the current one, but a cache
// check that has begun is not repeated.
void BulkControlFilesDownloader::setDownloadRoot(const QUrl& downloadRoot)
{
    m_downloadRoot = downloadRoot;
    if (m_kickOffDeferred && !m_cacheCheckStarted) {
        // Cleared before the call, since kickOff() sets it again when this address is invalid too;
        // clearing it afterwards would lose the waiting start.
        m_kickOffDeferred = false;
        kickOff();
    }
}

void BulkControlFilesDownloader::kickOff()
{
    // A repeated call never starts a second download. While the first is still running nothing is
    // done here, because its ready() is yet to come.
    if (m_cacheCheckStarted) {
        if (m_readyEmitted) {
            qCDebug(lcImport)
                << "BulkControlFilesDownloader: kickOff() after the cache check already resolved -- re-emitting ready()";
            // Invokes the signal directly, as resolve() would swallow a second emission. Queued,
            // so it arrives after kickOff() has returned and a caller may connect right after the
            // call.
            QMetaObject::invokeMethod(this, &BulkControlFilesDownloader::ready, Qt::QueuedConnection);
        }
        return;
    }
    if (!m_downloadRoot.isValid()) {
        m_kickOffDeferred = true;
        qCDebug(lcImport) << "BulkControlFilesDownloader: kickOff() before setDownloadRoot -- deferring until URL is known";
        return;
    }
    // Set only after the address has proved valid; a deferred call must not use up the single
    // check.
    m_cacheCheckStarted = true;
    const int count = countVmrtFilesInCache();
    // One .vmrt file is enough to count as filled: with 1 file in the folder the archive is not
    // requested, however many files it holds.
    if (count == 0) {
        qCInfo(lcImport) << "BulkControlFilesDownloader: cache empty -- fetching bulk zip";
        requestZip(0);
        return;
    }
    qCInfo(lcImport).nospace() << "BulkControlFilesDownloader: cache has " << count
                               << " .vmrt files -- skipping bulk fetch (per-ride downloader will cache-hit)";
    // Emits ready() before kickOff() returns, so a listener must be connected before the call to
    // hear this first emission.
    resolve();
}

// Looks at files directly in the folder, not in subfolders. A missing folder gives 0 and so leads
// to the download.
int BulkControlFilesDownloader::countVmrtFilesInCache() const
{
    const QDir folder(m_cacheDir);
    return folder.exists() ? int(folder.entryList({QStringLiteral("*.vmrt")}, QDir::Files).size()) : 0;
}

// Changes the path alone, so the query of the root address is kept. The paths "/files" and
// "/files/" both give "/files/all_controlfiles_vmrt.zip". The path is read and set in decoded
// form, so that a "%20" in it is not encoded a second time.
QUrl BulkControlFilesDownloader::bulkZipUrl() const
{
    QUrl url = m_downloadRoot;
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("all_controlfiles_vmrt.zip"), QUrl::DecodedMode);
    return url;
}

// attempt counts from 0: with kAttempts = 3 the attempts are 0, 1 and 2, logged as 1/3 to 3/3, and
// a failure at 2 gives up.
void BulkControlFilesDownloader::requestZip(int attempt)
{
    const QUrl url = bulkZipUrl();
    qCDebug(lcImport).nospace() << "BulkControlFilesDownloader: GET attempt " << attempt + 1 << "/" << kAttempts
                                << " url=" << url.toString(QUrl::RemoveQuery);
    QElapsedTimer clock;
    clock.start();
    QNetworkRequest request(url);
    QNetworkReply* reply = m_networkAccessManager.get(request, kDownloadTimeoutMs);
    // With this as context the handler is dropped when the downloader is destroyed. The clock is
    // captured by value and keeps its start time.
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt, clock] {
        // Deferred deletion, because the reply is still emitting its signal and handleZipReply()
        // reads from it further down.
        reply->deleteLater();
        const qint64 ms = clock.elapsed();
        if (reply->error() != QNetworkReply::NoError) {
            // The error text quotes the address, whose query is the container's access grant.
            QString errorText = reply->errorString();
            const QUrl url = reply->url();
            // The readable and the percent-encoded spelling of an address can differ, so both are
            // replaced.
            errorText.replace(url.toString(), url.toString(QUrl::RemoveQuery));
            errorText.replace(QString::fromLatin1(url.toEncoded()), url.toString(QUrl::RemoveQuery));
            qCWarning(lcImport).nospace()
                << "BulkControlFilesDownloader: network error "
                << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()) << " (" << errorText
                << ") after " << ms << "ms";
            if (attempt >= kAttempts - 1) {
                qCWarning(lcImport).nospace() << "BulkControlFilesDownloader: giving up after " << kAttempts
                                              << " attempts -- per-ride downloads will run as fallback";
                resolve();
            } else {
                // The next attempt starts from the event loop once this handler has returned, with
                // no waiting time in between.
                QTimer::singleShot(0, this, [this, attempt] { requestZip(attempt + 1); });
            }
            return;
        }
        handleZipReply(reply, ms);
    });
}

// Reached only for a reply without a network error. readAll() drains the reply, so the body can be
// taken just once.
void BulkControlFilesDownloader::handleZipReply(QNetworkReply* reply, qint64 elapsedMs)
{
    QByteArray body = reply->readAll();
    qCInfo(lcImport).nospace() << "BulkControlFilesDownloader: HTTP 200 (download took "
                               << elapsedMs << "ms, " << body.size()
                               << " bytes) -- extracting";
    auto* watcher = new QFutureWatcher<int>(this);
    // Connected before setFuture(), so that a task that ends quickly is not missed. The slot runs
    // on this object's thread, not on the pool's.
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // 0 stands for a refused archive as well as for one that gave no file; ready() follows in
        // both cases.
        const int written = watcher->result();
        if (written > 0)
            qCInfo(lcImport).nospace() << "BulkControlFilesDownloader: extracted " << written << " .vmrt files to "
                                       << m_cacheDir;
        resolve();
    });
    // The archive is handed on, not copied: the catalogue's is tens of megabytes.
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [folder = m_cacheDir, body = std::move(body)]() mutable {
            // Works on its own copy of the folder name and touches no member, so the task can
            // finish after the downloader is gone.
            return extractArchive(folder, std::move(body));
        }));
}

// Runs on a pool thread. An archive without .vmrt entries also gives an empty map, so the refusal
// text, not the map, tells a refusal apart.
int BulkControlFilesDownloader::extractArchive(const QString& folder, QByteArray archive)
{
    QString refusal;
    const auto entries = util::FileUnzipUtil::unzipFile(std::move(archive), QStringLiteral(".vmrt"),
                                                        util::FileUnzipUtil::MAXIMUM_ARCHIVE_BYTES, &refusal);
    if (!refusal.isEmpty()) {
        qCWarning(lcImport).noquote() << "BulkControlFilesDownloader: the archive is refused --" << refusal
                                      << "-- per-ride downloads will run as fallback";
        return 0;
    }
    const int written = writeEntriesToDisk(folder, entries);
    if (written <= 0)
        qCWarning(lcImport).nospace() << "BulkControlFilesDownloader: zip extraction wrote 0 files (" << entries.size()
                                      << " .vmrt entries read)";
    return written;
}

// Drops the folders inside the archive: "alps/Alpe.v2.vmrt" becomes "Alpe.v2.vmrt". Entries that
// differ only in their folder share one target, where the later in map order replaces the earlier
// and both are counted.
int BulkControlFilesDownloader::writeEntriesToDisk(const QString& folder, const std::map<QString, QByteArray>& entries)
{
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkpath(folder);
    int written = 0;
    int skipped = 0;
    for (const auto& [entryPath, bytes] : entries) {
        // Keeps the last path part without its final suffix, so "../x.vmrt" lands in this folder
        // as "x.vmrt". A folder entry such as "alps/" or a bare ".vmrt" gives an empty name and is
        // skipped.
        const QString baseName = QFileInfo(entryPath).completeBaseName();
        if (baseName.isEmpty()) {
            ++skipped;
            continue;
        }
        if (!isPlainFileName(baseName)) {
            qCWarning(lcImport) << "BulkControlFilesDownloader: skipping" << entryPath
                                << "-- its name is not a plain file name";
            ++skipped;
            continue;
        }
        const QString path = dir.absoluteFilePath(baseName + QStringLiteral(".vmrt"));
        qint64 count = -1;
        QString error;
        // A failed entry is counted and the loop goes on, so one bad write doesn't cost the rest.
        switch (writeFileAtomically(path, bytes, &count, &error)) {
        case AtomicWrite::OpenFailed:
            qCWarning(lcImport) << "BulkControlFilesDownloader: cannot write" << path << ":" << error;
            ++skipped;
            break;
        case AtomicWrite::WriteFailed:
            qCWarning(lcImport).nospace() << "BulkControlFilesDownloader: short write on " << path << " (" << count
                                          << "/" << bytes.size() << ")";
            ++skipped;
            break;
        case AtomicWrite::Ok:
            ++written;
            break;
        }
    }
    if (!entries.empty())
        qCDebug(lcImport).nospace() << "BulkControlFilesDownloader: first archive entry = " << entries.begin()->first;
    if (skipped > 0)
        qCWarning(lcImport).nospace() << "BulkControlFilesDownloader: skipped " << skipped
                                      << " entries due to write errors or empty names";
    return written;
}

void BulkControlFilesDownloader::resolve()
{
    if (m_readyEmitted)
        return;
    // Set before the emission, so that a slot that calls kickOff() finds the check resolved and
    // gets its queued ready().
    m_readyEmitted = true;
    emit ready();
}

} // namespace velomira::importer
