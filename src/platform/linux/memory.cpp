#include "platform/memory.h"

#include <malloc.h>

namespace tevlo::platform {

namespace {

// Every thread allocates from the one heap. Workers start anew for each check
// and each announcement; with heaps of their own, the entries a check finds,
// which live on in the lists, keep pages of those heaps from going back to
// the system, and a program that runs for weeks grows with every check. Set
// while the process starts, before any thread does.
[[maybe_unused]] const bool one_heap = mallopt(M_ARENA_MAX, 1) == 1;

}  // namespace

void release_free_memory() { malloc_trim(0); }

}  // namespace tevlo::platform
