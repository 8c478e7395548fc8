#include "platform/thread_name.h"

#include "platform/win/utf16.h"

#include <windows.h>

namespace tevlo::platform {

// SetThreadDescription exists from Windows 10 1607 on and is missing from some
// SDK headers, so it is looked up at run time.
void set_os_thread_name(const std::string& name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    if (found) {
        const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(found));
        set_description(GetCurrentThread(), win::widen(name).c_str());
    }
}

}  // namespace tevlo::platform
