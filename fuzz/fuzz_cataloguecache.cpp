// The rider's sealed catalogue cache: the first byte picks whether the rest
// is the file as found on disk or the answer the cache sealed itself. The
// cached answer is read into rides, and a flag edit is written back.
#include "fuzzsupport.h"

#include "importer/cataloguecache.h"
#include "importer/sealedstorage.h"
#include "importer/webriderecords.h"

#include <QDir>
#include <QFile>

using namespace velomira::importer;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const SealedStorage storage(QByteArray(detail::kKeyBytes, '\x2c'));
    static const CatalogueCache cache(velomira::fuzz::scratchFolder().filePath(QStringLiteral("catalogue")),
                                      [] { return 42; }, [] { return &storage; });
    const QByteArray input = velomira::fuzz::bytes(data + 1, size - 1);
    const QByteArray file = (data[0] & 1) ? storage.seal(input) : input;
    {
        QFile out(cache.searchResponseCachePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            return 0;
    }
    const QJsonDocument answer = cache.loadCachedSearchResponse();
    const auto rides = webriderecords::extractRides(answer);
    for (const WebRideRecord& ride : rides) {
        (void)webriderecords::convertRideToDetails(ride, nullptr);
        (void)webriderecords::createVideoInformationList(ride);
    }
    if (!rides.empty()) {
        cache.markRideCompletedInCache(rides.front().rideId);
        cache.setRideFlagInCache(rides.back().rideId, QStringLiteral("favorite"), true);
    }
    return 0;
}
