// Pre-download records: the service's list of the rider's pre-downloads
// (first byte even) and the owners marker of a pre-download folder (odd).
#include "cannedreply.h"
#include "fuzzsupport.h"

#include "network/rideservicereplies.h"
#include "video/predownloadmanager.h"

#include <QDir>

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0) {
        auto* network = new velomira::fuzz::CannedReply(velomira::fuzz::bytes(data + 1, size - 1));
        velomira::network::DownloadsReply reply(network);
        network->finish();
        const QString root = QStringLiteral("/videos");
        for (const auto& record : reply.preDownloads()) {
            // A record's files stay in one folder right under the root.
            const QString path = record.pathToFiles(root);
            if (!path.startsWith(root + QLatin1Char('/')) || path.mid(root.size() + 1).contains(QLatin1Char('/'))
                || path.contains(QLatin1String("..")))
                abort();
        }
        return 0;
    }
    const QString folder = velomira::fuzz::scratchFolder().path();
    const QString marker = QString::fromLatin1(velomira::util::detail::kOwnersFileName);
    if (velomira::fuzz::writeScratchFile(marker, data + 1, size - 1).isEmpty())
        return 0;
    for (const int owner : velomira::util::detail::readOwners(folder)) {
        if (owner < 1)
            abort();
    }
    return 0;
}
