// The parsed-ride cache: the fuzzed bytes are a web ride's cache file.
#include "fuzzsupport.h"

#include "importer/reallifevideocache.h"

#include <QFile>

using velomira::model::RealLifeVideo;

namespace velomira::importer {}
using namespace velomira::importer;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The version is fixed so the seeds written by fuzz_seeds pass the header.
    static const RealLifeVideoCache cache(velomira::fuzz::scratchFolder().path(), QStringLiteral("fuzz"));
    static const QUrl ride(QStringLiteral("https://rides.invalid/7/control.vmrt"));
    {
        QFile file(cache.absoluteFilenameForRlv(ride));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(velomira::fuzz::bytes(data, size));
    }
    const RealLifeVideo loaded = cache.load(ride);
    if (loaded.isValid()) {
        for (double distance : {0.0, 1.0, loaded.totalDistance() / 2, loaded.totalDistance(), 1e300})
            (void)loaded.frameForDistance(distance);
        for (double distance : {0.0, loaded.totalDistance() / 2}) {
            (void)loaded.slopeForDistance(distance);
            (void)loaded.altitudeForDistance(distance);
            (void)loaded.positionForDistance(distance);
        }
    }
    return 0;
}
