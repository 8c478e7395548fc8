#pragma once

// The settings and autostart entries as support reads them: a text that goes
// into the error report and closes the diagnostics text.

#include "platform/registry_hive.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tevlo::report {

// Where the login entries are, as the autostart places tell it.
struct AutostartFacts {
    std::string command;
    std::filesystem::path startup_entry;
    bool startup_entry_exists = false;
    // What the entry there starts; none when it cannot be read.
    std::optional<std::string> startup_entry_command;
    std::filesystem::path installed_entry;
    bool installed_entry_exists = false;
};

// What the login entry starts, or why that is not known.
std::string startup_entry_command_text(const AutostartFacts& autostart);

// Lines joined by line feeds, ending with one. A missing key is part of the
// text; any other read error throws platform::RegistryError.
std::string registry_snapshot_text(platform::RegistryHive& hive, const AutostartFacts& autostart,
                                   std::chrono::local_seconds now);

}  // namespace tevlo::report
