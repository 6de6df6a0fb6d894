// Sealed control files of web rides: the fuzzed bytes are tried as a sealed
// container, and sealed with the test key so the body reader sees them too.
#include "fuzzsupport.h"

#include "importer/vmrtfileparser.h"

using velomira::model::RealLifeVideoFileType;

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace velomira::importer {}
using namespace velomira::importer;

// Runs each input through the control file parser twice: as it comes, which tries the decryption
// on arbitrary bytes, and encrypted first, so that the parsing behind the decryption gets the
// input as its body. The parser, its key pieces and the video information are static, so they are
// built on the first call and shared by later ones.
VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ControlFileKeyPieces pieces(QByteArray(32, '\x5a'), QByteArray(32, '\x17'), QByteArray(32, '\x80'));
    static const QUrl video = QUrl::fromLocalFile(QStringLiteral("/fuzz/ride.mp4"));
    static const VideoInformation information =
        VideoInformation::createForLocalVideoExtended(video, 25.0, QStringLiteral("h264"), 300, 1000);
    static const VmrtFileParser parser({video}, [](const QUrl&) { return information; }, pieces);
    const QByteArray input = velomira::fuzz::bytes(data, size);
    (void)parser.decryptBytes(input);
    const RealLifeVideoDetails details(7, QStringLiteral("control.vmrt"), QStringLiteral("ride"), QString(),
                                       QString(), QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
                                       RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD,
                                       25.0);
    // Sealed by the same parser and so with the same key pieces, which lets both parse calls below
    // get past the decryption.
    const QByteArray sealed = parser.encryptBytes(input);
    const RealLifeVideo ride = parser.parseRemoteVmrtFile(details, sealed, {information});
    if (ride.isValid()) {
        // Asks at both ends and the middle; 1.0 can lie past the end of a very short ride.
        for (double distance : {0.0, 1.0, ride.totalDistance() / 2, ride.totalDistance()})
            (void)ride.frameForDistance(distance);
    }
    (void)parser.parsePositionsAndSections(sealed, details);
    return 0;
}
