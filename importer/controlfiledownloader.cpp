/*
 * Answers a request for one control file with a future, trying the disk first and the network
 * second. requestControlFile() reads on a pool thread; back on this object's thread its watcher
 * either finishes the promise or hands it to requestControlFileFromWeb(), which finishes it when
 * the reply ends and starts a save in the background. The same function names the local and the
 * remote file, so a saved download is found by the next request. writeFileAtomically() uses none
 * of this state and also serves the bulk downloader.
 */
#include "importer/controlfiledownloader.h"

#include "importer/webriderecords.h"
#include "network/networkaccessmanager.h"
#include "util/logging.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QSaveFile>
#include <QtConcurrent>

namespace velomira::importer {

// QSaveFile writes to a temporary file and puts it in place at commit(); returning without a
// commit discards it. written is set as soon as the file has opened, also on success, and is left
// untouched after OpenFailed.
AtomicWrite writeFileAtomically(const QString& path, const QByteArray& bytes, qint64* written, QString* errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return AtomicWrite::OpenFailed;
    }
    const qint64 count = file.write(bytes);
    if (written)
        *written = count;
    // A short write, say 90 of 100 bytes or -1, skips commit(), so the incomplete data never
    // replaces the old file.
    if (count != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return AtomicWrite::WriteFailed;
    }
    return AtomicWrite::Ok;
}

ControlFileDownloader::ControlFileDownloader(const QString& cacheFolder,
                                             network::NetworkAccessManager& networkAccessManager, QObject* parent)
    : QObject(parent)
    , m_controlFilesFolder(cacheFolder + QStringLiteral("/controlfiles/"))
    , m_networkAccessManager(networkAccessManager)
{
    // Needs m_controlFilesFolder, which the initialiser list has set by now.
    cleanupLegacyVmraFiles();
}

void ControlFileDownloader::setControlFilesDownloadRoot(const QUrl& downloadRoot)
{
    m_downloadRoot = downloadRoot;
}

// Creates the folder when it is missing, so a save that uses this path later has a place to write
// to.
QString ControlFileDownloader::cacheFilePathFor(const QString& controlFileLocator) const
{
    const QDir folder(m_controlFilesFolder);
    if (!folder.exists())
        QDir().mkpath(m_controlFilesFolder);
    return folder.absoluteFilePath(webriderecords::cachedControlFileName(controlFileLocator));
}

// Extends the path and keeps the query of the root address. A root path "/files" and the name
// "Alpe.vmrt" give "/files/Alpe.vmrt". Reading and setting the path decoded avoids encoding it
// twice.
QUrl ControlFileDownloader::createControlFileUrl(const QString& controlFileLocator) const
{
    QUrl url = m_downloadRoot;
    url.setPath(url.path(QUrl::FullyDecoded) + QLatin1Char('/')
                    + webriderecords::cachedControlFileName(controlFileLocator),
                QUrl::DecodedMode);
    return url;
}

// Requests may finish in another order than they were made; sequenceNumber comes back unchanged in
// the result, so the caller can match them.
QFuture<ControlFileDownloader::Result> ControlFileDownloader::requestControlFile(const QString& rideName,
                                                                                 const QString& controlFileLocator,
                                                                                 int sequenceNumber)
{
    // Shared, because a QPromise can't be copied and has to outlive this call in the callbacks.
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    const QString path = cacheFilePathFor(controlFileLocator);
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this,
            [this, watcher, promise, rideName, controlFileLocator, sequenceNumber] {
                watcher->deleteLater();
                const QByteArray bytes = watcher->result();
                // A missing, an unreadable and an empty cache file all arrive here as empty bytes,
                // and all lead to the download.
                if (bytes.isEmpty()) {
                    requestControlFileFromWeb(rideName, controlFileLocator, sequenceNumber, promise);
                    return;
                }
                promise->addResult(Result{bytes, sequenceNumber, true});
                promise->finish();
            });
    // Set after the connection above, so a quick read can't finish unnoticed. The task holds a
    // copy of the path and uses no member.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }));
    return promise->future();
}

void ControlFileDownloader::requestControlFileFromWeb(const QString& rideName, const QString& controlFileLocator,
                                                      int sequenceNumber, std::shared_ptr<QPromise<Result>> promise)
{
    const QUrl url = createControlFileUrl(controlFileLocator);
    QNetworkRequest request(url);
    QNetworkReply* reply = m_networkAccessManager.get(request, kDownloadTimeoutMs);
    // The query is the container's access grant: never logged.
    qCDebug(lcImport) << "Downloading control file for" << rideName << "from"
                      << url.toString(QUrl::RemoveQuery);
    connect(reply, &QNetworkReply::finished, this, [this, reply, promise, controlFileLocator, sequenceNumber] {
        const QByteArray content = network::NetworkAccessManager::extractReplyContent(reply);
        // The save runs on the pool, so the result below doesn't wait for the disk.
        saveReplyToCache(controlFileLocator, content);
        // Added even when content is empty; a failed download ends the wait with empty data
        // instead of leaving the caller waiting.
        promise->addResult(Result{content, sequenceNumber, false});
        promise->finish();
        reply->deleteLater();
    });
}

// An empty download is not stored, since requestControlFile() would read it as a miss anyway. The
// task gets its own copies of path and bytes, and nobody waits for it: a failed save costs only a
// new download later.
void ControlFileDownloader::saveReplyToCache(const QString& controlFileLocator, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        qCWarning(lcImport, "Empty response for control file %s, not saving", qPrintable(controlFileLocator));
        return;
    }
    const QString path = cacheFilePathFor(controlFileLocator);
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [path, bytes] {
        QString error;
        switch (writeFileAtomically(path, bytes, nullptr, &error)) {
        case AtomicWrite::OpenFailed:
            qCWarning(lcImport, "Unable to write control cache file %s", qPrintable(path));
            break;
        case AtomicWrite::WriteFailed:
            qCWarning(lcImport) << "Unable to write control cache file" << path << ":" << error;
            break;
        case AtomicWrite::Ok:
            break;
        }
    });
}

// A file that isn't there needs no removal and gives no warning. After a removal the next request
// finds no file and goes to the web.
void ControlFileDownloader::removeFromCache(const QString& controlFileLocator)
{
    const QString path = cacheFilePathFor(controlFileLocator);
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcImport) << "Unable to remove cached control file" << path;
}

// Deletes .vmra files directly in the folder and leaves the .vmrt files alone. A missing folder is
// not created here.
void ControlFileDownloader::cleanupLegacyVmraFiles()
{
    QDir folder(m_controlFilesFolder);
    if (!folder.exists())
        return;
    const QStringList legacy = folder.entryList({QStringLiteral("*.vmra")}, QDir::Files);
    if (legacy.isEmpty())
        return;
    qCDebug(lcImport) << "Cleaning up" << legacy.size() << "legacy .vmra cache files from" << m_controlFilesFolder;
    for (const QString& name : legacy)
        folder.remove(name);
}

} // namespace velomira::importer
