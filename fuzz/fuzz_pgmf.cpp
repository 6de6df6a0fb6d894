// Tacx PGMF slope programs.
#include "fuzzsupport.h"

#include "importer/pgmffileparser.h"

#include <QFile>

namespace velomira::importer {}
using namespace velomira::importer;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = velomira::fuzz::scratchFolder().filePath(QStringLiteral("ride.pgmf"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return 0;
    file.write(velomira::fuzz::bytes(data, size));
    file.seek(0);
    const Profile profile = PgmfFileParser().readProfile(file);
    (void)profile.slopeForDistance(profile.totalDistance() / 2);
    return 0;
}
