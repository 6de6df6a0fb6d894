// The pre-download manager's care of the download folder: the owners
// marker, the cleanup once per sign-in, unreadable downloads, downloads whose
// ride no longer offers their file, and the move to another folder.

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "video/predownloadmanager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <set>

using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;

namespace velomira::util {

namespace {

const QString kUnreadableKey = QStringLiteral("PreDownloads/unreadable");
// Applies only when the server lists nothing for this computer: with 4 folders to remove the
// cleanup goes ahead, with 5 it is skipped.
constexpr int kSkipCleanupFrom = 5;

bool holdsSegmentFiles(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files).isEmpty();
}

} // namespace

namespace detail {

// Expects one account id per line. A missing or unreadable file gives the empty set, which
// cleanupDownloadFolders takes as owner unknown. Other text is skipped, so lines reading 7, abc, 0
// and 9 give 7 and 9.
QSet<int> readOwners(const QString& folder)
{
    QSet<int> owners;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kOwnersFileName)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return owners;
    const QStringList parts = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok, 10);
        if (ok && id > 0)
            owners.insert(id);
    }
    return owners;
}

// Appends rather than rewrites, so the ids of other accounts stay. An id already listed is not
// added again, and one below 1 leaves no marker. The folder is created when needed, so a download
// can be marked before its first segment arrives.
void addOwner(const QString& folder, int accountId)
{
    if (accountId < 1 || readOwners(folder).contains(accountId))
        return;
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QString::fromLatin1(kOwnersFileName)));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(QByteArray::number(accountId) + '\n');
}

qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Copies into a destination that may already hold files, and stops at the first failure with what
// was copied so far still in place; undoing that is the caller's task.
bool copyFolderRecursively(const QString& source, const QString& destination)
{
    if (!QDir().mkpath(destination))
        return false;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!copyFolderRecursively(entry.absoluteFilePath(), target))
                return false;
            continue;
        }
        // A file of the same name and size is taken as already copied. With another size it is
        // removed first, because QFile::copy does not overwrite: a 300000 byte leftover of a
        // 1048576 byte segment is replaced.
        const QFileInfo existing(target);
        if (existing.exists()) {
            if (existing.isFile() && existing.size() == entry.size())
                continue;
            QFile::remove(target);
        }
        if (!QFile::copy(entry.absoluteFilePath(), target))
            return false;
    }
    return true;
}

} // namespace detail

// ---- cleanup once per sign-in

void PreDownloadManager::cleanupDownloadFolders()
{
    // The download list and the end of the mover can come in either order and both lead here; the
    // later of the two gets past this test. Without the list, every folder marked for this account
    // alone would look unwanted.
    if (_cleanupDone || _cleanupRunning || !_downloadListReceived || !_legacyMoverFinished)
        return;
    if (_rideActive || _moveInProgress || !_currentDownloadMap.isEmpty()) {
        qCInfo(lcUtil) << "Download cleanup: postponed (ride, download or folder move in progress)";
        return;
    }
    const int userId = accountId();
    const QDir folder(downloadFolder());
    if (userId <= 0 || !folder.exists())
        return;
    // Set before the outcome is known: a cleanup that removes nothing or is skipped below also
    // counts as the one for this sign-in. The postponed case above returns earlier and stays due.
    _cleanupDone = true;

    QSet<int> listed;
    for (const PreDownload& record : _downloadList) {
        if (belongsToThisComputer(record))
            listed.insert(record.videoFileId());
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    int marked = 0;
    int unknownKept = 0;
    int othersKept = 0;
    QStringList removals;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!digits.match(entry.fileName()).hasMatch())
            continue;
        const QString path = entry.absoluteFilePath();
        const QSet<int> owners = detail::readOwners(path);
        bool fits = false;
        int id = entry.fileName().toInt(&fits);
        if (!fits)
            id = 0;
        // For account 7: a listed folder stays and gets 7 added to its marker if absent. An
        // unlisted folder goes only when its owners are exactly 7; with 7 and 9, or 9 alone, it
        // stays for the other account, and with no marker it stays because its owner is unknown.
        if (listed.contains(id)) {
            if (!owners.contains(userId)) {
                detail::addOwner(path, userId);
                ++marked;
            }
        } else if (owners.isEmpty()) {
            ++unknownKept;
        } else if (owners == QSet<int>{userId}) {
            removals.append(path);
        } else {
            ++othersKept;
        }
    }
    qCInfo(lcUtil).noquote().nospace() << "Download cleanup: " << listed.size() << " listed for this computer, "
                                       << marked << " folder(s) marked as ours, " << removals.size() << " to remove, "
                                       << othersKept << " of other accounts kept, " << unknownKept << " unknown kept";
    if (removals.isEmpty())
        return;
    // An empty list together with many removals may come from a changed client id or a wrong
    // answer, so the folders stay until another sign-in is judged afresh.
    if (listed.isEmpty() && removals.size() >= kSkipCleanupFrom) {
        qCWarning(lcUtil) << "Download cleanup: SKIPPED -- the server lists nothing for this computer but"
                          << removals.size() << "folders would go (clientId" << _settings.clientId() << ")";
        logLineToApi(QStringLiteral("Download cleanup skipped: server lists no downloads for this computer, %1 "
                                    "folders kept")
                         .arg(removals.size()));
        return;
    }
    _cleanupRunning = true;
    auto* watcher = new QFutureWatcher<qint64>(this);
    const int n = int(removals.size());
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher, n] {
        const qint64 freed = watcher->result();
        watcher->deleteLater();
        _cleanupRunning = false;
        const QString gigabytes = QString::number(double(freed) / 1073741824.0, 'f', 2);
        qCInfo(lcUtil).noquote() << "Download cleanup: removed" << n << "download(s) no longer on the server,"
                                 << gigabytes << "GB freed";
        logLineToApi(QStringLiteral("Download cleanup: %1 download(s) removed from this device (%2 GB)")
                         .arg(n)
                         .arg(gigabytes));
    });
    // The worker has its own copy of the paths and touches no member of the manager. Sizes are
    // taken before the removal and count only when the whole folder went.
    watcher->setFuture(QtConcurrent::run([removals] {
        qint64 freed = 0;
        for (const QString& path : removals) {
            const qint64 size = detail::folderSize(path);
            if (QDir(path).removeRecursively()) {
                freed += size;
                qCInfo(lcUtil) << "Download cleanup: removed" << path << size << "bytes";
            } else {
                qCWarning(lcUtil) << "Download cleanup: could not remove" << path;
            }
        }
        return freed;
    }));
}

// ---- unreadable downloads

void PreDownloadManager::reportUnreadableDownload(int rlvId, int videoFileId)
{
    // Only notes the video, for example as 12:345 for ride 12 and file 345, since the ride may
    // still be using the folder. The note is kept in the settings, so it outlasts a restart until
    // processUnreadableDownloads takes it up.
    if (rlvId <= 0 || videoFileId <= 0)
        return;
    QSettings settings;
    QStringList list = settings.value(kUnreadableKey).toStringList();
    const QString entry = QStringLiteral("%1:%2").arg(rlvId).arg(videoFileId);
    if (!list.contains(entry)) {
        list.append(entry);
        settings.setValue(kUnreadableKey, list);
    }
    qCInfo(lcUtil) << "Download cleanup: video" << videoFileId << "of ride" << rlvId
                   << "was unreadable -- it is removed after the ride, so it can be downloaded again";
}

void PreDownloadManager::processUnreadableDownloads()
{
    if (_rideActive || _moveInProgress || !_downloadListReceived)
        return;
    QSettings settings;
    const QStringList list = settings.value(kUnreadableKey).toStringList();
    if (list.isEmpty())
        return;
    settings.remove(kUnreadableKey);
    const int userId = accountId();
    for (const QString& entry : list) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        const int rlvId = parts.size() > 0 ? parts[0].toInt() : 0;
        const int videoFileId = parts.size() > 1 ? parts[1].toInt() : 0;
        if (rlvId <= 0 || videoFileId <= 0)
            continue;
        const QString folder = PreDownload::pathToFiles(downloadFolder(), videoFileId);
        if (!holdsSegmentFiles(folder)) {
            qCInfo(lcUtil) << "Download cleanup: unreadable video" << videoFileId
                           << "-- folder already gone, nothing to do";
            continue;
        }
        // The folder is deleted only if its marker names no account but the current one. A folder
        // without a marker passes this test, unlike in the cleanup.
        QSet<int> others = detail::readOwners(folder);
        others.remove(userId);
        if (!others.isEmpty()) {
            qCInfo(lcUtil) << "Download cleanup: unreadable video" << videoFileId
                           << "is shared with another account on this computer -- left alone";
            continue;
        }
        abortPreDownloadForRlvId(rlvId);
        const auto it = findPreDownloadForThisComputerIter(rlvId);
        // Without an own record for exactly this video file there is nothing of this rider's to
        // remove on the server, so only the folder goes. The download was stopped above so that it
        // cannot write there again.
        if (it == _downloadList.cend() || it->videoFileId() != videoFileId || it->shared()) {
            qCInfo(lcUtil) << "Download cleanup: removing unreadable folder of video" << videoFileId
                           << "(no own server row)";
            removeFolderInBackground(folder);
            logLineToApi(QStringLiteral("Unreadable download folder removed, %1/%2").arg(rlvId).arg(videoFileId),
                         Normal, rlvId, videoFileId);
            emit preDownloadRemoved(rlvId);
            continue;
        }
        qCInfo(lcUtil) << "Download cleanup: removing unreadable download of ride" << rlvId << "(video"
                       << videoFileId << ") -- server + folder";
        // The folder goes only after the server has confirmed. If the request fails, the files
        // stay beside the record that still lists them.
        sendRemoveDownloadToApi(rlvId, [this, rlvId, videoFileId, folder] {
            removeFolderInBackground(folder);
            logDownloadRemoved(rlvId, videoFileId);
            logLineToApi(
                QStringLiteral("Unreadable download removed, %1/%2 -- download it again").arg(rlvId).arg(videoFileId),
                Normal, rlvId, videoFileId);
            emit preDownloadRemoved(rlvId);
        });
    }
}

// ---- downloads whose ride no longer offers the file

void PreDownloadManager::removeAllNoneVideoSettingsMatchingPreDownloads()
{
    // Until the signed-in rider's own list is here, the held list may be
    // another rider's (or none): it must not decide what goes.
    if (!_downloadListReceived)
        return;
    // A ride that rideForId does not find counts as no longer offering the file, so the ride list
    // must be filled before this runs; onWebRidesChanged sees to that by returning early on an
    // empty one.
    for (const PreDownload& record : _downloadList) {
        if (!belongsToThisComputer(record) || record.shared())
            continue;
        const RealLifeVideo rlv = _rideManager.rideForId(record.rlvId());
        if (rlv.isValid() && rlv.videoInformationWithId(record.videoFileId()).isValid())
            continue;
        qCDebug(lcUtil) << "Removing downloaded segments because video settings does not match anylonger"
                        << record.rlvName() << record.rlvId();
        sendRemoveDownloadToApi(record.rlvId(), [this, record] {
            abortPreDownloadForRlvId(record.rlvId());
            removePreDownloadSegments(record);
            logDownloadRemoved(record.rlvId(), record.videoFileId());
            emit preDownloadRemoved(record.rlvId());
        });
    }
}

// ---- moving the download folder

PreDownloadManager::FileSystem PreDownloadManager::realFileSystem()
{
    // moveFolders makes its rename, free-space and volume calls through these, so they can be
    // exchanged. QStorageInfo gives -1 bytes for an invalid volume, which moveFolders reads as
    // unknown.
    return FileSystem{[](const QString& from, const QString& to) { return QDir().rename(from, to); },
                      [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); },
                      [](const QString& folder) { return QStorageInfo(folder).rootPath(); }};
}

// Returns false if the move is refused and true once it has been handed to a worker thread; the
// outcome comes later through downloadsMoveFinished. With no folders to move, the worker still
// creates the new folder.
bool PreDownloadManager::moveDownloadsTo(const QString& newFolder)
{
    const QString from = QDir::cleanPath(downloadFolder());
    const QString to = QDir::cleanPath(newFolder);
    if (_moveInProgress || !_currentDownloadMap.isEmpty() || _rideActive)
        return false;
    // The same folder, or one inside a download, would remove or endlessly copy the downloads.
    if (QDir(from).absolutePath() == QDir(to).absolutePath())
        return false;
    // Two records can refer to the same video file and so to one folder; taken lets each file id
    // in once, as a second move would find its source gone.
    std::vector<std::pair<QString, QString>> moves;
    std::set<int> taken;
    for (const PreDownload& record : _downloadList) {
        if (!belongsToThisComputer(record) || !taken.insert(record.videoFileId()).second)
            continue;
        const QString source = record.pathToFiles(from);
        if (QDir(source).exists())
            moves.emplace_back(source, record.pathToFiles(to));
    }
    // The closing slash makes this compare whole folder names: a target /d/12/new lies inside the
    // download /d/12 and is refused, while /d/123 is not mistaken for it.
    const QString inside = QDir(to).absolutePath() + QLatin1Char('/');
    for (const auto& move : moves) {
        if (inside.startsWith(QDir(move.first).absolutePath() + QLatin1Char('/')))
            return false;
    }
    const int n = int(moves.size());
    // Set before the worker starts: from here until finishMove, new downloads, the cleanup and the
    // handling of unreadable downloads all hold back.
    _moveInProgress = true;
    qCInfo(lcUtil) << "Moving" << n << "downloaded ride folder(s) from" << from << "to" << to;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, n] {
        const QString error = watcher->result();
        watcher->deleteLater();
        finishMove(error, n);
    });
    // The worker uses copies of the move list and the file functions. Its progress returns as a
    // queued call, so downloadsMoveProgress is emitted on the manager's thread.
    QPointer<PreDownloadManager> self(this);
    const FileSystem fileSystem = _fileSystem;
    watcher->setFuture(QtConcurrent::run([moves, to, fileSystem, self, n] {
        return moveFolders(moves, to, fileSystem, [self, n](int done) {
            QMetaObject::invokeMethod(
                self, [self, done, n] {
                    if (self)
                        emit self->downloadsMoveProgress(done, n);
                },
                Qt::QueuedConnection);
        });
    }));
    return true;
}

// Returns an empty text on success, otherwise the message for the rider. Each folder is brought
// over by rename or, where that fails, by copy; copied sources are deleted only when all folders
// have arrived, which is what lets a failure halfway be undone.
QString PreDownloadManager::moveFolders(const std::vector<std::pair<QString, QString>>& moves, const QString& to,
                                        const FileSystem& fileSystem, const std::function<void(int done)>& progress)
{
    if (!QDir().mkpath(to))
        return tr("The new folder can't be created or written to.");
    const QString targetVolume = fileSystem.volumeRoot(to);
    qint64 needed = 0;
    for (const auto& [source, destination] : moves) {
        if (fileSystem.volumeRoot(source) != targetVolume)
            needed += detail::folderSize(source);
    }
    if (needed > 0) {
        // Unknown free space (below 0) proves nothing; a copy that runs out
        // of room is undone below like any other failed copy.
        const qint64 available = fileSystem.bytesAvailable(to);
        if (available >= 0 && available < needed + kMoveMarginBytes)
            return tr("Not enough free space in the new folder (%1 GB needed, %2 GB free).")
                .arg(QString::number(double(needed) / 1e9, 'f', 1), QString::number(double(available) / 1e9, 'f', 1));
    }
    std::vector<std::pair<QString, QString>> renamed;
    std::vector<std::pair<QString, QString>> copied;
    std::vector<std::pair<QString, QString>> merged;
    int done = 0;
    for (const auto& move : moves) {
        // Must be asked before the rename or copy creates the destination. An existing one is
        // filled by copying instead of a rename, and the answer also decides what may be deleted
        // on failure.
        const bool existed = QDir(move.second).exists();
        if (!existed && fileSystem.rename(move.first, move.second)) {
            renamed.push_back(move);
        } else if (detail::copyFolderRecursively(move.first, move.second)) {
            (existed ? merged : copied).push_back(move);
        } else {
            // The half-filled destination joins the copies to be deleted, but only if this move
            // created it. One that was there before may hold other files and is kept.
            if (!existed)
                copied.push_back(move);
            for (auto it = renamed.rbegin(); it != renamed.rend(); ++it)
                fileSystem.rename(it->second, it->first);
            for (const auto& pair : copied)
                QDir(pair.second).removeRecursively();
            return tr("Copying the downloaded rides failed, so nothing was changed. Check the new folder and try "
                      "again.");
        }
        if (progress)
            progress(++done);
    }
    // Reached only when every folder has arrived. Until here the sources of copied and merged
    // folders were the way back.
    for (const auto& pair : copied)
        QDir(pair.first).removeRecursively();
    for (const auto& pair : merged)
        QDir(pair.first).removeRecursively();
    return {};
}

void PreDownloadManager::finishMove(const QString& error, int ridesMoved)
{
    // Cleared before the signal, so that a slot connected to downloadsMoveFinished can start
    // downloads again. ridesMoved is the number planned and is passed on after a failure too.
    _moveInProgress = false;
    if (!error.isEmpty()) {
        qCWarning(lcUtil) << "Download folder move failed, nothing changed:" << error;
    } else {
        qCInfo(lcUtil) << "Download folder move finished:" << ridesMoved << "ride(s)";
        logLineToApi(QStringLiteral("Download folder moved, %1 ride(s)").arg(ridesMoved));
    }
    emit downloadsMoveFinished(error.isEmpty(), ridesMoved, error);
}

} // namespace velomira::util
