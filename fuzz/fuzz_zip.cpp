// The zip reader: the input is an archive; every entry, and those with a
// suffix, are read.
#include "fuzzsupport.h"

#include "util/zip/fileunziputil.h"

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& suffix : {QString(), QStringLiteral(".json")}) {
        velomira::fuzz::InputDevice device(data, size);
        for (const auto& [path, content] : velomira::util::FileUnzipUtil::unzipFile(&device, suffix)) {
            if (!path.endsWith(suffix))
                abort();
            (void)content.size();
        }
    }
    return 0;
}
