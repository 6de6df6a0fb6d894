// Names escaped into settings keys: the escaping is reversible and leaves
// no character the settings store would read as structure.
#include "fuzzsupport.h"

#include "config/settingskeys.h"

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velomira::config;
    const QString name = QString::fromUtf8(velomira::fuzz::bytes(data, size));
    const QString key = escapeKeyComponent(name);
    if (key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        abort();
    if (unescapeKeyComponent(key) != name)
        abort();
    (void)unescapeKeyComponent(name);
    return 0;
}
