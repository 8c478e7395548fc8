#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tevlo::testing {

// Sets or removes one environment variable for a test, for the Windows API and
// the C runtime alike; the old value comes back when the object goes.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// A key below HKEY_CURRENT_USER that a test may fill: removed with all it
// holds before the test and after it.
class ScopedRegistryKey {
public:
    explicit ScopedRegistryKey(std::string key);
    ~ScopedRegistryKey();
    ScopedRegistryKey(const ScopedRegistryKey&) = delete;
    ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

    const std::string& path() const { return key_; }

private:
    std::string key_;
};

// True when Wine runs the tests rather than Windows itself.
bool running_under_wine();

// Stores bytes of any type under the key, which is created when missing, as
// other programs may leave them.
void put_registry_value(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                        DWORD size);

// The running test program, as Windows names it.
std::filesystem::path test_program();

// Polls until the file exists; false when it has not appeared within `limit`.
bool wait_for_file(const std::filesystem::path& file, std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace tevlo::testing
