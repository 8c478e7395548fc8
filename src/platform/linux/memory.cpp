#include "platform/memory.h"

#include <malloc.h>

namespace tevlo::platform {

void release_free_memory() { malloc_trim(0); }

}  // namespace tevlo::platform
