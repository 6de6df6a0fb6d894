// ".erg" and ".mrc" workouts.
#include "fuzzsupport.h"

#include "importer/ergfileparser.h"

#include <cstdlib>

namespace velomira::importer {}
using namespace velomira::importer;
using namespace velomira::util;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velomira::fuzz::InputDevice input(data, size);
    QString refusal;
    const auto workout = ErgFileParser().parse(&input, &refusal);
    // A file that gives no workout says why; one that gives one says nothing.
    if (workout.isEmpty() == refusal.isEmpty())
        abort();
    velomira::fuzz::exerciseWorkout(workout);
    return 0;
}
