#pragma once

#include "importer/videoinformationprovider.h"
#include "model/reallifevideo.h"

#include <QEvent>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <optional>
#include <vector>

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::importer {

// Progress of a scan, posted from the pool to the importer's thread.
class NrOfRlvsFoundEvent : public QEvent
{
public:
    // Registered with Qt on first use, so it cannot collide with another area's events.
    static QEvent::Type eventType();
    NrOfRlvsFoundEvent(quint64 scan, int count) : QEvent(eventType()), scan(scan), count(count) {}
    const quint64 scan;
    const int count;
};

class RlvImportedEvent : public QEvent
{
public:
    static QEvent::Type eventType();
    RlvImportedEvent(quint64 scan, const QString& name) : QEvent(eventType()), scan(scan), name(name) {}
    const quint64 scan;
    // Empty when no valid ride came out of the file.
    const QString name;
};

// Finds the ride files of the rider's video folders and reads each into a
// ride, from the parsed-ride cache when it holds the ride, on a thread pool
// of its own; the rider's custom courses from the settings are added after.
//
// Scans are serialised: a scan asked for while one runs cancels what is left
// of the running one, whose result is then dropped, and starts when it has
// wound down; of several such requests only the newest runs. So the list
// delivered last is always the one of the newest folder list. No pool thread
// ever waits on the pool.
class RealLifeVideoImporter : public QObject
{
    Q_OBJECT

public:
    RealLifeVideoImporter(const QString& cacheRoot, const velomira::config::VelomiraSettings& settings,
                          velomira::importer::VideoInformationProvider videoInformationLookup,
                          QObject* parent = nullptr);
    ~RealLifeVideoImporter() override;

    // Returns at once; the result comes with importFinished.
    void importRealLiveVideoFilesFromDir();

    bool event(QEvent* event) override;

signals:
    void rlvFilesFound(int numberOfRlvs);
    void rlvImported(QString rlvName);
    // Once per scan, just before importFinished: the ride files a reader refused, each as its name,
    // ": " and the reason the log gives, in the order of the names; empty when none was.
    void filesRefused(QStringList refusals);
    void importFinished(velomira::model::RealLifeVideoList rlvs);

private:
    // One ride file read: the ride, invalid when none came out, and the reader's reason when it
    // refused the file.
    struct ReadRideFile
    {
        velomira::model::RealLifeVideo ride;
        QString refusal;
    };

    struct FoundFiles
    {
        QList<QUrl> rides;
        std::vector<QUrl> programs;
        std::vector<QUrl> videos;
    };

    void startScan(const QStringList& folders);
    void onFilesFound(const FoundFiles& files);
    void onScanDone();
    FoundFiles importRlvFiles(const QStringList& folders, quint64 scan);
    void importReady(const QList<ReadRideFile>& files);

    static QList<QUrl> findFiles(const QStringList& folders, const QStringList& patterns);
    ReadRideFile parseRealLiveVideoFile(const QUrl& url, const std::vector<QUrl>& programs,
                                        const std::vector<QUrl>& videos, quint64 scan);

    const QString m_cacheRoot;
    const velomira::config::VelomiraSettings& m_settings;
    const velomira::importer::VideoInformationProvider m_videoInformationLookup;
    QThreadPool m_pool;
    quint64 m_scan = 0;
    bool m_running = false;
    bool m_superseded = false;
    std::optional<QStringList> m_pendingFolders;
    QFuture<ReadRideFile> m_parsing;
};

} // namespace velomira::importer
