#pragma once

namespace velomira::util {

// For the tests that end the program in the middle of a ride's save. In a
// build with VELOMIRA_CUT_POINTS (the test command's, never one for riders),
// when the environment variable VELOMIRA_CUT_AT names the point reached, the
// program writes "cut-point <name>" on standard output and waits for a line
// on standard input before it goes on; a test ends it there (kill -9) or lets
// it go on after a signal. Anywhere else it does nothing.
void holdAtCutPoint(const char* name);

} // namespace velomira::util
