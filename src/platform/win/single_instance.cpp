#include "platform/single_instance.h"

#include "platform/win/utf16.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace tevlo::platform {

struct SingleInstanceGuard::Handle {
    explicit Handle(HANDLE handle) : mutex(handle) {}
    ~Handle() { CloseHandle(mutex); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE mutex;
};

SingleInstanceGuard::SingleInstanceGuard(const std::string& mutex_name) {
    // Without a mutex (say the name is taken by another kind of object) the
    // program runs unprotected.
    std::wstring name;
    try {
        name = win::widen(mutex_name);
    } catch (const std::invalid_argument&) {
        return;
    }
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return;
    }
    already_running_ = GetLastError() == ERROR_ALREADY_EXISTS;
    if (already_running_) {
        // Holding on would keep the mutex alive after the first copy ends.
        CloseHandle(mutex);
        return;
    }
    _handle = std::make_unique<Handle>(mutex);
}

SingleInstanceGuard::~SingleInstanceGuard() { close(); }

void SingleInstanceGuard::close() { _handle.reset(); }

}  // namespace tevlo::platform
