/*
 * Rebuilds a ride from two files on disk: the slim entry in the ride cache and the control file
 * below controlfiles/. Both public build calls end in rehydrate, which loads the entry, checks it
 * against the catalogue record, reads and parses the control file, and joins the two. Whichever
 * step fails, the result is a default RealLifeVideo, so callers have to test isValid(). The only
 * state written along the way is the shared timings, whose sums are atomic.
 */
#include "importer/webridediskbuilder.h"

#include "importer/vmrtfileparser.h"
#include "util/logging.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace {

// Books consecutive steps with one running clock. Each lap takes the time since the previous lap,
// so laps have to follow the order of the work; a lap left out would add its time to the next
// step.
class StepClock
{
public:
    explicit StepClock(WebRideBuildTimings* timings) : m_timings(timings) { m_clock.start(); }
    void lap(WebRideBuildTimings::Step step)
    {
        // Timings are optional; without them the clock still runs and nothing is booked.
        if (m_timings)
            m_timings->add(step, m_clock.nsecsElapsed());
        m_clock.restart();
    }

private:
    WebRideBuildTimings* m_timings;
    QElapsedTimer m_clock;
};

// Compares by position, URL and frame rate only: cached [A, B] against a record with [B, A] is a
// mismatch.
bool sameVideoFiles(const std::vector<VideoInformation>& cached, const std::vector<VideoInformation>& record)
{
    // Equal sizes keep record[i] in range below. Two empty lists count as equal.
    if (cached.size() != record.size())
        return false;
    for (size_t i = 0; i < cached.size(); ++i) {
        if (cached[i].videoUrl() != record[i].videoUrl() || cached[i].frameRate() != record[i].frameRate())
            return false;
    }
    return true;
}

} // namespace

// Sums are cleared one by one, not as a unit, so call this before the pool tasks start adding.
void WebRideBuildTimings::reset()
{
    for (auto& sum : nanoseconds)
        sum.store(0, std::memory_order_relaxed);
}

WebRideDiskBuilder::WebRideDiskBuilder(const QString& cacheFolder, const VmrtFileParser& parser,
                                       std::shared_ptr<WebRideBuildTimings> timings)
    : m_cacheFolder(cacheFolder)
    , m_cache(cacheFolder)
    , m_parser(parser)
    , m_timings(std::move(timings))
{
}

QString WebRideDiskBuilder::slimEntryPath(const QString& controlFileUrl) const
{
    return m_cache.absoluteFilenameForRlv(QUrl(controlFileUrl));
}

// Has to name the same folder that WebRideImporter hands to its bulk downloader, or downloaded
// files are not found here.
QString WebRideDiskBuilder::controlFilePath(const QString& controlFileUrl) const
{
    return m_cacheFolder + QStringLiteral("/controlfiles/") + webriderecords::cachedControlFileName(controlFileUrl);
}

RealLifeVideo WebRideDiskBuilder::tryGetRlvFromCache(const WebRideRecord& ride, const RealLifeVideoDetails& details,
                                                     const std::vector<VideoInformation>& videos) const
{
    // With false the result keeps the entry's own details and video files; the arguments serve
    // only the check and the parser.
    return rehydrate(ride, details, videos, false);
}

RealLifeVideo WebRideDiskBuilder::rehydrate(const WebRideRecord& ride, const RealLifeVideoDetails& details,
                                            const std::vector<VideoInformation>& videos, bool takeRecord) const
{
    StepClock clock(m_timings.get());
    const RealLifeVideo entry = m_cache.load(QUrl(ride.controlFileUrl));
    clock.lap(WebRideBuildTimings::SlimLoad);
    // The name counts too, so a ride renamed in the catalogue is a miss even when its control file
    // is unchanged.
    const bool accepted = entry.isValid() && entry.controlFilename() == ride.controlFileUrl
        && entry.name() == ride.name && sameVideoFiles(entry.videoInformationItems(), videos);
    clock.lap(WebRideBuildTimings::Check);
    if (!accepted) {
        // An absent entry is an ordinary miss and stays silent; only a loaded entry that does not
        // fit is logged.
        if (entry.isValid())
            qCDebug(lcImport) << "Cache file content mismatch for" << ride.name
                              << "-- cache controlFilename=" << entry.controlFilename()
                              << "expected=" << ride.controlFileUrl << "-- forcing re-download";
        return RealLifeVideo();
    }
    const QString path = controlFilePath(ride.controlFileUrl);
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    // Booked before the result is tested, so failed opens are timed as well.
    clock.lap(WebRideBuildTimings::VmrtOpen);
    if (!opened) {
        qCDebug(lcImport) << "Slim cache hit for" << ride.name << "but matching .vmrt is missing at" << path
                          << "-- treating as cache miss";
        return RealLifeVideo();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    clock.lap(WebRideBuildTimings::VmrtRead);
    const auto positionsAndSections = m_parser.parsePositionsAndSections(bytes, details);
    clock.lap(WebRideBuildTimings::Parse);
    if (!positionsAndSections) {
        qCWarning(lcImport) << "Slim cache hit for" << ride.name
                            << "but .vmrt rehydration failed -- treating as cache miss";
        return RealLifeVideo();
    }
    // Each step copies the ride's data: the record goes in while the entry is
    // still slim, the bulky positions last.
    const RealLifeVideo base = takeRecord ? entry.withNewDetails(details).withVideoInformation(videos) : entry;
    RealLifeVideo rebuilt = base.withPositionsAndSections(positionsAndSections->first, positionsAndSections->second);
    clock.lap(WebRideBuildTimings::Build);
    return rebuilt;
}

RealLifeVideo WebRideDiskBuilder::assembleFromCache(const WebRideRecord& ride, const RealLifeVideoDetails& details) const
{
    // The list made from the record is both what the entry is checked against and what goes into
    // the result.
    return rehydrate(ride, details, webriderecords::createVideoInformationList(ride), true);
}

} // namespace velomira::importer
