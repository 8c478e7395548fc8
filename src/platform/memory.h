#pragma once

namespace tevlo::platform {

// Hands memory the program has freed back to the system. The allocator keeps
// freed blocks for reuse, so after the burst of a start or a check a program
// that then waits for hours would hold them for nothing.
void release_free_memory();

}  // namespace tevlo::platform
