#pragma once

#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::testing {

// A fresh folder that stands in for the user's home for one test: HOME and the
// XDG folders point into it and LOCALAPPDATA is unset; the old values come back
// and the folder is removed when the object goes.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path config_dir() const { return path() / ".config"; }
    // XDG_DATA_HOME and the one folder of XDG_DATA_DIRS, so no installed
    // desktop entry of the machine is found.
    std::filesystem::path data_dir() const { return path() / ".local" / "share"; }
    std::filesystem::path system_data_dir() const { return path() / "usr" / "share"; }
    std::filesystem::path runtime_dir() const { return path() / "run"; }

private:
    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tevlo::testing
