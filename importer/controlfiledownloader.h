#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <memory>

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::importer {

// Delivers the sealed control file of one web ride: from the disk cache
// ("<cache>/controlfiles/<base name>.vmrt") when it is there, else from the
// control-file container, keeping every download for the next start. It never
// opens the bytes. Disk work runs on the global pool; everything else on the
// GUI thread. Created by the web ride importer as its child.
class ControlFileDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDownloadTimeoutMs = 120000;

    struct Result
    {
        QByteArray data;        // empty when neither the cache nor the web gave any
        int sequenceNumber = 0; // as passed to requestControlFile
        bool fromCache = false;
    };

    ControlFileDownloader(const QString& cacheFolder, velomira::network::NetworkAccessManager& networkAccessManager,
                          QObject* parent = nullptr);

    // The future always ends with exactly one result.
    QFuture<Result> requestControlFile(const QString& rideName, const QString& controlFileLocator,
                                       int sequenceNumber);
    void removeFromCache(const QString& controlFileLocator);
    QUrl createControlFileUrl(const QString& controlFileLocator) const;
    QString cacheFilePathFor(const QString& controlFileLocator) const;

public slots:
    // The container's address with its access grant as query.
    void setControlFilesDownloadRoot(const QUrl& downloadRoot);

private:
    void requestControlFileFromWeb(const QString& rideName, const QString& controlFileLocator, int sequenceNumber,
                                   std::shared_ptr<QPromise<Result>> promise);
    void saveReplyToCache(const QString& controlFileLocator, const QByteArray& bytes);
    void cleanupLegacyVmraFiles();

    QString m_controlFilesFolder;
    velomira::network::NetworkAccessManager& m_networkAccessManager;
    QUrl m_downloadRoot;
};

// Writes bytes through a save-file so a concurrent reader never sees a part;
// on failure the old file stays. written and errorText describe a failure.
enum class AtomicWrite { Ok, OpenFailed, WriteFailed };
AtomicWrite writeFileAtomically(const QString& path, const QByteArray& bytes, qint64* written = nullptr,
                                QString* errorText = nullptr);

} // namespace velomira::importer
