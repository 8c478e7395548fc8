/*
 * Redirects the home-related environment variables into a fresh temp folder for the object's
 * lifetime. The constructor notes each old value before it sets the new one, and the destructor
 * puts them back before folder_, a member, deletes the folder. The environment belongs to the
 * whole process, so overlapping objects must end in reverse order of creation.
 */
#include "support/temp_home.h"

#include <stdexcept>

namespace tevlo::testing {

namespace {

void set_or_unset(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}
}  // namespace

TempHome::TempHome() {
    std::filesystem::create_directories(runtime_dir());
    // Qt warns about a runtime folder that others may read.
    std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
    const std::vector<std::pair<std::string, std::optional<std::string>>> wanted = {
        {"HOME", path().string()},
        {"XDG_CONFIG_HOME", config_dir().string()},
        {"XDG_DATA_HOME", data_dir().string()},
        {"XDG_DATA_DIRS", system_data_dir().string()},
        {"XDG_RUNTIME_DIR", runtime_dir().string()},
        {"LOCALAPPDATA", std::nullopt},
    };
    for (const auto& [name, value] : wanted) {
        const char* old = std::getenv(name.c_str());
        // Copied at once, because setenv may invalidate the pointer getenv returned; an unset
        // variable is kept as nullopt so that it is unset again later.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        set_or_unset(name, value);
    }
}

TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        set_or_unset(name, value);
    }
}

}  // namespace tevlo::testing
