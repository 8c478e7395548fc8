#pragma once

#include <filesystem>
#include <memory>

namespace tevlo::platform {

// The per-user folder whose entries the system starts at login.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Whether this system has such a folder for the user, or one could be made
    // there.
    virtual bool can_autostart() const = 0;
    // Where the entries go; empty when the system names no such folder.
    virtual std::filesystem::path startup_folder() const = 0;
};

// Windows: the user's Startup folder; true when it exists.
// Linux: $XDG_CONFIG_HOME/autostart (default ~/.config/autostart); true when
// it exists or its nearest existing parent lets the user create it.
std::unique_ptr<Autostart> open_system_autostart();

}  // namespace tevlo::platform
