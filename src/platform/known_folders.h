#pragma once

#include <filesystem>
#include <string>

namespace tevlo::platform {

// The value of an environment variable; empty when unset.
std::string env_text(const char* name);
std::filesystem::path home_dir();
std::filesystem::path temp_dir();
// The running program's file, with symbolic links resolved.
std::filesystem::path executable_path();
// Where per-user configuration lives: %APPDATA% on Windows, $XDG_CONFIG_HOME
// (default ~/.config) on Linux.
std::filesystem::path user_config_dir();
// A folder for per-session runtime files such as lock files, only this user may
// write to it: $XDG_RUNTIME_DIR, else the temp folder.
std::filesystem::path runtime_dir();
long process_id();
// The user's numeric id on Linux; the session id on Windows. Used to keep
// per-user files in shared folders apart.
unsigned long user_id();

// Turns UTF-8 paths into filesystem paths and back, on every platform.
std::filesystem::path path_from_utf8(const std::string& text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace tevlo::platform
