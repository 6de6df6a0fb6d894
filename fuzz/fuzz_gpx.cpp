// GPX tracks recorded along a video.
#include "fuzzsupport.h"

#include "importer/gpxfileparser.h"

using velomira::model::RealLifeVideoFileType;

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace velomira::importer {}
using namespace velomira::importer;

// Parses the input as the track of a made-up local video and, if a valid ride results, looks up
// frames from its start to its end.
VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QUrl video = QUrl::fromLocalFile(QStringLiteral("/fuzz/ride.mp4"));
    const VideoInformation information =
        VideoInformation::createForLocalVideoExtended(video, 25.0, QStringLiteral("h264"), 300, 1000);
    // The lookup ignores the address it is asked for and returns the same fixed information.
    const GpxFileParser parser({video}, [information](const QUrl&) { return information; });
    const RealLifeVideoDetails details(QStringLiteral("ride.gpx"), QStringLiteral("ride"), QString(),
                                       RealLifeVideoFileType::GPX);
    const RealLifeVideo ride = parser.parseXml(details, QString::fromUtf8(velomira::fuzz::bytes(data, size)),
                                               {information});
    if (ride.isValid()) {
        // On a ride shorter than 1.0 the second distance lies past the end.
        for (double distance : {0.0, 1.0, ride.totalDistance() / 2, ride.totalDistance()})
            (void)ride.frameForDistance(distance);
    }
    return 0;
}
