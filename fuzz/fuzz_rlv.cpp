// Tacx RLV rides: the fuzzed bytes are the RLV file, a video stands beside it.
#include "fuzzsupport.h"

#include "importer/rlvfileparser.h"
#include "tests/importer/ridefixtures.h"

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::importer {}
using namespace velomira::importer;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = velomira::fuzz::writeScratchFile(QStringLiteral("ride.rlv"), data, size);
    if (path.isEmpty())
        return 0;
    const QUrl video = QUrl::fromLocalFile(velomira::fuzz::scratchFolder().filePath(QStringLiteral("ride.avi")));
    const VideoInformation information =
        VideoInformation::createForLocalVideoExtended(video, 25.0, QStringLiteral("h264"), 300, 1000);
    // The program beside the ride: without one the reader stops before the RLV.
    static const QUrl program = [] {
        const QString pgmf = velomira::fuzz::scratchFolder().filePath(QStringLiteral("ride.pgmf"));
        fixtures::writeFile(pgmf, fixtures::pgmf({{100.0f, 2.0f}, {200.0f, -1.0f}, {50.0f, 0.0f}}));
        return QUrl::fromLocalFile(pgmf);
    }();
    const RlvFileParser parser({program}, {video}, [information](const QUrl&) { return information; });
    const RealLifeVideo ride = parser.parseRlvFile(QUrl::fromLocalFile(path));
    if (ride.isValid()) {
        for (double distance : {0.0, 1.0, ride.totalDistance() / 2, ride.totalDistance()})
            (void)ride.frameForDistance(distance);
    }
    return 0;
}
