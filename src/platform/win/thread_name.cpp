#include "platform/thread_name.h"

#include "platform/win/utf16.h"

#include <windows.h>

namespace tevlo::platform {

void set_os_thread_name(const std::string& name) {
    SetThreadDescription(GetCurrentThread(), win::widen(name).c_str());
}

}  // namespace tevlo::platform
