#include "platform/thread_name.h"

#include <windows.h>

namespace tevlo::platform {

void set_os_thread_name(const std::string& name) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), size);
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

}  // namespace tevlo::platform
