/*
 * Wraps glibc's malloc_trim, asking for no spare at the heap's top.
 */
#include "util/freeheap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velomira::util {

void returnFreeHeapToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace velomira::util
