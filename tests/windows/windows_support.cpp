/*
 * Gives the Windows tests temporary changes to the environment and registry, plus small queries
 * about the running process and its files. The scoped classes change state in their constructors
 * and undo it in their destructors, through helpers that report failure as a bool: constructors
 * turn that into an exception, destructors ignore it.
 */
#include "windows/windows_support.h"

#include "platform/win/utf16.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tevlo::testing {

namespace {

// The first call returns the size with the terminating null, the second the length without it: for
// "abc" 4, then 3, so the resize drops the extra character.
std::optional<std::wstring> env_value(const std::wstring& name) {
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return value;
}

// _wputenv_s changes the C runtime's copy and the process's block; an empty
// value removes the variable from both.
bool put_env(const std::wstring& name, const std::optional<std::wstring>& value) {
    return _wputenv_s(name.c_str(), value ? value->c_str() : L"") == 0;
}

bool delete_tree(const std::string& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, platform::win::widen(key).c_str());
    // A missing key already is the wanted state, so a test may start with a key that was never
    // created.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

// old_ is read through name_, so name_ must stay declared first in the class. Both are set before
// the variable changes.
ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value)
    : name_(platform::win::widen(name)), old_(env_value(name_)) {
    if (!put_env(name_, value ? std::optional<std::wstring>(platform::win::widen(*value)) : std::nullopt)) {
        throw std::runtime_error("cannot set " + name);
    }
}

ScopedEnv::~ScopedEnv() { put_env(name_, old_); }

ScopedRegistryKey::ScopedRegistryKey(std::string key) : key_(std::move(key)) {
    if (!delete_tree(key_)) {
        throw std::runtime_error("cannot empty HKCU\\" + key_);
    }
}

ScopedRegistryKey::~ScopedRegistryKey() { delete_tree(key_); }

void put_registry_value(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                        DWORD size) {
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS) {
        // An empty name becomes null, which addresses the key's default value.
        status = RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, type,
                                static_cast<const BYTE*>(data), size);
        // Closed before the status check, so a failed write does not leak the handle.
        RegCloseKey(handle);
    }
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("cannot store a registry value: " + std::to_string(status));
    }
}

// Wine's system library has a function of its own that names its version.
bool running_under_wine() {
    const HMODULE system = GetModuleHandleW(L"ntdll.dll");
    return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

std::filesystem::path test_program() {
    // Room for the longest extended-length path, 32767 characters, and its terminating null.
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::filesystem::path(std::wstring(buffer.data(), length));
}

bool wait_for_file(const std::filesystem::path& file, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    // With an error code, exists reports a failed lookup as false instead of throwing, so polling
    // goes on until the limit.
    std::error_code ignored;
    while (!std::filesystem::exists(file, ignored)) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace tevlo::testing
