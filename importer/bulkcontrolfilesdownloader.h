#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>

class QNetworkReply;

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::importer {

// Fills an empty control-file folder in one go from the container's archive
// "all_controlfiles_vmrt.zip", at most once per run, then emits ready(); a
// folder that already holds a control file needs nothing. Every path ends in
// ready(), also when the archive cannot be had. Unpacking and writing run on
// the global pool; the object lives on the GUI thread, as the importer's child.
class BulkControlFilesDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAttempts = 3;
    static constexpr int kDownloadTimeoutMs = 120000;

    // cacheDir is the control-file folder itself.
    BulkControlFilesDownloader(const QString& cacheDir, velomira::network::NetworkAccessManager& networkAccessManager,
                               QObject* parent = nullptr);

    void setDownloadRoot(const QUrl& downloadRoot);
    void kickOff();
    int countVmrtFilesInCache() const;
    QUrl bulkZipUrl() const;

    // Writes each entry flat as "<complete base name>.vmrt"; the number written.
    static int writeEntriesToDisk(const QString& folder, const std::map<QString, QByteArray>& entries);
    // Unpacks the catalogue's archive, taken over, into the folder; the
    // number of files written. A refused archive is logged with its reason.
    static int extractArchive(const QString& folder, QByteArray archive);

signals:
    void ready();

private:
    void requestZip(int attempt);
    void handleZipReply(QNetworkReply* reply, qint64 elapsedMs);
    void resolve();

    QString m_cacheDir;
    velomira::network::NetworkAccessManager& m_networkAccessManager;
    QUrl m_downloadRoot;
    bool m_kickOffDeferred = false;
    bool m_readyEmitted = false;
    bool m_cacheCheckStarted = false;
};

} // namespace velomira::importer
