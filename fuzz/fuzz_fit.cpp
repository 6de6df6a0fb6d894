// FIT activity files read back into rides.
#include "fuzzsupport.h"

#include "ride/storage/fitridereader.h"

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const velomira::ride::FitRideReader reader;
    const auto activity = reader.decode(velomira::fuzz::bytes(data, size), 0.0, QString(), QString());
    (void)activity;
    return 0;
}
