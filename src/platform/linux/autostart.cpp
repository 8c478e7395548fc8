#include "platform/autostart.h"

#include "platform/known_folders.h"

#include <unistd.h>

#include <system_error>

namespace tevlo::platform {

namespace {

class LinuxAutostart final : public Autostart {
public:
    bool can_autostart() const override {
        const std::filesystem::path folder = startup_folder();
        std::error_code error;
        std::filesystem::path existing = folder;
        while (!std::filesystem::exists(existing, error)) {
            // A folder on the way that cannot be searched hides what lies below.
            if (error || !existing.has_relative_path()) {
                return false;
            }
            existing = existing.parent_path();
        }
        if (!std::filesystem::is_directory(existing, error)) {
            return false;
        }
        // Creating the folder and any missing parents needs write and search
        // rights in the nearest folder that is already there.
        return existing == folder || access(existing.c_str(), W_OK | X_OK) == 0;
    }

    std::filesystem::path startup_folder() const override { return user_config_dir() / "autostart"; }
};

}  // namespace

std::unique_ptr<Autostart> open_system_autostart() { return std::make_unique<LinuxAutostart>(); }

}  // namespace tevlo::platform
