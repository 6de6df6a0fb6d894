// The answers to a video segment request: the first 8 bytes are the file's
// size as its probe gave it (little-endian; 0: no probe), the next 2 the
// segment asked, then the Content-Range value up to a newline; the rest is
// the body. An answer taken for the segment holds exactly its bytes in a
// file of the probed size.
#include "cannedreply.h"
#include "fuzzsupport.h"

#include "video/videosegmentdownloader.h"
#include "video/videosegmentfunctions.h"

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using velomira::video::VideoSegmentDownloadReply;
    namespace functions = velomira::video::functions;
    constexpr qint64 kSegment = 1048576;
    if (size < 10)
        return 0;
    qint64 probed = 0;
    for (int i = 0; i < 8; ++i)
        probed |= qint64(data[i]) << (8 * i);
    probed &= (qint64(1) << 40) - 1;
    const int segment = data[8] | (data[9] << 8);
    const QByteArray rest = velomira::fuzz::bytes(data + 10, size - 10);
    const qsizetype newline = rest.indexOf('\n');
    const QByteArray range = newline < 0 ? rest : rest.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    auto* network = new velomira::fuzz::CannedReply(body);
    network->answerWith(206, "Content-Range", range);
    const qint64 first = qint64(segment) * kSegment;
    VideoSegmentDownloadReply reply(QUrl(QStringLiteral("https://cdn.invalid/v.mp4")), segment, first,
                                    first + kSegment - 1, probed, std::chrono::milliseconds(30000), network);
    network->finish();
    if (reply.answersRequestedRange() && probed > 0
        && reply.readAllBytes().size() != functions::segmentSize(segment, kSegment, probed))
        abort();
    return 0;
}
