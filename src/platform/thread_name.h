#pragma once

#include <string>

namespace tevlo::platform {

// Shows the calling thread under this name in the system's thread lists
// (Linux keeps the first 15 bytes).
void set_os_thread_name(const std::string& name);

}  // namespace tevlo::platform
