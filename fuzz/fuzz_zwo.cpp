// ".zwo" workouts.
#include "fuzzsupport.h"

#include "importer/zwofileparser.h"

#include <QBuffer>

namespace velomira::importer {}
using namespace velomira::importer;
using namespace velomira::util;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = velomira::fuzz::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const auto workout = ZwoFileParser().parseZwo(&buffer);
    (void)workout.maxPower(250);
    (void)workout.powerForTime(std::chrono::milliseconds(60'000), 250);
    return 0;
}
