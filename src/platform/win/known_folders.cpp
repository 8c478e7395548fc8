/*
 * Finds the folders and process facts the program needs through the Windows API, and converts
 * between paths and UTF-8 text. Environment variables come first for the home folder, with the
 * system's own record as the last resort, and the temp folder falls back to the home folder.
 */
#include "platform/known_folders.h"

#include "platform/win/utf16.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace tevlo::platform {

using win::narrow;
using win::widen;

std::string env_text(const char* name) {
    const std::wstring wide_name = widen(name);
    // The size asked for here counts the terminating NUL, the length returned by the second call
    // does not: "abc" gives 4, then 3, and the resize drops the NUL. Unset and empty variables
    // both give an empty string.
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(written);
    return narrow(value);
}

std::filesystem::path home_dir() {
    if (const std::string profile = env_text("USERPROFILE"); !profile.empty()) {
        return path_from_utf8(profile);
    }
    if (const std::string drive = env_text("HOMEDRIVE"), folder = env_text("HOMEPATH");
        !drive.empty() && !folder.empty()) {
        return path_from_utf8(drive + folder);
    }
    // Without the variables the profile folder still has its known place; a
    // relative path here would put the data into the current folder.
    PWSTR profile = nullptr;
    std::filesystem::path found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile))) {
        found = std::filesystem::path(profile);
    }
    // The buffer is the caller's to free, even after a failure; freeing null does nothing.
    CoTaskMemFree(profile);
    return found;
}

std::filesystem::path temp_dir() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    return error ? home_dir() : dir;
}

std::filesystem::path executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, ...) and the call is repeated.
        if (length < buffer.size()) {
            return std::filesystem::weakly_canonical(std::filesystem::path(std::wstring(buffer.data(), length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path user_config_dir() { return path_from_utf8(env_text("APPDATA")); }

std::filesystem::path runtime_dir() { return temp_dir(); }

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

// This is the number of the logon session, so one user in two sessions gets two values.
unsigned long user_id() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::path(widen(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return narrow(path.wstring()); }

}  // namespace tevlo::platform
