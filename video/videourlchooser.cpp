/*
 * Chooses which variant of a ride's video to use and, for a web ride, gets its complete record
 * from a cache or from the service. retrieveDefinitiveVideoInformation() hands back a reply object
 * at once and fills it in later from the event loop. Local and cached results go through
 * deliver(), service answers through retrieveFromApi() and onVideoInformationReceived(), which
 * also fills the cache. The asker may delete the reply while work is pending, so the callbacks
 * hold it in a QPointer and stop when it is gone.
 */
#include "video/videourlchooser.h"

#include "config/rlvsettings.h"
#include "config/velomirasettings.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "network/velomiraapiclient.h"
#include "network/videofilereply.h"

#include <QPointer>
#include <QTimer>

using velomira::model::RealLifeVideo;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

namespace velomira::network {

namespace {

constexpr qint64 CACHE_LIFETIME_SECONDS = 3600;

// Sorts resolutions into coarse classes so that near values compare as equal: 2560 counts as 1080,
// and 1280 as 720.
QString resolutionClass(int resolution)
{
    if (resolution >= 3840)
        return QStringLiteral("4K");
    if (resolution >= 1920)
        return QStringLiteral("1080");
    return QStringLiteral("720");
}

} // namespace

// The lookup and the settings are held by reference and must outlive the chooser. They are
// consulted again for a new choice, so a changed setting needs no new chooser.
VideoUrlChooser::VideoUrlChooser(VideoFileRequester requester, const velomira::video::PreDownloadLookup& preDownloads,
                                 const VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_requester(std::move(requester))
    , m_preDownloads(preDownloads)
    , m_settings(settings)
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
}

VideoUrlChooser::VideoUrlChooser(VelomiraApiClient& apiClient, const velomira::video::PreDownloadLookup& preDownloads,
                                 const VelomiraSettings& settings, QObject* parent)
    : VideoUrlChooser(
          [&apiClient](const VideoInformation& requested, velomira::model::DownloadRegion region) {
              return apiClient.retrieveVideoFilesForVideo(requested, region);
          },
          preDownloads, settings, parent)
{
}

VideoInformation VideoUrlChooser::lowestResolutionVideoInformation(const RealLifeVideo& rlv) const
{
    const auto& items = rlv.videoInformationItems();
    if (items.empty())
        return {};
    VideoInformation lowest = items.front();
    for (const auto& item : items) {
        // The strict comparison keeps the first of several variants that share the lowest
        // resolution.
        if (item.resolution() < lowest.resolution())
            lowest = item;
    }
    qCDebug(lcNet) << "Thumbnail: using lowest-resolution variant" << lowest.resolution() << "for rlv" << rlv.name();
    return lowest;
}

VideoInformation VideoUrlChooser::videoInformationForRlv(const RealLifeVideo& rlv, bool preferLowestResolution) const
{
    // A pre-download comes before both the lowest-resolution wish and the quality setting, so the
    // variant used may differ from the one set. downloadedResolutionMismatch() makes that
    // difference known.
    const auto preDownload = m_preDownloads.findPreDownloadForRlvOnThisComputer(rlv);
    if (preDownload.isValid())
        return rlv.videoInformationWithId(preDownload.videoFileId());
    if (preferLowestResolution && !rlv.videoInformationItems().empty())
        return lowestResolutionVideoInformation(rlv);
    return m_settings.rlvSettings().videoInformationForSettings(rlv);
}

VideoUrlChooserReply* VideoUrlChooser::retrieveDefinitiveVideoInformation(RealLifeVideo rlv, int maxNrOfTries,
                                                                          bool preferLowestResolution, bool ignoreCache)
{
    {
        // The debug stream writes its line when it is destroyed, so the enclosing block puts this
        // line out before those logged further down.
        auto line = qDebug(lcNet) << "Determining Video URL for rlv" << rlv.name();
        if (preferLowestResolution)
            line << "(lowest resolution)";
        if (ignoreCache)
            line << "(fresh url)";
    }
    const VideoInformation info = videoInformationForRlv(rlv, preferLowestResolution);
    auto* reply = new VideoUrlChooserReply(rlv);

    // A local ride needs nothing from the service, so the number of tries and ignoreCache have no
    // effect on it.
    if (!rlv.isWebRide()) {
        qCDebug(lcNet) << "Video for rlv" << rlv.name() << "is local";
        deliver(reply, info);
        return reply;
    }
    handleWebRide(rlv, info, reply, maxNrOfTries, ignoreCache);
    return reply;
}

// The zero timer holds finished() back until control has returned to the event loop. Emitted
// directly, it would fire before the caller had the reply to connect to.
void VideoUrlChooser::deliver(VideoUrlChooserReply* reply, const VideoInformation& info)
{
    QPointer<VideoUrlChooserReply> guard(reply);
    QTimer::singleShot(0, this, [guard, info] {
        if (!guard)
            return;
        guard->setCompleteVideoInformation(info);
        emit guard->finished();
    });
}

void VideoUrlChooser::handleWebRide(const RealLifeVideo& rlv, const VideoInformation& info, VideoUrlChooserReply* reply,
                                    int tries, bool ignoreCache)
{
    // ignoreCache skips only the lookup; a valid fresh answer is still put in the cache for later
    // choices.
    if (!ignoreCache) {
        if (const auto cached = handleFromCache(info)) {
            qCDebug(lcNet) << "Video information for video file" << info.videoId() << "found in cache";
            deliver(reply, *cached);
            return;
        }
    }
    retrieveFromApi(rlv, info, reply, tries);
}

std::optional<VideoInformation> VideoUrlChooser::handleFromCache(const VideoInformation& info) const
{
    const auto it = m_cache.constFind(info.videoId());
    if (it == m_cache.cend())
        return std::nullopt;
    // An entry aged 3599 seconds is still served, one aged 3600 is not. Expired entries are not
    // removed here; a later answer with the same video id replaces them.
    if (it->receivedUtc.secsTo(m_nowUtc()) >= CACHE_LIFETIME_SECONDS)
        return std::nullopt;
    return it->info;
}

void VideoUrlChooser::retrieveFromApi(const RealLifeVideo& rlv, const VideoInformation& info,
                                      VideoUrlChooserReply* reply, int tries)
{
    QPointer<VideoUrlChooserReply> guard(reply);
    // Calling an empty std::function would throw, so a missing requester is treated like one that
    // returned no reply.
    VideoFileReply* fileReply = m_requester
        ? m_requester(info, velomira::model::convertDownloadRegionFromInt(m_settings.downloadRegion()))
        : nullptr;
    if (!fileReply) {
        // Without a way to ask the service, the choice fails like a last failed try.
        QTimer::singleShot(0, this, [this, rlv, guard] {
            if (guard)
                onVideoInformationReceived(rlv, guard, nullptr);
        });
        return;
    }
    // An abandoned request ends the choice at once, even when tries are left. finished() is still
    // emitted, so the asker is not left waiting.
    connect(fileReply, &VideoFileReply::abandoned, this, [rlv, guard, fileReply] {
        fileReply->deleteLater();
        qCWarning(lcNet) << "Video file request for" << rlv.name() << "was abandoned (reply destroyed)";
        if (!guard)
            return;
        guard->setErrorMessage(QStringLiteral("Video file request was abandoned"));
        emit guard->finished();
    });
    connect(fileReply, &VideoFileReply::finished, this, [this, rlv, info, guard, fileReply, tries] {
        // Comes before the guard check so that the file reply is freed even when the asker has
        // gone. Being deferred, the deletion leaves it readable for the rest of this handler.
        fileReply->deleteLater();
        if (!guard)
            return;
        // tries includes the current request: starting from 3, failed answers lead to requests
        // with 2 and then 1, and the answer to the last is passed on whatever its status. A start
        // value of 0 still makes one request.
        if (fileReply->statusOk() || tries <= 1) {
            onVideoInformationReceived(rlv, guard, fileReply);
            return;
        }
        // Starts the retry from the event loop, outside the signal handler of the old reply, and
        // without any waiting time.
        QTimer::singleShot(0, this, [this, rlv, info, guard, tries] {
            if (!guard)
                return;
            qCDebug(lcNet) << "Retrying video file request";
            retrieveFromApi(rlv, info, guard, tries - 1);
        });
    });
}

void VideoUrlChooser::onVideoInformationReceived(RealLifeVideo rlv, VideoUrlChooserReply* videoUrlChooserReply,
                                                 const VideoFileReply* videoFileReply)
{
    const VideoInformation info = videoFileReply ? videoFileReply->completeVideoInformation() : VideoInformation();
    if (info.isValid()) {
        qCDebug(lcNet) << "video information for" << rlv.name() << "received. Serving from" << info.serverName();
        // Only valid records are cached, so after a failure the next choice asks the service
        // again.
        m_cache.insert(info.videoId(), CacheEntry{info, m_nowUtc()});
        videoUrlChooserReply->setCompleteVideoInformation(handlePreDownloaded(rlv, info));
    } else {
        const int requestedId = videoFileReply ? videoFileReply->originalVideoInformation().videoId() : -1;
        velomira::util::logLineToApi(QStringLiteral("Unable to obtain full video url"), velomira::util::Normal,
                                     rlv.id(), requestedId);
        videoUrlChooserReply->setErrorMessage(QStringLiteral("No valid video information found"));
    }
    // Must stay last: the handler reads the record or message set above and may delete the reply,
    // so nothing here may touch it afterwards.
    emit videoUrlChooserReply->finished();
}

VideoInformation VideoUrlChooser::handlePreDownloaded(const RealLifeVideo& rlv, const VideoInformation& info) const
{
    // Being present is not enough: a copy still being downloaded lacks part of the video, so the
    // ride is streamed until it is complete.
    if (m_preDownloads.isPreDownloadPresentOnThisComputer(rlv) && m_preDownloads.isDownloadComplete(rlv)) {
        qCDebug(lcNet) << "Video for" << rlv.name() << "was pre-downloaded";
        return info.toPreDownloaded();
    }
    qCDebug(lcNet) << "Video for" << rlv.name() << "not pre-downloaded, will use streaming";
    return info;
}

std::optional<std::pair<QString, QString>> VideoUrlChooser::downloadedResolutionMismatch(const RealLifeVideo& rlv) const
{
    const auto preDownload = m_preDownloads.findPreDownloadForRlvOnThisComputer(rlv);
    if (!preDownload.isValid())
        return std::nullopt;
    const VideoInformation downloaded = rlv.videoInformationWithId(preDownload.videoFileId());
    const VideoInformation wanted = m_settings.rlvSettings().videoInformationForSettings(rlv);
    // A resolution below 1 is unknown and would fall into the 720 class, giving a false mismatch.
    if (downloaded.resolution() < 1 || !wanted.isValid() || wanted.resolution() < 1)
        return std::nullopt;
    if (resolutionClass(downloaded.resolution()) == resolutionClass(wanted.resolution()))
        return std::nullopt;
    // Labels the setting itself, not the wanted variant, and 4K wins when both switches are on.
    // With 4K enabled, a wanted 3840 and a downloaded 1280 give the pair 4K and 720.
    const QString setting = m_settings.fourkVideoEnabled() ? QStringLiteral("4K")
        : m_settings.hdVideoEnabled()                      ? QStringLiteral("1080")
                                                           : QStringLiteral("720");
    return std::make_pair(setting, resolutionClass(downloaded.resolution()));
}

} // namespace velomira::network
