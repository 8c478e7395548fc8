/*
 * Finds the user's folders, the program's own path and the process and user ids from environment
 * variables, the password database and /proc. The config and runtime folders take an XDG variable
 * only when it holds an absolute path, and otherwise fall back to the home and temp folders.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tevlo::platform {

// An unset variable and one set to nothing both give an empty string, so callers need only one
// test.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path home_dir() {
    if (const std::string home = env_text("HOME"); !home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

std::filesystem::path temp_dir() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : dir;
}

std::filesystem::path executable_path() {
    // Follows the kernel's link to the running binary and throws filesystem_error when it cannot
    // be resolved.
    return std::filesystem::canonical("/proc/self/exe");
}

std::filesystem::path user_config_dir() {
    const std::string xdg = env_text("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (!xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    return home_dir() / ".config";
}

std::filesystem::path runtime_dir() {
    const std::string xdg = env_text("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    return temp_dir();
}

long process_id() { return static_cast<long>(getpid()); }

unsigned long user_id() { return static_cast<unsigned long>(getuid()); }

std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.string(); }

}  // namespace tevlo::platform
