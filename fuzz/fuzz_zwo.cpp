// ".zwo" workouts.
#include "fuzzsupport.h"

#include "importer/zwofileparser.h"

#include <cstdlib>

namespace velomira::importer {}
using namespace velomira::importer;
using namespace velomira::util;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velomira::fuzz::InputDevice input(data, size);
    QString refusal;
    const auto workout = ZwoFileParser().parseZwo(&input, &refusal);
    // A document that gives no workout says why; one that gives one says nothing.
    if (workout.isEmpty() == refusal.isEmpty())
        abort();
    // No interval lasts less than no time: one would move every later one.
    for (const auto& interval : workout.intervals()) {
        if (interval.duration() < std::chrono::seconds(0))
            abort();
    }
    velomira::fuzz::exerciseWorkout(workout);
    return 0;
}
