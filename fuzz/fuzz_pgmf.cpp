// Tacx PGMF slope programs.
#include "fuzzsupport.h"

#include "importer/pgmffileparser.h"

#include <QFile>

using velomira::model::Profile;

namespace velomira::importer {}
using namespace velomira::importer;

// Reads the input as a slope program from a scratch file and looks up the slope halfway along.
VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(velomira::fuzz::writeScratchFile(QStringLiteral("ride.pgmf"), data, size));
    // An input whose scratch file cannot be opened is skipped.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const Profile profile = PgmfFileParser().readProfile(file);
    (void)profile.slopeForDistance(profile.totalDistance() / 2);
    return 0;
}
