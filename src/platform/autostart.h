#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tevlo::platform {

// Where the system keeps this user's start entry of the program, and what it
// runs at login.
class Autostart {
public:
    virtual ~Autostart() = default;
    // What the system runs at login: the running program's full path, links
    // resolved, in double quotes, no arguments.
    virtual std::string autostart_command() const = 0;
    // The per-user entry the system starts at login.
    virtual std::filesystem::path startup_entry_path() const = 0;
    // The installed entry the login entry is a copy of.
    virtual std::filesystem::path installed_entry_path() const = 0;
    // A login entry of the program's own that runs autostart_command(), for a
    // system where nothing reads the Run value; none where the Run value
    // itself starts the program.
    virtual std::optional<std::string> own_entry_text() const = 0;
    // What the login entry there now starts, as the system reads it; none
    // without an entry or when it cannot be read.
    virtual std::optional<std::string> startup_entry_command() const = 0;
};

// What the program's own entries are called.
struct EntryNames {
    // Windows: the shortcut's file name, in the Startup folder and in the
    // start-menu folder vendor\program the installation makes.
    std::string shortcut;
    std::string start_menu_vendor;
    std::string start_menu_folder;
    // Linux: the desktop entry's file name, installed and at login alike.
    std::string desktop_entry;
};

// Windows: the shortcut in the Startup folder under %APPDATA% (else the
// profile's AppData\Roaming), copied from the installation's start-menu
// shortcut; the Run value starts the program without it.
// Linux: $XDG_CONFIG_HOME/autostart/tevlo-news-watcher.desktop, copied from the
// desktop entry found first in $XDG_DATA_HOME and $XDG_DATA_DIRS, else one of
// its own whose Exec= is the command.
std::unique_ptr<Autostart> open_system_autostart(const EntryNames& names);

// Copies `from` over `to`, its access and modification times included.
// Throws std::filesystem::filesystem_error.
void copy_file_with_times(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tevlo::platform
