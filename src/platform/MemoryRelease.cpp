#include "MemoryRelease.h"

#include <cstdlib> // tells which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vernoa {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // Setting the threshold also turns off its dynamic adjustment.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace vernoa
