#pragma once

namespace velomira::util {

// Gives the pages the allocator holds free back to the system. Memory freed
// by a long-running program (pages let go, parsed catalogues, decoded
// pictures) stays with the C allocator's arenas otherwise, counted as the
// program's own. Safe on any thread; it takes a few milliseconds on a large
// heap, so callers run it off the GUI thread. Does nothing where the
// allocator has no such call.
void returnFreeHeapToSystem();

} // namespace velomira::util
