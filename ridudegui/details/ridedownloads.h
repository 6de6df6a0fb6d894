#pragma once

#include "model/reallifevideo.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace velomira::util {
class PreDownloadManager;
}
namespace velomira::video {
class PreDownloadPrompts;
}

namespace velomira::ridudegui {

// What the ride details pane asks of this computer's pre-downloads and tells
// them to do. The pre-download manager stands behind it in the application;
// the queries are read afresh on every call. GUI thread only.
class RideDownloads : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool listReceived() const = 0;
    virtual bool present(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool complete(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool shared(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool active(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool queued(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool paused(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool hasDownloader(const velomira::model::RealLifeVideo& rlv) const = 0;
    // Three or more downloads run, wait or are paused.
    virtual bool full() const = 0;
    // The rides of those downloads, joined by ", ", as plain text.
    virtual QString currentNames() const = 0;
    virtual int downloadedSegments(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual int totalSegments(const velomira::model::RealLifeVideo& rlv) const = 0;

    virtual void requestList() = 0;
    // Starts or continues the ride's download; a refusal (too many downloads)
    // is told through the prompts.
    virtual void start(const velomira::model::RealLifeVideo& rlv, velomira::video::PreDownloadPrompts& prompts) = 0;
    virtual void pause(const velomira::model::RealLifeVideo& rlv) = 0;
    virtual void resume(const velomira::model::RealLifeVideo& rlv) = 0;
    virtual void remove(const velomira::model::RealLifeVideo& rlv) = 0;

signals:
    void downloadStarted(velomira::model::RealLifeVideo rlv);
    void progress(velomira::model::RealLifeVideo rlv, int segment, int totalNrOfSegments,
                  std::chrono::seconds secondsRemaining);
    void finished(velomira::model::RealLifeVideo rlv, bool downloadCompleted);
    void sizeTooBig(velomira::model::RealLifeVideo rlv, qlonglong videoSizeInBytes, qlonglong sizeAvailable);
    void downloadFailed(velomira::model::RealLifeVideo rlv, QString errorMessage);
    void preDownloadRemoved(int rlvId);
    void preDownloadsChanged();
    void unableToRemoveDownload(int rlvId);
};

// The application's pre-download manager behind the pane.
class ManagerRideDownloads : public RideDownloads
{
    Q_OBJECT

public:
    explicit ManagerRideDownloads(velomira::util::PreDownloadManager& manager, QObject* parent = nullptr);

    bool listReceived() const override;
    bool present(const velomira::model::RealLifeVideo& rlv) const override;
    bool complete(const velomira::model::RealLifeVideo& rlv) const override;
    bool shared(const velomira::model::RealLifeVideo& rlv) const override;
    bool active(const velomira::model::RealLifeVideo& rlv) const override;
    bool queued(const velomira::model::RealLifeVideo& rlv) const override;
    bool paused(const velomira::model::RealLifeVideo& rlv) const override;
    bool hasDownloader(const velomira::model::RealLifeVideo& rlv) const override;
    bool full() const override;
    QString currentNames() const override;
    int downloadedSegments(const velomira::model::RealLifeVideo& rlv) const override;
    int totalSegments(const velomira::model::RealLifeVideo& rlv) const override;

    void requestList() override;
    void start(const velomira::model::RealLifeVideo& rlv, velomira::video::PreDownloadPrompts& prompts) override;
    void pause(const velomira::model::RealLifeVideo& rlv) override;
    void resume(const velomira::model::RealLifeVideo& rlv) override;
    void remove(const velomira::model::RealLifeVideo& rlv) override;

private:
    velomira::util::PreDownloadManager& m_manager;
};

} // namespace velomira::ridudegui
