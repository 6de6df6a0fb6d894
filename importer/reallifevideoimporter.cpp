/*
 * Searches the configured folders on a thread pool, reads the ride files found there in parallel
 * and delivers the sorted rides through signals. Control alternates between threads: startScan
 * sends importRlvFiles to the pool, onFilesFound takes its result on the importer's thread and
 * maps parseRealLiveVideoFile over the rides, and importReady publishes before onScanDone starts a
 * waiting request. The flags, the scan number and the pending folders are touched on the
 * importer's thread alone and so need no lock. Pool code hands back return values and posted
 * events that carry their scan's number.
 */
#include "importer/reallifevideoimporter.h"

#include "config/velomirasettings.h"
#include "importer/gpxfileparser.h"
#include "importer/reallifevideocache.h"
#include "importer/rlvfileparser.h"
#include "importer/xmlridefile.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>

using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoList;
using velomira::config::VelomiraSettings;

namespace velomira::importer {

namespace {

// These suffixes have to match the branches in parseRealLiveVideoFile. A pattern without a branch
// there would yield files that are counted as found but end as invalid rides.
const QStringList kRidePatterns{QStringLiteral("*.rlv"), QStringLiteral("*.xml"), QStringLiteral("*.gpx")};
const QStringList kProgramPatterns{QStringLiteral("*.pgmf")};
const QStringList kVideoPatterns{QStringLiteral("*.avi"), QStringLiteral("*.mp4")};

std::vector<QUrl> toVector(const QList<QUrl>& list)
{
    return {list.begin(), list.end()};
}

// The files besides the ride file that an RLV ride is read from, so that the
// cache counts as stale when one of them changed.
std::vector<QUrl> rlvInputFiles(const QUrl& rlvUrl, const std::vector<QUrl>& programs)
{
    std::vector<QUrl> inputs;
    const QFileInfo rlv(rlvUrl.toLocalFile());
    const QString baseName = rlv.baseName();
    for (const QUrl& program : programs) {
        // baseName stops at the first dot, so "Alps.v2.rlv" and "Alps.pgmf" both compare as
        // "Alps". The folder is not compared, and the first match in the list wins.
        if (QFileInfo(program.toLocalFile()).baseName() == baseName) {
            inputs.push_back(program);
            break;
        }
    }
    // Both spellings are listed because a file system may tell them apart. "/rides/Alps.rlv" gives
    // "/rides/Alps/EN/CmdList.txt" and "/rides/Alps/en/CmdList.txt"; neither is checked for
    // existence here.
    for (const char* language : {"EN", "en"}) {
        inputs.push_back(QUrl::fromLocalFile(
            rlv.absoluteDir().filePath(baseName + QLatin1Char('/') + QLatin1String(language) + QStringLiteral("/CmdList.txt"))));
    }
    return inputs;
}

} // namespace

// The settings are kept by reference and must outlive the importer.
RealLifeVideoImporter::RealLifeVideoImporter(const QString& cacheRoot, const VelomiraSettings& settings,
                                             velomira::importer::VideoInformationProvider videoInformationLookup,
                                             QObject* parent)
    : QObject(parent)
    , m_cacheRoot(cacheRoot)
    , m_settings(settings)
    , m_videoInformationLookup(std::move(videoInformationLookup))
{
    // The file search and the per-file steps of a scan may overlap on the
    // pool; two threads keep a scan moving on any machine.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

RealLifeVideoImporter::~RealLifeVideoImporter()
{
    // Cancelling keeps files not yet begun from being read, but a running search or read goes on.
    // The wait is needed because that work still uses this object's members and posts events to
    // it.
    m_parsing.cancel();
    m_pool.waitForDone();
}

void RealLifeVideoImporter::importRealLiveVideoFilesFromDir()
{
    const QStringList folders = m_settings.videoFolders();
    if (!m_running) {
        startScan(folders);
        return;
    }
    // While the file search still runs, m_parsing is an empty future and the cancel has no effect.
    // The flag then makes onFilesFound stop before any file is read.
    m_pendingFolders = folders;
    m_superseded = true;
    m_parsing.cancel();
}

void RealLifeVideoImporter::startScan(const QStringList& folders)
{
    m_running = true;
    m_superseded = false;
    const quint64 scan = ++m_scan;
    auto* watcher = new QFutureWatcher<FoundFiles>(this);
    // Connected before setFuture, so that a search that ends quickly cannot finish unnoticed. The
    // handler runs on the importer's thread, where the members may be changed.
    connect(watcher, &QFutureWatcher<FoundFiles>::finished, this, [this, watcher] {
        watcher->deleteLater();
        onFilesFound(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [this, folders, scan] { return importRlvFiles(folders, scan); }));
}

RealLifeVideoImporter::FoundFiles RealLifeVideoImporter::importRlvFiles(const QStringList& folders, quint64 scan)
{
    qCDebug(lcImport) << "Importing local rides from" << folders;
    FoundFiles files;
    files.rides = findFiles(folders, kRidePatterns);
    files.programs = toVector(findFiles(folders, kProgramPatterns));
    files.videos = toVector(findFiles(folders, kVideoPatterns));
    // Posted before the search returns, and reading starts only after that, so the count is
    // delivered ahead of the per-file events of the same scan.
    QCoreApplication::postEvent(this, new NrOfRlvsFoundEvent(scan, int(files.rides.size())));
    return files;
}

void RealLifeVideoImporter::onFilesFound(const FoundFiles& files)
{
    if (m_superseded) {
        onScanDone();
        return;
    }
    const quint64 scan = m_scan;
    auto* watcher = new QFutureWatcher<ReadRideFile>(this);
    connect(watcher, &QFutureWatcher<ReadRideFile>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // A cancelled future finishes too, with partial results, hence the check. importReady runs
        // while m_running is still set: a slot that asks for a new scan from importFinished leaves
        // a pending request, which onScanDone then starts.
        if (!m_superseded)
            importReady(watcher->future().results());
        onScanDone();
    });
    // Captured by value because the reading goes on after this method, and the FoundFiles it was
    // given, are gone. The results keep the order of files.rides, whichever file is done first.
    const auto programs = files.programs;
    const auto videos = files.videos;
    m_parsing = QtConcurrent::mapped(&m_pool, files.rides, [this, programs, videos, scan](const QUrl& url) {
        return parseRealLiveVideoFile(url, programs, videos, scan);
    });
    watcher->setFuture(m_parsing);
}

void RealLifeVideoImporter::onScanDone()
{
    m_running = false;
    m_parsing = QFuture<ReadRideFile>();
    if (m_pendingFolders) {
        // The request is copied out and cleared before the start; left in place, it would be
        // started again at the end of every following scan.
        const QStringList folders = *m_pendingFolders;
        m_pendingFolders.reset();
        startScan(folders);
    }
}

// Runs on a pool thread, for several files at once. It tries the cache first, then the reader
// chosen by suffix; a file that no reader accepts gives an invalid ride, not an error.
RealLifeVideoImporter::ReadRideFile RealLifeVideoImporter::parseRealLiveVideoFile(const QUrl& url,
                                                                                  const std::vector<QUrl>& programs,
                                                                                  const std::vector<QUrl>& videos,
                                                                                  quint64 scan)
{
    QString refusal;
    const RealLifeVideoCache cache(m_cacheRoot);
    const QString fileName = url.fileName().toLower();
    const bool isRlv = fileName.endsWith(QLatin1String(".rlv"));
    RealLifeVideo ride = cache.load(url, isRlv ? rlvInputFiles(url, programs) : std::vector<QUrl>{});
    // Remembered now because ride is overwritten below; it keeps a ride just loaded from being
    // written back.
    const bool fromCache = ride.isValid();
    if (!fromCache) {
        if (isRlv)
            ride = RlvFileParser(programs, videos, m_videoInformationLookup).parseRlvFile(url);
        else if (fileName.endsWith(QLatin1String(".xml")))
            ride = velomira::importer::parseXmlRideFile(url, videos, m_videoInformationLookup);
        else if (fileName.endsWith(QLatin1String(".gpx")))
            ride = velomira::importer::GpxFileParser(videos, m_videoInformationLookup).parseLocalGpxFile(url, &refusal);
    }
    if (ride.isValid()) {
        if (!fromCache)
            cache.save(url, ride);
        // Custom courses are added after the save, so the cache holds the ride without them and
        // changed courses take effect on cached rides too. The local settings object keeps
        // m_settings out of the pool threads.
        VelomiraSettings settings;
        for (const auto& course : settings.rlvSettings().customCoursesForRlv(ride))
            ride.addCustomCourse(course);
    }
    // Posted for invalid rides as well, so that a scan that is not cancelled reports as many files
    // as it announced.
    QCoreApplication::postEvent(this, new RlvImportedEvent(scan, ride.isValid() ? ride.name() : QString()));
    // The rider finds a refused file missing from the rides; the reason goes with the scan's result.
    if (!refusal.isEmpty())
        refusal = url.fileName(QUrl::FullyDecoded) + QStringLiteral(": ") + refusal;
    return {ride, refusal};
}

QList<QUrl> RealLifeVideoImporter::findFiles(const QStringList& folders, const QStringList& patterns)
{
    QStringList filters;
    for (const QString& pattern : patterns)
        filters << pattern.toUpper() << pattern.toLower();
    // The set drops duplicates from overlapping folders: with "/rides" and "/rides/alps"
    // configured, a file in the latter is kept once. It also gives a fixed order by URL.
    std::set<QUrl> found;
    for (const QString& folder : folders) {
        // Without QDir::Hidden hidden entries are neither listed nor entered,
        // and symbolic links to folders are not followed.
        QDirIterator it(folder, filters, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.insert(QUrl::fromLocalFile(QFileInfo(it.next()).absoluteFilePath()));
    }
    return {found.begin(), found.end()};
}

void RealLifeVideoImporter::importReady(const QList<ReadRideFile>& files)
{
    RealLifeVideoList kept;
    QStringList refusals;
    for (const ReadRideFile& file : files) {
        // Valid rides of other profile types have been read and cached by now, but are left out of
        // the delivered list.
        if (file.ride.isValid() && file.ride.type() == ProfileType::SLOPE)
            kept.append(file.ride);
        if (!file.refusal.isEmpty())
            refusals.append(file.refusal);
    }
    // The stable sort leaves rides of equal name in the URL order that findFiles gave them.
    std::stable_sort(kept.begin(), kept.end(), &RealLifeVideo::compareByName);
    refusals.sort(Qt::CaseInsensitive);
    emit filesRefused(refusals);
    emit importFinished(kept);
}

QEvent::Type NrOfRlvsFoundEvent::eventType()
{
    // The static is initialised once even when threads race for it, which matters because events
    // are built on pool threads while event() asks for the type on the importer's thread.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type RlvImportedEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool RealLifeVideoImporter::event(QEvent* event)
{
    if (event->type() == NrOfRlvsFoundEvent::eventType()) {
        const auto* found = static_cast<NrOfRlvsFoundEvent*>(event);
        // Both checks are needed. The flag covers a running scan that was superseded; the number
        // covers an event still queued once startScan has cleared the flag, such as one of scan 3
        // arriving during scan 4. Stale events still count as handled.
        if (found->scan == m_scan && !m_superseded)
            emit rlvFilesFound(found->count);
        return true;
    }
    if (event->type() == RlvImportedEvent::eventType()) {
        const auto* imported = static_cast<RlvImportedEvent*>(event);
        if (imported->scan == m_scan && !m_superseded)
            emit rlvImported(imported->name);
        return true;
    }
    // The base class handles queued slot calls and deferred deletion, which would be lost without
    // this call.
    return QObject::event(event);
}

} // namespace velomira::importer
