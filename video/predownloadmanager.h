#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "video/predownloadlookup.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velomira::config {
class FullUserProfile;
class PreDownloadSettings;
class VelomiraSettings;
} // namespace velomira::config
namespace velomira::network {
class NetworkAccessManager;
class VelomiraApiClient;
} // namespace velomira::network
namespace velomira::video {
class PreDownloader;
class PreDownloadPrompts;
} // namespace velomira::video

namespace velomira::util {

class RideManager;

// The pre-downloads of this computer: whole ride videos in the download
// folder (one folder per video file id) for riding offline. Keeps the signed-in
// account's download list of the service, owns the downloaders that run or
// wait (one runs at a time; they are its children and go with deleteLater
// when they end), keeps the folder tidy and moves it on request. One
// instance, made by the composition root; GUI thread. Slow file work (folder
// removal, the folder move, the cleanup) runs on the global thread pool.
class PreDownloadManager : public QObject, public velomira::video::PreDownloadLookup
{
    Q_OBJECT
public:
    using ProfileProvider = std::function<const velomira::config::FullUserProfile&()>;
    using DownloadList = std::vector<velomira::model::PreDownload>;
    using Iterator = DownloadList::const_iterator;

    // What the folder move asks of the file system; replaced by tests.
    struct FileSystem
    {
        std::function<bool(const QString& from, const QString& to)> rename;
        std::function<qint64(const QString& folder)> bytesAvailable;
        std::function<QString(const QString& folder)> volumeRoot;
    };

    static constexpr int kMaxCurrentDownloads = 3;
    static constexpr qint64 kMoveMarginBytes = 209715200;

    PreDownloadManager(velomira::network::VelomiraApiClient& apiClient, const ProfileProvider& profileProvider,
                       const RideManager& rideManager, velomira::config::VelomiraSettings& settings,
                       velomira::network::NetworkAccessManager& networkAccessManager, QObject* parent = nullptr);
    ~PreDownloadManager() override;

    // Queries.
    Iterator findPreDownloadForThisComputerIter(int rlvId) const;
    bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo& rlv) const override;
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo& rlv) const override;
    DownloadList findDownloadedVideosForThisComputer() const;
    bool isDownloadSharedFromOtherUser(const velomira::model::RealLifeVideo& rlv) const;
    velomira::video::PreDownloader* getCurrentDownload(const velomira::model::RealLifeVideo& rlv) const;
    bool anyCurrentDownloads() const { return !_currentDownloadMap.isEmpty(); }
    bool isDownloadBusy() const { return _currentDownloadMap.size() >= kMaxCurrentDownloads; }
    bool isDownloadBusy(const velomira::model::RealLifeVideo& rlv) const;
    bool isDownloadQueued(const velomira::model::RealLifeVideo& rlv) const;
    // Ride names of the current downloads; the HTML form escapes them.
    QString currentDownloadVideoNames(bool html) const;
    int downloadedNrOfSegmentsForRlv(const velomira::model::RealLifeVideo& rlv) const;
    int totalNrOfSegmentsDownloadedForRlv(const velomira::model::RealLifeVideo& rlv) const;
    int countNrOfSegmentsDownloaded(const velomira::model::RealLifeVideo& rlv) const;
    int totalNumberOfSegmentsForDownload(const velomira::model::RealLifeVideo& rlv) const;
    bool isDownloadComplete(const velomira::model::RealLifeVideo& rlv) const override;
    bool isDownloadCompleteInt(const velomira::model::RealLifeVideo& rlv, const velomira::model::PreDownload& record) const;
    int countNrOfSegmentsDownloadedInt(const velomira::model::RealLifeVideo& rlv, const velomira::model::PreDownload& record,
                                       const velomira::model::VideoInformation& video) const;
    DownloadList getUnfinishedDownloadsForAppStart() const;
    bool downloadListOk() const { return _downloadListOk; }
    const DownloadList& downloadList() const { return _downloadList; }
    static int numberOfSegments(const velomira::model::VideoInformation& video);
    // Whole seconds left at a speed; -1 when the speed is unknown.
    static std::chrono::seconds secondsRemaining(int segment, int totalNrOfSegments, int speedKbps);

    // Control.
    void sendAddDownloadToApi(const velomira::model::RealLifeVideo& rlv);
    void sendAddDownloadToApi(int rlvId, int videoFileId);
    void sendRemoveDownloadToApi(int rlvId, std::function<void()> onRemoved);
    void startPreDownloadForRlv(const velomira::model::RealLifeVideo& rlv);
    velomira::video::PreDownloader* createPredownloaderFromUnfinishedDownload(const velomira::model::RealLifeVideo& rlv);
    velomira::video::PreDownloader* createPreDownloaderForRlv(const velomira::model::RealLifeVideo& rlv, int startSegment,
                                                              int totalSegments, int videoFileId = -1);
    void abortAllCurrentRunningDownloads();
    void abortPreDownloadForRlvId(int rlvId);
    void removePreDownloadForRlv(const velomira::model::RealLifeVideo& rlv);
    bool removePreDownloadSegments(const velomira::model::RealLifeVideo& rlv);
    bool removePreDownloadSegments(const velomira::model::PreDownload& record);
    static void logDownloadRemoved(int rlvId, int videoFileId);
    void setRideActive(bool active);

    // The rider's side of the control: questions through the prompts.
    // A refused start (three downloads already) tells the rider why.
    bool requestPreDownloadForRlv(const velomira::model::RealLifeVideo& rlv, velomira::video::PreDownloadPrompts& prompts);
    void offerToContinueUnfinishedDownloads(velomira::video::PreDownloadPrompts& prompts);
    // Answers true at once when nothing downloads; otherwise asks, and stops
    // the downloads before answering true.
    void confirmQuitDuringDownloads(velomira::video::PreDownloadPrompts& prompts, std::function<void(bool quit)> done);

    // Folder maintenance.
    void cleanupDownloadFolders();
    void processUnreadableDownloads();
    static void reportUnreadableDownload(int rlvId, int videoFileId);
    void removeAllNoneVideoSettingsMatchingPreDownloads();

    // Moving the download folder.
    bool moveDownloadsTo(const QString& newFolder);
    void setFileSystemForTesting(FileSystem fileSystem) { _fileSystem = std::move(fileSystem); }
    static FileSystem realFileSystem();
    // Runs on a worker: the whole move with its undo; the empty text on success.
    static QString moveFolders(const std::vector<std::pair<QString, QString>>& moves, const QString& to,
                               const FileSystem& fileSystem, const std::function<void(int done)>& progress);

public slots:
    void onUserLoggedIn();
    void onWebRidesChanged();
    void requestCurrentDownloadsFromApi();

signals:
    void downloadStarted(velomira::model::RealLifeVideo rlv);
    void progress(velomira::model::RealLifeVideo rlv, int segment, int totalNrOfSegments,
                  std::chrono::seconds secondsRemaining);
    void finished(velomira::model::RealLifeVideo rlv, bool downloadCompleted);
    // The bytes the download still needed and the bytes free; the download
    // stopped and keeps what it has.
    void sizeTooBig(velomira::model::RealLifeVideo rlv, qlonglong videoSizeInBytes, qlonglong sizeAvailable);
    void downloadFailed(velomira::model::RealLifeVideo rlv, QString errorMessage);
    void preDownloadRemoved(int rlvId);
    void preDownloadsChanged(std::vector<velomira::model::PreDownload> preDownloads);
    void unableToRemoveDownload(int rlvId);
    void downloadsMoveProgress(int foldersDone, int folderCount);
    void downloadsMoveFinished(bool ok, int ridesMoved, QString error);

private:
    QString downloadFolder() const;
    int accountId() const;
    // This computer's record of the ride with its video file; none (and a warning) when either is missing.
    std::optional<std::pair<velomira::model::PreDownload, velomira::model::VideoInformation>>
    downloadOnThisComputer(const velomira::model::RealLifeVideo& rlv) const;
    bool belongsToThisComputer(const velomira::model::PreDownload& record) const;
    void startNextWaitingDownload();
    void onDownloadListReply(bool ok, const DownloadList& list);
    void removeFolderInBackground(const QString& folder);
    void finishMove(const QString& error, int ridesMoved);

    velomira::network::VelomiraApiClient& _apiClient;
    ProfileProvider _profileProvider;
    const RideManager& _rideManager;
    velomira::config::VelomiraSettings& _settings;
    velomira::config::PreDownloadSettings& _preDownloadSettings;
    velomira::network::NetworkAccessManager& _networkAccessManager;
    QHash<int, velomira::video::PreDownloader*> _currentDownloadMap;
    bool _downloadListOk = false;
    int _downloadListRetries = 0;
    bool _downloadListRetryPending = false;
    bool _rideActive = false;
    DownloadList _downloadList;
    bool _legacyMoverRunning = false;
    bool _moveInProgress = false;
    bool _downloadListReceived = false;
    bool _legacyMoverFinished = false;
    bool _cleanupDone = false;
    bool _cleanupRunning = false;
    // The account signed in last (0: none yet); its list is the one held.
    int _signedInAccountId = 0;
    FileSystem _fileSystem;
};

namespace detail {
// The owners marker of a pre-download folder: one account id per line.
inline constexpr char kOwnersFileName[] = ".velomira-owners";
QSet<int> readOwners(const QString& folder);
void addOwner(const QString& folder, int accountId);
qint64 folderSize(const QString& folder);
bool copyFolderRecursively(const QString& source, const QString& destination);
} // namespace detail

} // namespace velomira::util
