// ".zwo" workouts.
#include "fuzzsupport.h"

#include "importer/zwofileparser.h"

namespace velomira::importer {}
using namespace velomira::importer;
using namespace velomira::util;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velomira::fuzz::InputDevice input(data, size);
    const auto workout = ZwoFileParser().parseZwo(&input);
    velomira::fuzz::exerciseWorkout(workout);
    return 0;
}
