// TCX activity documents read back into rides.
#include "fuzzsupport.h"

#include "ride/storage/tcxridereader.h"

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(velomira::fuzz::bytes(data, size));
    const velomira::ride::TcxRideReader reader;
    // Nothing is compared here, so only a crash or a sanitizer report fails. The date parser gets
    // the whole text too, without needing a document around it.
    const auto activity = reader.parseXml(text, 0.0);
    (void)activity;
    (void)velomira::ride::parseXsdDateTimeMs(text);
    return 0;
}
