// The software-update feed (an appcast document).
#include "fuzzsupport.h"

#include "util/net/updateframework.h"

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using velomira::util::FeedUpdateFramework;
    const auto item = FeedUpdateFramework::newestItem(velomira::fuzz::bytes(data, size));
    // A feed without a usable item ends here. Otherwise its version is compared with itself, then
    // with a fixed one in both orders, so that text from the feed stands on either side.
    if (item) {
        // No version is newer than itself.
        if (FeedUpdateFramework::isNewer(item->version, item->version))
            abort();
        (void)FeedUpdateFramework::isNewer(item->version, QStringLiteral("1.2.3"));
        (void)FeedUpdateFramework::isNewer(QStringLiteral("1.2.3"), item->version);
    }
    return 0;
}
