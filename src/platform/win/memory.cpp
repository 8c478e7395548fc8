/*
 * Asks the process's default heap to compact itself; other heaps are not touched.
 */
#include "platform/memory.h"

#include <windows.h>

namespace tevlo::platform {

void release_free_memory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace tevlo::platform
